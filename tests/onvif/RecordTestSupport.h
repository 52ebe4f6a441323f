#pragma once
#include <string>
#include "core/BufferRam.h"
#include "onvif/Record.h"
#include "onvif/RecordToken.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace recordtest {

// The element that test documents hold their record in.
inline const TokenTableEntry* RootTable() {
    static const TokenTableEntry table[] = {
        {L"Root", 0, &ZRN_NAMESPACE_ONVIF_SCHEMA},
        {nullptr, -1, nullptr},
    };
    return table;
}

inline const char* kSchema = "http://www.onvif.org/ver10/schema";

// A document whose root "Root" (in the schema namespace, the default one) holds the given
// attributes and content.
inline std::string Doc(const std::string& content, const std::string& attributes = "") {
    std::string root = std::string("<Root xmlns=\"") + kSchema + "\"" + (attributes.empty() ? "" : " " + attributes);
    if (content.empty()) return root + "/>";
    return root + ">" + content + "</Root>";
}

// Reads the root element of a document into the record.
inline ZRN_Status ReadRecord(const std::string& xml, ZRN_Record& record) {
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(xml.size());
    if (buffer.Write(xml.data(), length) != ZRN_STATUS_OK) return ZRN_STATUS_INTERNAL_ERROR;
    ZRN_XmlReader reader;
    ZRN_Status status = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (status != ZRN_STATUS_OK) return status;
    ZRN_RecordToken root(RootTable());
    status = root.Read(reader);
    if (status != ZRN_STATUS_OK) return status;
    return record.Read(reader, root);
}

// Writes the record as "Root"; xml gets what was written, also after a failure.
inline ZRN_Status WriteRecord(ZRN_Record& record, std::string& xml) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    writer.SetOptions(ZRN_XmlWriter::ZRN_OPTION_PREFIXED_ELEMENTS);
    ZRN_Status status = writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER);
    if (status != ZRN_STATUS_OK) return status;
    ZRN_RecordToken root(RootTable());
    root.SetWriter(&writer);
    root.SetIdentifier(0);
    status = record.Write(writer, root);
    if (status == ZRN_STATUS_OK) status = writer.End();
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    xml.assign(reinterpret_cast<const char*>(buffer.GetData()), size);
    return status;
}

}  // namespace recordtest
