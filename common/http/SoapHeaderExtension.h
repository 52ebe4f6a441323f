#pragma once
#include "core/Status.h"

class ZRN_SoapEnvelope;
class ZRN_XmlReader;
class ZRN_XmlWriter;
struct TokenTableEntry;

// A plug-in of the SOAP envelope for the header entries of one namespace, under which the envelope
// registers it.
class ZRN_SoapHeaderExtension {
public:
    ZRN_SoapHeaderExtension() = default;
    virtual ~ZRN_SoapHeaderExtension();
    ZRN_SoapHeaderExtension(const ZRN_SoapHeaderExtension&) = delete;
    ZRN_SoapHeaderExtension& operator=(const ZRN_SoapHeaderExtension&) = delete;

    // The header elements that the extension reads (rows: local name, identifier, namespace).
    virtual const TokenTableEntry* GetElementTable() const = 0;
    // The next header element has been looked at, not consumed: reads that one element with its
    // content.
    virtual ZRN_Status Read(ZRN_XmlReader& reader, ZRN_SoapEnvelope& envelope) = 0;
    // Writes the extension's header elements, possibly none.
    virtual ZRN_Status Write(ZRN_XmlWriter& writer) = 0;
};
