/*
 * Reads a camera's network setup and clock in two request and answer rounds and stores them in the
 * camera object. RunStep sends GetNetworkInterfaces in step 1 and GetSystemDateAndTime in step 3;
 * steps 2 and 4 pass the answers to ReadInterfaces and ReadDateAndTime. The first failure ends the
 * sequence, and what earlier steps stored stays stored.
 */
#include "onvifcam/MessageSequenceOnvifPropertiesGet.h"
#include <string>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "comm/Address.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"

ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kIpConfigManual = 0;
constexpr int32_t kIpConfigDhcp = 1;

}  // namespace

ZRN_MessageSequenceOnvifPropertiesGet::ZRN_MessageSequenceOnvifPropertiesGet() = default;

ZRN_MessageSequenceOnvifPropertiesGet::~ZRN_MessageSequenceOnvifPropertiesGet() = default;

// Checks the answer from the outside in, then stores the mode before the address. When
// StoreAddress fails, the new mode has therefore already been set.
ZRN_Status ZRN_MessageSequenceOnvifPropertiesGet::ReadInterfaces() {
    ZRN_SoapBodyOnvifDeviceMsg* body = nullptr;
    ZRN_Status st = GetChildDeviceBody(body);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* response = body->Get<ZRN_OnvifDeviceMsgGetNetworkInterfacesResponse>();
    // The response must be the body's current kind, not just a message that it still holds from
    // earlier.
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifDeviceMsg::Token::kGetNetworkInterfacesResponse) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PropertiesGet - the answer holds no network interfaces");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    if (response->m_NetworkInterfaces.size() == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PropertiesGet - the network interface list is empty");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // Only the first interface counts; a camera with two interfaces has the second one ignored.
    const ZRN_OnvifNetworkInterface* first = response->m_NetworkInterfaces[0];
    if (!first || !first->m_IPv4 || !first->m_IPv4->m_Config) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PropertiesGet - the first interface has no IPv4 configuration");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    ZRN_Camera* camera = GetCameraObject();
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    if (!properties) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_OnvifIPv4Configuration& config = *first->m_IPv4->m_Config;
    // The DHCP flag decides alone: while it is set, manual entries in the same answer are not
    // looked at.
    if (config.m_DHCP) {
        st = properties->SetIpConfigMode(kIpConfigDhcp);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (!config.m_FromDHCP) {
            // A DHCP interface that has no address yet: the mode is known, the address is not.
            ZRN_LOG(ZRN_LOG_INFO, L"Run PropertiesGet - a DHCP interface without FromDHCP address");
            return ZRN_STATUS_OK;
        }
        return StoreAddress(properties, config.m_FromDHCP->m_Address);
    }
    // Both checks of the manual list come before SetIpConfigMode, so an answer without a usable
    // entry leaves the stored mode unchanged.
    if (config.m_Manual.size() == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PropertiesGet - the manual interface has no address");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    if (!config.m_Manual[0]) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    st = properties->SetIpConfigMode(kIpConfigManual);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // As with the interfaces, only the first manual address is taken.
    return StoreAddress(properties, config.m_Manual[0]->m_Address);
}

// Parses into a local address first, so text that does not parse never reaches the properties. The
// status of SetText is replaced by the invalid parameter status.
ZRN_Status ZRN_MessageSequenceOnvifPropertiesGet::StoreAddress(ZRN_IDeviceProperties* properties,
                                                               const std::wstring& text) {
    ZRN_Address address;
    ZRN_Status st = address.SetText(text);
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PropertiesGet - the interface address does not parse");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    st = properties->SetAddress(address);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Builds the complete timestamp locally and hands it to the camera only when date, time and
// weekday have all succeeded.
ZRN_Status ZRN_MessageSequenceOnvifPropertiesGet::ReadDateAndTime() {
    ZRN_SoapBodyOnvifDeviceMsg* body = nullptr;
    ZRN_Status st = GetChildDeviceBody(body);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* response = body->Get<ZRN_OnvifDeviceMsgGetSystemDateAndTimeResponse>();
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifDeviceMsg::Token::kGetSystemDateAndTimeResponse ||
        !response->m_SystemDateAndTime) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PropertiesGet - the answer holds no date and time");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    const auto& utc = response->m_SystemDateAndTime->m_UTCDateTime;
    // A missing UTC time is no error: the sequence goes on and the camera object's device time is
    // not touched here.
    if (!utc) return ZRN_STATUS_OK;
    if (!utc->m_Date || !utc->m_Time) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PropertiesGet - the UTC time has no date or no time");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    ZRN_Timestamp time;
    // The weekday is derived from the date, so it comes last. Each call runs only if the one
    // before it succeeded, and st keeps the first failure.
    st = time.SetDate(utc->m_Date->m_Year, utc->m_Date->m_Month, utc->m_Date->m_Day);
    if (st == ZRN_STATUS_OK) st = time.SetTime(utc->m_Time->m_Hour, utc->m_Time->m_Minute, utc->m_Time->m_Second, 0);
    if (st == ZRN_STATUS_OK) st = time.ComputeDayOfWeek();
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PropertiesGet - the UTC time is no valid date and time");
        return ZRN_FAIL(st);
    }
    ZRN_Camera* camera = GetCameraObject();
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    st = camera->StoreDeviceTime(time);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Each pass advances m_step by one. A return with a request waits for its answer, while a break
// runs the next step at once.
ZRN_Status ZRN_MessageSequenceOnvifPropertiesGet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run PropertiesGet step %d", m_step);
        switch (m_step) {
            // Both requests are created alike and differ only in the message put into the body.
            case 1:
            case 3: {
                ZRN_Message* request = nullptr;
                ZRN_SoapBodyOnvifDeviceMsg* body = nullptr;
                ZRN_Status st = CreateDeviceRequest(request, body);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                st = m_step == 1 ? body->CreateGetNetworkInterfaces() : body->CreateGetSystemDateAndTime();
                if (st != ZRN_STATUS_OK) {
                    // The request exists by now but was not handed to StepDone, so it has to be
                    // released here.
                    request->Release();
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                }
                return StepDone(request, false, ZRN_STATUS_OK);
            }
            case 2:
            case 4: {
                // The step number tells which request was answered: 2 follows the interfaces
                // request and 4 the date request.
                const ZRN_Status st = m_step == 2 ? ReadInterfaces() : ReadDateAndTime();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            default: {
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PropertiesGet step %d. --- Success", m_step);
                ZRN_Camera* camera = GetCameraObject();
                // Cleared only after both answers were handled, so a sequence that failed earlier
                // leaves the flag as it was. A missing camera or properties object does not fail
                // this step.
                if (camera && camera->GetDeviceProperties()) camera->GetDeviceProperties()->SetModified(false);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
            }
        }
    }
}
