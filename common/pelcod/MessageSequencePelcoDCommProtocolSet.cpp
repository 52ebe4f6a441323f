/*
 * Changes the camera's protocol by reading its configuration number, altering the protocol bits
 * and writing it back, then moving the link over. The order matters: the write has to go out while
 * the link still speaks the old protocol, and only then is SetProtocol called. From there model
 * gets repeat on time-out until one ends otherwise or the wait runs out, and the status of the
 * last one decides the result. Pelco-P skips this check.
 */
#include "pelcod/MessageSequencePelcoDCommProtocolSet.h"
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "pelcod/MessagePelcoD.h"

ZRN_SOURCE_FILE();

namespace {
constexpr int32_t kProtocolPelcoD = 3;
constexpr int32_t kProtocolCohu = 6;
constexpr int32_t kProtocolPelcoP = 11;
constexpr int32_t kConfigurationAddress = 254;
// Marker for KeepWaiting: repeated time-outs share it and so share one timer.
constexpr int32_t kWaitForReturn = 1;
}  // namespace

ZRN_MessageSequencePelcoDCommProtocolSet::ZRN_MessageSequencePelcoDCommProtocolSet() = default;

ZRN_MessageSequencePelcoDCommProtocolSet::~ZRN_MessageSequencePelcoDCommProtocolSet() = default;

ZRN_Status ZRN_MessageSequencePelcoDCommProtocolSet::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    ZRN_CameraCommParams* params = GetCommParams();
    if (!camera || !params) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
    // Lives for one call only. Step 2 fills it and breaks, so step 3 uses it in the same call; a
    // return between the two would lose the value.
    uint32_t configuration = 0;
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetCommProtocol step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        uint32_t protocol = 0;
        if (m_step >= 3) {
            st = GetArgUint(0, protocol);
            if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
        }
        switch (m_step) {
            case 1:
                st = CreateCommand(0x0045, 0x0045, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 2:
                st = GetResultUint(0, configuration);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 3: {
                const int32_t deviceId = params->GetAddress().GetDeviceId();
                ZRN_Address address = params->GetAddress();
                address.SetDeviceId(kConfigurationAddress);
                // Bits 0x02 and 0x04 select the protocol and both stay clear for Pelco-D; the
                // other bits are kept, except 0x80, which is cleared below. For Cohu, 0x9A becomes
                // 0x98, then 0x9C, then 0x1C.
                configuration &= ~0x06u;
                const wchar_t* tag = nullptr;
                switch (static_cast<int32_t>(protocol)) {
                    case kProtocolPelcoD: tag = L"<PelcoD>"; break;
                    case kProtocolCohu: tag = L"<Cohu>"; configuration |= 0x04; break;
                    case kProtocolPelcoP: tag = L"<PelcoP>"; configuration |= 0x02; break;
                    default: return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                }
                configuration &= ~0x80u;
                st = CreateMessage(camera, ZRN_MessagePelcoD::ZRN_MESSID_PELCOD_EXTENDED, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                st = child->SetAddress(address);
                if (st == ZRN_STATUS_OK) st = child->AddArgUint(0x000F);
                // The message itself is addressed to device 254, so the camera's own id travels in
                // the high byte: id 5 with configuration 0x1C gives 0x051C.
                if (st == ZRN_STATUS_OK) st = child->AddArgUint(((static_cast<uint32_t>(deviceId) & 0xFF) << 8) | configuration);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, std::wstring(L"<SetCommProtocol>") + tag);
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 4:
                st = camera->SetProtocol(static_cast<int32_t>(protocol));
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 5:
                // The increment at the top turns 6 into 7, so Pelco-P goes directly to the closing
                // step.
                if (static_cast<int32_t>(protocol) == kProtocolPelcoP) {
                    // There is no Pelco-P model query.
                    m_step = 6;
                    break;
                }
                st = CreateMessage(camera, ZRN_MESSID_MODEL_GET, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 6:
                // Setting 4 makes step 5 run next, which asks again without repeating SetProtocol.
                // A status other than a time-out is left for the closing step to judge.
                if (GetStatus() == ZRN_STATUS_TIME_OUT) {
                    if (!KeepWaiting(kWaitForReturn, RETURN_WAIT_MS))
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                    m_step = 4;
                }
                break;
            default:
                st = static_cast<int32_t>(protocol) == kProtocolPelcoP ? ZRN_STATUS_OK : GetStatus();
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetCommProtocol step %d. --- Success.", m_step);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
