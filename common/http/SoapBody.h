#pragma once
#include "core/Status.h"

class ZRN_XmlReader;
class ZRN_XmlWriter;

// What a SOAP envelope carries in its Body: one message element. The envelope writes the Body
// start and end tags and calls Write in between; on reading it calls Read right after the Body
// start tag, and the body reads exactly its one element, end tag included.
class ZRN_SoapBody {
public:
    ZRN_SoapBody() = default;
    virtual ~ZRN_SoapBody();
    ZRN_SoapBody(const ZRN_SoapBody&) = delete;
    ZRN_SoapBody& operator=(const ZRN_SoapBody&) = delete;

    virtual ZRN_Status Read(ZRN_XmlReader& reader) = 0;
    virtual ZRN_Status Write(ZRN_XmlWriter& writer) = 0;
    // What reading answers when the Body holds a SOAP 1.2 Fault, which this body does not know: the
    // envelope then reads the Fault into its own fault record and answers this status. 0 for a body
    // that reads a Fault itself. Here ZRN_STATUS_SOAP_INVALID_METHOD.
    virtual ZRN_Status GetFaultStatus() const;
};
