// The profile reader over any file: every value that reads is kept, the file written from them
// reads back whole (no line refused) to the same values.
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "core/TextUtf.h"
#include "platform/os/Profile.h"
#include "support/FuzzTarget.h"

namespace {

// Gives the one scratch folder of the process. An empty result means it could not be made, and the
// target then skips the input.
std::string Folder() {
    static const std::string folder = [] {
        // mkdtemp replaces the six X characters in place, so it needs a writable string. The
        // static runs this once, on the first call.
        std::string pattern = (std::filesystem::temp_directory_path() / "zrn-profile-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return std::string();
        return pattern;
    }();
    return folder;
}

// Every value of the profile as one text, type and bytes included.
std::wstring Describe(const ZRN_Profile& profile) {
    std::wstring out;
    // The section with the empty name is put in front by hand, ahead of the names GetSectionNames
    // gives.
    std::vector<std::wstring> sections{L""}, names, more;
    profile.GetSectionNames(more);
    sections.insert(sections.end(), more.begin(), more.end());
    for (const std::wstring& section : sections) {
        out += L"[" + section + L"]";
        profile.GetValueNames(section, names);
        for (const std::wstring& name : names) {
            out += L"\"" + name + L"\"" + std::to_wstring(profile.GetValueType(section, name)) + L"=";
            int32_t number = 0;
            std::wstring text;
            std::vector<uint8_t> bytes;
            // A value is read as number, text and bytes whatever its type, so a change in any of
            // the three readings shows up.
            profile.GetInt(section, name, number, 0);
            profile.GetString(section, name, text, L"");
            profile.GetBinary(section, name, bytes);
            out += std::to_wstring(number) + L"," + text + L"," + std::to_wstring(bytes.size());
            for (uint8_t b : bytes) out += L"," + std::to_wstring(b);
        }
    }
    return out;
}

}  // namespace

ZRN_FUZZ_TARGET(ProfileFuzz) {
    if (size > 65536 || Folder().empty()) return 0;
    const std::string path = Folder() + "/p.conf";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    const bool whole = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (!whole) return 0;
    std::wstring first;
    {
        ZRN_Profile profile;
        // The status is not checked here: arbitrary bytes may well hold refused lines, and what
        // did read is still compared.
        profile.OpenFile(ZRN_Utf8ToWide(path));
        first = Describe(profile);
        if (profile.Save() != ZRN_STATUS_OK) return 0;
    }
    ZRN_Profile again;
    // Save wrote this file, so a refusal now is a finding; the trap ends the process for the
    // fuzzer to report.
    if (again.OpenFile(ZRN_Utf8ToWide(path)) != ZRN_STATUS_OK) __builtin_trap();
    if (Describe(again) != first) __builtin_trap();
    return 0;
}
