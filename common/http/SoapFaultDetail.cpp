/*
 * Reads a fault's detail by stepping over all of its content, and writes one around the record
 * placed in m_content. That record is written under the name in m_contentName, so the two have to
 * be set together.
 */
#include "http/SoapFaultDetail.h"
#include "core/LogSite.h"
#include "http/SoapTypesTables.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

ZRN_SoapFaultDetail::ZRN_SoapFaultDetail() = default;
ZRN_SoapFaultDetail::~ZRN_SoapFaultDetail() = default;

void ZRN_SoapFaultDetail::Clear() {
    m_content.reset();
    m_contentName.Clear();
}

ZRN_Status ZRN_SoapFaultDetail::Read(ZRN_XmlReader& reader, ZRN_Token& parent) {
    if (parent.IsEmptyElement()) return ZRN_STATUS_OK;
    ZRN_TokenSoapFaultDetail token;
    for (;;) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (token.IsEndOf(parent)) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // Takes the child together with its content, so the next end tag seen by this loop is the
        // detail's own.
        status = token.SkipElement(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

ZRN_Status ZRN_SoapFaultDetail::Write(ZRN_XmlWriter& writer, ZRN_Token& element) {
    ZRN_Status status = element.WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (m_content) {
        ZRN_TokenSoapFaultDetail token;
        token.SetWriter(&writer);
        // The record does not choose its own element name: the token passes it in, with a null
        // namespace when the name has none.
        token.SetName(m_contentName.GetLocalName().c_str());
        token.SetNamespace(m_contentName.HasNamespace() ? &m_contentName.GetNamespace() : nullptr);
        status = m_content->Write(writer, token);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    status = element.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
