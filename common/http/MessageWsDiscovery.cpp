/*
 * Turns a SOAP envelope held as objects into the XML text of one datagram in the raw buffer, and
 * back. The constructor installs the body and the two header parts, which the getters later find
 * again inside the envelope. On sending, GenerateRawSendBuffer fills the application sequence
 * where the message kind needs one, writes the document to memory, checks its size and then copies
 * it to the raw buffer. On receiving, ParseRawReadBufferForARequest feeds the raw bytes through an
 * XML reader into the same document.
 */
#include "http/MessageWsDiscovery.h"
#include <mutex>
#include <new>
#include "comm/MessageFactory.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "http/SoapBodyWsDiscovery.h"
#include "http/WsAddressingHeaderExtension.h"
#include "http/WsDiscoveryHeaderExtension.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

// The envelope owns the three parts from here on. The extensions are keyed by namespace, and
// GetAddressing and GetDiscoveryHeader look them up under the same two constants, so a changed key
// must change in both places.
ZRN_MessageWsDiscovery::ZRN_MessageWsDiscovery() {
    SetTextProtocol(true);
    ZRN_SoapEnvelope& envelope = m_document.GetEnvelope();
    envelope.SetBody(new ZRN_SoapBodyWsDiscovery);
    envelope.AddHeaderExtension(ZRN_NAMESPACE_WSA200408, new ZRN_WsAddressingHeaderExtension);
    envelope.AddHeaderExtension(ZRN_NAMESPACE_WSD, new ZRN_WsDiscoveryHeaderExtension);
}

ZRN_MessageWsDiscovery::~ZRN_MessageWsDiscovery() = default;

ZRN_Status ZRN_MessageWsDiscovery::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageWsDiscovery;
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageWsDiscovery::RegisterFactoryRows() {
    static std::once_flag once;
    static ZRN_Status result = ZRN_STATUS_OK;
    // Concurrent callers wait until the first one has stored the result. Later calls return that
    // stored status, a failure included, without registering again.
    std::call_once(once, [] {
        const ZRN_MessageFactoryRow row = ZRN_MessageFactory::Create(
            ZRN_MessageFactoryRow::ZRN_DIRECT, ZRN_MESSID_WS_DISCOVERY, ZRN_MESSID_WS_DISCOVERY, &Create);
        result = ZRN_MessageFactory::Register(&row, 1);
    });
    return result;
}

ZRN_SoapBodyWsDiscovery* ZRN_MessageWsDiscovery::GetBody() {
    // The cast gives null both when no body is set and when the user installed a body of another
    // type, so callers must test the result.
    return dynamic_cast<ZRN_SoapBodyWsDiscovery*>(m_document.GetEnvelope().GetBody());
}

ZRN_WsAddressingHeaderExtension* ZRN_MessageWsDiscovery::GetAddressing() {
    return dynamic_cast<ZRN_WsAddressingHeaderExtension*>(
        m_document.GetEnvelope().FindHeaderExtension(ZRN_NAMESPACE_WSA200408));
}

ZRN_WsDiscoveryHeaderExtension* ZRN_MessageWsDiscovery::GetDiscoveryHeader() {
    return dynamic_cast<ZRN_WsDiscoveryHeaderExtension*>(m_document.GetEnvelope().FindHeaderExtension(ZRN_NAMESPACE_WSD));
}

ZRN_Status ZRN_MessageWsDiscovery::AssignSequenceNumber() {
    return AssignSequenceFromGenerator();
}

uint32_t ZRN_MessageWsDiscovery::GetExtraTimeout() {
    return 0;
}

