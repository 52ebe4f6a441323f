#include "BoxNumbers.h"
#include <cwctype>
#include <limits>

bool ZRN_ReadInRange(const std::wstring& text, int32_t minimum, int32_t maximum, int32_t& number) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    const bool negative = i < text.size() && text[i] == L'-';
    if (negative || (i < text.size() && text[i] == L'+')) ++i;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > std::numeric_limits<int32_t>::max()) return false;
    }
    if (negative) value = -value;
    if (value < minimum || value > maximum) return false;
    number = static_cast<int32_t>(value);
    return true;
}

std::wstring ZRN_FillPlaceholders(std::wstring text, std::initializer_list<std::wstring> parts) {
    size_t from = 0;
    for (const std::wstring& part : parts) {
        size_t at = from;
        while ((at = text.find(L'%', at)) != std::wstring::npos && at + 1 < text.size() && text[at + 1] != L's' &&
               text[at + 1] != L'd')
            ++at;
        if (at == std::wstring::npos || at + 1 >= text.size()) break;
        text.replace(at, 2, part);
        from = at + part.size();
    }
    return text;
}
