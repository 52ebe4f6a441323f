#pragma once
#include <cstdint>
#include <string>
#include "core/TextHelpers.h"

// The text of a string of the installed string table (empty when it has none).
inline std::wstring StringText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}
