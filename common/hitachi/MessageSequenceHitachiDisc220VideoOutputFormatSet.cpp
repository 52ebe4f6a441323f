/*
 * Changes the video output format and then resets the camera. RunStep translates the requested
 * format to its register value, writes it, checks the write and only then sends the reset. Each
 * request leaves the function, and the next call continues with the following step.
 */
#include "hitachi/MessageSequenceHitachiDisc220VideoOutputFormatSet.h"
#include "camera/CameraParameters.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet::ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet() =
    default;

ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet::~ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet() =
    default;

ZRN_Status ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet::RunStep() {
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!GetCameraObject() || !params) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // A local, so the argument is read again on every call; the later steps need it only for their
    // log lines.
    uint32_t format = 0;
    ZRN_Status st = GetArgUint(0, format);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Set VideoOutputFormat to %d step %d", static_cast<int>(format), m_step);
        ZRN_Message* child = nullptr;
        switch (m_step) {
            case 1: {
                int32_t reg = 0;
                st = params->VideoFormatToRegister(static_cast<int32_t>(format), reg);
                // A format that cannot be converted ends the sequence here, before anything is
                // written or reset.
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                st = WriteByte(VIDEO_OUTPUT_FORMAT, static_cast<uint32_t>(reg),
                               Tag(L"SetVideoOutputFormat", static_cast<int32_t>(format)), child);
                return Issue(ZRN_SITE, st, child);
            }
            case 2:
                // A failed write stops the sequence at this point, so the camera is not restarted
                // for a format it did not take.
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            case 3:
                // The new format takes effect when the camera starts again.
                st = CreateMessage(GetCamera(), ZRN_MESSID_RESET, child);
                return Issue(ZRN_SITE, st, child);
            // Entered after the reset request; no status is asked for here, and the loop runs on
            // to the success step.
            case 4:
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Set VideoOutputFormat to %d step %d. --- Success", static_cast<int>(format),
                        m_step);
                return Succeed();
        }
    }
}
