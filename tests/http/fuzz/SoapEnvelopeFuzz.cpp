// A SOAP document over arbitrary bytes: the first byte chooses the body (WS-Discovery,
// notification, fault), the rest is read with the WS-Addressing, WS-Discovery and WS-Security
// header extensions registered; what reads is written again.
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "http/SoapBodyFault.h"
#include "http/SoapBodyNotificationConsumerBinding.h"
#include "http/SoapBodyWsDiscovery.h"
#include "http/SoapDocument.h"
#include "http/SoapHeaderExtensionOasisSecurity.h"
#include "http/WsAddressingHeaderExtension.h"
#include "http/WsDiscoveryHeaderExtension.h"
#include "support/FuzzTarget.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_FUZZ_TARGET(SoapEnvelopeFuzz) {
    // One byte is needed to choose the body. The upper limit of 1048576 bytes also keeps the
    // length within 32 bits.
    if (size < 1 || size > (1 << 20)) return 0;
    ZRN_SoapDocument document;
    ZRN_SoapEnvelope& envelope = document.GetEnvelope();
    // The remainder picks the body, so a first byte of 4 gives the notification body (4 % 3 = 1).
    switch (data[0] % 3) {
        case 0: envelope.SetBody(new ZRN_SoapBodyWsDiscovery); break;
        case 1: envelope.SetBody(new ZRN_SoapBodyNotificationConsumerBinding); break;
        default: envelope.SetBody(new ZRN_SoapBodyFault); break;
    }
    envelope.AddHeaderExtension(ZRN_NAMESPACE_WSA200408, new ZRN_WsAddressingHeaderExtension);
    envelope.AddHeaderExtension(ZRN_NAMESPACE_WSD, new ZRN_WsDiscoveryHeaderExtension);
    envelope.AddHeaderExtension(ZRN_NAMESPACE_WSSE, new ZRN_SoapHeaderExtensionOasisSecurity);

    const uint32_t length = static_cast<uint32_t>(size - 1);
    ZRN_BufferRamFixed buffer(length);
    uint32_t written = length;
    // Write takes its count through a variable. With nothing after the first byte it is left out,
    // so an empty document still reaches the reader.
    if (length > 0 && buffer.Write(data + 1, written) != ZRN_STATUS_OK) return 0;
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) return 0;
    ZRN_Status status = document.Read(reader);
    // The reader is ended before the status is looked at, so that it is closed on the failing path
    // too.
    reader.End();
    // A received fault goes on to the writer even when Read reports a failure; other failures stop
    // here.
    if (status != ZRN_STATUS_OK && !envelope.IsFaultReceived()) return 0;
    if (envelope.IsFaultReceived()) envelope.SetFaultFlag(true);
    ZRN_BufferRam out;
    ZRN_XmlWriter writer;
    if (writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER) != ZRN_STATUS_OK) return 0;
    document.Write(writer);
    writer.End();
    return 0;
}
