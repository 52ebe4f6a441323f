#pragma once
#include <string>
#include <vector>
#include "xml/LayoutPart.h"
#include "xml/XmlElement.h"

// A layout part that keeps the content of its element as it was read and writes it back, so a
// layout passes through unchanged where the object of the part does not exist (yet).
class ZRN_LayoutPartXml : public ZRN_LayoutPart {
public:
    explicit ZRN_LayoutPartXml(const wchar_t* elementName);

    ZRN_Status ReadXml(ZRN_XmlReader& reader) override;
    ZRN_Status WriteXml(ZRN_XmlWriter& writer) override;
    void Clear() override { m_nodes.clear(); }

    const std::wstring& GetElementName() const { return m_name; }
    // The nodes between the start and the end tag, in document order.
    const std::vector<ZRN_XmlElement>& GetNodes() const { return m_nodes; }

private:
    std::wstring m_name;
    std::vector<ZRN_XmlElement> m_nodes;
};
