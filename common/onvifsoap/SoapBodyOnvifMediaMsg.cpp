/*
 * Ties the generic kind body to the ONVIF media service. The service record is a function static,
 * built on first use, because the base class keeps only a reference to it.
 */
#include "onvifsoap/SoapBodyOnvifMediaMsg.h"
#include "xml/NamespaceUris.h"

namespace {

const TokenTableEntry* KindTable() {
    static const ZRN_TokenOnvifMediaMsg token;
    return token.GetTokenTable();
}

const ZRN_SoapBodyOnvifKinds::Service& MediaService() {
    static const ZRN_SoapBodyOnvifKinds::Service service = {
        L"ONVIF media", KindTable(), &ZRN_TokenOnvifMediaMsg::GetKind, ZRN_TokenOnvifMediaMsg::kKindCount,
        &ZRN_NAMESPACE_ONVIF_MEDIA};
    return service;
}

}  // namespace

ZRN_SoapBodyOnvifMediaMsg::ZRN_SoapBodyOnvifMediaMsg() : ZRN_SoapBodyOnvifKinds(MediaService()) {}

ZRN_SoapBodyOnvifMediaMsg::~ZRN_SoapBodyOnvifMediaMsg() = default;
