/*
 * Tracks which namespace scope is in force as elements open and close. m_open is the stack of open
 * elements above the root entry, while m_owned links the scopes made, so that closing an element
 * frees none. Reset comes first; then PushElement, the declarations of that element and PopElement
 * follow the nesting. A scope is made only when a declaration needs one, so m_current may belong
 * to an outer element.
 */
#include "xml/XmlNamespace.h"
#include <new>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_XmlNamespace::ZRN_XmlNamespace() = default;

ZRN_XmlNamespace::~ZRN_XmlNamespace() {
    // One by one: a document may declare in thousands of elements.
    while (m_owned) {
        OwnedScope* next = m_owned->m_next;
        delete m_owned;
        m_owned = next;
    }
}

ZRN_Status ZRN_XmlNamespace::Reset() {
    if (m_owned || !m_open.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    OwnedScope* root = new (std::nothrow) OwnedScope(nullptr);
    if (!root) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    m_owned = root;
    // Room for the nesting of a usual document, so that opening elements does not regrow the list.
    constexpr size_t kFirstDepth = 32;
    m_open.reserve(kFirstDepth);
    m_open.push_back({&root->m_scope, nullptr});
    m_current = &root->m_scope;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespace::PushElement() {
    m_open.push_back({nullptr, m_current});
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespace::PopElement() {
    // Entry 0 is the root and is not an element, so a size of 1 means that nothing is open.
    if (m_open.size() < 2) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // Only an element that made a scope moved m_current, so only then is the outer one put back.
    if (m_open.back().m_scope) m_current = m_open.back().m_outer;
    m_open.pop_back();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespace::GetOrCreateElementScope(ZRN_XmlNamespaceScope*& scope) {
    scope = nullptr;
    if (m_open.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    OpenElement& element = m_open.back();
    if (!element.m_scope) {
        OwnedScope* created = new (std::nothrow) OwnedScope(m_current);
        if (!created) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        created->m_next = m_owned;
        m_owned = created;
        element.m_scope = &created->m_scope;
        // The outer scope must be saved before m_current moves, or PopElement could not restore
        // it.
        element.m_outer = m_current;
        m_current = element.m_scope;
    }
    scope = element.m_scope;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespace::DeclarePrefix(std::wstring_view prefix, const std::wstring& uri) {
    ZRN_XmlNamespaceScope* scope = nullptr;
    ZRN_Status status = GetOrCreateElementScope(scope);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = scope->AddPrefix(prefix, uri);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespace::DeclareDefaultNamespace(const std::wstring& uri) {
    const ZRN_XmlNamespaceScope* current = GetCurrentScope();
    const std::wstring* inherited = current ? current->FindDefaultNamespace() : nullptr;
    // Repeating the default in force makes no scope, nor does an empty URI when there is none.
    // With "urn:a" in force, an empty URI does need a scope, to override it.
    if (inherited ? *inherited == uri : uri.empty()) return ZRN_STATUS_OK;
    ZRN_XmlNamespaceScope* scope = nullptr;
    ZRN_Status status = GetOrCreateElementScope(scope);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = scope->SetDefaultNamespace(uri);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

const ZRN_XmlNamespaceScope* ZRN_XmlNamespace::GetElementScope() const {
    return m_open.empty() ? nullptr : m_open.back().m_scope;
}
