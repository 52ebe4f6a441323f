/*
 * Reads the video output format register and answers with the format it stands for. RunStep sends
 * the read in its first step; the next call takes the value, has the camera parameters translate
 * it and sets the result. The steps run straight through, with no jump or polling.
 */
#include "hitachi/MessageSequenceHitachiDisc220VideoOutputFormatGet.h"
#include "camera/CameraParameters.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"

ZRN_SOURCE_FILE();

using namespace ZRN_HitachiRegister;

ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet::ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet() =
    default;

ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet::~ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet() =
    default;

ZRN_Status ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet::RunStep() {
    ZRN_CameraParameters* params = GetCameraParameters();
    if (!GetCameraObject() || !params) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Get VideoOutputFormat step %d", m_step);
        ZRN_Message* child = nullptr;
        ZRN_Status st = ZRN_STATUS_OK;
        switch (m_step) {
            case 1:
                st = ReadByte(VIDEO_OUTPUT_FORMAT, L"<GetVideoOutputFormat>", child);
                return Issue(ZRN_SITE, st, child);
            case 2: {
                uint32_t reg = 0;
                st = GetChildValue(reg);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                // The register value and the format can be locals because this one step reads,
                // converts and stores them without leaving the function.
                int32_t format = -1;
                st = params->RegisterToVideoFormat(static_cast<int32_t>(reg), format);
                // Checked before the result is set, so the -1 start value is not reported as a
                // format when the conversion fails.
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                st = SetResultUint(static_cast<uint32_t>(format));
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            }
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"Get VideoOutputFormat step %d. --- Success", m_step);
                return Succeed();
        }
    }
}
