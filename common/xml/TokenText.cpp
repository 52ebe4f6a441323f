/*
 * Formats wide text, compares it without regard to ASCII case, and turns value lists into one text
 * and back. Splitting reverses joining when both use the same mode, except that mode 1 cannot keep
 * empty items or items holding white space. Splitting appends to the given list, while joining
 * replaces its text.
 */
#include "xml/TokenText.h"
#include <cstdarg>
#include <cwchar>
#include "core/Log.h"

int FormatText32(wchar_t* buffer, size_t maxCount, const wchar_t* format, ...) {
    if (!buffer) return -1;
    buffer[0] = L'\0';
    if (!format) return -1;
    std::wstring rewritten;
    ZRN_Log::RewriteFormat(format, rewritten);
    va_list args;
    va_start(args, format);
    // The count passed includes the terminator, hence maxCount + 1; a failed or overlong result is
    // turned into an empty text and -1.
    int written = std::vswprintf(buffer, maxCount + 1, rewritten.c_str(), args);
    va_end(args);
    if (written < 0 || static_cast<size_t>(written) > maxCount) {
        buffer[0] = L'\0';
        return -1;
    }
    return written;
}

int CompareNoCase(const std::wstring& a, const std::wstring& b) {
    // Length decides before content, so this is no alphabetical order: "b" sorts before "aa".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i];
        wchar_t y = b[i];
        if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + (L'a' - L'A'));
        if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + (L'a' - L'A'));
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

void JoinValueList(std::wstring& text, const std::deque<std::wstring>& items, int mode) {
    text.clear();
    if (mode != 0 && mode != 1) return;
    bool first = true;
    for (const std::wstring& item : items) {
        if (!first) text += mode == 0 ? L", " : L" ";
        first = false;
        if (mode == 1) {
            text += item;
            continue;
        }
        text.push_back(L'"');
        for (wchar_t c : item) {
            // Escaping keeps quotes inside an item from ending it: a"b is written as "a\"b".
            if (c == L'\\' || c == L'"') text.push_back(L'\\');
            text.push_back(c);
        }
        text.push_back(L'"');
    }
}

void SplitValueList(const std::wstring& text, std::deque<std::wstring>& items, int mode) {
    if (mode == 1) {
        size_t i = 0;
        const size_t n = text.size();
        auto isSpace = [](wchar_t c) {
            return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
        };
        while (i < n) {
            while (i < n && isSpace(text[i])) ++i;
            size_t start = i;
            while (i < n && !isSpace(text[i])) ++i;
            if (i > start) items.emplace_back(text, start, i - start);
        }
        return;
    }
    if (mode != 0) return;
    bool inside = false;
    std::wstring item;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (!inside) {
            if (c == L'"') {
                inside = true;
                item.clear();
            }
            continue;
        }
        // A backslash before any other character falls through and stays in the item as it is.
        if (c == L'\\' && i + 1 < text.size() && (text[i + 1] == L'"' || text[i + 1] == L'\\')) {
            item.push_back(text[++i]);
        } else if (c == L'"') {
            items.push_back(item);
            inside = false;
        } else {
            item.push_back(c);
        }
    }
    // A last item with no closing quote is still kept, unless it is empty; a closed empty pair
    // does give an empty item.
    if (inside && !item.empty()) items.push_back(item);
}
