#pragma once
#include <string>
#include "core/Status.h"
#include "http/SoapHeaderExtension.h"
#include "http/WsAddressing200408Types.h"
#include "onvif/RecordPtr.h"

// The WS-Addressing (2004/08) header elements of a SOAP envelope. Empty texts and null references
// are absent. Written in the order Action, MessageID, RelatesTo, ReplyTo, To, From, FaultTo; read
// one element at a time, any element but these seven giving 602.
class ZRN_WsAddressingHeaderExtension : public ZRN_SoapHeaderExtension {
public:
    ZRN_WsAddressingHeaderExtension();
    ~ZRN_WsAddressingHeaderExtension() override;

    const TokenTableEntry* GetElementTable() const override;
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_SoapEnvelope& envelope) override;
    ZRN_Status Write(ZRN_XmlWriter& writer) override;

    std::wstring m_messageId;
    std::wstring m_relatesTo;
    std::wstring m_to;
    std::wstring m_action;
    ZRN_RecordPtr<ZRN_WsAddr200408EndpointReferenceType> m_from;
    ZRN_RecordPtr<ZRN_WsAddr200408EndpointReferenceType> m_replyTo;
    ZRN_RecordPtr<ZRN_WsAddr200408EndpointReferenceType> m_faultTo;
};
