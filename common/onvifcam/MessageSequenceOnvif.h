#pragma once
#include "camera/MessageIds.h"
#include "comm/MessageSequence.h"

class ZRN_Camera;
class ZRN_MessageOnvif;
class ZRN_SoapBodyOnvifDeviceMsg;
class ZRN_SoapBodyOnvifMediaMsg;
class ZRN_SoapBodyOnvifPTZMsg;

// The base of the ONVIF camera operations that take more than one request. Each step creates
// one raw device message (0x20001) as the sequence's child; the next step reads its answer.
class ZRN_MessageSequenceOnvif : public ZRN_MessageSequence {
public:
    ~ZRN_MessageSequenceOnvif() override;

    // The sequence of an id: 16 model get, 17 defaults get, 18 properties get, 112 position list set, 130 preset name
    // set; any other id 200, an allocation failure 101.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Sequences are not pooled.
    ZRN_Status ReturnToPool() override { return ZRN_STATUS_NOT_IMPLEMENTED; }

    // The device body of the answer to the finished child; 102 without child.
    ZRN_Status GetChildDeviceBody(ZRN_SoapBodyOnvifDeviceMsg*& out);
    // The PTZ or media body of the answer to the finished child: the child's failure, 102 without
    // child or answer.
    ZRN_Status GetChildPTZBody(ZRN_SoapBodyOnvifPTZMsg*& out);
    ZRN_Status GetChildMediaBody(ZRN_SoapBodyOnvifMediaMsg*& out);

protected:
    ZRN_MessageSequenceOnvif();

    ZRN_Camera* GetCameraObject() const;
    // A raw device request (0x20001) for the sequence's camera and its device body; the
    // sequence's log text moves in front of the request's.
    ZRN_Status CreateDeviceRequest(ZRN_Message*& request, ZRN_SoapBodyOnvifDeviceMsg*& body);
    // The same for a raw media request (0x20002) and a raw PTZ request (0x20003).
    ZRN_Status CreateMediaRequest(ZRN_Message*& request, ZRN_SoapBodyOnvifMediaMsg*& body);
    ZRN_Status CreatePTZRequest(ZRN_Message*& request, ZRN_SoapBodyOnvifPTZMsg*& body);
    // A raw service request (0x20001 to 0x20003) whose body holds a new message of the kind, left
    // as the message's defaults make it.
    ZRN_Status CreateRequestOfKind(ZRN_eMessageId id, int32_t kind, ZRN_Message*& request);

private:
    ZRN_Status CreateRequest(ZRN_eMessageId id, ZRN_MessageOnvif*& request);
    // The request made, or released with 102 when it has no body of its service.
    static ZRN_Status Created(ZRN_MessageOnvif* onvif, bool hasBody, ZRN_Status status, ZRN_Message*& request);
    // The answer to the finished child: the child's failure, 102 without child or answer.
    ZRN_Status GetChildAnswer(ZRN_MessageOnvif*& answer);
};
