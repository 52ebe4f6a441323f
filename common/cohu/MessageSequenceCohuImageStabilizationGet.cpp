/*
 * Reads the stabilization mode and its frequency with two commands and merges them into one
 * result. The odd steps 1 and 3 send a command and the even steps after them store the answer in a
 * member, which holds it while the next child runs. Step 5 sends nothing and works on the two
 * stored values.
 */
#include "cohu/MessageSequenceCohuImageStabilizationGet.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceCohuImageStabilizationGet::ZRN_MessageSequenceCohuImageStabilizationGet() = default;

ZRN_MessageSequenceCohuImageStabilizationGet::~ZRN_MessageSequenceCohuImageStabilizationGet() = default;

ZRN_Status ZRN_MessageSequenceCohuImageStabilizationGet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Image Stabilization Get step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
            case 3:
                st = m_step == 1 ? CreateCommand(L"cES", L"<GetEISMode>", child)
                                 : CreateCommand(L"cEFS", L"<GetEISFrequency>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 2:
            case 4:
                // The conditional yields the member itself, not a copy, so the getter writes
                // straight into m_mode or m_frequency.
                st = GetResultUint(0, m_step == 2 ? m_mode : m_frequency);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 5: {
                uint32_t value = 0;
                // Any non-zero mode counts as on. Mode 1 with frequency 1 gives 2, while mode 0
                // gives 0 whatever frequency was read, even one that would be rejected below.
                if (m_mode != 0) {
                    if (m_frequency == 0) value = 1;       // 10 Hz
                    else if (m_frequency == 1) value = 2;  // 5 Hz
                    else return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE));
                }
                st = AddResultUint(value);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Image Stabilization Get step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
