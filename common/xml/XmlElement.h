#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "core/Status.h"

class ZRN_XmlNamespaceScope;

// One XML node as the reader delivers it or as a token prepares it for the writer.
class ZRN_XmlElement {
public:
    enum : int32_t {
        ZRN_KIND_NONE = -1,
        ZRN_KIND_START = 0,    // start tag (with its text)
        ZRN_KIND_END = 1,      // end tag
        ZRN_KIND_EMPTY = 2,    // empty-element tag, closed by "/>"
        ZRN_KIND_COMMENT = 3,  // comment (its text is the value)
    };
    using Attribute = std::pair<std::wstring, std::wstring>;
    using Attributes = std::vector<Attribute>;

    ZRN_XmlElement();
    ~ZRN_XmlElement();
    ZRN_XmlElement(const ZRN_XmlElement&) = default;
    ZRN_XmlElement& operator=(const ZRN_XmlElement&) = default;
    ZRN_XmlElement(ZRN_XmlElement&&) noexcept = default;
    ZRN_XmlElement& operator=(ZRN_XmlElement&&) noexcept = default;

    void Clear();
    // Name and value (null: empty); removes the attributes and the scope, keeps the kind.
    void Set(const wchar_t* name, const wchar_t* value);
    void Set(const std::wstring& name, const std::wstring& value);
    // As Set, the value converted from 8-bit ASCII (a byte above 127 becomes "?").
    void SetAscii(const wchar_t* name, const char* value);

    // A name that the reader set as ASCII bytes is widened here on first use, which makes reading
    // the name of one element from two threads at once a race (elements are not shared).
    const std::wstring& GetName() const {
        if (m_widenPending) WidenShortName();
        return m_name;
    }
    void SetName(const std::wstring& name) {
        DropShortName();
        m_name = name;
    }
    std::wstring& GetNameBuffer() {
        if (m_widenPending) WidenShortName();
        DropShortName();
        return m_name;
    }
    // The reader's way to name the element: a plain ASCII name of 1 to MAX_SHORT_NAME bytes is kept
    // as it is until the wide text is asked for.
    static constexpr size_t MAX_SHORT_NAME = 47;
    void SetShortName(const char* bytes, size_t length);
    bool HasEmptyName() const { return m_shortLength == 0 && m_name.empty(); }

    void SetValue(const wchar_t* value);
    void SetValue(const std::wstring& value) { m_value = value; }
    void GetValue(std::wstring& value) const { value = m_value; }
    const std::wstring& GetValue() const { return m_value; }
    std::wstring& GetValueBuffer() { return m_value; }
    // The value as 8-bit ASCII; a character above 127 becomes "?".
    void GetValueAscii(std::string& value) const;

    int32_t GetKind() const { return m_kind; }
    void SetKind(int32_t kind) { m_kind = kind; }

    bool IsName(const wchar_t* name) const;
    bool IsValue(const wchar_t* value) const { return value && m_value == value; }

    // Appends an attribute; an attribute of exactly that name gives ZRN_STATUS_INVALID_PARAMETER.
    ZRN_Status AddAttribute(const std::wstring& name, const std::wstring& value);
    // Replaces the value of the attribute of exactly that name, or appends it. Result 0.
    ZRN_Status SetAttribute(const std::wstring& name, const std::wstring& value);
    const Attributes& GetAttributes() const { return m_attributes; }
    Attributes& GetAttributesBuffer() { return m_attributes; }
    // The value of the first attribute of exactly that name, or null.
    const std::wstring* FindAttribute(const wchar_t* name) const;
    // The value of the first attribute named (local name, namespace URI or null): prefixes resolve
    // in the element's scope, the default namespace does not apply, and an unprefixed attribute
    // also counts as being in the namespace of its element.
    const std::wstring* FindAttribute(const wchar_t* localName, const std::wstring* namespaceUri) const;

    void SetNamespaceScope(const ZRN_XmlNamespaceScope* scope) {
        m_scope = scope;
        m_nameUri = nullptr;
    }
    const ZRN_XmlNamespaceScope* GetNamespaceScope() const { return m_scope; }

