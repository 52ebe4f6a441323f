/*
 * Renames a stored preset by driving the camera to it, waiting for it to stop and saving that
 * place again under the new name. RunStep is a state machine on m_step: steps 1, 3 and 5 build and
 * hand out GotoPreset, GetStatus and SetPreset, while steps 2, 4 and 6 handle the answer to the
 * request before them. The token, the name and the timer are members because they must survive
 * from one RunStep call to the next.
 */
#include "onvifcam/MessageSequenceOnvifPresetNameSet.h"
#include "core/Clock.h"
#include "core/LogSite.h"
#include "onvifcam/MessageOnvif.h"
#include "onvifsoap/SoapBodyOnvifPTZMsg.h"

ZRN_SOURCE_FILE();

namespace {

// ReadStill tests for this one value, so any other state counts as not moving.
constexpr int32_t kMoveStatusMoving = 1;

}  // namespace

ZRN_MessageSequenceOnvifPresetNameSet::ZRN_MessageSequenceOnvifPresetNameSet() = default;

ZRN_MessageSequenceOnvifPresetNameSet::~ZRN_MessageSequenceOnvifPresetNameSet() = default;

// The result starts as false, so no failing path can report a camera that stands still.
ZRN_Status ZRN_MessageSequenceOnvifPresetNameSet::ReadStill(bool& still) {
    still = false;
    ZRN_SoapBodyOnvifPTZMsg* body = nullptr;
    ZRN_Status st = GetChildPTZBody(body);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* response = body->Get<ZRN_OnvifPTZMsgGetStatusResponse>();
    // A body can hold messages of several kinds, so finding the response is not enough: it must
    // also be the current kind.
    if (!response || body->GetKind() != ZRN_SoapBodyOnvifPTZMsg::Token::kGetStatusResponse || !response->m_PTZStatus) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Run PresetNameSet - the answer holds no PTZ status");
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // A status without MoveStatus is of a camera that does not move.
    const auto& move = response->m_PTZStatus->m_MoveStatus;
    // Both parts must be at rest: with pan and tilt stopped but zoom still at 1, the result is
    // false.
    still = !move || (move->m_PanTilt != kMoveStatusMoving && move->m_Zoom != kMoveStatusMoving);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceOnvifPresetNameSet::RunStep() {
    // A break goes straight on to the next step in the same call; a return hands a request out,
    // and the next call resumes after it.
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Run PresetNameSet step %d", m_step);
        switch (m_step) {
            case 1: {
                ZRN_Status st = GetArgUint(0, m_presetIndex);
                if (st == ZRN_STATUS_OK) st = GetArgWString(1, m_name);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The token is looked up before anything is sent, so an unknown index ends the
                // sequence without moving the camera.
                if (!ZRN_MessageOnvif::RecallToken(GetCommParams(), m_presetIndex, m_token))
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                ZRN_Message* request = nullptr;
                ZRN_SoapBodyOnvifPTZMsg* body = nullptr;
                st = CreatePTZRequest(request, body);
                if (st == ZRN_STATUS_OK) st = body->CreateGotoPreset();
                if (st != ZRN_STATUS_OK) {
                    // The request is null when its own creation failed; otherwise it is released
                    // here, since StepDone is given none.
                    if (request) request->Release();
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                }
                auto* recall = body->Get<ZRN_OnvifPTZMsgGotoPreset>();
                recall->m_PresetToken = m_token;
                recall->m_PresetNamePresent = false;
                return StepDone(request, false, ZRN_STATUS_OK);
            }
            // The timer starts here, ahead of the polling in steps 3 and 4, so the limit covers
            // the whole wait and does not restart with each poll.
            case 2: {
                const ZRN_Status st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // GotoPreset answers when the move starts: the camera is saved where it stops.
                m_stillTimer.Start();
                break;
            }
            case 3: {
                ZRN_Message* request = nullptr;
                ZRN_SoapBodyOnvifPTZMsg* body = nullptr;
                ZRN_Status st = CreatePTZRequest(request, body);
                if (st == ZRN_STATUS_OK) st = body->CreateGetStatus();
                if (st != ZRN_STATUS_OK) {
                    if (request) request->Release();
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                }
                return StepDone(request, false, ZRN_STATUS_OK);
            }
            case 4: {
                bool still = false;
                const ZRN_Status st = ReadStill(still);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Tested before the time limit, so a camera found at rest is saved even when 20 s
                // have just passed.
                if (still) break;
                if (m_stillTimer.ElapsedMilliseconds32() >= STILL_WAIT_MS) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Run PresetNameSet - the camera is still moving; the preset is not saved");
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                }
                SleepMilliseconds(POLL_INTERVAL_MS);
                // The loop increments this to 3 before the switch.
                m_step = 2;  // the next GetStatus
                break;
            }
            case 5: {
                ZRN_Message* request = nullptr;
                ZRN_SoapBodyOnvifPTZMsg* body = nullptr;
                ZRN_Status st = CreatePTZRequest(request, body);
                if (st == ZRN_STATUS_OK) st = body->CreateSetPreset();
                if (st != ZRN_STATUS_OK) {
                    if (request) request->Release();
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                }
                auto* set = body->Get<ZRN_OnvifPTZMsgSetPreset>();
                // The same token as in the recall makes SetPreset overwrite this preset instead of
                // adding another.
                set->m_PresetToken = m_token;
                set->m_PresetName = m_name;
                return StepDone(request, false, ZRN_STATUS_OK);
            }
            case 6: {
                const ZRN_Status st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"PresetNameSet step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
