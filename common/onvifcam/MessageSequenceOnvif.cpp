/*
 * Builds the camera operations that take several ONVIF requests, and gives them the shared steps
 * for making a request and reading its answer. Create picks the sequence class for a message id. A
 * sequence then obtains a request with its service body from one of the CreateXRequest methods or
 * CreateRequestOfKind, which all go through CreateRequest and Created. Once that request is the
 * sequence's first child and has its answer as its own first child, the GetChild methods fetch the
 * parsed body from there. Output pointers are null after a failure in the request builders and in
 * the PTZ and media readers, so callers go by the status.
 */
#include "onvifcam/MessageSequenceOnvif.h"
#include <new>
#include <string>
#include "camera/Camera.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "onvifcam/MessageOnvif.h"
#include "onvifcam/MessageSequenceOnvifDefaultsGet.h"
#include "onvifcam/MessageSequenceOnvifModelGet.h"
#include "onvifcam/MessageSequenceOnvifPositionListSet.h"
#include "onvifcam/MessageSequenceOnvifPresetNameSet.h"
#include "onvifcam/MessageSequenceOnvifPropertiesGet.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "onvifsoap/SoapBodyOnvifKinds.h"
#include "onvifsoap/SoapBodyOnvifMediaMsg.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceOnvif::ZRN_MessageSequenceOnvif() = default;

ZRN_MessageSequenceOnvif::~ZRN_MessageSequenceOnvif() = default;

// The caller gets a new sequence object in out, which stays null on failure. An id without a case
// gives ZRN_STATUS_INVALID_PARAMETER, so a new sequence class needs its own case here.
ZRN_Status ZRN_MessageSequenceOnvif::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    out = nullptr;
    ZRN_Message* message = nullptr;
    switch (id) {
        case ZRN_MESSID_DEFAULTS_GET:
            message = new (std::nothrow) ZRN_MessageSequenceOnvifDefaultsGet;
            break;
        case ZRN_MESSID_MODEL_GET:
            message = new (std::nothrow) ZRN_MessageSequenceOnvifModelGet;
            break;
        case ZRN_MESSID_PROPERTIES_GET:
            message = new (std::nothrow) ZRN_MessageSequenceOnvifPropertiesGet;
            break;
        case ZRN_MESSID_POSITION_LIST_SET:
            message = new (std::nothrow) ZRN_MessageSequenceOnvifPositionListSet;
            break;
        case ZRN_MESSID_PRESET_NAME_SET:
            message = new (std::nothrow) ZRN_MessageSequenceOnvifPresetNameSet;
            break;
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageSequenceOnvif::Create does not recognize ZRN_MESSID_0x%04X  %d", id, id);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!message) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageSequenceOnvif::Create - out of memory");
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    out = message;
    return ZRN_STATUS_OK;
}

// Null when the message has no camera or its camera is not a ZRN_Camera, so the result needs a
// check before use.
ZRN_Camera* ZRN_MessageSequenceOnvif::GetCameraObject() const { return dynamic_cast<ZRN_Camera*>(GetCamera()); }

// Leaves finding the answer to the child request's GetDeviceResponseBody, unlike the PTZ and media
// variants, which go through GetChildAnswer.
ZRN_Status ZRN_MessageSequenceOnvif::GetChildDeviceBody(ZRN_SoapBodyOnvifDeviceMsg*& out) {
    out = nullptr;
    auto* child = dynamic_cast<ZRN_MessageOnvif*>(GetFirstChild());
    if (!child) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_Status st = child->GetDeviceResponseBody(out);
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageSequenceOnvif - the device request failed with %S", GetStatusName(st));
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Goes down two levels: the sequence's first child is the request, and the request's first child
// is the answer.
ZRN_Status ZRN_MessageSequenceOnvif::GetChildAnswer(ZRN_MessageOnvif*& answer) {
    answer = nullptr;
    ZRN_Message* child = GetFirstChild();
    if (!child) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // The request's status is checked before its answer is looked for, so that a failed request
    // reports its own error and not just a null pointer.
    const ZRN_Status st = child->GetStatus();
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageSequenceOnvif - the request failed with %S", GetStatusName(st));
        return ZRN_FAIL(st);
    }
    // The cast also gives null for a missing child, so no answer and an answer of another message
    // type end in the same error.
    answer = dynamic_cast<ZRN_MessageOnvif*>(child->GetFirstChild());
    if (!answer) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return ZRN_STATUS_OK;
}

