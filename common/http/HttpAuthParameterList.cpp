/*
 * Splits a parameter list in one pass over the text, tracking double quotes so that separators
 * inside them do not count. Parse fills the inherited m_pairs with quotes and backslashes still in
 * the values; Unquote is a separate step for one value at a time.
 */
#include "http/HttpAuthParameterList.h"

ZRN_HttpAuthParameterList::ZRN_HttpAuthParameterList() : ZRN_NameValueListParser(L',', L'=', true, L' ') {}

ZRN_HttpAuthParameterList::~ZRN_HttpAuthParameterList() = default;

ZRN_Status ZRN_HttpAuthParameterList::Parse(const std::wstring& text) {
    m_pairs.clear();
    size_t position = 0;
    const size_t size = text.size();
    for (;;) {
        while (position < size &&
               (text[position] == L' ' || text[position] == L'\t' || text[position] == L'\r' || text[position] == L'\n'))
            ++position;
        if (position >= size) break;
        // The piece ends at the first separator outside double quotes.
        size_t end = position;
        size_t split = std::wstring::npos;
        bool quoted = false;
        for (; end < size; ++end) {
            const wchar_t c = text[end];
            if (quoted) {
                // Stepping over the character after a backslash keeps an escaped quote from ending
                // the quoted part.
                if (c == L'\\' && end + 1 < size) ++end;
                else if (c == L'"') quoted = false;
            } else if (c == L'"') {
                quoted = true;
            } else if (c == m_pairSeparator) {
                break;
            } else if (c == m_valueSeparator && split == std::wstring::npos) {
                // Only the first "=" splits the piece, so later ones, such as base64 padding, stay
                // in the value.
                split = end;
            }
        }
        Pair pair;
        if (split != std::wstring::npos) {
            pair.first = text.substr(position, split - position);
            pair.second = text.substr(split + 1, end - split - 1);
        } else {
            pair.first = text.substr(position, end - position);
        }
        // Pieces with an empty name, as between two commas or in "=x", are dropped without an
        // error.
        if (!pair.first.empty()) m_pairs.push_back(std::move(pair));
        if (end >= size) break;
        position = end + 1;
    }
    return ZRN_STATUS_OK;
}

std::wstring ZRN_HttpAuthParameterList::Unquote(const std::wstring& value) {
    if (value.size() < 2 || value.front() != L'"' || value.back() != L'"') return value;
    std::wstring out;
    out.reserve(value.size() - 2);
    for (size_t i = 1; i + 1 < value.size(); ++i) {
        // The bound keeps the closing quote out of reach: a backslash right before it is kept as
        // an ordinary character.
        if (value[i] == L'\\' && i + 2 < value.size()) ++i;
        out += value[i];
    }
    return out;
}
