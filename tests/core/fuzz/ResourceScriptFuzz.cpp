// The resource-text reader over arbitrary bytes; a text that reads is checked for the limits the
// reader promises.
#include <cstdlib>
#include "core/ResourceScript.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(ResourceScriptFuzz) {
    if (size > (1u << 20)) return 0;
    ZRN_ResourceScript script;
    if (script.Parse(reinterpret_cast<const char*>(data), size) != ZRN_STATUS_OK) {
        if (script.GetStrings().GetCount() != 0 || !script.GetDialogs().empty()) std::abort();
        return 0;
    }
    for (const auto& entry : script.GetDialogs()) {
        if (entry.second.m_controls.size() > 1024) std::abort();
        for (const auto& control : entry.second.m_controls)
            if (control.m_text.size() > 4096 || control.m_id < -1 || control.m_id > 0xFFFF) std::abort();
    }
    return 0;
}
