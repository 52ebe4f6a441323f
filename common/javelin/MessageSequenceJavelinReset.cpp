/*
 * Sends the reset and, when argument 0 is not 0, runs model gets until one ends with something
 * other than a time-out. Step 2 passes over the reset's own outcome. Steps 3 and 4 form the
 * waiting loop, bounded by the return wait, and the last step passes on the status of the last
 * model get.
 */
#include "javelin/MessageSequenceJavelinReset.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "javelin/MessageJavelin.h"

ZRN_SOURCE_FILE();

namespace {
constexpr uint32_t kResetData = 0x40;
}

ZRN_MessageSequenceJavelinReset::ZRN_MessageSequenceJavelinReset() = default;

ZRN_MessageSequenceJavelinReset::~ZRN_MessageSequenceJavelinReset() = default;

ZRN_Status ZRN_MessageSequenceJavelinReset::RunStep() {
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunReset step %d", m_step);
        uint32_t wait = 0;
        // An unreadable argument ends the sequence in step 1, before the reset is sent.
        ZRN_Status st = GetArgUint(0, wait);
        if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1:
                st = CreateCommand(ZRN_MessageJavelin::ZRN_JAVELIN_SYSTEM, kResetData, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                Label(child, L"<Reset>");
                return StepDone(child, false, ZRN_STATUS_OK);
            case 2:
                // A camera that restarts need not answer its reset.
                break;
            case 3:
                if (wait == 0) {
                    // Raised to 5 by the loop, so a caller that does not wait skips the model get.
                    m_step = 4;
                    break;
                }
                st = CreateMessage(GetCamera(), ZRN_MESSID_MODEL_GET, child);
                if (st != ZRN_STATUS_OK) return StepDone(child, false, ZRN_FAIL(st));
                return StepDone(child, false, ZRN_STATUS_OK);
            case 4:
                // Only a time-out is asked again; another failure goes on to the last step, which
                // returns it.
                if (GetStatus() == ZRN_STATUS_TIME_OUT) {
                    if (!IsWithinReturnWait()) {
                        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunReset step %d. --- TIME OUT Error. The camera did not return.",
                                m_step);
                        return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                    }
                    m_step = 2;  // not back yet: ask again
                }
                break;
            default:
                // Without the wait the last child was the reset itself, whose outcome does not
                // count.
                st = wait != 0 ? GetStatus() : ZRN_STATUS_OK;
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunReset step %d. --- Success.", m_step);
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
