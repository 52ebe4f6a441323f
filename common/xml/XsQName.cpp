/*
 * Builds, formats and compares qualified names; text taken as a local name goes through
 * XmlLocalPart, which drops a prefix, while the namespace is kept as given.
 */
#include "xml/XsQName.h"
#include "xml/XmlElement.h"

ZRN_XsQName::ZRN_XsQName(const std::wstring& text, const std::wstring& namespaceUri) : m_namespace(namespaceUri) {
    SetLocalName(text);
}

ZRN_XsQName::~ZRN_XsQName() = default;

void ZRN_XsQName::Clear() {
    m_localName.clear();
    m_namespace.clear();
}

void ZRN_XsQName::SetLocalName(const std::wstring& text) {
    XmlLocalPart(text, m_localName);
}

// An empty prefix still leaves the colon: local name "a" gives ":a".
void ZRN_XsQName::Format(std::wstring& text, const std::wstring& prefix) const {
    text = prefix;
    text.push_back(L':');
    text += m_localName;
}

bool ZRN_XsQName::IsEqual(const wchar_t* localName, const wchar_t* namespaceUri) const {
    return m_localName == (localName ? localName : L"") && m_namespace == (namespaceUri ? namespaceUri : L"");
}
