/*
 * Restarts the camera and, if asked to, polls it with model gets until one is answered. RunStep
 * returns for each child and picks up at the next m_step on the following call. Cases 3 and 4 form
 * the polling loop, which ends on a status other than a time-out or when the wait has run out.
 */
#include "cohu/MessageSequenceCohuReset.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
constexpr int32_t kWaitForReturn = 1;
}

ZRN_MessageSequenceCohuReset::ZRN_MessageSequenceCohuReset() = default;

ZRN_MessageSequenceCohuReset::~ZRN_MessageSequenceCohuReset() = default;

ZRN_Status ZRN_MessageSequenceCohuReset::RunStep() {
    ZRN_Status st = GetArgUint(0, m_wait);
    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunReset step %d", m_step);
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1:
                st = CreateCommand(L"rs", L"<Reset>", child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                // One try, so a reset left unanswered is not sent again to a camera that is
                // already restarting.
                child->SetMaxTries(1);
                return StepDone(child, false, ZRN_STATUS_OK);
            case 2:
                // A camera that restarts need not answer its reset.
                break;
            case 3:
                if (m_wait == 0) {
                    // Skips case 4, which would otherwise judge the status of the reset command.
                    m_step = 4;
                    break;
                }
                st = CreateMessage(GetCamera(), ZRN_MESSID_MODEL_GET, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4:
                if (GetStatus() == ZRN_STATUS_TIME_OUT) {
                    if (!KeepWaiting(kWaitForReturn, RETURN_WAIT_MS)) {
                        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunReset step %d. --- The camera did not answer within %u ms.", m_step,
                                RETURN_WAIT_MS);
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                    }
                    // Becomes 3 in the loop and sends another model get; the reset is not
                    // repeated.
                    m_step = 2;
                }
                break;
            default:
                // With the wait flag this is the last model get's status, so an error other than a
                // time-out ends the wait and is returned here. Without it, the reset's own status
                // is left out.
                st = m_wait != 0 ? GetStatus() : ZRN_STATUS_OK;
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunReset step %d. --- Success.", m_step);
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
