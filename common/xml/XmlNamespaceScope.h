#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "core/Status.h"
#include "xml/XmlUri.h"

// The namespace declarations that one element makes: its default namespace and its prefixes, with
// a link to the scope of the enclosing element.
class ZRN_XmlNamespaceScope {
public:
    explicit ZRN_XmlNamespaceScope(const ZRN_XmlNamespaceScope* parent) : m_parent(parent) {}
    ZRN_XmlNamespaceScope(const ZRN_XmlNamespaceScope&) = delete;
    ZRN_XmlNamespaceScope& operator=(const ZRN_XmlNamespaceScope&) = delete;

    const ZRN_XmlNamespaceScope* GetParent() const { return m_parent; }

    // The default namespace in force here: the one of the nearest scope, from this one outward,
    // that declares a default. A declaration with an empty URI ("xmlns=''") takes the element and
    // its content out of any default namespace. Empty when none is in force. Result 0.
    ZRN_Status GetDefaultNamespace(std::wstring& uri) const;
    // The URI bound to a prefix, searched from this scope outward (first declaration in a scope
    // wins); "xml" and "xmlns" are bound by definition. An unbound prefix gives
    // ZRN_STATUS_NO_MORE_ITEMS and leaves the output alone.
    ZRN_Status GetUri(const std::wstring& prefix, std::wstring& uri) const;
    // Declares this scope's default namespace; a second declaration fails with
    // ZRN_STATUS_INVALID_CALL and the first stays.
    ZRN_Status SetDefaultNamespace(const std::wstring& uri);
    // Declares a prefix; a prefix declared already in this scope fails with ZRN_STATUS_INVALID_CALL.
    ZRN_Status AddPrefix(std::wstring_view prefix, const std::wstring& uri);

    // Lookups without logging, for the name comparisons: null when nothing is found.
    const std::wstring* FindDefaultNamespace() const;
    const std::wstring* FindUri(std::wstring_view prefix) const;
    const std::wstring* FindUri(std::string_view asciiPrefix) const;

    // One prefix declaration. A URI that equals a namespace constant resolves to the constant
    // itself, and its text is not copied.
    struct Declaration {
        std::wstring m_prefix;
        ZRN_XmlUri m_uri;
        const std::wstring& GetUri() const { return m_uri.Get(); }
    };

    // This scope's own declarations, in declaration order.
    bool DeclaresDefault() const { return m_hasDefault; }
    const std::wstring& GetOwnDefaultNamespace() const { return m_default.Get(); }
    const std::vector<Declaration>& GetDeclarations() const { return m_declarations; }

private:
    template <class Char>
    const std::wstring* FindUriOf(std::basic_string_view<Char> prefix) const;

    const ZRN_XmlNamespaceScope* m_parent;
    ZRN_XmlUri m_default;
    bool m_hasDefault = false;
    std::vector<Declaration> m_declarations;
};
