#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "core/Status.h"
#include "xml/XmlNamespaceScope.h"

// The namespace declarations in force while one document is read or written. Every element opened
// gets a slot; an element that declares something owns the scope in its slot. Scopes stay until the
// object is destroyed, so elements read earlier keep resolving their names.
class ZRN_XmlNamespace {
public:
    ZRN_XmlNamespace();
    ~ZRN_XmlNamespace();
    ZRN_XmlNamespace(const ZRN_XmlNamespace&) = delete;
    ZRN_XmlNamespace& operator=(const ZRN_XmlNamespace&) = delete;

    // Starts the one document of this object: the root scope in the first slot.
    ZRN_Status Reset();
    // An element opens: a new empty slot becomes current.
    ZRN_Status PushElement();
    // The current element closes; ZRN_STATUS_INVALID_CALL when none is open.
    ZRN_Status PopElement();
    // The scope of the most recently opened element, created (and made current) on first use.
    ZRN_Status GetOrCreateElementScope(ZRN_XmlNamespaceScope*& scope);
    // Declarations on the most recently opened element.
    ZRN_Status DeclarePrefix(const std::wstring& prefix, const std::wstring& uri);
    ZRN_Status DeclareDefaultNamespace(const std::wstring& uri);

    // The scope in force, or null before Reset.
    const ZRN_XmlNamespaceScope* GetCurrentScope() const;
    // The scope that the current element created, or null.
    const ZRN_XmlNamespaceScope* GetElementScope() const;

private:
    std::vector<ZRN_XmlNamespaceScope*> m_scopes;                 // in creation order; owned by the slots
    std::vector<std::unique_ptr<ZRN_XmlNamespaceScope>> m_slots;  // one per element opened
    int32_t m_currentScope = -1;
    int32_t m_currentSlot = -1;
    std::vector<int32_t> m_savedScopes;
    std::vector<int32_t> m_savedSlots;
};
