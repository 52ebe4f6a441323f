#include "onvifcam/MessageSequenceOnvifDefaultsGet.h"
#include <cwctype>
#include "camera/Camera.h"
#include "comm/CameraCommParams.h"
#include "comm/Url.h"
#include "comm/UrlFtp.h"
#include "core/LogSite.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kCategoryAll = 0;

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

}  // namespace

ZRN_MessageSequenceOnvifDefaultsGet::ZRN_MessageSequenceOnvifDefaultsGet() = default;

ZRN_MessageSequenceOnvifDefaultsGet::~ZRN_MessageSequenceOnvifDefaultsGet() = default;

bool ZRN_MessageSequenceOnvifDefaultsGet::ServiceUrlFromXAddr(const std::wstring& xaddr, const std::wstring& linkHost,
                                                              std::wstring& out) {
    out.clear();
    if (xaddr.empty()) return false;
    ZRN_Url url;
    std::wstring scheme, authority, path, query;
    if (url.SetText(xaddr).GetParts(&scheme, &authority, &path, &query, nullptr) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ONVIF - the service address '%S' does not parse; not used", xaddr.c_str());
        return false;
    }
    if (Lower(scheme) != L"http") {
        // The link carries no TLS.
        ZRN_LOG(ZRN_LOG_ERROR, L"ONVIF - the service address '%S' is not http; not used", xaddr.c_str());
        return false;
    }
    std::wstring host;
    int32_t port = -1;
    SplitAuthority(authority, &host, &port, nullptr, nullptr, -1);
    std::wstring named = host;
    if (port != -1) named += L":" + std::to_wstring(port);
    if (Lower(named) != Lower(linkHost)) {
        // An answer must not send requests, or the credentials they carry, to another host.
        ZRN_LOG(ZRN_LOG_INFO, L"ONVIF - the service address '%S' names another host; %S is used", xaddr.c_str(),
                linkHost.c_str());
    }
    out = L"http://" + linkHost + (path.empty() ? std::wstring(L"/") : path);
    if (!query.empty()) out += L"?" + query;
    return true;
}

ZRN_Status ZRN_MessageSequenceOnvifDefaultsGet::ReadCapabilities() {
    ZRN_SoapBodyOnvifDeviceMsg* body = nullptr;
    ZRN_Status st = GetChildDeviceBody(body);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* response = body->Get<ZRN_OnvifDeviceMsgGetCapabilitiesResponse>();
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifDeviceMsg::Token::kGetCapabilitiesResponse ||
        !response->m_Capabilities) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RunGetDefaults - the answer holds no Capabilities");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    ZRN_CameraCommParams* comm = GetCommParams();
    if (!comm) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const std::wstring linkHost = comm->GetAddress().GetText();
    const ZRN_OnvifCapabilities& capabilities = *response->m_Capabilities;
    std::wstring url;
    if (capabilities.m_Device) {
        if (capabilities.m_Device->m_XAddr.empty()) {
            url = L"http://" + linkHost + ZRN_CameraCommParams::GetDefaultServicePath();
            st = comm->SetDeviceServiceUrl(url);
        } else if (ServiceUrlFromXAddr(capabilities.m_Device->m_XAddr, linkHost, url)) {
            st = comm->SetDeviceServiceUrl(url);
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    if (capabilities.m_Media && ServiceUrlFromXAddr(capabilities.m_Media->m_XAddr, linkHost, url)) {
        st = comm->SetMediaServiceUrl(url);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    if (capabilities.m_PTZ && ServiceUrlFromXAddr(capabilities.m_PTZ->m_XAddr, linkHost, url)) {
        st = comm->SetPtzServiceUrl(url);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceOnvifDefaultsGet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults step %d", m_step);
        switch (m_step) {
            case 1: {
                ZRN_Camera* camera = GetCameraObject();
                if (!camera || !GetCommParams()) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
                const ZRN_Status st = camera->SetOnvifCameraDefaults();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            case 2:
                break;
            case 3: {
                ZRN_Message* request = nullptr;
                ZRN_SoapBodyOnvifDeviceMsg* body = nullptr;
                ZRN_Status st = CreateDeviceRequest(request, body);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                st = body->CreateGetCapabilities();
                if (st == ZRN_STATUS_OK) body->Get<ZRN_OnvifDeviceMsgGetCapabilities>()->m_Category.push_back(kCategoryAll);
                if (st != ZRN_STATUS_OK) {
                    request->Release();
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                }
                return StepDone(request, false, ZRN_STATUS_OK);
            }
            case 4: {
                const ZRN_Status st = ReadCapabilities();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults  --- Success");
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
