/*
 * Moves a camera into another run mode by telling it to reboot and then watching for proof that it
 * did. RunStep drives Step, a machine kept in m_step: a step either starts a get or set message
 * and returns, or handles an answer and goes straight on. The mode and boot id read at the start
 * decide whether a reboot is needed and serve as the reference for the polls. CheckPoll judges the
 * polls for both modes, with the limits and next steps passed in, and keeps m_waitKind and
 * m_waitTimer from one poll to the next.
 */
#include "zov/MessageSequenceZovModeSet.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageZov.h"
#include "zov/ZovFileRequest.h"

ZRN_SOURCE_FILE();

namespace {

constexpr const wchar_t* kStepText = L"Zov Mode Set";
constexpr uint32_t REBOOT_SOON_MS = 3000;
constexpr uint32_t REBOOT_NOW_MS = 1;
constexpr uint32_t FALLBACK_DELAY_MS = 300000;
// WAIT_NONE stands before the first wait. It differs from both real reasons, so the first poll
// that has to wait starts the timer.
enum : int32_t { WAIT_NONE = 0, WAIT_NO_ANSWER = 1, WAIT_UNCHANGED = 2 };
// The step numbers of the machine, as the log shows them.
enum : int32_t {
    // A step that names no successor continues with the next number, so the numbers within a group
    // have to stay consecutive; jumps between groups go through GoToStep.
    STEP_GET = 1,
    STEP_KEEP = 2,
    STEP_DECIDE = 3,
    STEP_SET = 101,
    STEP_SET_CHECK = 102,
    STEP_REBOOT = 103,
    STEP_BRANCH = 104,
    STEP_POLL1 = 201,
    STEP_POLL1_CHECK = 202,
    STEP_FALLBACK = 203,
    STEP_FALLBACK_CHECK = 204,
    STEP_POLL3 = 301,
    STEP_POLL3_CHECK = 302,
    STEP_END = 401,
};

}  // namespace

ZRN_MessageSequenceZovModeSet::ZRN_MessageSequenceZovModeSet() = default;

ZRN_MessageSequenceZovModeSet::~ZRN_MessageSequenceZovModeSet() = default;

ZRN_Status ZRN_MessageSequenceZovModeSet::RunStep() {
    bool more = true;
    ZRN_Status st = ZRN_STATUS_OK;
    // Step sets more when the next step can run at once. A step that started a message leaves it
    // false, which ends the loop until the sequence is run again for the answer.
    while (more) {
        BeginStep(kStepText);
        st = Step(more);
    }
    return st;
}

ZRN_Status ZRN_MessageSequenceZovModeSet::StartGet(std::initializer_list<uint32_t> items) {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = CreateMessage(GetCamera(), ZRN_MessageZov::ZRN_MESSID_ZOV_GET, child);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    for (uint32_t item : items) child->AddArgUint(item);
    return StartChild(child);
}

ZRN_Status ZRN_MessageSequenceZovModeSet::StartSet(uint32_t mode, uint32_t delayMs) {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = CreateMessage(GetCamera(), ZRN_MessageZov::ZRN_MESSID_ZOV_SET, child);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    // The arguments are pairs of item and value, so an item must stay directly in front of its
    // value.
    const uint32_t pairs[] = {ZRN_ZMGID_MODE, mode, ZRN_ZMGID_REBOOT_DELAY_MS, delayMs, ZRN_ZMGID_REBOOT, 1};
    for (uint32_t v : pairs) child->AddArgUint(v);
    return StartChild(child);
}

