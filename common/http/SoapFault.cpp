#include "http/SoapFault.h"
#include "core/LogSite.h"
#include "http/SoapTypesTables.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

ZRN_SoapFault::ZRN_SoapFault() = default;
ZRN_SoapFault::~ZRN_SoapFault() = default;

void ZRN_SoapFault::Clear() {
    m_code.m_Value = -1;
    m_code.m_Subcode.reset();
    m_reason.m_Text.Clear();
    m_detail.Clear();
}

ZRN_Status ZRN_SoapFault::Read(ZRN_XmlReader& reader, ZRN_Token& parent) {
    if (parent.IsEmptyElement()) return ZRN_STATUS_OK;
    ZRN_TokenSoapFault token;
    for (;;) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (token.IsEndOf(parent)) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        switch (token.GetIdentifier()) {
            case 0:
                status = m_code.Read(reader, token);
                break;
            case 1:
                status = m_reason.Read(reader, token);
                break;
            case 2:
                status = m_detail.Read(reader, token);
                break;
            default:
                ZRN_LOG(ZRN_LOG_ERROR, L"SOAP - a fault holds no element '%S'", token.GetElement().GetName().c_str());
                status = ZRN_STATUS_FILE_INVALID_FORMAT;
                break;
        }
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

ZRN_Status ZRN_SoapFault::Write(ZRN_XmlWriter& writer, ZRN_Token& element) {
    ZRN_TokenSoapFault token;
    token.SetWriter(&writer);
    ZRN_Status status = element.WriteStart(writer);
    if (status == ZRN_STATUS_OK) status = m_code.Write(writer, token.SetIdentifier(0));
    if (status == ZRN_STATUS_OK && !m_reason.m_Text.empty()) status = m_reason.Write(writer, token.SetIdentifier(1));
    if (status == ZRN_STATUS_OK && m_detail.m_content) status = m_detail.Write(writer, token.SetIdentifier(2));
    if (status == ZRN_STATUS_OK) status = element.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

std::wstring ZRN_SoapFault::Describe() const {
    std::wstring text = L"code ";
    const TokenTableEntry* row = ZRN_SoapFaultcodeEnum;
    while (row->m_name && row->m_id != m_code.m_Value) ++row;
    text += row->m_name ? row->m_name : L"???";
    for (const ZRN_SoapFaultSubcode* sub = m_code.m_Subcode.get(); sub; sub = sub->m_Subcode.get()) {
        text += L", subcode ";
        if (sub->m_Value.HasNamespace()) text += L"{" + sub->m_Value.GetNamespace() + L"}";
        text += sub->m_Value.GetLocalName();
    }
    for (const ZRN_SoapReasonText* reason : m_reason.m_Text) {
        text += L", reason \"" + reason->m_Text + L"\"";
    }
    return text;
}
