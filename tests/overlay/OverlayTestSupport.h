#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "core/BufferRam.h"
#include "core/Status.h"
#include "overlay/Image.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace overlay_test {

inline std::string BufferText(ZRN_BufferRam& buffer) {
    uint32_t size = 0;
    buffer.GetReadableSize(size);
    return buffer.GetData() ? std::string(reinterpret_cast<const char*>(buffer.GetData()), size) : std::string();
}

// A record's element written as a document of its own (XML declaration first).
template <class Record>
std::string WriteDocument(const Record& record, ZRN_Status* status = nullptr) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ZRN_Status st = writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML);
    if (st == ZRN_STATUS_OK) st = record.Write(writer);
    if (st == ZRN_STATUS_OK) st = writer.End();
    if (status) *status = st;
    return BufferText(buffer);
}

// Reads a document whose first element is the record's own: its start tag is taken here, the
// rest by the record's Read.
template <class Record>
ZRN_Status ReadDocument(Record& record, const std::string& text) {
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(text.size());
    if (length > 0) buffer.Write(text.data(), length);
    ZRN_XmlReader reader;
    ZRN_Status st = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (st != ZRN_STATUS_OK) return st;
    ZRN_XmlElement first;
    st = reader.ReadElement(first);
    if (st != ZRN_STATUS_OK) return st;
    if (first.GetKind() != ZRN_XmlElement::ZRN_KIND_START) return ZRN_STATUS_FILE_INVALID_FORMAT;
    return record.Read(reader);
}

// xmllint's verdict on a document: empty when well-formed, else its complaint.
inline std::string XmlLintProblems(const std::string& document) {
    TempFolder folder;
    const std::wstring path = folder.File("document.xml");
    TempFolder::WriteAll(path, document);
    CommandOutput lint;
    if (!lint.Run({"xmllint", "--noout", folder.Path() + "/document.xml"}, 30)) return "xmllint did not run";
    return lint.exitCode == 0 ? std::string() : lint.text;
}

// Every pixel as bytes B, G, R, A, row by row (the layout of raw "bgra" video).
inline std::vector<uint8_t> Bgra(const ZRN_Image& image) {
    std::vector<uint8_t> out;
    out.reserve(size_t(image.GetWidth()) * image.GetHeight() * 4);
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            const ZRN_Color c = image.GetPixel(x, y);
            out.insert(out.end(), {uint8_t(c.GetBlue()), uint8_t(c.GetGreen()), uint8_t(c.GetRed()), uint8_t(c.GetAlpha())});
        }
    }
    return out;
}

// Every pixel as bytes R, G, B, A (the layout of a PNG).
inline std::vector<uint8_t> Rgba(const ZRN_Image& image) {
    std::vector<uint8_t> out = Bgra(image);
    for (size_t i = 0; i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
    return out;
}

inline std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace overlay_test