ZRN_Status ZRN_MessageSequenceZovModeSet::Step(bool& more) {
    more = false;
    switch (m_step) {
        case STEP_GET:
            if (!GetCameraParameters()) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Zov Mode Set - The camera has no parameters");
                return Fail(ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
            }
            if (GetArgUint(0, m_wantedMode) != ZRN_STATUS_OK || GetArgUint(1, m_force) != ZRN_STATUS_OK)
                return Fail(ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
            // The order fixes the result positions: STEP_KEEP and the mode 1 poll read the mode at
            // 1 and the boot id at 2. The shorter get of the mode 3 poll has them at 0 and 1.
            return StartGet({ZRN_ZMGID_MODE_UBOOT, ZRN_ZMGID_MODE, ZRN_ZMGID_UNIQUE_BOOT_ID});
        case STEP_KEEP: {
            ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            ZRN_Message* answer = GetFirstChild();
            if ((st = ZRN_ZovFileRequest::ResultInt(answer, 1, m_startMode)) != ZRN_STATUS_OK ||
                (st = ZRN_ZovFileRequest::ResultInt(answer, 2, m_startBootId)) != ZRN_STATUS_OK)
                return Fail(ZRN_FAIL(st));
            break;
        }
        case STEP_DECIDE:
            // With mode 3 wanted, the camera in mode 3 and force 0, the sequence ends here without
            // sending a set; with force 1 the same camera is rebooted.
            GoToStep(m_force == 0 && m_startMode == static_cast<int32_t>(m_wantedMode) ? STEP_END : STEP_SET);
            break;
        case STEP_SET:
            return StartSet(m_wantedMode, REBOOT_SOON_MS);
        case STEP_SET_CHECK: {
            // A refused set has to be caught here, because the answer to the second one, with its
            // 1 ms delay, is not examined.
            const ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            break;
        }
        case STEP_REBOOT:
            return StartSet(m_wantedMode, REBOOT_NOW_MS);
        case STEP_BRANCH:  // the camera reboots at once: the set's outcome is not looked at
            if (m_wantedMode == 1) {
                GoToStep(STEP_POLL1);
            } else {
                SetPercent(GetPercent() + 5);
                GoToStep(STEP_POLL3);
            }
            break;
        case STEP_POLL1:
            return StartGet({ZRN_ZMGID_MODE_UBOOT, ZRN_ZMGID_MODE, ZRN_ZMGID_UNIQUE_BOOT_ID});
        case STEP_POLL1_CHECK:
            return CheckPoll(more, 1, 2, MODE1_POLL_MS, MODE1_LIMIT_MS, true, 1, STEP_FALLBACK, STEP_POLL1, 0);
        case STEP_FALLBACK:
            return StartSet(3, FALLBACK_DELAY_MS);
        case STEP_FALLBACK_CHECK: {
            const ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
            GoToStep(STEP_END);
            break;
        }
        case STEP_POLL3:
            return StartGet({ZRN_ZMGID_MODE, ZRN_ZMGID_UNIQUE_BOOT_ID});
        case STEP_POLL3_CHECK:
            return CheckPoll(more, 0, 1, MODE3_POLL_MS, MODE3_LIMIT_MS, false, 3, STEP_END, STEP_POLL3, 5);
        case STEP_END:
            return Succeed(kStepText);
        default:
            return UnknownStep();
    }
    more = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceZovModeSet::CheckPoll(bool& more, uint32_t modeIndex, uint32_t bootIndex, uint32_t pollMs,
                                                    uint32_t limitMs, bool limitInclusive, int32_t wantedBack,
                                                    int32_t nextStep, int32_t pollStep, uint32_t percentStep) {
    ZRN_Status st = GetStatus();
    int32_t kind = WAIT_NO_ANSWER;
    int32_t mode = 0;
    if (st == ZRN_STATUS_OK) {
        ZRN_Message* answer = GetFirstChild();
        if ((st = ZRN_ZovFileRequest::ResultInt(answer, modeIndex, mode)) != ZRN_STATUS_OK ||
            (st = ZRN_ZovFileRequest::ResultInt(answer, bootIndex, m_bootId)) != ZRN_STATUS_OK)
            return Fail(ZRN_FAIL(st));
        // The changed boot id is the proof of a reboot. The mode alone would not do, since a
        // forced reboot can end in the mode the camera started in.
        if (m_bootId != m_startBootId) {
            if (mode != wantedBack) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Zov Mode Set - The camera came back in mode %d instead of %d", mode, wantedBack);
                return Fail(ZRN_FAIL(ZRN_STATUS_CAMERA_INCORRECT_MODE));
            }
            GoToStep(nextStep);
            more = true;
            return ZRN_STATUS_OK;
        }
        kind = WAIT_UNCHANGED;
    } else if (st != ZRN_STATUS_TIME_OUT) {
        // A time-out is expected while the camera restarts and leads to another poll; other
        // failures end the sequence.
        return Fail(ZRN_FAIL(st));
    }
    ReleaseChildren();  // the poll's answer has been read: it does not wait with the sequence
    if ((st = Wait(pollMs)) != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    SetPercent(GetPercent() + percentStep);
    if (m_waitKind != kind) {
        // The wait timer restarts whenever the reason for waiting changes.
        m_waitKind = kind;
        m_waitTimer.Start();
    } else {
        const uint32_t elapsed = m_waitTimer.ElapsedMilliseconds32();
        // For mode 1 the limit is inclusive, so 60000 ms fails. For mode 3 it is exclusive: 89999
        // ms still polls again and 90000 fails. The timer starts after the first wait of a kind,
        // so that wait is not counted.
        if (limitInclusive ? elapsed >= limitMs : elapsed > limitMs) {
            if (kind == WAIT_NO_ANSWER) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Zov Mode Set - The camera does not answer after its reboot");
                return Fail(ZRN_FAIL(ZRN_STATUS_TIME_OUT));
            }
            ZRN_LOG(ZRN_LOG_ERROR, L"Zov Mode Set - The camera did not reboot");
            return Fail(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
        }
    }
    GoToStep(pollStep);
    more = true;
    return ZRN_STATUS_OK;
}
