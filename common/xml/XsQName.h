#pragma once
#include <string>

// An XML Schema qualified name: local name and namespace URI (empty for none).
class ZRN_XsQName {
public:
    ZRN_XsQName() = default;
    // The local name is the text after its first ":" (all of it when there is none).
    ZRN_XsQName(const std::wstring& text, const std::wstring& namespaceUri);
    virtual ~ZRN_XsQName();
    ZRN_XsQName(const ZRN_XsQName&) = default;
    ZRN_XsQName& operator=(const ZRN_XsQName&) = default;

    void Clear();
    // The local name becomes the text after its first ":" (all of it when there is none).
    void SetLocalName(const std::wstring& text);
    void SetNamespace(const std::wstring& namespaceUri) { m_namespace = namespaceUri; }
    const std::wstring& GetLocalName() const { return m_localName; }
    const std::wstring& GetNamespace() const { return m_namespace; }
    bool HasNamespace() const { return !m_namespace.empty(); }

    // prefix ":" local name.
    void Format(std::wstring& text, const std::wstring& prefix) const;
    // Both strings equal exactly; null counts as the empty text.
    bool IsEqual(const wchar_t* localName, const wchar_t* namespaceUri) const;
    bool operator==(const ZRN_XsQName& o) const {
        return m_localName == o.m_localName && m_namespace == o.m_namespace;
    }
    bool operator!=(const ZRN_XsQName& o) const { return !(*this == o); }

private:
    std::wstring m_localName;
    std::wstring m_namespace;
};
