// The XML reader over arbitrary bytes: every node is read until the reader stops, in each of
// the formats a caller may force. A document that reads to its end is written again and must
// read back to the same tree: the same nodes in the same nesting, with the same names, texts and
// attributes.
#include <string>
#include <vector>
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "support/FuzzTarget.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

struct Node {
    int32_t kind;
    std::wstring name, value;
    ZRN_XmlElement::Attributes attributes;
    bool operator==(const Node& o) const {
        // An end tag closes the innermost element whatever name it gives.
        if (kind != o.kind) return false;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return true;
        return name == o.name && value == o.value && attributes == o.attributes;
    }
};

// Every node of a document; false when the reading ended otherwise than at its end.
bool ReadAll(ZRN_Buffer& buffer, int32_t format, std::vector<Node>& nodes) {
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, format) != ZRN_STATUS_OK) return false;
    ZRN_XmlElement element;
    ZRN_Status st = ZRN_STATUS_OK;
    for (int count = 0; count < 100000; ++count) {
        st = reader.ReadElement(element);
        if (st != ZRN_STATUS_OK) break;
        nodes.push_back({element.GetKind(), element.GetName(), element.GetValue(), element.GetAttributes()});
    }
    reader.End();
    return st == ZRN_STATUS_FILE_END_OF_FILE;
}

}  // namespace

ZRN_FUZZ_TARGET(XmlReaderFuzz) {
    if (size > 1 << 20) return 0;
    for (int32_t format : {ZRN_XmlReader::ZRN_FORMAT_NONE, ZRN_XmlReader::ZRN_FORMAT_XML}) {
        ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
        uint32_t length = static_cast<uint32_t>(size);
        if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
        std::vector<Node> nodes;
        // A document without a node (a declaration alone) has no tree to write.
        if (!ReadAll(buffer, format, nodes) || format != ZRN_XmlReader::ZRN_FORMAT_XML || nodes.empty()) continue;

        // Written again, without a header, as the nodes came.
        ZRN_BufferRam written;
        ZRN_XmlWriter writer;
        if (writer.Begin(&written, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER) != ZRN_STATUS_OK) continue;
        ZRN_Status st = ZRN_STATUS_OK;
        for (const Node& node : nodes) {
            ZRN_XmlElement element;
            element.Set(node.name, node.value);
            element.SetKind(node.kind);
            for (const auto& [name, value] : node.attributes) element.AddAttribute(name, value);
            switch (node.kind) {
            case ZRN_XmlElement::ZRN_KIND_START: st = writer.WriteStartElement(element); break;
            case ZRN_XmlElement::ZRN_KIND_END: st = writer.WriteEndElement(); break;
            default: st = writer.WriteElement(element); break;
            }
            if (st != ZRN_STATUS_OK) break;
        }
        // The writer refuses what it cannot write (an element left open, a character XML cannot
        // carry): nothing to compare then.
        if (st != ZRN_STATUS_OK || writer.End() != ZRN_STATUS_OK) continue;
        std::vector<Node> again;
        if (!ReadAll(written, ZRN_XmlReader::ZRN_FORMAT_XML, again)) __builtin_trap();
        if (again != nodes) __builtin_trap();
    }
    return 0;
}
