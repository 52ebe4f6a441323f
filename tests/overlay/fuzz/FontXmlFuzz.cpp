// The "font" element over arbitrary bytes; whatever font results draws, measures, copies and
// writes.
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "core/Size.h"
#include "overlay/Font.h"
#include "support/FuzzTarget.h"

namespace {
volatile uint32_t g_sink;  // keeps the reads
}  // namespace
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_FUZZ_TARGET(FontXmlFuzz) {
    if (size > (1u << 20)) return 0;
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return 0;
    buffer.RewindRead();
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) return 0;
    ZRN_XmlElement first;
    // The opening element is consumed here because Read continues behind it. Its name is not
    // checked, so any element can lead into the font reader.
    if (reader.ReadElement(first) != ZRN_STATUS_OK) return 0;
    ZRN_Font font;
    // A failed read does not end the run: the font is still measured, drawn and copied in whatever
    // state it was left. Only writing depends on the status.
    const ZRN_Status status = font.Read(reader);

    char text[96];
    // Characters 32 to 126 fill indexes 0 to 94, which leaves 95 for the terminator.
    for (int c = 32; c < 127; ++c) text[c - 32] = static_cast<char>(c);
    text[95] = 0;
    ZRN_Image target;
    if (target.Create(96, 40, ZRN_Image::ZRN_PF_ARGB_8888) != ZRN_STATUS_OK) return 0;
    ZRN_Font::DrawRequest request;
    request.text = text;
    // Equal to the first five characters of the text, so old and new text share a prefix.
    request.previousText = " !\"#$";
    request.x = -2;
    font.DrawText(target, request);
    // Unequal factors, 2.3 across and 1.7 down, exercise scaling that does not keep the aspect.
    const ZRN_Size source(10, 10), doubled(23, 17);
    request.x = 3;
    request.y = 5;
    request.sourceSize = &source;
    request.targetSize = &doubled;
    font.DrawText(target, request);
    ZRN_Size measured;
    font.MeasureText(measured, text, &source, &doubled);
    ZRN_Font copy(font);
    if (status == ZRN_STATUS_OK) {
        ZRN_BufferRam out;
        ZRN_XmlWriter writer;
        // The copy is written, not the original, so the copied data is read in full.
        if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_XML) == ZRN_STATUS_OK && copy.Write(writer) == ZRN_STATUS_OK)
            writer.End();
    }
    g_sink = static_cast<uint32_t>(measured.m_cx);
    return 0;
}
