#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "core/Status.h"
#include "xml/XmlNamespaceScope.h"

// The namespace declarations in force while one document is read. Every element opened is
// remembered until it closes; an element that declares something owns a scope of its own. Scopes
// stay until the object is destroyed, so elements read earlier keep resolving their names.
class ZRN_XmlNamespace {
public:
    ZRN_XmlNamespace();
    ~ZRN_XmlNamespace();
    ZRN_XmlNamespace(const ZRN_XmlNamespace&) = delete;
    ZRN_XmlNamespace& operator=(const ZRN_XmlNamespace&) = delete;

    // Starts the one document of this object: the root scope is in force.
    ZRN_Status Reset();
    // An element opens, without a scope of its own yet.
    ZRN_Status PushElement();
    // The current element closes; ZRN_STATUS_INVALID_CALL when none is open.
    ZRN_Status PopElement();
    // The scope of the most recently opened element still open, created (and made current) on
    // first use.
    ZRN_Status GetOrCreateElementScope(ZRN_XmlNamespaceScope*& scope);
    // Declarations on the most recently opened element.
    ZRN_Status DeclarePrefix(std::wstring_view prefix, const std::wstring& uri);
    ZRN_Status DeclareDefaultNamespace(const std::wstring& uri);

    // The scope in force, or null before Reset.
    const ZRN_XmlNamespaceScope* GetCurrentScope() const { return m_current; }
    // The scope that the current element created, or null.
    const ZRN_XmlNamespaceScope* GetElementScope() const;

private:
    // A scope with the link that keeps it: every scope made stays until the object goes.
    struct OwnedScope {
        explicit OwnedScope(const ZRN_XmlNamespaceScope* parent) : m_scope(parent) {}
        ZRN_XmlNamespaceScope m_scope;
        OwnedScope* m_next = nullptr;
    };
    // An open element: the scope it made (or null) and the scope in force before it.
    struct OpenElement {
        ZRN_XmlNamespaceScope* m_scope;
        const ZRN_XmlNamespaceScope* m_outer;
    };

    OwnedScope* m_owned = nullptr;          // the newest first
    std::vector<OpenElement> m_open;        // the root first
    const ZRN_XmlNamespaceScope* m_current = nullptr;
};
