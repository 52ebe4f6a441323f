/*
 * Turns the text of elements and attributes into numbers and booleans for the record reader. The
 * functions keep no state and need no order of calls. They differ in how they treat bad text:
 * ParseInt32 gives 0 when it finds no digits, ParseFloat reports failure through its result, and
 * the bool parsers read whatever they do not recognise as false.
 */
#include "onvif/RecordEngine.h"
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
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
    // The prefix must be lower case and stand first: "0xFFFFFFFF" gives -1, while "0X10" and "
    // 0x10" take the decimal path, which stops at the x with 0.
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
        // Clamping after each digit keeps the next multiplication by 10 far inside 64 bits,
        // however many digits follow.
        if (magnitude > 0x80000000ull) magnitude = 0x80000000ull;
    }
    if (negative) {
        // 2147483648 does not fit a positive int32_t, so the minimum is returned directly instead
        // of being made by negation.
        return magnitude >= 0x80000000ull ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(magnitude);
    }
    return magnitude > 0x7FFFFFFFull ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

bool ZRN_RecordEngine::ParseFloat(const std::wstring& text, float& value) {
    size_t first = 0, last = text.size();
    while (first < last && IsSpace(text[first])) ++first;
    while (last > first && IsSpace(text[last - 1])) --last;
    // from_chars takes neither leading white space nor a plus sign, so both are passed over first.
    if (first < last && text[first] == L'+') ++first;
    constexpr size_t kLongest = 64;
    if (first == last || last - first > kLongest) return false;
    char buffer[kLongest];
    size_t length = 0;
    bool word = false;  // a letter of the words of from_chars ("inf", "nan"), which are not those of xs:float
    for (size_t i = first; i < last; ++i) {
        const wchar_t c = text[i];
        if (c <= 0 || c > 127) return false;
        word |= c == L'i' || c == L'I' || c == L'n' || c == L'N';
        buffer[length++] = static_cast<char>(c);
    }
    const std::string_view narrow(buffer, length);
    if (narrow == "INF" || narrow == "-INF" || narrow == "NaN") {
        value = narrow == "NaN" ? std::numeric_limits<float>::quiet_NaN()
                                : (narrow[0] == '-' ? -1.0f : 1.0f) * std::numeric_limits<float>::infinity();
        return true;
    }
    float parsed = 0.0f;
    const auto result = std::from_chars(buffer, buffer + length, parsed);
    // Only decimal forms.
    if (result.ptr != buffer + length || word) return false;
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the float range: infinity of the sign, or zero.
        double wide = 0.0;
        // from_chars leaves parsed untouched when the number is out of range, so a second parse as
        // double tells the direction: 1e39 gives infinity, 1e-50 gives 0.
        std::from_chars(buffer, buffer + length, wide);
        const float inf = std::numeric_limits<float>::infinity();
        parsed = wide > std::numeric_limits<float>::max() ? inf : wide < -std::numeric_limits<float>::max() ? -inf
                                                                                                            : 0.0f;
    } else if (result.ec != std::errc()) {
        return false;
    }
    value = parsed;
    return true;
}

// The comparison is exact: "TRUE" gives false here but true in ParseAttributeBool.
bool ZRN_RecordEngine::ParseElementBool(const std::wstring& text) {
    return text == L"true" || text == L"1";
}

bool ZRN_RecordEngine::ParseAttributeBool(const std::wstring& text) {
    return text == L"1" || CompareNoCase(text, L"true") == 0;
}
