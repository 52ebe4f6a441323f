#pragma once
#include <cstddef>
#include <string>
#include <vector>
#include "core/Status.h"
#include "xml/XmlUri.h"

// Hands out the namespace prefixes of one written document: "xml" for the XML namespace, and
// ns0, ns1, ... in order of first use for every other namespace. Each namespace is known by a
// number: 0 for the XML namespace, then 1, 2, ... in order of first use (the number of nsK is K + 1).
class ZRN_XmlPrefixHandler {
public:
    static constexpr size_t kXml = 0;

    ZRN_XmlPrefixHandler();
    ~ZRN_XmlPrefixHandler();
    ZRN_XmlPrefixHandler(const ZRN_XmlPrefixHandler&) = delete;
    ZRN_XmlPrefixHandler& operator=(const ZRN_XmlPrefixHandler&) = delete;

    // The prefix of a namespace URI, given out on first use. Result 0.
    ZRN_Status GetPrefix(const std::wstring& uri, std::wstring& prefix);

    // The number of a namespace URI, its prefix given out on first use. A namespace constant is
    // found by its address before any text is compared.
    size_t Find(const std::wstring& uri);
    const std::wstring& GetPrefix(size_t number) const;
    const std::wstring& GetUri(size_t number) const;
    // Forgets every namespace but the XML namespace.
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        ZRN_XmlUri m_uri;
        std::wstring m_prefix;
    };
    std::vector<Entry> m_entries;  // the namespaces numbered 1, 2, ...
};
