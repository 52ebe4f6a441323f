/*
 * Carries a single Notify record as the SOAP body. Read passes over comments, checks the element,
 * and has CreateNotify put a fresh record in place before filling it. Write depends on both m_kind
 * and m_notify: the kind decides whether anything is written, and the record supplies the content.
 */
#include "http/SoapBodyNotificationConsumerBinding.h"
#include "core/LogSite.h"
#include "http/WsNotificationTypesTables.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

ZRN_SoapBodyNotificationConsumerBinding::ZRN_SoapBodyNotificationConsumerBinding() = default;
ZRN_SoapBodyNotificationConsumerBinding::~ZRN_SoapBodyNotificationConsumerBinding() = default;

ZRN_Status ZRN_SoapBodyNotificationConsumerBinding::CreateNotify() {
    if (CreateObject(m_notify) != ZRN_STATUS_OK) return ZRN_STATUS_MALLOC_FAILED;
    m_kind = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapBodyNotificationConsumerBinding::Read(ZRN_XmlReader& reader) {
    ZRN_TokenNotificationConsumerBinding token;
    ZRN_Status status;
    do {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    } while (token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT);
    if (token.GetIdentifier() != 0 || token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Notification - '%S' is no Notify", token.GetElement().GetName().c_str());
        return ZRN_FAIL(ZRN_STATUS_SOAP_INVALID_METHOD);
    }
    // Done only after the element is known to be a Notify, so a wrong element leaves the held
    // record and the kind untouched. The fresh record keeps fields of an earlier message from
    // mixing with the new ones.
    status = CreateNotify();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = m_notify->Read(reader, token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    m_kind = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SoapBodyNotificationConsumerBinding::Write(ZRN_XmlWriter& writer) {
    // Having no message is no error: the status is OK and the envelope ends up with an empty Body.
    // Kind 0 without a record, in contrast, fails below.
    if (m_kind != 0) return ZRN_STATUS_OK;
    if (!m_notify) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Notification - no Notify to write");
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    ZRN_TokenNotificationConsumerBinding token;
    token.SetWriter(&writer);
    ZRN_Status status = m_notify->Write(writer, token.SetIdentifier(0));
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
