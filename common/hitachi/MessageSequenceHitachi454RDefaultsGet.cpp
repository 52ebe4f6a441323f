/*
 * Puts the camera object into its fixed default state without any traffic on the link. As no step
 * issues a child, one RunStep call goes through all the steps and ends the sequence.
 */
#include "hitachi/MessageSequenceHitachi454RDefaultsGet.h"
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceHitachi454RDefaultsGet::ZRN_MessageSequenceHitachi454RDefaultsGet() = default;

ZRN_MessageSequenceHitachi454RDefaultsGet::~ZRN_MessageSequenceHitachi454RDefaultsGet() = default;

ZRN_Status ZRN_MessageSequenceHitachi454RDefaultsGet::RunStep() {
    ZRN_Camera* camera = GetCameraObject();
    if (!camera || !GetCameraParameters()) return Fail(ZRN_SITE, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    for (;;) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults step %d", m_step);
        switch (m_step) {
            case 1: {
                // A refusal by the camera object ends the sequence with that same status.
                const ZRN_Status st = camera->SetHitachiCameraDefaults();
                if (st != ZRN_STATUS_OK) return Fail(ZRN_SITE, st);
                break;
            }
            case 2:
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults  --- Success");
                return Succeed();
        }
    }
}
