/*
 * Shifts the red or blue gain by starting a change and, in modes 1 and 3, stopping it after a time
 * taken from the step argument. The sign of that argument picks the direction and its size the
 * duration in milliseconds. Modes 0, 2 and 4 send one command, which must succeed, and leave it at
 * that. The timer started in case 2 is read in case 4 of a later call, so the time spent on the
 * exchange counts towards the duration.
 */
#include "cohu/MessageSequenceCohuWhiteBalanceGainSet.h"
#include <cstdlib>
#include "core/Clock.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceCohuWhiteBalanceGainSet::ZRN_MessageSequenceCohuWhiteBalanceGainSet() = default;

ZRN_MessageSequenceCohuWhiteBalanceGainSet::~ZRN_MessageSequenceCohuWhiteBalanceGainSet() = default;

ZRN_Status ZRN_MessageSequenceCohuWhiteBalanceGainSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"White Balance Gain Set step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                uint32_t mode = 0;
                st = GetArgUint(0, mode);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                m_gainMode = static_cast<int32_t>(mode);
                // Modes outside this list do not need a second argument, so its absence is no
                // error for them.
                if (mode <= 3 || mode == 5 || mode == 6) {
                    uint32_t step = 0;
                    st = GetArgUint(1, step);
                    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                    // Negative steps arrive as unsigned numbers: 4294966996 becomes -300, which
                    // means less of the colour.
                    m_gainStep = static_cast<int32_t>(step);
                } else if (mode == 9 || mode == 10) {
                    ZRN_LOG(ZRN_LOG_INFO, L"Cohu - White balance gain reset not supported");
                    // Goes to the default case, so a reset request succeeds without a command
                    // being sent.
                    m_step = 5;
                }
                break;
            }
            case 2: {
                const wchar_t* text = nullptr;
                const wchar_t* what = nullptr;
                const int32_t s = m_gainStep;
                switch (m_gainMode) {
                    case 0:
                    case 1:
                        // A step of 0 sends the stop command in place of a change.
                        text = s > 0 ? L"cWR" : s < 0 ? L"cWr" : L"cWQ";
                        what = s > 0 ? L"Gain=MoreRed" : s < 0 ? L"Gain=LessRed" : L"Gain=Stop";
                        break;
                    case 2:
                    case 3:
                        text = s > 0 ? L"cWB" : s < 0 ? L"cWb" : L"cWQ";
                        what = s > 0 ? L"Gain=MoreBlue" : s < 0 ? L"Gain=LessBlue" : L"Gain=Stop";
                        break;
                    case 4:
                        text = L"cWQ";
                        what = L"Gain=Stop";
                        break;
                    default:
                        // Modes 5 to 8 and above 10 have no Cohu command.
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
                }
                st = CreateCommand(text, std::wstring(L"<WhiteBalance") + what + L">", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                m_timer.Start();
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 3:
                if (m_gainMode == 1 || m_gainMode == 3) break;  // stopped after its time, answered or not
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Skips the timed stop: in modes 0 and 2 the change goes on until another command
                // ends it.
                m_step = 5;
                break;
            case 4: {
                // Widened to 64 bits first, since the magnitude of the smallest 32-bit value does
                // not fit in 32 bits.
                const int64_t magnitude = std::llabs(static_cast<int64_t>(m_gainStep));
                const uint32_t wait = static_cast<uint32_t>(magnitude < MAX_CHANGE_MS ? magnitude : MAX_CHANGE_MS);
                const uint32_t elapsed = m_timer.ElapsedMilliseconds32();
                // Sleeps just for the rest: a step of -300 with 120 ms gone waits 180 ms more, and
                // with 350 ms gone the stop is sent at once. The comparison also keeps the
                // unsigned difference from wrapping.
                if (elapsed < wait) SleepMilliseconds(wait - elapsed);
                st = CreateCommand(L"cWQ", L"<StopColorChange>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            }
            case 5:
                // Unlike the start of a timed change, its stop has to be acknowledged, or the
                // sequence fails.
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"White Balance Gain Set step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
