/*
 * Finds the namespace URI that a prefix, or the lack of one, stands for at one element. Each scope
 * holds just its own declarations, and a lookup follows the m_parent links outward, so an inner
 * declaration hides an outer one. The Find methods return a pointer or null; the Get methods copy
 * that result into the caller's string. Parents are held by raw pointer and must outlive the
 * scopes below them.
 */
#include "xml/XmlNamespaceScope.h"
#include <type_traits>
#include "core/LogSite.h"
#include "xml/NamespaceUris.h"

ZRN_SOURCE_FILE();

const std::wstring* ZRN_XmlNamespaceScope::FindDefaultNamespace() const {
    for (const ZRN_XmlNamespaceScope* scope = this; scope; scope = scope->m_parent) {
        if (scope->m_hasDefault) return &scope->m_default.Get();
    }
    return nullptr;
}

namespace {

// Prefixes are short: compared in line rather than through the library's compare. A prefix read
// as ASCII bytes compares with the wide text of the same characters.
template <class Char>
bool SamePrefix(std::wstring_view declared, std::basic_string_view<Char> prefix) {
    if (declared.size() != prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The byte goes through its unsigned type first, so that 0xE9 in a signed char compares as
        // 0xE9 and not as a sign-extended value.
        if (declared[i] != static_cast<wchar_t>(static_cast<std::make_unsigned_t<Char>>(prefix[i]))) return false;
    }
    return true;
}

}  // namespace

template <class Char>
const std::wstring* ZRN_XmlNamespaceScope::FindUriOf(std::basic_string_view<Char> prefix) const {
    for (const ZRN_XmlNamespaceScope* scope = this; scope; scope = scope->m_parent) {
        for (const Declaration& declaration : scope->m_declarations) {
            if (SamePrefix(declaration.m_prefix, prefix)) return &declaration.GetUri();
        }
    }
    // The two reserved prefixes are bound without a declaration.
    if (SamePrefix(L"xml", prefix)) return &ZRN_NAMESPACE_XML;
    if (SamePrefix(L"xmlns", prefix)) return &ZRN_NAMESPACE_XMLNS;
    return nullptr;
}

const std::wstring* ZRN_XmlNamespaceScope::FindUri(std::wstring_view prefix) const {
    return FindUriOf(prefix);
}

const std::wstring* ZRN_XmlNamespaceScope::FindUri(std::string_view asciiPrefix) const {
    return FindUriOf(asciiPrefix);
}

ZRN_Status ZRN_XmlNamespaceScope::GetDefaultNamespace(std::wstring& uri) const {
    const std::wstring* found = FindDefaultNamespace();
    // Null (no default declared in any scope) and a declared empty URI both come out as an empty
    // string; a caller that must tell them apart uses FindDefaultNamespace.
    if (found) {
        uri = *found;
    } else {
        uri.clear();
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespaceScope::GetUri(const std::wstring& prefix, std::wstring& uri) const {
    const std::wstring* found = FindUri(prefix);
    if (!found) return ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
    uri = *found;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespaceScope::SetDefaultNamespace(const std::wstring& uri) {
    if (m_hasDefault) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_default.Match(uri);
    m_hasDefault = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespaceScope::AddPrefix(std::wstring_view prefix, const std::wstring& uri) {
    for (const Declaration& declaration : m_declarations) {
        if (declaration.m_prefix == prefix) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // An element that declares prefixes mostly declares a few together.
    if (m_declarations.empty()) m_declarations.reserve(4);
    // Growth of the vector moves the declarations, so a pointer that FindUri gave into this scope
    // must not be kept across an AddPrefix.
    Declaration& declaration = m_declarations.emplace_back();
    declaration.m_prefix = prefix;
    declaration.m_uri.Match(uri);
    return ZRN_STATUS_OK;
}