// The length of a message cannot be told from its first bytes here, so both counts are zeroed and
// the status tells the caller that there is no answer.
ZRN_Status ZRN_MessageWsDiscovery::CalculateMinBytesToReadForNextMessage(uint8_t*, uint32_t&, uint32_t& bytesNeeded,
                                                                        uint32_t& minimumLength) {
    bytesNeeded = 0;
    minimumLength = 0;
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

ZRN_Status ZRN_MessageWsDiscovery::ScanRawReadBufferForNextMessage(uint8_t*, uint32_t&, uint32_t& bytesNeeded,
                                                                  uint32_t& frameLength) {
    // Every received datagram is one message.
    bytesNeeded = 0;
    frameLength = 0;
    return ZRN_STATUS_NOT_IMPLEMENTED;
}

ZRN_Status ZRN_MessageWsDiscovery::GenerateRawSendBuffer() {
    // Emptied first, so that every early return below leaves no earlier message in the raw buffer.
    ClearRawBuffer();
    ZRN_SoapEnvelope& envelope = m_document.GetEnvelope();
    ZRN_SoapBodyWsDiscovery* body = GetBody();
    const int32_t kind = body ? body->GetKind() : ZRN_SoapBodyWsDiscovery::ZRN_KIND_NONE;
    // Probe (2) and Resolve (4) skip this block and go out without numbers from here. A fault
    // enters it whatever the kind is, even with no discovery body installed.
    if (envelope.GetFaultFlag() || kind == ZRN_SoapBodyWsDiscovery::ZRN_KIND_HELLO ||
        kind == ZRN_SoapBodyWsDiscovery::ZRN_KIND_BYE || kind == ZRN_SoapBodyWsDiscovery::ZRN_KIND_PROBE_MATCHES ||
        kind == ZRN_SoapBodyWsDiscovery::ZRN_KIND_RESOLVE_MATCHES) {
        ZRN_WsDiscoveryHeaderExtension* header = GetDiscoveryHeader();
        if (!header) {
            ZRN_LOG(ZRN_LOG_ERROR, L"WS-Discovery - no WS-Discovery header for the application sequence");
            return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        }
        // An AppSequence that the user already attached is kept, but its two numbers and the
        // SequenceId flag are overwritten below.
        if (!header->m_appSequence && CreateObject(header->m_appSequence) != ZRN_STATUS_OK) {
            return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        }
        // Must come before the two getters below, which supply the numbers that go into the
        // header.
        if (!IsSequenceAssigned()) AssignSequenceNumber();
        header->m_appSequence->m_InstanceId = GetSequenceWord1();
        header->m_appSequence->m_MessageNumber = GetSequenceNumber();
        header->m_appSequence->m_SequenceIdPresent = false;
    }
    // The XML goes to a memory buffer first, because its size is known only after End and must be
    // checked before the raw buffer is touched.
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ZRN_Status status = writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER);
    if (status == ZRN_STATUS_OK) status = m_document.Write(writer);
    if (status == ZRN_STATUS_OK) status = writer.End();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    uint32_t size = 0;
    buffer.GetReadableSize(size);
    // A message that fills the buffer exactly still passes: with 4096 bytes, a size of 4096 is
    // sent and 4097 is refused.
    if (size > BUFFER_SIZE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"WS-Discovery - the message of %u bytes does not fit into a datagram of %u", size,
                BUFFER_SIZE);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    status = WriteFromBuffer(&buffer, size);
    if (status != ZRN_STATUS_OK) {
        // A copy that failed may have left part of the message behind, so the buffer is emptied
        // again.
        ClearRawBuffer();
        return ZRN_FAIL(status);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageWsDiscovery::ParseRawReadBufferForAResponse() {
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageWsDiscovery::ParseRawReadBufferForARequest() {
    ZRN_BufferRam buffer;
    uint32_t length = GetByteCount();
    ZRN_Status status = ZRN_STATUS_OK;
    // An empty datagram skips the copy, and the XML reader then decides the status from an empty
    // buffer.
    if (length > 0) status = buffer.Write(GetRawBuffer(), length);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    ZRN_XmlReader reader;
    status = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    // Reads into the document as it stands, so a body must still be installed: after the
    // envelope's Clear, a Body element gives ZRN_STATUS_INVALID_CALL.
    if (status == ZRN_STATUS_OK) status = m_document.Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageWsDiscovery::ValidateResponse() {
    return ZRN_STATUS_OK;
}

bool ZRN_MessageWsDiscovery::IsRequestComplete() {
    return true;
}

bool ZRN_MessageWsDiscovery::IsResponseComplete() {
    return true;
}
