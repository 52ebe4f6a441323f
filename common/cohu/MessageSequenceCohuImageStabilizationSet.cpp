/*
 * Switches stabilization on or off and, when it is on, sets its frequency with a second command.
 * RunStep keeps the request in a member, because the argument is read in step 1 alone and later
 * steps run in later calls. The frequency is sent after the mode command has succeeded.
 */
#include "cohu/MessageSequenceCohuImageStabilizationSet.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceCohuImageStabilizationSet::ZRN_MessageSequenceCohuImageStabilizationSet() = default;

ZRN_MessageSequenceCohuImageStabilizationSet::~ZRN_MessageSequenceCohuImageStabilizationSet() = default;

ZRN_Status ZRN_MessageSequenceCohuImageStabilizationSet::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Image Stabilization Set step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1: {
                uint32_t value = 0;
                st = GetArgUint(0, value);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                m_requested = static_cast<int32_t>(value);
                break;
            }
            case 2:
                // This is also the range check for the whole sequence: values other than 0, 1 and
                // 2 end here before anything is sent. Requests 1 and 2 share the same command and
                // differ from step 4 on.
                if (m_requested == 0) st = CreateCommand(L"cE0", L"<SetEIS=OFF>", child);
                else if (m_requested == 1 || m_requested == 2) st = CreateCommand(L"cE1", L"<SetEIS=ON>", child);
                else return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD));
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 3:
            case 5:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            case 4:
                if (m_requested == 0) {
                    // With stabilization off there is no frequency to send. The increment makes
                    // this step 6, so the status check of step 5 is passed over as well.
                    m_step = 5;
                    break;
                }
                // Step 2 let just 1 and 2 through to this point, so anything that is not 1 is 2,
                // the 5 Hz setting.
                st = m_requested == 1 ? CreateCommand(L"cEF0", L"<SetEISFreq=10Hz>", child)
                                      : CreateCommand(L"cEF1", L"<SetEISFreq=5Hz>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Image Stabilization Set step %d. --- Success", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
