/*
 * Numbers the namespaces of a document as they are first asked for and builds each prefix from the
 * number. Find does both the lookup and the numbering; the getters turn its result back into text,
 * so a number holds until Clear.
 */
#include "xml/XmlPrefixHandler.h"
#include <charconv>
#include "xml/NamespaceUris.h"

namespace {

const std::wstring kPrefixOfXmlNamespace = L"xml";

}  // namespace

ZRN_XmlPrefixHandler::ZRN_XmlPrefixHandler() = default;
ZRN_XmlPrefixHandler::~ZRN_XmlPrefixHandler() = default;

ZRN_Status ZRN_XmlPrefixHandler::GetPrefix(const std::wstring& uri, std::wstring& prefix) {
    prefix = GetPrefix(Find(uri));
    return ZRN_STATUS_OK;
}

size_t ZRN_XmlPrefixHandler::Find(const std::wstring& uri) {
    // A document uses a few namespaces, mostly the constants its token tables point to.
    for (size_t k = 0; k < m_entries.size(); ++k) {
        if (m_entries[k].m_uri.GetConstant() == &uri) return k + 1;
    }
    // Tested before the text pass and the numbering below, so that the XML namespace takes no
    // entry.
    if (&uri == &ZRN_NAMESPACE_XML || uri == ZRN_NAMESPACE_XML) return kXml;
    for (size_t k = 0; k < m_entries.size(); ++k) {
        if (m_entries[k].m_uri.Get() == uri) return k + 1;
    }
    // "ns" and the counter in decimal (to_chars: the wide formatter is slow for this).
    if (m_entries.empty()) m_entries.reserve(4);
    Entry& entry = m_entries.emplace_back();
    char digits[24];
    // The new entry is counted already: the third namespace makes size 3, the digits "2", the
    // prefix ns2 and the number 3.
    const char* end = std::to_chars(digits, digits + sizeof(digits), m_entries.size() - 1).ptr;
    entry.m_prefix = L"ns";
    for (const char* p = digits; p != end; ++p) entry.m_prefix.push_back(static_cast<wchar_t>(*p));
    entry.m_uri.Refer(uri);
    return m_entries.size();
}

const std::wstring& ZRN_XmlPrefixHandler::GetPrefix(size_t number) const {
    return number == kXml ? kPrefixOfXmlNamespace : m_entries[number - 1].m_prefix;
}

const std::wstring& ZRN_XmlPrefixHandler::GetUri(size_t number) const {
    return number == kXml ? ZRN_NAMESPACE_XML : m_entries[number - 1].m_uri.Get();
}
