#pragma once
#include "core/Status.h"
#include "http/SoapEnvelope.h"

class ZRN_XmlReader;
class ZRN_XmlWriter;

// One SOAP 1.2 message as objects: what its XML is read into and written from.
class ZRN_SoapDocument {
public:
    ZRN_SoapDocument();
    virtual ~ZRN_SoapDocument();
    ZRN_SoapDocument(const ZRN_SoapDocument&) = delete;
    ZRN_SoapDocument& operator=(const ZRN_SoapDocument&) = delete;

    // From a reader begun on plain XML (a declaration accepted, none required): the document
    // element must be a SOAP 1.2 Envelope, else 602.
    ZRN_Status Read(ZRN_XmlReader& reader);
    // Into a writer begun without header line (no XML declaration). Elements are written with the
    // writer's prefixes ns0, ns1, ... in order of first use.
    ZRN_Status Write(ZRN_XmlWriter& writer);

    ZRN_SoapEnvelope& GetEnvelope() { return m_envelope; }
    const ZRN_SoapEnvelope& GetEnvelope() const { return m_envelope; }
    void Clear() { m_envelope.Clear(); }

private:
    ZRN_SoapEnvelope m_envelope;
};
