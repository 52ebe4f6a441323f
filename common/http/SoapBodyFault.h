#pragma once
#include "core/Status.h"
#include "http/SoapBody.h"
#include "http/SoapFault.h"

// A body that is a SOAP 1.2 Fault: what a user installs to read or write a fault as the message.
class ZRN_SoapBodyFault : public ZRN_SoapBody {
public:
    ZRN_SoapBodyFault();
    ~ZRN_SoapBodyFault() override;

    // The Body's element must be a Fault; any other gives ZRN_STATUS_SOAP_INVALID_METHOD.
    ZRN_Status Read(ZRN_XmlReader& reader) override;
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    // This body reads a Fault itself.
    ZRN_Status GetFaultStatus() const override;

    ZRN_SoapFault m_fault;
};
