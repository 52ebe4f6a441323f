#pragma once
#include "onvif/OnvifDeviceMsg.h"
#include "onvif/OnvifDeviceMsgTables.h"
#include "onvifsoap/SoapBodyOnvifKinds.h"

// The Body of a device service message: the 164 kinds of ZRN_TokenOnvifDeviceMsg (a request X as
// kind 2j, its response XResponse as 2j+1). The messages that the controller sends and reads are
// read and written; every other kind is refused with 202 for now.
// The controller creates its four requests by name; Get<class>() gives a message held.
class ZRN_SoapBodyOnvifDeviceMsg : public ZRN_SoapBodyOnvifKinds {
public:
    using Token = ZRN_TokenOnvifDeviceMsg;

    ZRN_SoapBodyOnvifDeviceMsg();
    ~ZRN_SoapBodyOnvifDeviceMsg() override;

    ZRN_Status CreateGetDeviceInformation() { return Create(Token::kGetDeviceInformation); }
    ZRN_Status CreateGetSystemDateAndTime() { return Create(Token::kGetSystemDateAndTime); }
    ZRN_Status CreateGetCapabilities() { return Create(Token::kGetCapabilities); }
    ZRN_Status CreateGetNetworkInterfaces() { return Create(Token::kGetNetworkInterfaces); }
};
