/*
 * Resets the camera's settings, then finds out which protocol the camera speaks afterwards.
 * RunStep sends the reset once and then loops over steps 3 and 4, sending a model get and judging
 * its status, until something other than a time-out comes back or the wait runs out. The link's
 * protocol is changed on the camera object between probes, so the probe that succeeds also leaves
 * the link on the protocol that worked.
 */
#include "cohu/MessageSequenceCohuCameraSettingsReset.h"
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
constexpr int32_t kProtocolPelcoD = 3;
constexpr int32_t kProtocolCohu = 6;
constexpr int32_t kWaitForReturn = 1;
}  // namespace

ZRN_MessageSequenceCohuCameraSettingsReset::ZRN_MessageSequenceCohuCameraSettingsReset() = default;

ZRN_MessageSequenceCohuCameraSettingsReset::~ZRN_MessageSequenceCohuCameraSettingsReset() = default;

ZRN_Status ZRN_MessageSequenceCohuCameraSettingsReset::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    if (!camera) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
    // RunStep is entered again after every child, by which time a probe may have changed the link.
    // The -1 marker makes sure that the protocol is saved once, before the first change.
    if (m_savedProtocol == -1) m_savedProtocol = camera->GetProtocol();
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Camera Settings Reset step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                uint32_t type = 0;
                st = GetArgUint(0, type);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                if (type != 0) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Unsupported settings reset type %d", static_cast<int>(type));
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                }
                st = CreateCommand(L"#WRSD", L"<ResetCameraSettings>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 2:
                // The camera restarts with its factory settings and need not answer.
                st = GetStatus();
                if (st != ZRN_STATUS_OK && st != ZRN_STATUS_TIME_OUT) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 3:
                // Cohu first, then the two protocols in turn.
                if (m_probeProtocol == kProtocolPelcoD) {
                    m_probeProtocol = kProtocolCohu;
                    camera->SetProtocol(kProtocolCohu);
                } else if (m_probeProtocol == kProtocolCohu) {
                    m_probeProtocol = kProtocolPelcoD;
                    camera->SetProtocol(kProtocolPelcoD);
                } else {
                    // The first probe uses the link as it stands, without a SetProtocol call. The
                    // members then run -1, 6, 3, 6 and so on, one change for each probe that timed
                    // out.
                    m_probeProtocol = kProtocolCohu;
                }
                st = CreateMessage(camera, ZRN_MESSID_MODEL_GET, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4:
                if (GetStatus() == ZRN_STATUS_TIME_OUT) {
                    if (DelayAborted(RETRY_PAUSE_MS)) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_ABORT));
                    // The timer starts at the first call, after the first probe has timed out and
                    // the pause has passed, so the whole operation can last longer than
                    // RETURN_WAIT_MS.
                    if (!KeepWaiting(kWaitForReturn, RETURN_WAIT_MS)) {
                        // The last probe may have left the link on the other protocol. With 6
                        // saved and 3 probed last, the link goes back to 6; with 6 probed last,
                        // there is nothing to restore.
                        if (m_probeProtocol != m_savedProtocol) camera->SetProtocol(m_savedProtocol);
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                    }
                    // The increment at the top of the loop turns this into step 3, the next probe.
                    m_step = 2;
                }
                break;
            default:
                // No child has run since step 4, so this is still the model get's status. A
                // failure other than a time-out is not retried and ends the sequence here.
                st = GetStatus();
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Camera Settings Reset step %d. --- Success", m_step);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
