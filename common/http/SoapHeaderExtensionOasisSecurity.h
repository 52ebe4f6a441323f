#pragma once
#include "core/Status.h"
#include "http/SoapHeaderExtension.h"
#include "http/WsSecurity200401Types.h"

// The WS-Security header of a SOAP envelope, read only: a Security element's UsernameToken is read
// into the one token (a later token overwrites what it holds, the rest stays), every other child is
// skipped. The values are stored, never compared and never logged. Write writes nothing, so
// requests carry no credentials in their header.
class ZRN_SoapHeaderExtensionOasisSecurity : public ZRN_SoapHeaderExtension {
public:
    ZRN_SoapHeaderExtensionOasisSecurity();
    ~ZRN_SoapHeaderExtensionOasisSecurity() override;

    const TokenTableEntry* GetElementTable() const override;
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_SoapEnvelope& envelope) override;
    ZRN_Status Write(ZRN_XmlWriter& writer) override;

    ZRN_OnvifSecurityUsernameToken m_token;
    // A UsernameToken was read from the last Security element.
    bool m_tokenRead = false;
};
