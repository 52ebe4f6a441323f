/*
 * Recalls a stored preset through a command mailbox in the camera's registers. The mailbox is
 * cleared first (steps 1 to 6), then the preset's flag is checked (7 and 8), then the recall is
 * written and its status polled (9 to 12), and last the continuous digital zoom is switched off.
 * RunStep returns after each request and resumes from m_step in the next call. The clearing must
 * come first, because a status left from an earlier command could be taken for the answer to this
 * recall.
 */
#include "hitachi/MessageSequenceHitachi454RPresetGoto.h"
#include "camera/Camera.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachi454RPresetGoto::ZRN_MessageSequenceHitachi454RPresetGoto() = default;

ZRN_MessageSequenceHitachi454RPresetGoto::~ZRN_MessageSequenceHitachi454RPresetGoto() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RPresetGoto::RunStep() {
    if (!GetCameraObject() || !GetCameraParameters()) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_Status st = GetArgUint(0, m_index);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
    // The index goes into a register address in step 7 and into the command in step 9, so it is
    // checked before any request is made.
    if (m_index >= static_cast<uint32_t>(ZRN_Camera::MAX_PRESETS)) return Fail(ZRN_SITE, ZRN_STATUS_INVALID_PARAMETER);
    const int preset = static_cast<int>(m_index + 1);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunPresetGoto %d step %d", preset, m_step);
        ZRN_Message* child = nullptr;
        uint32_t value = 0;
        switch (m_step) {
            case 1:
                st = WriteWord(MAILBOX, 0, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 2:
            case 6:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 3:
                st = ReadByte(MAILBOX_STATUS, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 4:
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // An idle status needs no reset: steps 5 and 6 are skipped and 7 follows.
                if (value == MAILBOX_IDLE) m_step = 6;
                break;
            case 5:
                st = WriteByte(MAILBOX_STATUS, 0, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 7:
                // The records lie one after the other at 18 bytes each, so index 2 starts 36 bytes
                // after the first record.
                st = ReadByte(PRESET_RECORDS + PRESET_RECORD_SIZE * m_index + PRESET_FLAG_OFFSET, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 8:
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                if (value == PRESET_FLAG_NOT_SAVED) {
                    // The camera decides: the recall still goes out.
                    ZRN_LOG(ZRN_LOG_ERROR, L"Goto Preset %d failed.  Preset %d is not saved", preset, preset);
                } else if (value != PRESET_FLAG_SAVED) {
                    // Neither saved nor unsaved: the sequence ends here and no recall is sent.
                    ZRN_LOG(ZRN_LOG_ERROR, L"Goto Preset %d failed. Unexpected preset flag 0x%02X", preset, value);
                    return Fail(ZRN_SITE, ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
                }
                break;
            case 9:
                // For index 4 the command is 0x0201 + 4 = 0x0205.
                st = WriteWord(MAILBOX, MAILBOX_RECALL_PRESET + m_index, L"", child);
                // Started before the request goes out, so the time limit covers the write as well
                // as the wait.
                StartPoll();
                return Issue(ZRN_SITE, st, child);
            case 10:
                // Only the outcome of the write counts; the value is dropped.
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 11:
                st = ReadByte(MAILBOX_STATUS, L"", child);
                return Issue(ZRN_SITE, st, child);
            case 12:
                st = GetChildValue(value);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                if (value == MAILBOX_IDLE) {
                    // The time is tested only while the status is still idle, so a completion that
                    // is read late is still accepted. With time left, setting 10 leads back to the
                    // read in step 11.
                    if (IsPollExpired()) {
                        ZRN_LOG(ZRN_LOG_ERROR, L"Goto Preset %d failed. The camera did not finish in %u ms", preset,
                                POLL_LIMIT_MS);
                        return Fail(ZRN_SITE, ZRN_STATUS_TIME_OUT);
                    }
                    m_step = 10;
                } else if (value != MAILBOX_DONE) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Goto Preset %d failed. The camera answered 0x%02X", preset, value);
                    return Fail(ZRN_SITE, ZRN_STATUS_COM_CAMERA_RETURNED_ERROR);
                }
                break;
            case 13:
                // Continuous digital zoom off; whatever the camera answers, the preset is there.
                st = CreateMessage1(GetCamera(), 74, 0, child);
                return Issue(ZRN_SITE, st, child);
            case 14:
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunPresetGoto %d step %d. --- Success", preset, m_step);
                return Succeed();
        }
    }
}
