// A pasted panel layout over arbitrary bytes: the text must begin with a "componenthost" element,
// which is read whole into the host's layout record. A record that reads holds only the two
// states a component can have, no more components than a host takes, each named once, in cells
// and sizes a screen can show.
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
        using Layout = ZRN_ComponentHostLayout;
        if (layout.components.size() > static_cast<size_t>(Layout::ZRN_MAX_COMPONENTS)) abort();
        for (size_t i = 0; i < layout.components.size(); ++i) {
            const Layout::Component& component = layout.components[i];
            if (component.state != 1 && component.state != 2) abort();
            if (component.column >= Layout::ZRN_MAX_GRID || component.row >= Layout::ZRN_MAX_GRID) abort();
            if (component.widthPct < 0 || component.widthPct > Layout::ZRN_MAX_PERCENT || component.heightPct < 0 ||
                component.heightPct > Layout::ZRN_MAX_PERCENT)
                abort();
            for (size_t j = 0; j < i; ++j)
                if (layout.components[j].id == component.id) abort();
        }
    }
    reader.End();
    return 0;
}
