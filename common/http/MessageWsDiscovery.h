#pragma once
#include <cstdint>
#include "comm/MessagePhysical.h"
#include "http/SoapDocument.h"

class ZRN_SoapBodyWsDiscovery;
class ZRN_WsAddressingHeaderExtension;
class ZRN_WsDiscoveryHeaderExtension;

// The codec of WS-Discovery 2005/04 datagrams: one SOAP 1.2 envelope as XML text, without an XML
// declaration, in the raw buffer. Its user fills the document (the body's kind and record, the
// WS-Addressing members) and gives the message its address; the codec fixes no group, port,
// action or destination. Hello, Bye, ProbeMatches and ResolveMatches (and a fault) carry an
// AppSequence whose InstanceId and MessageNumber come from the message's sequence numbers, taken
// anew from its generator on every build. Not pooled: Release deletes it.
class ZRN_MessageWsDiscovery : public ZRN_MessagePhysical {
public:
    static constexpr ZRN_eMessageId ZRN_MESSID_WS_DISCOVERY = 0x10001;

    ZRN_MessageWsDiscovery();
    ~ZRN_MessageWsDiscovery() override;

    // The factory's create function for 0x10001: a new message, or 101.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Puts 0x10001 into the message factory as a direct row. Once per process.
    static ZRN_Status RegisterFactoryRows();

    // Takes the sequence numbers from the generator.
    ZRN_Status AssignSequenceNumber() override;
    uint32_t GetExtraTimeout() override;
    ZRN_Status CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                     uint32_t& minimumLength) override;
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    // The document into the raw buffer: 200 when it does not fit into 4096 bytes (nothing to send).
    ZRN_Status GenerateRawSendBuffer() override;
    // Reads nothing: a received datagram is read by ParseRawReadBufferForARequest.
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // The raw buffer (an XML declaration accepted, none required) into the document.
    ZRN_Status ParseRawReadBufferForARequest() override;
    ZRN_Status ValidateResponse() override;
    bool IsRequestComplete() override;
    bool IsResponseComplete() override;

    ZRN_SoapDocument& GetDocument() { return m_document; }
    // The parts installed at construction, or null when the user replaced them.
    ZRN_SoapBodyWsDiscovery* GetBody();
    ZRN_WsAddressingHeaderExtension* GetAddressing();
    ZRN_WsDiscoveryHeaderExtension* GetDiscoveryHeader();

private:
    ZRN_SoapDocument m_document;
};
