// The time-zones group and its zone table read from arbitrary XML; what reads is written again.
#include "core/BufferRamFixed.h"
#include "core/BufferRam.h"
#include "properties/DevicePropertiesTimeZones.h"
#include "support/FuzzTarget.h"
#include "xml/TokenTimeZones.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_FUZZ_TARGET(TimeZonesXmlFuzz) {
    if (size > 1 << 16) return 0;
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    // Empty input skips the write and goes to the reader as an empty buffer.
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) return 0;
    // The group's Read takes over from a start element that has already been read, so this token
    // must be one, with identifier 0.
    ZRN_TokenTimeZones token;
    if (token.Read(reader) != ZRN_STATUS_OK || token.GetIdentifier() != 0 ||
        token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_START)
        return 0;
    ZRN_DevicePropertiesTimeZones group;
    if (group.Read(reader, &token) != ZRN_STATUS_OK) return 0;
    ZRN_BufferRam out;
    ZRN_XmlWriter writer;
    if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_XML) == ZRN_STATUS_OK && group.Write(writer) == ZRN_STATUS_OK)
        writer.End();
    // The conversions run on whatever rules the input gave, and their status is ignored because a
    // refusal is a fair result.
    ZRN_Timestamp t;
    t.SetDate(2006, 7, 1);
    t.SetTime(12, 0, 0, 0);
    group.GetTimeZone().UtcToLocal(t, true);
    for (const ZRN_TimeZone& zone : group.GetTimeZoneTable()) {
        // UtcToLocal changes its argument, so each zone gets a fresh copy and starts from the same
        // time.
        ZRN_Timestamp u = t;
        zone.UtcToLocal(u, true);
    }
    return 0;
}
