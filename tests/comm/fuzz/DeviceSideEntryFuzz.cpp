// Device-side entries as the controller settings hold them (a file the user may edit).
#include <string>
#include "camera/DeviceSideFeed.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(DeviceSideEntryFuzz) {
    std::wstring text;
    for (size_t i = 0; i < size && i < 4096; ++i) text += static_cast<wchar_t>(data[i]);
    ZRN_DeviceSideFeed::Entry entry;
    std::wstring camera;
    if (ZRN_DeviceSideFeed::ParseEntry(text, entry, camera) == ZRN_STATUS_OK) {
        if (camera.empty() || entry.protocol < 0 || entry.port < 0 || entry.port > 65535) __builtin_trap();
    }
    return 0;
}
