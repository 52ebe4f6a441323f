// The analog display and the stream profile read from arbitrary XML (the root element picks the
// group); what was read is written and read again and must then write the same text.
#include <cstdlib>
#include <string>
#include <type_traits>
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "properties/DevicePropertiesVideoDisplay.h"
#include "properties/DevicePropertiesVideoProfile.h"
#include "support/FuzzTarget.h"
#include "xml/TokenVideoDisplay.h"
#include "xml/TokenVideoProfile.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Runs the same bytes through two kinds of property group in turn. Each pass parses them into a
// group, writes it as text, parses that text into a fresh group and writes once more. Bytes that
// do not parse, or a group the writer refuses, end the pass quietly. Once a first text exists, a
// failure to read it, to write it again or to get the same text aborts the process.
template <class TokenType>
ZRN_Status ReadGroup(ZRN_DevicePropertiesBase& group, const uint8_t* data, size_t size) {
    ZRN_BufferRamFixed buffer(static_cast<uint32_t>(size));
    uint32_t length = static_cast<uint32_t>(size);
    if (size > 0 && buffer.Write(data, length) != ZRN_STATUS_OK) return ZRN_STATUS_INTERNAL_ERROR;
    ZRN_XmlReader reader;
    ZRN_Status status = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (status != ZRN_STATUS_OK) return status;
    TokenType token;
    status = token.Read(reader);
    if (status != ZRN_STATUS_OK) return status;
    if (token.GetIdentifier() != 0 || token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END)
        return ZRN_STATUS_FILE_INVALID_FORMAT;
    // The token has already taken the root element from the reader, so it is handed on for the
    // group to start from.
    return group.Read(reader, &token);
}

// False when the writer refuses the group (a text read with characters XML cannot carry).
bool Write(ZRN_DevicePropertiesBase& group, std::string& text) {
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

template <class GroupType, class TokenType>
void RoundTrip(const uint8_t* data, size_t size) {
    GroupType group;
    if (ReadGroup<TokenType>(group, data, size) != ZRN_STATUS_OK) return;
    int32_t width = 0;
    int32_t height = 0;
    // The results go unused: the call only exercises the lookup on whatever values were read. The
    // constexpr test drops it for the other group type, which therefore needs no such method.
    if constexpr (std::is_same_v<GroupType, ZRN_DevicePropertiesVideoDisplay>) group.GetResolutionSize(&width, &height);
    std::string first, second;
    if (!Write(group, first)) return;
    GroupType again;
    if (ReadGroup<TokenType>(again, reinterpret_cast<const uint8_t*>(first.data()), first.size()) != ZRN_STATUS_OK)
        abort();
    if (!Write(again, second) || second != first) abort();
}

}  // namespace

ZRN_FUZZ_TARGET(VideoOutputsXmlFuzz) {
    // Exactly 65536 bytes still run. The cap also keeps the casts to 32 bits in ReadGroup exact.
    if (size > (1u << 16)) return 0;
    RoundTrip<ZRN_DevicePropertiesVideoDisplay, ZRN_TokenVideoDisplay>(data, size);
    RoundTrip<ZRN_DevicePropertiesVideoProfile, ZRN_TokenVideoProfile>(data, size);
    return 0;
}
