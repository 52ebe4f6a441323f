/*
 * Maps COMn names to device paths through one process-wide table. Load builds a new table from the
 * settings and swaps it in; Resolve looks names up in it, ignoring letter case. A mutex guards the
 * table, so both may run on different threads.
 */
#include "comm/SerialLinkNames.h"
#include <map>
#include <mutex>
#include "comm/Address.h"
#include "core/LogSite.h"
#include "xml/SettingStringList.h"

ZRN_SOURCE_FILE();

namespace {

struct Map {
    std::mutex lock;
    std::map<std::wstring, std::wstring> entries;  // upper-case COM name -> device path
};

// The static is created on the first call, which the language makes thread-safe, so start-up order
// does not matter.
Map& GetMap() {
    static Map map;
    return map;
}

std::wstring Upper(const std::wstring& text) {
    std::wstring out = text;
    for (wchar_t& c : out) {
        // Changes ASCII letters alone, whatever the locale.
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return out;
}

// "COM" and one to three digits, any letter case.
bool IsComName(const std::wstring& name) {
    // Accepts "COM3" to "com255"; "COM" and "COM1000" fail on length.
    if (name.size() < 4 || name.size() > 6 || Upper(name.substr(0, 3)) != L"COM") return false;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return false;
    }
    return true;
}

}  // namespace

ZRN_Status ZRN_SerialLinkNames::Load(const ZRN_SettingStringList& setting) { return Load(setting.Value()); }

ZRN_Status ZRN_SerialLinkNames::Load(const std::deque<std::wstring>& entries) {
    std::map<std::wstring, std::wstring> map;
    for (const auto& entry : entries) {
        // The first '=' splits the entry, so a path may contain more of them. Without one the path
        // is empty and the entry is skipped.
        const size_t equals = entry.find(L'=');
        const std::wstring name = equals == std::wstring::npos ? entry : entry.substr(0, equals);
        const std::wstring path = equals == std::wstring::npos ? std::wstring() : entry.substr(equals + 1);
        if (!IsComName(name) || path.empty() || path[0] != L'/' || path.find(L"/../") != std::wstring::npos) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Serial link map - entry \"%s\" is not COMn=/device/path; skipped", entry.c_str());
            continue;
        }
        // Of several entries for one name, the last wins; "com3" and "COM3" count as the same.
        map[Upper(name)] = path;
    }
    Map& m = GetMap();
    std::lock_guard<std::mutex> lock(m.lock);
    // The swap keeps the lock short: Resolve sees the old table or the new one, never a
    // half-filled one. The old entries are freed after the unlock, since map outlives the lock
    // guard.
    m.entries.swap(map);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SerialLinkNames::Resolve(const ZRN_Address& address, std::wstring& devicePath) {
    if (address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const std::wstring& raw = address.GetRawText();
    if (!raw.empty() && raw[0] == L'/') {
        devicePath = raw;
        return ZRN_STATUS_OK;
    }
    const std::wstring name = address.GetText();
    {
        Map& m = GetMap();
        std::lock_guard<std::mutex> lock(m.lock);
        auto it = m.entries.find(Upper(name));
        if (it != m.entries.end()) {
            // Copied while the lock is held, because a later Load may discard the entry.
            devicePath = it->second;
            return ZRN_STATUS_OK;
        }
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"Serial link %s has no device path in the settings", name.c_str());
    return ZRN_FAIL(ZRN_STATUS_NOT_FOUND);
}
