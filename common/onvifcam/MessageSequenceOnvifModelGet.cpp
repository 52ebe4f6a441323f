/*
 * Identifies a camera with two device requests, one for its network interfaces and one for its
 * device information. RunStep sends in the odd steps and reads in the even ones, and m_macAddress
 * carries the hardware address from the first answer to the second. Results are added and the
 * camera object is updated only after the second answer has passed its checks. A failed step ends
 * the sequence, but an unusable hardware address or firmware version does not.
 */
#include "onvifcam/MessageSequenceOnvifModelGet.h"
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "comm/MacAddress.h"
#include "core/LogSite.h"
#include "core/Version.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceOnvifModelGet::ZRN_MessageSequenceOnvifModelGet() = default;

ZRN_MessageSequenceOnvifModelGet::~ZRN_MessageSequenceOnvifModelGet() = default;

// Any text that differs from the four, even in case or by a trailing space, gives 8, so an unknown
// model is not an error.
int32_t ZRN_MessageSequenceOnvifModelGet::ModelTypeOf(const std::wstring& model) {
    if (model == L"Corvane CV390P-H.264") return 6;
    if (model == L"Corvane CV390P-H.264 HD") return 9;
    if (model == L"Corvane CVE-H.264 Encoder") return 10;
    if (model == L"Corvane CV390P-H.264 Thermal") return 12;
    return 8;
}

// Colons become dashes before parsing, and the text returned is written by ZRN_MacAddress, so both
// spellings of one address give the same result. The empty text on failure is a valid outcome for
// ReadInterfaces, which goes on with it.
std::wstring ZRN_MessageSequenceOnvifModelGet::NormalizeMac(const std::wstring& text) {
    std::wstring dashed = text;
    for (wchar_t& c : dashed)
        if (c == L':') c = L'-';
    ZRN_MacAddress mac;
    std::wstring out;
    if (mac.Parse(dashed) != ZRN_STATUS_OK || mac.ToString(out) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run ModelGet - the hardware address is no MAC address");
        return std::wstring();
    }
    return out;
}

ZRN_Status ZRN_MessageSequenceOnvifModelGet::ReadInterfaces() {
    ZRN_SoapBodyOnvifDeviceMsg* body = nullptr;
    ZRN_Status st = GetChildDeviceBody(body);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* response = body->Get<ZRN_OnvifDeviceMsgGetNetworkInterfacesResponse>();
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifDeviceMsg::Token::kGetNetworkInterfacesResponse ||
        response->m_NetworkInterfaces.size() == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run ModelGet - the answer holds no network interface");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // Only the first interface counts, even if a later one has an Info. The entry itself may be
    // null, so it is checked before its Info.
    const ZRN_OnvifNetworkInterface* first = response->m_NetworkInterfaces[0];
    if (!first || !first->m_Info) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run ModelGet - the first network interface has no Info");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    m_macAddress = NormalizeMac(first->m_Info->m_HwAddress);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceOnvifModelGet::ReadDeviceInformation() {
    ZRN_SoapBodyOnvifDeviceMsg* body = nullptr;
    ZRN_Status st = GetChildDeviceBody(body);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* response = body->Get<ZRN_OnvifDeviceMsgGetDeviceInformationResponse>();
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifDeviceMsg::Token::kGetDeviceInformationResponse) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run ModelGet - the answer holds no device information");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    ZRN_Camera* camera = GetCameraObject();
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // The order of the results is part of the contract: the model type first, then the MAC text,
    // which is added even when empty.
    st = AddResultUint(static_cast<uint32_t>(ModelTypeOf(response->m_Model)));
    if (st == ZRN_STATUS_OK) st = AddResultWString(m_macAddress);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The version is stored for this one manufacturer text only, compared whole. A version text
    // that does not parse is passed over, whereas a failing SetVersion ends the sequence.
    if (response->m_Manufacturer == L"Zovarin, Inc.") {
        ZRN_Version version;
        if (version.Parse(response->m_FirmwareVersion, ZRN_Version::ZRN_FORM_FULL) == ZRN_STATUS_OK) {
            st = camera->SetVersion(1, version);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
    }
    st = camera->StoreSerialNumber(response->m_SerialNumber);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The camera keeps the hardware address as a learn of the link would have set it.
    ZRN_MacAddress mac;
    // An empty address is skipped, so the camera keeps the one it had.
    if (!m_macAddress.empty() && mac.Parse(m_macAddress) == ZRN_STATUS_OK) camera->SetMacAddress(mac);
    camera->SetDeviceText(response->m_Model);
    // The sequence takes over the response address of its last child, since it has no answer of
    // its own.
    if (ZRN_Message* child = GetFirstChild()) SetResponseAddress(child->GetResponseAddress());
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceOnvifModelGet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run ModelGet step %d", m_step);
        switch (m_step) {
            case 1:
            case 3: {
                ZRN_Message* request = nullptr;
                ZRN_SoapBodyOnvifDeviceMsg* body = nullptr;
                ZRN_Status st = CreateDeviceRequest(request, body);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                st = m_step == 1 ? body->CreateGetNetworkInterfaces() : body->CreateGetDeviceInformation();
                if (st != ZRN_STATUS_OK) {
                    // StepDone gets no request on this path, so the reference must be given up
                    // here.
                    request->Release();
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                }
                return StepDone(request, false, ZRN_STATUS_OK);
            }
            case 2:
            case 4: {
                const ZRN_Status st = m_step == 2 ? ReadInterfaces() : ReadDeviceInformation();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            default: {
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"ModelGet step %d. --- Success", m_step);
                ZRN_Camera* camera = GetCameraObject();
                // Runs after step 4 has written to the camera, so a modified mark left by those
                // writes is cleared too. A missing camera or missing properties do not turn the
                // finished reading into a failure.
                if (camera && camera->GetDeviceProperties()) camera->GetDeviceProperties()->SetModified(false);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
            }
        }
    }
}
