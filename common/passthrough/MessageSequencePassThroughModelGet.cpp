/*
 * Answers the model query locally in one call, counting the steps for the trace without sending
 * anything.
 */
#include "passthrough/MessageSequencePassThroughModelGet.h"
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_MessageSequencePassThroughModelGet::RunStep() {
    while (m_step < 3) {
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"RunGetModel step %d", m_step);
    }
    const ZRN_Status st = SetResultUint(8);
    if (ZRN_Message* child = GetFirstChild()) {
        const ZRN_Address address = child->GetResponseAddress();
        SetResponseAddress(address);
    }
    if (ZRN_Camera* camera = GetCameraObject()) camera->SetDeviceText(L"Generic Camera");
    // The result's status is tested last, so the response address and device text are set even if
    // storing failed.
    if (st != ZRN_STATUS_OK) return StepDone(nullptr, false, ZRN_FAIL(st));
    return StepDone(nullptr, true, ZRN_STATUS_OK);
}
