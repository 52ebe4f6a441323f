#pragma once
#include <cstdint>
#include "core/Status.h"
#include "http/SoapBody.h"
#include "http/WsNotificationTypes.h"
#include "onvif/RecordPtr.h"

// The Body of a notification consumer: a Notify message (kind 0), or none (-1).
class ZRN_SoapBodyNotificationConsumerBinding : public ZRN_SoapBody {
public:
    ZRN_SoapBodyNotificationConsumerBinding();
    ~ZRN_SoapBodyNotificationConsumerBinding() override;

    // A new empty Notify replaces the one held and becomes the message; 101 (none held) when it
    // cannot be allocated.
    ZRN_Status CreateNotify();
    // A Notify; any other element gives ZRN_STATUS_SOAP_INVALID_METHOD.
    ZRN_Status Read(ZRN_XmlReader& reader) override;
    // The Notify with kind 0; nothing with kind -1.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;

    ZRN_RecordPtr<ZRN_WsnBaseNotify> m_notify;
    int32_t m_kind = -1;
};
