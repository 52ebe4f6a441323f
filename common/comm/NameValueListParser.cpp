/*
 * Turns a separated list of names and values into ordered pairs and back again, with both
 * separators chosen by the caller. Parse replaces the pairs held, the edit methods change them in
 * place, and Write joins them in the same order. Lookups go through the pairs from the front, so
 * with a repeated name the first one counts.
 */
#include "comm/NameValueListParser.h"
#include <algorithm>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_NameValueListParser::ZRN_NameValueListParser(wchar_t pairSeparator, wchar_t valueSeparator, bool trim,
                                                 wchar_t secondCharacter)
    : m_pairSeparator(pairSeparator),
      m_secondCharacter(secondCharacter),
      m_valueSeparator(valueSeparator),
      m_trim(trim) {}

ZRN_NameValueListParser::~ZRN_NameValueListParser() = default;

void ZRN_NameValueListParser::Clear() { m_pairs.clear(); }

ZRN_Status ZRN_NameValueListParser::Parse(const std::wstring& text) {
    m_pairs.clear();
    size_t position = 0;
    for (;;) {
        if (m_trim) {
            // Skips blanks only in front of a piece; those before a separator or at the end stay
            // in the name or value.
            while (position < text.size() &&
                   (text[position] == L' ' || text[position] == L'\t' || text[position] == L'\r' || text[position] == L'\n'))
                ++position;
            if (position >= text.size()) break;
        }
        size_t end = text.find(m_pairSeparator, position);
        const bool atSeparator = end != std::wstring::npos;
        if (!atSeparator) end = text.size();
        // Searched within the piece only, so that the parse stays linear in the text.
        const auto pieceEnd = text.begin() + static_cast<std::ptrdiff_t>(end);
        const auto found = std::find(text.begin() + static_cast<std::ptrdiff_t>(position), pieceEnd, m_valueSeparator);
        // The first value separator splits the piece, so "a=b=c" gives the name "a" and the value
        // "b=c".
        const size_t split = found == pieceEnd ? std::wstring::npos : static_cast<size_t>(found - text.begin());
        Pair pair;
        if (split != std::wstring::npos) {
            pair.first = text.substr(position, split - position);
            pair.second = text.substr(split + 1, end - split - 1);
        } else {
            pair.first = text.substr(position, end - position);
        }
        // Pieces without a name, such as "=5" or the gap in "a=1;;b=2", are dropped; a bare "flag"
        // is kept with an empty value.
        if (!pair.first.empty()) m_pairs.push_back(std::move(pair));
        if (!atSeparator) break;
        position = end + 1;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_NameValueListParser::Write(std::wstring& out) const {
    std::wstring text;
    bool first = true;
    for (const auto& pair : m_pairs) {
        if (!first) {
            text += m_pairSeparator;
            // With ';' and a blank this writes "a=1; b=2", which Parse reads back cleanly when
            // trimming is on.
            if (m_secondCharacter) text += m_secondCharacter;
        }
        first = false;
        text += pair.first;
        // An empty value leaves out the separator too: "a=" is written as "a", which parses to the
        // same pair.
        if (!pair.second.empty()) {
            text += m_valueSeparator;
            text += pair.second;
        }
    }
    out.swap(text);
    return ZRN_STATUS_OK;
}

// Matches the exact name, case included, and gives the end iterator when there is none. Do not
// keep the result across a Parse, SetValue or Remove.
ZRN_NameValueListParser::Iterator ZRN_NameValueListParser::Find(const std::wstring& name) const {
    return std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) { return p.first == name; });
}

ZRN_Status ZRN_NameValueListParser::SetValue(const wchar_t* name, const wchar_t* value) {
    if (!name) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    auto it = std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) { return p.first == name; });
    if (it != m_pairs.end())
        it->second = value ? value : L"";
    else
        m_pairs.emplace_back(name, value ? value : L"");
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_NameValueListParser::Remove(const wchar_t* name) {
    if (!name) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    auto it = std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) { return p.first == name; });
    // Removes the first match only: from "a=1;a=2" the pair "a=2" remains and is found next. A
    // name that is not there is no error.
    if (it != m_pairs.end()) m_pairs.erase(it);
    return ZRN_STATUS_OK;
}
