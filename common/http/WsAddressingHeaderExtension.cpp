/*
 * Reads and writes the WS-Addressing elements of a SOAP header. Read takes one element per call,
 * uses its identifier to select either a text member or an endpoint reference, and fills it;
 * another element or an end tag fails. Write sends the members that hold something through one
 * shared token and stops at the first error.
 */
#include "http/WsAddressingHeaderExtension.h"
#include "core/LogSite.h"
#include "http/WsAddressing200408TypesTables.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {

// Identifiers in the table of ZRN_TokenWsAddr200408Elements. Read matches them and Write sets
// them, so both directions depend on these numbers agreeing with that table.
enum : int32_t {
    kMessageId = 1,
    kRelatesTo = 2,
    kTo = 3,
    kAction = 4,
    kFrom = 5,
    kReplyTo = 6,
    kFaultTo = 7,
};

ZRN_Status WriteText(ZRN_XmlWriter& writer, ZRN_Token& token, int32_t id, const std::wstring& text) {
    if (text.empty()) return ZRN_STATUS_OK;
    token.SetNamespace(nullptr);
    ZRN_Status status = token.SetValue(id, text).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status WriteReference(ZRN_XmlWriter& writer, ZRN_Token& token, int32_t id,
                          const ZRN_RecordPtr<ZRN_WsAddr200408EndpointReferenceType>& reference) {
    if (!reference) return ZRN_STATUS_OK;
    token.SetNamespace(nullptr);
    ZRN_Status status = reference->Write(writer, token.SetIdentifier(id));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_WsAddressingHeaderExtension::ZRN_WsAddressingHeaderExtension() = default;
ZRN_WsAddressingHeaderExtension::~ZRN_WsAddressingHeaderExtension() = default;

const TokenTableEntry* ZRN_WsAddressingHeaderExtension::GetElementTable() const {
    // The token is a temporary, so the table behind the returned pointer must not belong to it.
    return ZRN_TokenWsAddr200408Elements().GetTokenTable();
}

ZRN_Status ZRN_WsAddressingHeaderExtension::Read(ZRN_XmlReader& reader, ZRN_SoapEnvelope&) {
    ZRN_TokenWsAddr200408Elements token;
    ZRN_Status status = token.Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    std::wstring* text = nullptr;
    ZRN_RecordPtr<ZRN_WsAddr200408EndpointReferenceType>* reference = nullptr;
    // For an end element both pointers stay null, which leads to the error branch below.
    if (token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_END) {
        switch (token.GetIdentifier()) {
            case kMessageId: text = &m_messageId; break;
            case kRelatesTo: text = &m_relatesTo; break;
            case kTo: text = &m_to; break;
            case kAction: text = &m_action; break;
            case kFrom: reference = &m_from; break;
            case kReplyTo: reference = &m_replyTo; break;
            case kFaultTo: reference = &m_faultTo; break;
            default: break;
        }
    }
    if (text) {
        *text = token.GetElement().GetValue();
        status = token.ReadEndIfNotEmpty(reader);
    } else if (reference) {
        // A reference already held is reused, so a repeated element is read into the same record.
        if (!*reference && CreateObject(*reference) != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        // The token already holds the start of the element, so it is passed on for the record to
        // continue from.
        status = (*reference)->Read(reader, token);
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"WS-Addressing - no header element '%S'", token.GetElement().GetName().c_str());
        status = ZRN_STATUS_FILE_INVALID_FORMAT;
    }
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_WsAddressingHeaderExtension::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenWsAddr200408Elements token;
    token.SetWriter(&writer);
    // After a failure the later calls are skipped and the first bad status is kept.
    ZRN_Status status = WriteText(writer, token, kAction, m_action);
    if (status == ZRN_STATUS_OK) status = WriteText(writer, token, kMessageId, m_messageId);
    if (status == ZRN_STATUS_OK) status = WriteText(writer, token, kRelatesTo, m_relatesTo);
    if (status == ZRN_STATUS_OK) status = WriteReference(writer, token, kReplyTo, m_replyTo);
    if (status == ZRN_STATUS_OK) status = WriteText(writer, token, kTo, m_to);
    if (status == ZRN_STATUS_OK) status = WriteReference(writer, token, kFrom, m_from);
    if (status == ZRN_STATUS_OK) status = WriteReference(writer, token, kFaultTo, m_faultTo);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
