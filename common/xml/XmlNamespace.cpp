#include "xml/XmlNamespace.h"
#include <new>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_XmlNamespace::ZRN_XmlNamespace() = default;
ZRN_XmlNamespace::~ZRN_XmlNamespace() = default;

ZRN_Status ZRN_XmlNamespace::Reset() {
    if (!m_scopes.empty() || !m_slots.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_XmlNamespaceScope* root = new (std::nothrow) ZRN_XmlNamespaceScope(nullptr);
    if (!root) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Room for the elements of a small document, so that opening them does not regrow the lists.
    constexpr size_t kFirstSlots = 32;
    m_slots.reserve(kFirstSlots);
    m_scopes.reserve(kFirstSlots / 4);
    m_savedScopes.reserve(kFirstSlots / 4);
    m_savedSlots.reserve(kFirstSlots);
    m_slots.emplace_back(root);
    m_scopes.push_back(root);
    m_currentScope = 0;
    m_currentSlot = 0;
    m_savedScopes.push_back(-1);
    m_savedSlots.push_back(-1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespace::PushElement() {
    m_slots.emplace_back();
    m_savedSlots.push_back(m_currentSlot);
    m_currentSlot = static_cast<int32_t>(m_slots.size() - 1);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespace::PopElement() {
    if (m_slots.empty() || m_currentSlot <= 0 || m_savedSlots.size() < 2) {
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    ZRN_XmlNamespaceScope* slotScope = m_slots[m_currentSlot].get();
    if (slotScope && m_currentScope >= 0 && slotScope == m_scopes[m_currentScope]) {
        m_currentScope = m_savedScopes.back();
        m_savedScopes.pop_back();
    }
    m_currentSlot = m_savedSlots.back();
    m_savedSlots.pop_back();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespace::GetOrCreateElementScope(ZRN_XmlNamespaceScope*& scope) {
    scope = nullptr;
    if (m_slots.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    std::unique_ptr<ZRN_XmlNamespaceScope>& slot = m_slots.back();
    if (!slot) {
        const ZRN_XmlNamespaceScope* parent = m_currentScope >= 0 ? m_scopes[m_currentScope] : nullptr;
        ZRN_XmlNamespaceScope* created = new (std::nothrow) ZRN_XmlNamespaceScope(parent);
        if (!created) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        slot.reset(created);
        m_scopes.push_back(created);
        m_savedScopes.push_back(m_currentScope);
        m_currentScope = static_cast<int32_t>(m_scopes.size() - 1);
    }
    scope = slot.get();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_XmlNamespace::DeclarePrefix(const std::wstring& prefix, const std::wstring& uri) {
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
    if (inherited ? *inherited == uri : uri.empty()) return ZRN_STATUS_OK;
    ZRN_XmlNamespaceScope* scope = nullptr;
    ZRN_Status status = GetOrCreateElementScope(scope);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = scope->SetDefaultNamespace(uri);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

const ZRN_XmlNamespaceScope* ZRN_XmlNamespace::GetCurrentScope() const {
    if (m_currentScope < 0 || m_currentScope >= static_cast<int32_t>(m_scopes.size())) return nullptr;
    return m_scopes[m_currentScope];
}

const ZRN_XmlNamespaceScope* ZRN_XmlNamespace::GetElementScope() const {
    if (m_currentSlot < 0 || m_currentSlot >= static_cast<int32_t>(m_slots.size())) return nullptr;
    return m_slots[m_currentSlot].get();
}
