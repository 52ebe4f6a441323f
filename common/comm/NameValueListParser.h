#pragma once
#include <deque>
#include <string>
#include <utility>
#include "core/Status.h"

// An ordered list of name/value pairs with its separators (query strings, cookie lists, media
// type parameters). The same name may occur more than once. Nothing is escaped or decoded.
class ZRN_NameValueListParser {
public:
    using Pair = std::pair<std::wstring, std::wstring>;
    using Iterator = std::deque<Pair>::const_iterator;

    ZRN_NameValueListParser(wchar_t pairSeparator, wchar_t valueSeparator, bool trim, wchar_t secondCharacter);
    virtual ~ZRN_NameValueListParser();

    virtual void Clear();
    // Replaces the pairs by those of the text; pieces with an empty name are dropped.
    virtual ZRN_Status Parse(const std::wstring& text);
    // Replaces out by the pairs; a pair with an empty value is written as its name alone.
    virtual ZRN_Status Write(std::wstring& out) const;

    Iterator Find(const std::wstring& name) const;
    Iterator Begin() const { return m_pairs.begin(); }
    Iterator End() const { return m_pairs.end(); }
    size_t GetCount() const { return m_pairs.size(); }
    // Replaces the value of the first pair with this name, or appends a pair.
    ZRN_Status SetValue(const wchar_t* name, const wchar_t* value);
    // Removes the first pair with this name when there is one.
    ZRN_Status Remove(const wchar_t* name);

protected:
    wchar_t m_pairSeparator;
    wchar_t m_secondCharacter;
    wchar_t m_valueSeparator;
    bool m_trim;
    std::deque<Pair> m_pairs;
};
