/*
 * Ties the generic kind body to the ONVIF device service. The service record is a function static,
 * built on first use, because the base class keeps only a reference to it.
 */
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "xml/NamespaceUris.h"

namespace {

const TokenTableEntry* KindTable() {
    static const ZRN_TokenOnvifDeviceMsg token;
    return token.GetTokenTable();
}

const ZRN_SoapBodyOnvifKinds::Service& DeviceService() {
    static const ZRN_SoapBodyOnvifKinds::Service service = {
        L"ONVIF device", KindTable(), &ZRN_TokenOnvifDeviceMsg::GetKind, ZRN_TokenOnvifDeviceMsg::kKindCount,
        &ZRN_NAMESPACE_ONVIF_DEVICE};
    return service;
}

}  // namespace

ZRN_SoapBodyOnvifDeviceMsg::ZRN_SoapBodyOnvifDeviceMsg() : ZRN_SoapBodyOnvifKinds(DeviceService()) {}

ZRN_SoapBodyOnvifDeviceMsg::~ZRN_SoapBodyOnvifDeviceMsg() = default;
