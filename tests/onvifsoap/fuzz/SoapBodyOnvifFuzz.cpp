// A SOAP document over arbitrary bytes with an ONVIF body: the first byte chooses the device, the
// PTZ or the media body, the rest is read; whatever the body holds then, complete or not, is written.
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "http/SoapDocument.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "onvifsoap/SoapBodyOnvifMediaMsg.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"
#include "support/FuzzTarget.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_FUZZ_TARGET(SoapBodyOnvifFuzz) {
    if (size < 1 || size > (1 << 20)) return 0;
    ZRN_SoapDocument document;
    if (data[0] % 3 == 0) {
        document.GetEnvelope().SetBody(new ZRN_SoapBodyOnvifDeviceMsg);
    } else if (data[0] % 3 == 1) {
        document.GetEnvelope().SetBody(new ZRN_SoapBodyOnvifPTZMsg);
    } else {
        document.GetEnvelope().SetBody(new ZRN_SoapBodyOnvifMediaMsg);
    }
    const uint32_t length = static_cast<uint32_t>(size - 1);
    ZRN_BufferRamFixed buffer(length);
    uint32_t written = length;
    if (length > 0 && buffer.Write(data + 1, written) != ZRN_STATUS_OK) return 0;
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) return 0;
    document.Read(reader);
    reader.End();
    ZRN_BufferRam out;
    ZRN_XmlWriter writer;
    if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER) != ZRN_STATUS_OK) return 0;
    document.Write(writer);
    writer.End();
    return 0;
}
