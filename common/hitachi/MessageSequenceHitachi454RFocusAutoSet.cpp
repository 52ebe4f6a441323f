/*
 * Brings auto focus to the wanted state by way of a key that only toggles, which is why the
 * current mode is asked first. If it already matches, the sequence jumps to its end; otherwise it
 * presses the key, asks the mode again and releases the key, checking the status after each child.
 */
#include "hitachi/MessageSequenceHitachi454RFocusAutoSet.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "hitachi/MessageHitachi454R.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceHitachi454RFocusAutoSet::ZRN_MessageSequenceHitachi454RFocusAutoSet() = default;

ZRN_MessageSequenceHitachi454RFocusAutoSet::~ZRN_MessageSequenceHitachi454RFocusAutoSet() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RFocusAutoSet::RunStep() {
    if (!GetCameraObject() || !GetCameraParameters()) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = GetArgUint(0, m_wanted);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
    // The argument is compared directly with a mode of 0 or 1. A 2 would match neither and cause a
    // key press whatever the mode.
    if (m_wanted > 1) return Fail(ZRN_SITE, ZRN_STATUS_INVALID_PARAMETER);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunFocusAutoSet to %d step %d", static_cast<int>(m_wanted), m_step);
        ZRN_Message* child = nullptr;
        switch (m_step) {
            // Both steps send the same query; the step number decides what becomes of the reply,
            // which step 2 compares and step 6 only checks for failure.
            case 1:
            case 5:
                st = CreateMessage(GetCamera(), ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, child);
                return Issue(ZRN_SITE, st, child);
            case 2: {
                uint32_t enabled = 0;
                st = GetResultUint(0, enabled);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                if (enabled == m_wanted) {
                    ZRN_LOG(ZRN_LOG_DEV,
                            L"RunFocusAutoSet is skipping the toggle since it already is in the correct mode %d==%d",
                            static_cast<int>(enabled), static_cast<int>(m_wanted));
                    // The increment at the top of the loop makes this 9, which falls to the
                    // default case. Pressing the key with the mode already right, say 1 wanted and
                    // 1 found, would switch it away. A step added to the sequence means changing
                    // this number too.
                    m_step = 8;
                }
                break;
            }
            case 3:
                st = CreateMessage(GetCamera(), ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_AUTO_FOCUS_KEY, child);
                return Issue(ZRN_SITE, st, child);
            case 4:
            case 6:
            case 8: {
                uint32_t value = 0;
                st = GetResultUint(0, value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            }
            case 7:
                st = CreateMessage(GetCamera(), ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_KEY_RELEASE, child);
                return Issue(ZRN_SITE, st, child);
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunFocusAutoSet to %d step %d. --- Success", static_cast<int>(m_wanted), m_step);
                return Succeed();
        }
    }
}
