// A pasted panel layout over arbitrary bytes: the text must begin with a "componenthost" element,
// which is read whole into the host's layout record. A record that reads holds only the two
// states a component can have.
#include <cstdlib>
#include "ComponentHostLayout.h"
#include "core/BufferRamFixed.h"
#include "support/FuzzTarget.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"

ZRN_FUZZ_TARGET(ComponentHostFuzz) {
    if (size > 1 << 20) return 0;
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) return 0;
    ZRN_XmlElement start;
    if (reader.ReadElement(start) != ZRN_STATUS_OK || start.GetKind() != ZRN_XmlElement::ZRN_KIND_START ||
        start.GetName() != L"componenthost") {
        reader.End();
        return 0;
    }
    ZRN_ComponentHostLayout layout;
    if (layout.Read(reader) == ZRN_STATUS_OK) {
        for (const ZRN_ComponentHostLayout::Component& component : layout.components) {
            if (component.state != 1 && component.state != 2) abort();
        }
    }
    reader.End();
    return 0;
}
