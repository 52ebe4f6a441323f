/*
 * Reads a camera's ONVIF settings as a chain of requests that RunStep drives through the counter
 * m_step. A step that creates a request returns it through StepDone, and the step after it reads
 * the answer from the finished child. The comm parameters are the shared state: the service
 * addresses taken from the capabilities decide whether media profiles are asked for, and the
 * profile token found there decides whether presets are. A bad capabilities answer ends the
 * sequence with its status, while unreadable profiles or presets are logged and the sequence still
 * succeeds.
 */
#include "onvifcam/MessageSequenceOnvifDefaultsGet.h"
#include <cwctype>
#include "camera/Camera.h"
#include "comm/CameraCommParams.h"
#include "comm/Url.h"
#include "comm/UrlFtp.h"
#include "core/LogSite.h"
#include "core/StringHelpers.h"
#include "onvifcam/MessageOnvif.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "onvifsoap/SoapBodyOnvifMediaMsg.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"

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
    // The port starts as -1, which stands for no port in the address, so it joins the comparison
    // below only when one was found. That comparison decides about the log line alone; the result
    // is built from linkHost in either case.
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

// Each failure returned from here ends the whole sequence in step 4. An address that
// ServiceUrlFromXAddr turns down is no failure: the setter is not called and the stored address
// stays.
ZRN_Status ZRN_MessageSequenceOnvifDefaultsGet::ReadCapabilities() {
    ZRN_SoapBodyOnvifDeviceMsg* body = nullptr;
    ZRN_Status st = GetChildDeviceBody(body);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* response = body->Get<ZRN_OnvifDeviceMsgGetCapabilitiesResponse>();
    // Both the typed pointer and the kind must fit before the response is used, and the
    // Capabilities element itself may be absent.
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
        // Only the device service has a fallback: an empty address becomes the default path on the
        // link's host. An empty media or PTZ address leaves the stored one unchanged. When the
        // device address is turned down, st still holds the OK from above, so the check below
        // passes.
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

// Works in two passes, so that tokens which name a number get it before the rest fill the gaps.
// For "Preset_3", "4", "Home", "1" the first pass gives 3 to "Preset_3" and 0 to "1"; "4" also
// asks for 3 and has to wait. The second pass gives 1 to "4" and 2 to "Home".
std::map<int32_t, std::wstring> ZRN_MessageSequenceOnvifDefaultsGet::AssignPresetTokens(
    const std::vector<std::wstring>& tokens) {
    constexpr int32_t kPresets = ZRN_Camera::MAX_PRESETS;
    std::map<int32_t, std::wstring> numbered;
    // Holds pointers into the caller's vector, which is not changed here, so they stay valid for
    // the second pass.
    std::vector<const std::wstring*> unnumbered;
    auto numberOf = [](const std::wstring& token) {
        const bool own = token.rfind(L"Preset_", 0) == 0;
        const std::wstring digits = own ? token.substr(7) : token;
        // At most two digits keep n small, and a leading zero is turned down, so "07" is treated
        // as a name and cannot compete with "7". A lone "0" passes here: "Preset_0" is number 0,
        // but a bare "0" becomes -1 and counts as having no number.
        if (digits.empty() || digits.size() > 2 || (digits[0] == L'0' && digits.size() > 1)) return -1;
        int32_t n = 0;
        for (wchar_t c : digits) {
            if (c < L'0' || c > L'9') return -1;
            n = n * 10 + (c - L'0');
        }
        n = own ? n : n - 1;
        return n >= 0 && n < kPresets ? n : -1;
    };
    for (const std::wstring& token : tokens) {
        if (token.empty()) continue;
        const int32_t n = numberOf(token);
        // emplace reports false when the number is taken, so the first token in the camera's order
        // keeps it and a later one joins the unnumbered.
        if (n >= 0 && numbered.emplace(n, token).second) continue;
        unnumbered.push_back(&token);
    }
    // next is not reset between tokens: all numbers below it are taken, and the one just given is
    // skipped by the next search.
    int32_t next = 0;
    for (const std::wstring* token : unnumbered) {
        while (next < kPresets && numbered.count(next)) ++next;
        if (next >= kPresets) {
            ZRN_LOG(ZRN_LOG_ERROR, L"RunGetDefaults - the camera's preset '%S' has no number left; not used",
                    token->c_str());
            continue;
        }
        numbered.emplace(next, *token);
    }
    return numbered;
}

// Returns nothing because a camera without usable profiles must not fail the sequence. The profile
// token then stays empty, as step 1 set it, and step 7 skips the presets request.
void ZRN_MessageSequenceOnvifDefaultsGet::ReadProfiles() {
    ZRN_SoapBodyOnvifMediaMsg* body = nullptr;
    auto* response = GetChildMediaBody(body) == ZRN_STATUS_OK ? body->Get<ZRN_OnvifMediaMsgGetProfilesResponse>()
                                                               : nullptr;
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifMediaMsg::Token::kGetProfilesResponse) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RunGetDefaults - the camera's media profiles were not read; PTZ requests name none");
        return;
    }
    for (const ZRN_OnvifProfile* profile : response->m_Profiles) {
        if (!profile || !profile->m_PTZConfiguration || profile->m_token.empty()) continue;
        std::wstring token = profile->m_token;
        // The cap is applied to a copy before it is stored, since later PTZ requests carry this
        // token.
        CapPeerText(token, ZRN_MessageOnvif::MAX_TOKEN_LENGTH, L"profile token");
        GetCommParams()->SetOnvifProfileToken(token);
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults - PTZ requests name the profile '%S'", token.c_str());
        return;
    }
    ZRN_LOG(ZRN_LOG_ERROR, L"RunGetDefaults - no media profile of the camera has a PTZ configuration");
}

