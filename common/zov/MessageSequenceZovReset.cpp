/*
 * Drives a camera reset through numbered steps. RunStep calls Step again and again while Step
 * reports more work; steps 1, 3 and 4 start a child message and leave that loop, and steps 2 and 5
 * read what the child before them brought. Step 5 goes back to step 4 until the boot id differs
 * from the one kept in m_bootId, so these two form the poll loop.
 */
#include "zov/MessageSequenceZovReset.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageZov.h"
#include "zov/ZovFileRequest.h"

ZRN_SOURCE_FILE();

namespace {
constexpr const wchar_t* kStepText = L"RunReset";
}  // namespace

ZRN_MessageSequenceZovReset::ZRN_MessageSequenceZovReset() = default;

ZRN_MessageSequenceZovReset::~ZRN_MessageSequenceZovReset() = default;

ZRN_Status ZRN_MessageSequenceZovReset::RunStep() {
    bool more = true;
    ZRN_Status st = ZRN_STATUS_OK;
    while (more) {
        BeginStep(kStepText);
        st = Step(more);
    }
    return st;
}

// Shared by step 1, before the reset, and step 4, after it, so both ids compared come from the
// same item.
ZRN_Status ZRN_MessageSequenceZovReset::StartBootIdGet() {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = CreateMessage1(GetCamera(), ZRN_MessageZov::ZRN_MESSID_ZOV_GET, ZRN_ZMGID_UNIQUE_BOOT_ID, child);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    return StartChild(child);
}

ZRN_Status ZRN_MessageSequenceZovReset::Step(bool& more) {
    // Each return below, for a started child or a failure, leaves this false and so ends the loop
    // in RunStep.
    more = false;
    switch (m_step) {
        case 1:
            return StartBootIdGet();
        case 2: {
            ZRN_Status st = GetStatus();
            if (st == ZRN_STATUS_OK) st = ZRN_ZovFileRequest::ResultInt(GetFirstChild(), 0, m_bootId);
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            break;
        }
        case 3: {
            ZRN_Message* child = nullptr;
            const ZRN_Status st = CreateMessage2(GetCamera(), ZRN_MessageZov::ZRN_MESSID_ZOV_SET, ZRN_ZMGID_RESET, 0, child);
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            return StartChild(child);
        }
        case 4:  // the reset's own answer is not looked at
            return StartBootIdGet();
        case 5: {
            ZRN_Status st = GetStatus();
            if (st == ZRN_STATUS_TIME_OUT) {
                // The first time-out only starts the timer, so the limit runs from the first
                // silent poll and not from the reset. It is tested only when a poll times out, and
                // an answer in between starts the measure afresh.
                if (!m_waitingForAnswer) {
                    m_waitingForAnswer = true;
                    m_noAnswerTimer.Start();
                } else if (m_noAnswerTimer.ElapsedMilliseconds32() >= NO_ANSWER_LIMIT_MS) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunReset - The camera does not answer after its reset");
                    return Fail(ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                }
                ReleaseChildren();  // the poll's answer goes before the wait
                if ((st = Wait(POLL_MS)) != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
                GoToStep(4);
                break;
            }
            int32_t bootId = 0;
            if (st == ZRN_STATUS_OK) st = ZRN_ZovFileRequest::ResultInt(GetFirstChild(), 0, bootId);
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            m_waitingForAnswer = false;
            if (bootId == m_bootId) {
                // With a limit of 11, counts 1 to 11 poll again and the twelfth makes 12 > 11.
                // Time-outs in between do not clear the count.
                if (++m_unchanged > MAX_UNCHANGED) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunReset - The camera did not reboot");
                    return Fail(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
                }
                ReleaseChildren();
                if ((st = Wait(POLL_MS)) != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
                GoToStep(4);
                break;
            }
            ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunReset step %d. --- Success.", static_cast<int32_t>(m_step));
            return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
        default:
            return UnknownStep();
    }
    more = true;
    return ZRN_STATUS_OK;
}
