// The XML reader over arbitrary bytes: every node is read until the reader stops, in each of
// the formats a caller may force.
#include "core/BufferRamFixed.h"
#include "support/FuzzTarget.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"

ZRN_FUZZ_TARGET(XmlReaderFuzz) {
    if (size > 1 << 20) return 0;
    for (int32_t format : {ZRN_XmlReader::ZRN_FORMAT_NONE, ZRN_XmlReader::ZRN_FORMAT_XML}) {
        ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
        uint32_t length = static_cast<uint32_t>(size);
        if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
        ZRN_XmlReader reader;
        if (reader.Begin(&buffer, format) != ZRN_STATUS_OK) continue;
        ZRN_XmlElement element;
        for (int nodes = 0; nodes < 100000 && reader.ReadElement(element) == ZRN_STATUS_OK; ++nodes) {
        }
        reader.End();
    }
    return 0;
}