namespace {

// The service body of the answer that GetChildAnswer gave with its status; a failure when the
// answer holds no body of that service.
template <class Body>
ZRN_Status ServiceBodyOf(ZRN_Status st, const ZRN_MessageOnvif* answer, Body* (ZRN_MessageOnvif::*get)() const,
                         Body*& out) {
    // Set before the status is looked at, so that out is null when there is no answer. The status
    // comes first in the return, which keeps the request's error ahead of the missing body.
    out = answer ? (answer->*get)() : nullptr;
    if (st != ZRN_STATUS_OK) return st;
    if (!out) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_Status ZRN_MessageSequenceOnvif::GetChildPTZBody(ZRN_SoapBodyOnvifPTZMsg*& out) {
    ZRN_MessageOnvif* answer = nullptr;
    const ZRN_Status st = GetChildAnswer(answer);
    return ServiceBodyOf(st, answer, &ZRN_MessageOnvif::GetSoapBodyOnvifPTZMsg, out);
}

ZRN_Status ZRN_MessageSequenceOnvif::GetChildMediaBody(ZRN_SoapBodyOnvifMediaMsg*& out) {
    ZRN_MessageOnvif* answer = nullptr;
    const ZRN_Status st = GetChildAnswer(answer);
    return ServiceBodyOf(st, answer, &ZRN_MessageOnvif::GetSoapBodyOnvifMediaMsg, out);
}

// On success the caller holds the request and must release it or pass it on. The sequence's
// collected log text moves into the request.
ZRN_Status ZRN_MessageSequenceOnvif::CreateRequest(ZRN_eMessageId id, ZRN_MessageOnvif*& request) {
    request = nullptr;
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(GetCamera(), id, created);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* onvif = dynamic_cast<ZRN_MessageOnvif*>(created);
    if (!onvif) {
        // The caller never sees this object, so it has to be released here.
        created->Release();
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    // The request's own text is saved before clearing so that the sequence's text can go in front:
    // "A" in the sequence and "B" in the request give "AB". The sequence's text is then emptied,
    // so the next request does not repeat it.
    const std::wstring own = created->LogText().str();
    created->ClearLogText();
    created->LogText() << m_logText.str() << own;
    ClearLogText();
    request = onvif;
    return ZRN_STATUS_OK;
}

// The body belongs to the request and is reached through it; the caller fills it in before
// sending. Both outputs are null on failure.
ZRN_Status ZRN_MessageSequenceOnvif::CreateDeviceRequest(ZRN_Message*& request, ZRN_SoapBodyOnvifDeviceMsg*& body) {
    ZRN_MessageOnvif* onvif = nullptr;
    ZRN_Status st = CreateRequest(ZRN_MESSID_ONVIF_DEVICE, onvif);
    body = onvif ? onvif->GetSoapBodyOnvifDeviceMsg() : nullptr;
    return Created(onvif, body != nullptr, st, request);
}

ZRN_Status ZRN_MessageSequenceOnvif::CreateMediaRequest(ZRN_Message*& request, ZRN_SoapBodyOnvifMediaMsg*& body) {
    ZRN_MessageOnvif* onvif = nullptr;
    ZRN_Status st = CreateRequest(ZRN_MESSID_ONVIF_MEDIA, onvif);
    body = onvif ? onvif->GetSoapBodyOnvifMediaMsg() : nullptr;
    return Created(onvif, body != nullptr, st, request);
}

ZRN_Status ZRN_MessageSequenceOnvif::CreatePTZRequest(ZRN_Message*& request, ZRN_SoapBodyOnvifPTZMsg*& body) {
    ZRN_MessageOnvif* onvif = nullptr;
    ZRN_Status st = CreateRequest(ZRN_MESSID_ONVIF_PTZ, onvif);
    body = onvif ? onvif->GetSoapBodyOnvifPTZMsg() : nullptr;
    return Created(onvif, body != nullptr, st, request);
}

// Also selects the operation within the service: the kind is created in the body, which must be a
// ZRN_SoapBodyOnvifKinds.
ZRN_Status ZRN_MessageSequenceOnvif::CreateRequestOfKind(ZRN_eMessageId id, int32_t kind, ZRN_Message*& request) {
    ZRN_MessageOnvif* onvif = nullptr;
    ZRN_Status st = CreateRequest(id, onvif);
    auto* body = onvif ? dynamic_cast<ZRN_SoapBodyOnvifKinds*>(onvif->GetDocument().GetEnvelope().GetBody()) : nullptr;
    st = Created(onvif, body != nullptr, st, request);
    // Runs only after Created succeeded, which guarantees that body is not null.
    if (st == ZRN_STATUS_OK) st = body->Create(kind);
    if (st != ZRN_STATUS_OK) {
        // Created has already released a request without a body and left this pointer null. Only a
        // failed body->Create still has a request to release, so the check prevents a second
        // release.
        if (request) request->Release();
        request = nullptr;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Common end of the request builders: passes the request on, or releases it when it lacks the
// expected body.
ZRN_Status ZRN_MessageSequenceOnvif::Created(ZRN_MessageOnvif* onvif, bool hasBody, ZRN_Status status,
                                             ZRN_Message*& request) {
    request = nullptr;
    // Must precede the body check: after a failed CreateRequest onvif is null, and the Release
    // below would go through a null pointer.
    if (status != ZRN_STATUS_OK) return status;
    if (!hasBody) {
        onvif->Release();
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    request = onvif;
    return ZRN_STATUS_OK;
}
