#pragma once
#include "core/Status.h"
#include "http/SoapHeaderExtension.h"
#include "http/WsDiscoveryTypes.h"
#include "onvif/RecordPtr.h"

// The WS-Discovery header element of a SOAP envelope: the application sequence (null: none).
class ZRN_WsDiscoveryHeaderExtension : public ZRN_SoapHeaderExtension {
public:
    ZRN_WsDiscoveryHeaderExtension();
    ~ZRN_WsDiscoveryHeaderExtension() override;

    const TokenTableEntry* GetElementTable() const override;
    // An AppSequence (created when none is held); any other element gives 602.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_SoapEnvelope& envelope) override;
    // The AppSequence when one is held; else nothing.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;

    ZRN_RecordPtr<ZRN_WsDiscAppSequenceType> m_appSequence;
};
