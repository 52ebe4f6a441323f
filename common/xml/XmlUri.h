#pragma once
#include <string>
#include "xml/NamespaceUris.h"

// A namespace URI as the XML code keeps it: one of the namespace constants is referred to (its
// text never changes, and names resolved to it compare by address), any other text is copied.
class ZRN_XmlUri {
public:
    // The URI given; the constant itself when it is one of them (by address).
    void Refer(const std::wstring& uri) { Set(ZRN_IsNamespaceConstant(&uri) ? &uri : nullptr, uri); }
    // The URI given; the constant of the same text when there is one.
    void Match(const std::wstring& uri) { Set(ZRN_FindNamespaceConstant(uri), uri); }
    const std::wstring& Get() const { return m_constant ? *m_constant : m_text; }
    // The constant referred to, or null.
    const std::wstring* GetConstant() const { return m_constant; }

private:
    void Set(const std::wstring* constant, const std::wstring& uri) {
        m_constant = constant;
        if (constant) {
            m_text.clear();
        } else {
            m_text = uri;
        }
    }

    const std::wstring* m_constant = nullptr;
    std::wstring m_text;
};
