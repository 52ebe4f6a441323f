#include "onvif/RecordEngine.h"
#include <limits>
#include "xml/TokenText.h"

namespace {

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

int32_t ZRN_RecordEngine::ParseInt32(const std::wstring& text) {
    const size_t n = text.size();
    if (n >= 2 && text[0] == L'0' && text[1] == L'x') {
        // "0x" and up to eight hexadecimal digits, the bits taken as they are.
        uint32_t value = 0;
        size_t i = 2;
        for (; i < n && i < 10 && HexDigit(text[i]) >= 0; ++i) value = (value << 4) | static_cast<uint32_t>(HexDigit(text[i]));
        return i > 2 ? static_cast<int32_t>(value) : 0;
    }
    size_t i = 0;
    while (i < n && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    uint64_t magnitude = 0;
    for (; i < n && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - L'0');
        if (magnitude > 0x80000000ull) magnitude = 0x80000000ull;
    }
    if (negative) {
        return magnitude >= 0x80000000ull ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(magnitude);
    }
    return magnitude > 0x7FFFFFFFull ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

bool ZRN_RecordEngine::ParseElementBool(const std::wstring& text) {
    return text == L"true" || text == L"1";
}

bool ZRN_RecordEngine::ParseAttributeBool(const std::wstring& text) {
    return text == L"1" || CompareNoCase(text, L"true") == 0;
}
