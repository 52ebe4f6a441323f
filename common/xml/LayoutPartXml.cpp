/*
 * Records the markup between one element's tags as a flat list of nodes and replays it through a
 * writer. ReadXml starts with the part's start tag already consumed and stops once it has consumed
 * the matching end tag. WriteXml supplies both outer tags itself, because the list holds only what
 * lay between them.
 */
#include "xml/LayoutPartXml.h"
#include "core/LogSite.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {

// A node without ties to the reader that produced it.
ZRN_XmlElement Detached(const ZRN_XmlElement& node) {
    // Rebuilds the node from its name, value, kind and attributes alone; anything else the reader
    // attached to it is dropped.
    ZRN_XmlElement copy;
    copy.Set(node.GetName(), node.GetValue());
    copy.SetKind(node.GetKind());
    for (const auto& [name, value] : node.GetAttributes()) copy.AddAttribute(name, value);
    return copy;
}

}  // namespace

ZRN_LayoutPartXml::ZRN_LayoutPartXml(const wchar_t* elementName) : m_name(elementName ? elementName : L"") {}

ZRN_Status ZRN_LayoutPartXml::ReadXml(ZRN_XmlReader& reader) {
    std::vector<ZRN_XmlElement> nodes;
    size_t depth = 0;
    while (true) {
        ZRN_XmlElement node;
        ZRN_Status st = reader.ReadElement(node);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = node.GetKind();
        // The name counts only at depth 0: an element of the same name nested inside another is
        // ordinary content, and its end tag merely lowers the depth.
        if (depth == 0 && node.GetName() == m_name) {
            if (kind == ZRN_XmlElement::ZRN_KIND_END) break;
            if (kind == ZRN_XmlElement::ZRN_KIND_START) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (kind == ZRN_XmlElement::ZRN_KIND_START) {
            ++depth;
        } else if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (depth == 0) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);  // closes what it did not open
            --depth;
        }
        nodes.push_back(Detached(node));
    }
    // Replaced only on success, so a failed read leaves the nodes held before.
    m_nodes = std::move(nodes);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LayoutPartXml::WriteXml(ZRN_XmlWriter& writer) {
    ZRN_XmlElement start;
    start.Set(m_name, std::wstring());
    start.SetKind(ZRN_XmlElement::ZRN_KIND_START);
    ZRN_Status st = writer.WriteStartElement(start);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    for (const auto& node : m_nodes) {
        switch (node.GetKind()) {
        case ZRN_XmlElement::ZRN_KIND_START: st = writer.WriteStartElement(node); break;
        // No name is passed; the equal number of start and end nodes that ReadXml ensures keeps
        // the outer end tag below paired.
        case ZRN_XmlElement::ZRN_KIND_END: st = writer.WriteEndElement(); break;
        default: st = writer.WriteElement(node); break;
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = writer.WriteEndElement();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