    // The URI of a qualified name in the element's scope: no scope gives an empty URI; no prefix
    // gives the default namespace; an unbound prefix gives ZRN_STATUS_NO_MORE_ITEMS.
    ZRN_Status ResolveNamespaceUri(const std::wstring& qualifiedName, std::wstring& uri) const;
    ZRN_Status GetNamespaceUri(std::wstring& uri) const { return ResolveNamespaceUri(GetName(), uri); }
    ZRN_Status GetValueNamespaceUri(std::wstring& uri) const { return ResolveNamespaceUri(m_value, uri); }
    void GetLocalName(std::wstring& localName) const;
    void GetValueLocalName(std::wstring& localName) const;

    // The name is (local name, namespace URI or null), the default namespace applied.
    bool IsNamed(const wchar_t* localName, const std::wstring* namespaceUri) const;
    // The name's part of IsNamed: it is in the namespace (default applied; an unbound prefix counts
    // as none), or, for null, in none or unprefixed.
    bool IsNameInNamespace(const std::wstring* namespaceUri) const;
    // The local part of the name, and the URI of its namespace (default applied; empty for none).
    std::wstring_view GetLocalNameView() const;
    const std::wstring& GetNameNamespace() const;
    // The local part of the name is exactly this text.
    bool IsLocalName(const wchar_t* localName) const;
    // The local part as the reader read it, while the element holds the name as ASCII bytes:
    // for matching it against many names at little cost. False when it does not.
    bool GetAsciiLocalName(std::string_view& local) const {
        if (!m_nameUri || m_shortLength == 0) return false;
        local = std::string_view(m_shortName + m_localStart, m_shortLength - m_localStart);
        return true;
    }
    // The first character of the local part (NUL when it is empty): a quick look before IsLocalName.
    wchar_t GetLocalNameFirst() const {
        if (m_nameUri && m_shortLength > 0) {
            return m_localStart < m_shortLength ? static_cast<unsigned char>(m_shortName[m_localStart]) : L'\0';
        }
        const std::wstring_view local = GetLocalNameView();
        return local.empty() ? L'\0' : local[0];
    }
    // Finds the name's local part and namespace once, for the calls above; the name and scope are
    // set. Any later change of either drops what it found.
    void ResolveName();
    // The value, read as a qualified name, is (local name, namespace URI or null); no default.
    bool IsValueNamed(const wchar_t* localName, const std::wstring* namespaceUri) const;
    // This element's name is the other element's (local name, namespace URI).
    bool IsSameName(const ZRN_XmlElement& other) const;

    // 0 when the qualified name names (local name, namespace URI or null); non-zero otherwise.
    // applyDefault: an unprefixed name takes the default namespace in force. attributeRule: an
    // unprefixed name also counts as being in the namespace of this element's own name.
    int CompareQualifiedName(std::wstring_view qualifiedName, std::wstring_view localName,
                             const std::wstring* namespaceUri, bool applyDefault, bool attributeRule) const;

    // The URI of a qualified name in the element's scope without logging: empty for an unbound
    // prefix or no scope; an unprefixed name takes the default namespace when applyDefault is set.
    const std::wstring& FindNamespaceUri(std::wstring_view qualifiedName, bool applyDefault) const;

private:
    void WidenShortName() const;
    template <class Char>
    void ResolveNameOf(const Char* name, size_t size);
    void DropShortName() {
        m_shortLength = 0;
        m_widenPending = false;
        m_nameUri = nullptr;
    }

    mutable std::wstring m_name;
    std::wstring m_value;
    int32_t m_kind = ZRN_KIND_NONE;
    Attributes m_attributes;
    const ZRN_XmlNamespaceScope* m_scope = nullptr;
    // Set by ResolveName: the URI of the name's namespace (null: not resolved) and the start of its
    // local part.
    const std::wstring* m_nameUri = nullptr;
    uint32_t m_localStart = 0;
    // A short ASCII name as the reader set it (m_shortLength bytes; none when 0); m_name holds its
    // wide text once m_widenPending is clear.
    uint8_t m_shortLength = 0;
    mutable bool m_widenPending = false;
    char m_shortName[MAX_SHORT_NAME] = {};
};

// The local part of a qualified name: the text after its first ":", or all of it.
void XmlLocalPart(const std::wstring& qualifiedName, std::wstring& localPart);
std::wstring_view XmlLocalPartView(std::wstring_view qualifiedName);
