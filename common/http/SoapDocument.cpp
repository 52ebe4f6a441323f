/*
 * Handles the outermost level of a SOAP message and leaves the rest to the envelope. Read consumes
 * the Envelope start tag and the envelope then reads on through its end tag, whereas on writing
 * the envelope produces both tags itself.
 */
#include "http/SoapDocument.h"
#include "core/LogSite.h"
#include "http/SoapTypesTables.h"
#include "xml/XmlElement.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

ZRN_SoapDocument::ZRN_SoapDocument() = default;
ZRN_SoapDocument::~ZRN_SoapDocument() = default;

ZRN_Status ZRN_SoapDocument::Read(ZRN_XmlReader& reader) {
    ZRN_TokenSoapDocument token;
    ZRN_Status status;
    do {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    } while (token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT);
    // Only a real start tag will do: an empty Envelope element has no content or end tag for the
    // envelope's Read to consume.
    if (token.GetIdentifier() != 0 || token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_START) {
        ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - '%S' is no SOAP 1.2 envelope", token.GetElement().GetName().c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    status = m_envelope.Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapDocument::Write(ZRN_XmlWriter& writer) {
    // The option is added to those already set, and it stays set on the writer after this call.
    writer.SetOptions(writer.GetOptions() | ZRN_XmlWriter::ZRN_OPTION_PREFIXED_ELEMENTS);
    ZRN_Status status = m_envelope.Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
