#pragma once
#include <map>
#include <memory>
#include <string>
#include "core/Status.h"
#include "http/SoapFault.h"

class ZRN_SoapBody;
class ZRN_SoapHeaderExtension;
class ZRN_Token;
class ZRN_XmlElement;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// The SOAP 1.2 Envelope: the header extensions registered under their namespace URIs, the body
// that its user installs, and a fault that is written in place of the body while the fault flag
// is set. The envelope knows no message: it reads and writes Envelope, Header and Body and hands
// what is inside them to the extensions and the body.
//
// Reading the Header: an entry goes to the extension registered under its namespace, else to the
// first extension (in URI order) whose table names it; an entry that no extension takes is skipped
// whole (nested elements of its own name included), unless it carries mustUnderstand "1" or "true"
// in the SOAP namespace, which gives 602.
// Reading the Body: a SOAP 1.2 Fault in it, which the installed body does not read itself, is read
// into the envelope's fault record, logged, marked received, and answered with the body's fault
// status (ZRN_SoapBody::GetFaultStatus); anything else goes to the body, and the Body end tag must
// follow it.
class ZRN_SoapEnvelope {
public:
    ZRN_SoapEnvelope();
    virtual ~ZRN_SoapEnvelope();
    ZRN_SoapEnvelope(const ZRN_SoapEnvelope&) = delete;
    ZRN_SoapEnvelope& operator=(const ZRN_SoapEnvelope&) = delete;

    // The reader has just read the Envelope start tag: reads up to and including its end tag.
    ZRN_Status Read(ZRN_XmlReader& reader);
    // Writes the Envelope element with its Header (when an extension is registered) and its Body.
    ZRN_Status Write(ZRN_XmlWriter& writer);

    // Takes the body over (null allowed); the one installed before is deleted.
    ZRN_Status SetBody(ZRN_SoapBody* body);
    ZRN_SoapBody* GetBody() const { return m_body.get(); }
    // Takes the extension over and registers it under the URI (replacing one registered there).
    ZRN_Status AddHeaderExtension(const std::wstring& namespaceUri, ZRN_SoapHeaderExtension* extension);
    ZRN_SoapHeaderExtension* FindHeaderExtension(const std::wstring& namespaceUri) const;
    // The extension for a header entry of this local name and namespace: the one registered under
    // the namespace, else the first whose table has a row of that name and namespace; or null.
    ZRN_SoapHeaderExtension* FindHeaderExtension(const std::wstring& localName, const std::wstring& namespaceUri) const;
    // Deletes the body and every extension, clears the fault, the fault flag and the received mark.
    void Clear();
    // As Clear, except that the extension registered under the URI stays registered as it is
    // (its user puts it back to its first state); answers it, or null when there is none.
    ZRN_SoapHeaderExtension* ClearKeepingExtension(const std::wstring& namespaceUri);

    bool GetFaultFlag() const { return m_faultFlag; }
    void SetFaultFlag(bool fault) { m_faultFlag = fault; }
    ZRN_SoapFault& GetFault() { return m_fault; }
    const ZRN_SoapFault& GetFault() const { return m_fault; }
    // A Fault was read from the Body.
    bool IsFaultReceived() const { return m_faultReceived; }

protected:
    // The reader has just read the Header tag (the token holds it).
    virtual ZRN_Status ReadHeader(ZRN_XmlReader& reader, ZRN_Token& header);
    virtual ZRN_Status ReadBody(ZRN_XmlReader& reader);
    virtual ZRN_Status WriteHeader(ZRN_XmlWriter& writer, ZRN_Token& token);
    virtual ZRN_Status WriteBody(ZRN_XmlWriter& writer, ZRN_Token& token);

private:
    static bool MustUnderstand(const ZRN_XmlElement& entry);
    void ClearBodyAndFault();
    ZRN_Status ReadFault(ZRN_XmlReader& reader);

    std::unique_ptr<ZRN_SoapBody> m_body;
    bool m_faultFlag = false;
    bool m_faultReceived = false;
    ZRN_SoapFault m_fault;
    std::map<std::wstring, std::unique_ptr<ZRN_SoapHeaderExtension>> m_extensions;
};
