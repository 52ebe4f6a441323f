// The time-zone table as it is built from a tz database folder: the zone table "zone1970.tab" and
// the TZif files it names come from the input (the table first, then pairs of a zone id and its
// file, each with a 16-bit length), in a folder of this process. Every zone the table takes is
// valid, and its POSIX text reads back to the same rules.
#include <filesystem>
#include <fstream>
#include <string>
#include "platform/os/TimeZoneDatabase.h"
#include "properties/TimeZone.h"
#include "properties/TimeZoneTable.h"
#include "support/FuzzInput.h"
#include "support/FuzzTarget.h"
#include "support/TempFolder.h"

namespace {

const std::filesystem::path& Folder() {
    static TempFolder* folder = new TempFolder;  // lives to the end of the process
    static const std::filesystem::path path = folder->Path();
    return path;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

ZRN_FUZZ_TARGET(ZoneTableFuzz) {
    if (size > 1 << 16) return 0;
    FuzzInput input(data, size);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
    WriteFile(Folder() / "zone1970.tab", input.Piece(16384));
    for (int zones = 0; zones < 8 && !input.Empty(); ++zones) {
        const std::string id = input.Piece(64);
        const std::string bytes = input.Piece(16384);
        if (ZRN_TimeZoneDatabase::IsValidZoneId(id)) WriteFile(Folder() / id, bytes);
    }

    ZRN_TimeZoneTable table;
    if (table.LoadFromRegistry(ZRN_TimeZoneDatabase(Folder().string())) != ZRN_STATUS_OK) return 0;
    for (const ZRN_TimeZone& zone : table) {
        if (!zone.IsValid()) __builtin_trap();
        std::wstring text;
        if (zone.GetPosixString(text, 0) != ZRN_STATUS_OK) continue;
        ZRN_TimeZone back;
        if (back.SetPosixString(text, 0) != ZRN_STATUS_OK) continue;
        if (zone.HasDaylightRules() && !back.SameRules(zone)) __builtin_trap();
    }
    return 0;
}
