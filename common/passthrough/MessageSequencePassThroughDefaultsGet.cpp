/*
 * Runs the defaults query inside one call of RunStep: the loop walks through the steps without
 * waiting for a reply and leaves through StepDone.
 */
#include "passthrough/MessageSequencePassThroughDefaultsGet.h"
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_MessageSequencePassThroughDefaultsGet::RunStep() {
    for (;;) {
        // Counting up before the switch means that, from 0, step 1 updates the camera, step 2
        // passes and step 3 reports success.
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults step %d", m_step);
        switch (m_step) {
            case 1: {
                ZRN_Camera* camera = GetCameraObject();
                if (!camera) return StepDone(nullptr, false, ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
                const ZRN_Status st = camera->SetPassThroughCameraDefaults();
                if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
                break;
            }
            case 2:
                break;
            default:
                ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetDefaults  --- Success");
                return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}
