/*
 * Reads and writes a Fault as the body's own message, with a token naming the element and m_fault
 * holding the content. Because GetFaultStatus answers OK, the envelope does not divert a Fault
 * into its own record but leaves it to Read.
 */
#include "http/SoapBodyFault.h"
#include "core/LogSite.h"
#include "http/SoapTypesTables.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

ZRN_SoapBodyFault::ZRN_SoapBodyFault() = default;
ZRN_SoapBodyFault::~ZRN_SoapBodyFault() = default;

ZRN_Status ZRN_SoapBodyFault::GetFaultStatus() const {
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapBodyFault::Read(ZRN_XmlReader& reader) {
    ZRN_TokenSoapBodyFault token;
    ZRN_Status status = token.Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    const int32_t kind = token.GetElement().GetKind();
    // Identifier 0 is the Fault row. The kind is tested as well, because the name alone does not
    // tell an opening tag from a closing one.
    if (token.GetIdentifier() != 0 || kind == ZRN_XmlElement::ZRN_KIND_END || kind == ZRN_XmlElement::ZRN_KIND_COMMENT) {
        ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - '%S' is no fault", token.GetElement().GetName().c_str());
        return ZRN_FAIL(ZRN_STATUS_SOAP_INVALID_METHOD);
    }
    status = m_fault.Read(reader, token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapBodyFault::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenSoapBodyFault token;
    token.SetWriter(&writer);
    // Identifier 0 gives the record its element name, the same row that Read accepts.
    ZRN_Status status = m_fault.Write(writer, token.SetIdentifier(0));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
