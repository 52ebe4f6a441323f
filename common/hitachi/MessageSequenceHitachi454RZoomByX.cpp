/*
 * Drives the camera's zoom-by-factor command as a chain of register requests. RunStep advances
 * m_step, leaves the function whenever a request goes out, and picks up that request's answer in
 * the following step on the next call. The zoom-by-factor state and the mailbox are cleared first,
 * then the command is written, and the mailbox status is read in a loop until it shows done, an
 * error or a time-out.
 */
#include "hitachi/MessageSequenceHitachi454RZoomByX.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RZoomByX::ZRN_MessageSequenceHitachi454RZoomByX() = default;

ZRN_MessageSequenceHitachi454RZoomByX::~ZRN_MessageSequenceHitachi454RZoomByX() = default;

// The arguments are fetched and range-checked again on every call, so a bad factor ends the
// sequence before its first request.
ZRN_Status ZRN_MessageSequenceHitachi454RZoomByX::RunStep() {
    if (!GetCameraObject() || !GetCameraParameters()) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = GetArgUint(0, m_factor);
    if (st == ZRN_STATUS_OK) st = GetArgUint(1, m_digitalFactor);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
    if (m_factor < 1 || m_factor > 23 || m_digitalFactor < 1 || m_digitalFactor > 12)
        return Fail(ZRN_SITE, ZRN_STATUS_INVALID_PARAMETER);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetZoomByX to %d-%d step %d", static_cast<int>(m_factor),
                static_cast<int>(m_digitalFactor), m_step);
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1:
                st = ReadByte(ZOOM_BY_FACTOR_STATE, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 2: {
                uint32_t value = 0;
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // The increment at the top of the loop turns 4 into 5, so a state that is already
                // 0 skips the write of step 3 and its check in step 4.
                if (value == 0) m_step = 4;
                break;
            }
            case 3:
                st = WriteByte(ZOOM_BY_FACTOR_STATE, 0, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 4:
            case 10:
            case 12:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 5:
                st = ReadByte(MAILBOX_STATUS, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 6:
                // Kept in a member because step 8 needs the value after step 7 has left the
                // function.
                st = GetChildValue(m_mailboxStatus);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 7:
                st = WriteWord(MAILBOX, 0, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 8:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // An idle mailbox status needs no clearing: the sequence goes on at step 11, past
                // the write of step 9 and its check.
                if (m_mailboxStatus == MAILBOX_IDLE) m_step = 10;
                break;
            case 9:
                st = WriteByte(MAILBOX_STATUS, 0, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 11:
                // The factor is added to the command word: factor 5 gives 0x0405, and the upper
                // limit 23 gives 0x0417.
                st = WriteWord(MAILBOX, MAILBOX_ZOOM_BY_FACTOR + m_factor, L"", child);
                // Started once, before the command goes out, so the poll limit covers the write
                // and all the status reads after it.
                StartPoll();
                return Issue(ZRN_SITE, st, child);
            case 13:
                st = ReadByte(MAILBOX_STATUS, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 14: {
                uint32_t value = 0;
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                if (value == MAILBOX_DONE) break;
                if (value == MAILBOX_ERROR) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom to %d step %d. --- Camera reported an Error",
                            static_cast<int>(m_factor), m_step);
                    return Fail(ZRN_SITE, ZRN_STATUS_COM_CAMERA_RETURNED_ERROR);
                }
                // The time is looked at only after the status, so a done or an error read late
                // still decides the outcome.
                if (IsPollExpired()) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RunSetZoom to %d step %d. --- The camera did not finish in %u ms",
                            static_cast<int>(m_factor), m_step, POLL_LIMIT_MS);
                    return Fail(ZRN_SITE, ZRN_STATUS_TIME_OUT);
                }
                // Continues at step 13: only the status read repeats, since step 12 has already
                // checked the command write.
                m_step = 12;
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunSetZoom to %d step %d. --- Success", static_cast<int>(m_factor), m_step);
                return Succeed();
        }
    }
}
