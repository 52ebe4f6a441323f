#pragma once
#include <cstdint>
#include <string>

class QWidget;

// What a host gives a factory for one creation.
struct ZRN_ComponentCreateInfo {
    QWidget* host = nullptr;  // the parent of the component's window
    int32_t controlId = 0;    // the host's component count before this one, plus 1
    std::wstring name;
    int32_t captionStringId = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t widthPct = 100;
    int32_t heightPct = 100;
};
