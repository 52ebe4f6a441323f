/*
 * Sets stabilization with one preset command for off and two for on, the second of which picks the
 * frequency. The mode is checked before anything is sent, and a command must succeed and be
 * followed by a pause before the sequence goes on. Mode 0 takes 80 alone, mode 1 takes 81 then 83,
 * and mode 2 takes 81 then 82.
 */
#include "pelcod/MessageSequencePelcoDImageStabilizationSet.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequencePelcoDImageStabilizationSet::ZRN_MessageSequencePelcoDImageStabilizationSet() = default;

ZRN_MessageSequencePelcoDImageStabilizationSet::~ZRN_MessageSequencePelcoDImageStabilizationSet() = default;

ZRN_Status ZRN_MessageSequencePelcoDImageStabilizationSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Image Stabilization Set step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                // Kept in a member because step 4 runs in a later call than step 1.
                st = GetArgUint(0, m_mode);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 2:
                if (m_mode > 2) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unknown EIS mode: %d", static_cast<int>(m_mode));
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
                }
                st = CreateCommand(0x0003, m_mode == 0 ? 80 : 81, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, m_mode == 0 ? L"<SetEIS=OFF>" : L"<SetEIS=ON>");
                return StepDone(child, false, ZRN_STATUS_OK);
            case 3:
            case 5:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                // Reached only after a good status, so a failed command is reported without the
                // pause. Switching on passes here twice, 4000 ms together; switching off passes
                // once.
                Delay(APPLY_WAIT_MS);
                break;
            case 4:
                if (m_mode == 0) {
                    // The increment makes this 6, past the check and pause of step 5, since no
                    // second command was sent.
                    m_step = 5;
                    break;
                }
                if (m_mode != 1 && m_mode != 2) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unknown EIS frequency: %d", static_cast<int>(m_mode));
                    return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
                }
                st = CreateCommand(0x0003, m_mode == 1 ? 83 : 82, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, m_mode == 1 ? L"<SetEISFreq=10Hz>" : L"<SetEISFreq=5Hz>");
                return StepDone(child, false, ZRN_STATUS_OK);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Image Stabilization Set step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
