#include "xml/XmlPrefixHandler.h"
#include <charconv>
#include "xml/NamespaceUris.h"

ZRN_XmlPrefixHandler::ZRN_XmlPrefixHandler() {
    m_prefixes.emplace(ZRN_NAMESPACE_XML, L"xml");
}

ZRN_XmlPrefixHandler::~ZRN_XmlPrefixHandler() = default;

ZRN_Status ZRN_XmlPrefixHandler::GetPrefix(const std::wstring& uri, std::wstring& prefix) {
    auto found = m_prefixes.find(uri);
    if (found != m_prefixes.end()) {
        prefix = found->second;
        return ZRN_STATUS_OK;
    }
    // Candidates ns0, ns1, ... in order; the first that no URI holds yet is taken. Every candidate
    // below m_next is taken already, so the search starts there.
    for (;; ++m_next) {
        // "ns" and the counter in decimal (to_chars: the wide formatter is slow for this).
        char digits[10];
        const char* end = std::to_chars(digits, digits + sizeof(digits), m_next).ptr;
        std::wstring candidate = L"ns";
        for (const char* p = digits; p != end; ++p) candidate.push_back(static_cast<wchar_t>(*p));
        bool taken = false;
        for (const auto& entry : m_prefixes) {
            if (entry.second == candidate) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            ++m_next;
            m_prefixes.emplace(uri, candidate);
            prefix = std::move(candidate);
            return ZRN_STATUS_OK;
        }
    }
}