// When the answer cannot be read, the early return leaves the preset tokens as step 1 cleared
// them.
void ZRN_MessageSequenceOnvifDefaultsGet::ReadPresets() {
    ZRN_SoapBodyOnvifPTZMsg* body = nullptr;
    auto* response = GetChildPTZBody(body) == ZRN_STATUS_OK ? body->Get<ZRN_OnvifPTZMsgGetPresetsResponse>() : nullptr;
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifPTZMsg::Token::kGetPresetsResponse) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RunGetDefaults - the camera's presets were not read");
        return;
    }
    std::vector<std::wstring> tokens;
    for (const ZRN_OnvifPTZPreset* preset : response->m_Preset) {
        if (!preset || !preset->m_tokenPresent) continue;
        tokens.push_back(preset->m_token);
        CapPeerText(tokens.back(), ZRN_MessageOnvif::MAX_TOKEN_LENGTH, L"preset token");
    }
    ZRN_CameraCommParams* comm = GetCommParams();
    // The clear comes before the loop, so no token of an earlier reading stays under a number that
    // is not given again. It passes true where step 1 passed false, also when the answer lists no
    // presets.
    comm->ClearOnvifPresetTokens(true);
    for (const auto& numbered : AssignPresetTokens(tokens)) comm->SetOnvifPresetToken(numbered.first, numbered.second);
    ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults - the camera has %u presets", static_cast<uint32_t>(tokens.size()));
}

// A break goes on to the next step within the same call, and a return hands a request or the end
// result to StepDone. The next call then starts with the following step, so m_step must keep its
// value between calls.
ZRN_Status ZRN_MessageSequenceOnvifDefaultsGet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults step %d", m_step);
        switch (m_step) {
            case 1: {
                ZRN_Camera* camera = GetCameraObject();
                ZRN_CameraCommParams* comm = GetCommParams();
                if (!camera || !comm) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
                const ZRN_Status st = camera->SetOnvifCameraDefaults();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The profile and the presets are emptied before anything is asked, so values of
                // an earlier run cannot pass for this camera's answers.
                comm->SetOnvifProfileToken(std::wstring());
                comm->ClearOnvifPresetTokens(false);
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
                    // The request has not been handed to StepDone yet, so it must be released
                    // here.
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
            case 5:
            case 7: {
                // The media profiles, then the presets of the profile with PTZ.
                const bool profiles = m_step == 5;
                ZRN_CameraCommParams* comm = GetCommParams();
                // Presets need both a PTZ address and a profile token, so step 7 depends on what
                // steps 4 and 6 stored.
                const bool asked = profiles ? !comm->GetMediaServiceUrl().GetText().empty()
                                            : !comm->GetPtzServiceUrl().GetText().empty() &&
                                                  !comm->GetOnvifProfileToken().empty();
                if (!asked) {
                    // Skips the step that would read the answer, as no child was created for it: 5
                    // becomes 6 and the loop goes on with 7, or 7 becomes 8 and the default case
                    // ends the sequence.
                    ++m_step;
                    break;
                }
                const ZRN_eMessageId service = profiles ? ZRN_MESSID_ONVIF_MEDIA : ZRN_MESSID_ONVIF_PTZ;
                const int32_t kind = profiles ? static_cast<int32_t>(ZRN_SoapBodyOnvifMediaMsg::Token::kGetProfiles)
                                              : static_cast<int32_t>(ZRN_SoapBodyOnvifPTZMsg::Token::kGetPresets);
                ZRN_Message* request = nullptr;
                const ZRN_Status st = CreateRequestOfKind(service, kind, request);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                return StepDone(request, false, ZRN_STATUS_OK);
            }
            case 6:
                ReadProfiles();
                break;
            case 8:
                ReadPresets();
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults  --- Success");
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
