// A user as stored files and cameras give it: the first byte chooses the "user" element of a
// configuration document (read, then written back) or the camera's text of stored passwords.
#include <string>
#include "core/BufferRam.h"
#include "http/User.h"
#include "support/FuzzTarget.h"
#include "xml/TokenUser.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_FUZZ_TARGET(UserFuzz) {
    if (size < 1) return 0;
    ZRN_User user;
    if (data[0] & 1) {
        std::wstring text;
        for (size_t i = 1; i < size; ++i) text += static_cast<wchar_t>(data[i]);
        user.ReadFromDevice(text);
    } else {
        ZRN_BufferRam buffer;
        uint32_t n = static_cast<uint32_t>(size - 1);
        if (n) buffer.Write(data + 1, n);
        ZRN_XmlReader reader;
        if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) return 0;
        ZRN_TokenUser token;
        if (token.Read(reader) != ZRN_STATUS_OK || token.GetIdentifier() != 0) return 0;
        if (token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_START) return 0;
        if (user.ReadXml(reader) != ZRN_STATUS_OK) return 0;
    }
    ZRN_BufferRam out;
    ZRN_XmlWriter writer;
    if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER) == ZRN_STATUS_OK) {
        user.WriteXml(writer);
        writer.End();
    }
    return 0;
}
