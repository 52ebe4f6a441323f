#pragma once
#include <map>
#include <string>
#include "core/Status.h"

// Hands out the namespace prefixes of one written document: "xml" for the XML namespace, and
// ns0, ns1, ... in order of first use for every other namespace.
class ZRN_XmlPrefixHandler {
public:
    ZRN_XmlPrefixHandler();
    virtual ~ZRN_XmlPrefixHandler();
    ZRN_XmlPrefixHandler(const ZRN_XmlPrefixHandler&) = delete;
    ZRN_XmlPrefixHandler& operator=(const ZRN_XmlPrefixHandler&) = delete;

    // The prefix of a namespace URI, given out on first use. Result 0.
    virtual ZRN_Status GetPrefix(const std::wstring& uri, std::wstring& prefix);

private:
    std::map<std::wstring, std::wstring> m_prefixes;  // URI -> prefix
    uint32_t m_next = 0;                              // first counter value not yet tried
};
