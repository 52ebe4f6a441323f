/*
 * Small helpers over wide strings: splitting, joining, trimming, cutting, formatting and replacing
 * characters. They keep nothing between calls; results go to the caller's string, list, buffer or
 * stream. Where a std::wstring is passed on by c_str(), as in the second SplitText and
 * WStringToAscii, it is read only up to its first zero character.
 */
#include "core/StringHelpers.h"
#include <cstdarg>
#include <cwchar>
#include <ostream>
#include "core/Log.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"

ZRN_SOURCE_FILE();

void SplitText(std::vector<std::wstring>& list, const wchar_t* text, const wchar_t* separators) {
    if (!text) return;
    if (!separators) separators = L"";
    const wchar_t* p = text;
    // The test of *p must come before wcschr, which also finds the terminating zero: without it
    // the skip loop would run past the end. L"a,,b" split at L"," appends "a" and "b"; separators
    // at the end leave p == start and append nothing.
    while (*p) {
        while (*p && std::wcschr(separators, *p)) ++p;
        const wchar_t* start = p;
        while (*p && !std::wcschr(separators, *p)) ++p;
        if (p != start) list.emplace_back(start, p);
    }
}

void SplitText(std::vector<std::wstring>& list, const std::wstring& text, const wchar_t* separators) {
    SplitText(list, text.c_str(), separators);
}

void JoinText(const std::vector<std::wstring>& list, std::wstring& out, wchar_t separator, bool blank) {
    // Built aside and swapped in at the end, so out may even be one of the list's own items.
    std::wstring result;
    for (size_t i = 0; i < list.size(); ++i) {
        result += list[i];
        if (i + 1 < list.size()) {
            result += separator;
            if (blank) result += L' ';
        }
    }
    out.swap(result);
}

bool WStringEquals(const std::wstring& text, const wchar_t* other) {
    return other != nullptr && text.compare(other) == 0;
}

namespace {

bool IsWhite(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

}  // namespace

void TrimWhitespace(std::wstring& text, bool leading) {
    // On a text of white space alone this scan takes end down to 0, so the start loop has nothing
    // to test and the text becomes empty.
    size_t end = text.size();
    while (end > 0 && IsWhite(text[end - 1])) --end;
    size_t start = 0;
    if (leading)
        while (start < end && IsWhite(text[start])) ++start;
    if (start != 0 || end != text.size()) text = text.substr(start, end - start);
}

bool CapPeerText(std::wstring& text, size_t maxLength, const wchar_t* what) {
    if (text.size() <= maxLength) return false;
    // Logged before the resize, while size() still gives the original length.
    ZRN_LOG(ZRN_LOG_ERROR, L"The device's %S of %u characters is cut to %u", what ? what : L"text",
            static_cast<uint32_t>(text.size()), static_cast<uint32_t>(maxLength));
    text.resize(maxLength);
    return true;
}

ZRN_Status WStringToAscii(const std::wstring& text, std::string& out, uint32_t mode) {
    return WideToAscii(text.c_str(), out, mode);
}

std::wostream& StreamHexWidth(std::wostream& stream, int width) {
    // The width holds for the next formatted output only; hex, upper case and the fill stay set on
    // the stream.
    stream.setf(std::ios::hex, std::ios::basefield);
    stream.setf(std::ios::uppercase);
    stream.width(width);
    stream.fill(L'0');
    return stream;
}

ZRN_Status FormatShortText(wchar_t (&buffer)[32], const wchar_t* format, ...) {
    buffer[0] = 0;
    if (!format) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    std::wstring rewritten;
    ZRN_Log::RewriteFormat(format, rewritten);
    va_list args;
    va_start(args, format);
    const int n = std::vswprintf(buffer, 32, rewritten.c_str(), args);
    va_end(args);
    // std::vswprintf gives a negative value, not the needed length, when text and terminator
    // exceed 32 characters, so 31 is the longest result. The buffer is emptied again because a
    // failed call may leave part of the text in it.
    if (n < 0 || n >= 32) {
        buffer[0] = 0;
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    return ZRN_STATUS_OK;
}

wchar_t* ReplaceInvalidFileNameChars(const wchar_t* first, const wchar_t* last, wchar_t* destination,
                                     uint32_t replacement) {
    // With 0x1005F, L"a/b:c" becomes L"a/b_c"; with 0x5F it becomes L"a_b_c".
    const wchar_t with = static_cast<wchar_t>(replacement & 0xFFFF);
    const bool keepSeparators = (replacement & 0xFFFF0000u) != 0;
    for (; first != last; ++first, ++destination) {
        const wchar_t c = *first;
        bool invalid = c == L'"' || c == L'*' || c == L':' || c == L'<' || c == L'>' || c == L'?' || c == L'|';
        if (!keepSeparators && (c == L'/' || c == L'\\')) invalid = true;
        *destination = invalid ? with : c;
    }
    return destination;
}
