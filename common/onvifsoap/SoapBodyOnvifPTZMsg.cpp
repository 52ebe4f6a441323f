/*
 * Binds the shared SOAP body class to the PTZ service by handing its constructor one static
 * description with name, token table, kind lookup, kind count and namespace.
 */
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"
#include "xml/NamespaceUris.h"

namespace {

const TokenTableEntry* KindTable() {
    // Static, so a table pointer obtained through the token cannot outlive it.
    static const ZRN_TokenOnvifPTZMsg token;
    return token.GetTokenTable();
}

const ZRN_SoapBodyOnvifKinds::Service& PtzService() {
    static const ZRN_SoapBodyOnvifKinds::Service service = {
        L"ONVIF PTZ", KindTable(), &ZRN_TokenOnvifPTZMsg::GetKind, ZRN_TokenOnvifPTZMsg::kKindCount,
        &ZRN_NAMESPACE_ONVIF_PTZ};
    return service;
}

}  // namespace

ZRN_SoapBodyOnvifPTZMsg::ZRN_SoapBodyOnvifPTZMsg() : ZRN_SoapBodyOnvifKinds(PtzService()) {}

ZRN_SoapBodyOnvifPTZMsg::~ZRN_SoapBodyOnvifPTZMsg() = default;
