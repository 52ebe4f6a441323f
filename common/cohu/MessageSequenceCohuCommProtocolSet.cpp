/*
 * Tells the camera which protocol to speak and, for Pelco-D, moves the link along with it. For the
 * other two protocols RunStep sends the command and jumps to the end. For Pelco-D it changes the
 * camera object's protocol, sends a remote reset in the new protocol, and repeats a model get in
 * steps 5 and 6 until the camera answers or the wait runs out. The order matters, since messages
 * sent after the change have to be in the protocol the camera now speaks.
 */
#include "cohu/MessageSequenceCohuCommProtocolSet.h"
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
constexpr int32_t kProtocolPelcoD = 3;
constexpr int32_t kProtocolCohu = 6;
constexpr int32_t kProtocolPelcoP = 11;
constexpr int32_t kWaitForReturn = 1;
// The Pelco-D command message and the remote reset.
constexpr uint32_t kPelcoDCommand = 0x4004;
constexpr uint32_t kPelcoDRemoteReset = 0x000F;
}  // namespace

ZRN_MessageSequenceCohuCommProtocolSet::ZRN_MessageSequenceCohuCommProtocolSet() = default;

ZRN_MessageSequenceCohuCommProtocolSet::~ZRN_MessageSequenceCohuCommProtocolSet() = default;

ZRN_Status ZRN_MessageSequenceCohuCommProtocolSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetCommProtocol step %d", m_step);
        ZRN_Message* child = nullptr;
        uint32_t protocol = 0;
        // Read on every pass because the variable does not outlive one, and steps 1, 3 and the
        // last one all depend on it.
        ZRN_Status st = GetArgUint(0, protocol);
        if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
        switch (m_step) {
            case 1: {
                const wchar_t* character = nullptr;
                const wchar_t* tag = nullptr;
                // The camera's own characters differ from the argument values: 3 is sent as "cP2",
                // 6 as "cP0" and 11 as "cP<".
                switch (static_cast<int32_t>(protocol)) {
                    case kProtocolPelcoD: character = L"2"; tag = L"<PelcoD>"; break;
                    case kProtocolCohu: character = L"0"; tag = L"<Cohu>"; break;
                    case kProtocolPelcoP: character = L"<"; tag = L"<PelcoP>"; break;
                    default: return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                }
                st = CreateCommand(std::wstring(L"cP") + character, std::wstring(L"<SetCommProtocol>") + tag, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                // A repeat could reach a camera that has already changed its protocol and no
                // longer understands the command.
                child->SetMaxTries(1);
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 2:
                // The camera may switch before it answers.
                break;
            case 3: {
                if (static_cast<int32_t>(protocol) != kProtocolPelcoD) {
                    // The increment makes this step 7, the final one, which passes over the reset
                    // and the model gets.
                    m_step = 6;
                    break;
                }
                ZRN_Camera* camera = GetCameraObject();
                if (!camera) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
                // This has to come before the model get is created, because the factory picks the
                // sequence for that generic id by the camera's protocol.
                st = camera->SetProtocol(kProtocolPelcoD);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                st = CreateMessage2(GetCamera(), kPelcoDCommand, kPelcoDRemoteReset, 0, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 4:
                // The reset's reply is not examined.
                break;
            case 5:
                st = CreateMessage(GetCamera(), ZRN_MESSID_MODEL_GET, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 6:
                if (GetStatus() == ZRN_STATUS_TIME_OUT) {
                    // There is no pause between tries here; the time-out of the model get itself
                    // paces the loop.
                    if (!KeepWaiting(kWaitForReturn, RETURN_WAIT_MS)) {
                        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetCommProtocol step %d. --- The camera did not answer within %u ms.",
                                m_step, RETURN_WAIT_MS);
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                    }
                    // Becomes step 5 after the increment, so the model get is sent again but the
                    // reset is not.
                    m_step = 4;
                }
                break;
            default:
                // For Pelco-D this is the last model get's status, which may be a failure other
                // than a time-out. For Cohu and Pelco-P the command's outcome is not consulted.
                st = static_cast<int32_t>(protocol) == kProtocolPelcoD ? GetStatus() : ZRN_STATUS_OK;
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetCommProtocol step %d. --- Success.", m_step);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
