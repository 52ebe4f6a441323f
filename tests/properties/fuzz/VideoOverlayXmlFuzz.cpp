// The overlay group read from arbitrary XML (fonts, image lists, text objects and the older image
// and panning objects); every object that reads is updated, measured and rasterised, and what was
// read is written and read again until it writes the same text.
#include <cstdio>
#include <cstdlib>
#include <string>
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "core/Timestamp.h"
#include "overlay/Image.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "support/FuzzTarget.h"
#include "xml/TokenVideoOverlay.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

ZRN_Status ReadOverlay(ZRN_DevicePropertiesVideoOverlay& group, const uint8_t* data, size_t size) {
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return ZRN_STATUS_INTERNAL_ERROR;
    ZRN_XmlReader reader;
    ZRN_Status status = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (status != ZRN_STATUS_OK) return status;
    ZRN_TokenVideoOverlay token;
    status = token.Read(reader);
    if (status != ZRN_STATUS_OK) return status;
    if (token.GetIdentifier() != 0 || token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END)
        return ZRN_STATUS_FILE_INVALID_FORMAT;
    return group.Read(reader, &token);
}

// The group's element as a document; false when the writer refuses it (a text read with characters
// that XML cannot carry).
bool Write(ZRN_DevicePropertiesVideoOverlay& group, std::string& text) {
    ZRN_BufferRam out;
    ZRN_XmlWriter writer;
    if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_XML) != ZRN_STATUS_OK || group.Write(writer) != ZRN_STATUS_OK ||
        writer.End() != ZRN_STATUS_OK)
        return false;
    uint32_t size = 0;
    out.RewindRead();
    out.GetReadableSize(size);
    text = out.GetData() ? std::string(reinterpret_cast<const char*>(out.GetData()), size) : std::string();
    return true;
}

}  // namespace

ZRN_FUZZ_TARGET(VideoOverlayXmlFuzz) {
    if (size > (1u << 18)) return 0;
    ZRN_DevicePropertiesVideoOverlay group;
    if (ReadOverlay(group, data, size) != ZRN_STATUS_OK) return 0;

    ZRN_Timestamp now;
    now.SetDate(2014, 3, 9);
    now.SetTime(7, 5, 3, 0);
    const ZRN_Size display(1280, 720);
    for (ZRN_VideoOverlayObject* object : group.GetObjects()) {
        object->Update(nullptr, ZRN_TickTimer(), now);
        object->GetTransparency();
        ZRN_Size scaled;
        object->GetNaturalSize(scaled, &display);
        ZRN_Size size;
        object->GetNaturalSize(size, nullptr);
        if (size.m_cx <= 0 || size.m_cy <= 0 || int64_t(size.m_cx) * size.m_cy > (1 << 20)) continue;
        ZRN_Image target;
        if (target.Create(size.m_cx, size.m_cy, ZRN_Image::ZRN_PF_ARGB_8888) != ZRN_STATUS_OK) continue;
        object->RasterizeLocked(target, nullptr, nullptr, true);
        object->OnRendered();
        const ZRN_Size limit(size.m_cx / 2 + 1, size.m_cy);
        object->RasterizeLocked(target, &limit, &display, false);
    }

    // What was written reads again; from then on writing and reading change nothing (the first
    // pass may still add what reading fills in, such as the native resolution of a text without
    // its "object").
    std::string first, second, third;
    if (!Write(group, first)) return 0;
    ZRN_DevicePropertiesVideoOverlay again;
    if (ReadOverlay(again, reinterpret_cast<const uint8_t*>(first.data()), first.size()) != ZRN_STATUS_OK) abort();
    if (!Write(again, second)) abort();
    ZRN_DevicePropertiesVideoOverlay last;
    if (ReadOverlay(last, reinterpret_cast<const uint8_t*>(second.data()), second.size()) != ZRN_STATUS_OK) abort();
    if (!Write(last, third)) abort();
    if (third != second) {
        fprintf(stderr, "%s\n----\n%s\n", second.c_str(), third.c_str());
        abort();
    }
    return 0;
}
