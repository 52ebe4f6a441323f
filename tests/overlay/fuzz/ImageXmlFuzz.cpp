// The "image" element over arbitrary bytes; an image read is written again, drawn and flipped.
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "overlay/Image.h"
#include "support/FuzzTarget.h"

namespace {
volatile uint32_t g_sink;  // keeps the reads
}  // namespace
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_FUZZ_TARGET(ImageXmlFuzz) {
    if (size > (1u << 20)) return 0;
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
    buffer.RewindRead();
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) return 0;
    ZRN_XmlElement first;
    if (reader.ReadElement(first) != ZRN_STATUS_OK) return 0;
    ZRN_Image image;
    const ZRN_Status status = image.Read(reader);
    // Failed reads leave a partial image: it must be as safe to use as a complete one.
    uint32_t sum = 0;
    for (int32_t y = -1; y <= image.GetHeight(); ++y)
        for (int32_t x = -1; x <= image.GetWidth(); ++x) sum += image.GetPixel(x, y).GetValue();
    ZRN_Image target;
    if (target.Create(13, 11, ZRN_Image::ZRN_PF_PALETTIZED_RGB_4) == ZRN_STATUS_OK) {
        target.SetPaletteEntry(1, image.GetPixel(0, 0));
        target.Blit(2, -1, image, 255);
        ZRN_Image::ZRN_ScaledBlit blit;
        blit.dstW = 5;
        blit.dstH = 30;
        blit.source = &image;
        blit.srcX = 1;
        blit.srcW = image.GetWidth();
        blit.srcH = image.GetHeight();
        target.BlitScaled(blit);
    }
    if (status == ZRN_STATUS_OK) {
        ZRN_BufferRam out;
        ZRN_XmlWriter writer;
        if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_XML) == ZRN_STATUS_OK && image.Write(writer) == ZRN_STATUS_OK)
            writer.End();
        image.FlipVertical();
    }
    g_sink = static_cast<uint32_t>(sum);
    return 0;
}
