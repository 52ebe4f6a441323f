/*
 * Runs a preset command as a step machine: RunStep advances m_step, does what needs no exchange on
 * the spot and returns when a child message has to go to the camera. The next call resumes one
 * step further and reads the child's outcome through GetStatus or GetResultUint. Cases 2, 4 and 6
 * judge the child made in the case before them, so a wait repeats by setting m_step back. Running
 * out of time fails the arrival wait, while the zoom wait then still ends in success.
 */
#include "cohu/MessageSequenceCohuPresetGotoSave.h"
#include <cstdlib>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "cohu/CohuTables.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
constexpr int32_t kWaitArrival = 1;
constexpr int32_t kWaitZoom = 2;
}  // namespace

ZRN_MessageSequenceCohuPresetGotoSave::ZRN_MessageSequenceCohuPresetGotoSave() = default;

ZRN_MessageSequenceCohuPresetGotoSave::~ZRN_MessageSequenceCohuPresetGotoSave() = default;

ZRN_Status ZRN_MessageSequenceCohuPresetGotoSave::RunStep() {
    const bool save = GetMessageId() == ZRN_MESSID_PRESET_SAVE;
    // The index is read again on every call, since this local does not survive the return that
    // hands out a child.
    uint32_t index = 0;
    ZRN_Status st = GetArgUint(0, index);
    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, save ? L"PresetSave step %d" : L"PresetGoto step %d", m_step);
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1: {
                int32_t code = -1;
                st = PresetIndexToCode(index, code);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // The preset code goes out as a single character, while the label counts from 1:
                // index 0 shows as <1>.
                const std::wstring text = std::wstring(save ? L"P" : L"H") + static_cast<wchar_t>(code);
                const std::wstring label =
                    std::wstring(save ? L"<SavePreset>" : L"<GotoPreset>") + L"<" + std::to_wstring(index + 1) + L">";
                st = CreateCommand(text, label, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 2:
                // A time-out of the preset command itself ends the sequence; just the polls that
                // follow may go unanswered.
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                m_addressPolls = 1;
                break;
            case 3:
                // The camera answers again once it has arrived.
                st = CreateCommand(L"A?", L"<WaitPreset>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                SetTimeoutOverride(child, ADDRESS_POLL_TIMEOUT_MS);
                // A poll that timed out may still be answered late, so the next one allows for one
                // more reply: 1 at first, 3 after two time-outs.
                child->SetResponseCount(m_addressPolls);
                child->SetMaxTries(1);
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4:
                st = GetStatus();
                if (st == ZRN_STATUS_TIME_OUT) {
                    ++m_addressPolls;
                    if (!KeepWaiting(kWaitArrival, ARRIVAL_WAIT_MS))
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                    // The loop's increment makes this 3, which sends the next poll. Going back to
                    // 1 would let case 2 take this time-out for the outcome of the preset command
                    // and fail.
                    m_step = 2;
                    break;
                }
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 5:
                // Until a first zoom has been read the pause comes before the poll; after that,
                // case 6 pauses following an answer.
                if (m_lastZoom == INT_MIN && DelayAborted(POLL_PAUSE_MS))
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_ABORT));
                st = CreateCommand(L"V?", L"<WaitZoom>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                child->SetMaxTries(1);
                child->SetResponseCount(m_zoomTimeouts + 1);
                // Missed polls add 500 ms once, not per miss: with a response delay of 200 the
                // limit is 700 ms, then 1200 ms until an answer resets the count.
                SetTimeoutOverride(child, GetResponseDelay() + 500 + (m_zoomTimeouts != 0 ? 500 : 0));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 6: {
                st = GetStatus();
                int32_t reading = 0;
                bool answered = false;
                if (st == ZRN_STATUS_TIME_OUT) {
                    ++m_zoomTimeouts;
                } else if (st != ZRN_STATUS_OK) {
                    return StepDone(nullptr, false, ZRN_FAIL(st));
                } else {
                    m_zoomTimeouts = 0;
                    uint32_t zoom = 0;
                    st = GetResultUint(0, zoom);
                    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                    reading = static_cast<int32_t>(zoom);
                    answered = true;
                }
                const bool previous = m_lastZoom != INT_MIN;
                if (previous)
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Checking for preset zoom complete: %.2f -> %.2f (timeo %u)",
                            m_lastZoom / 100.0, reading / 100.0, static_cast<unsigned>(m_zoomTimeouts));
                // A hundredth of the largest magnification; without a camera object it stays 0 and
                // two readings must be equal. With a maximum of 3500 it is 35: of the readings
                // 1200, 1500 and 1520 the first pair (300 apart) keeps the wait going and the
                // second (20 apart) ends it.
                int32_t tolerance = 0;
                if (ZRN_Camera* camera = GetCameraObject()) tolerance = camera->GetMaxZoomMagnification() / 100;
                // The test of previous must come before the subtraction, which would overflow with
                // INT_MIN, the mark for no reading yet.
                if (answered && previous && std::abs(reading - m_lastZoom) <= tolerance) {
                    ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Zoom complete");
                    break;
                }
                // A missed poll leaves the last reading in place, so the next answer is not
                // compared with the placeholder 0.
                if (answered) m_lastZoom = reading;
                if (DelayAborted(answered ? POLL_PAUSE_MS : 0)) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_ABORT));
                if (KeepWaiting(kWaitZoom, ZOOM_SETTLE_MS)) {
                    m_step = 4;
                    break;
                }
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Cohu - Timeout waiting for zoom to complete");
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, save ? L"PresetSave step %d. --- Success." : L"PresetGoto step %d. --- Success.",
                        m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
