/*
 * Prepares the camera for the reset, then sends it and reports whether sending worked.
 */
#include "camera/TaskResetChildThenRebootMyself.h"
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_TaskResetChildThenRebootMyself::Run() {
    if (!m_camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Set before sending, so the flag is in place when the outcome arrives.
    m_camera->SetAcceptMotorBoardReset(true);
    ZRN_LOG(ZRN_LOG_SYSTEM, L"Corvane resetting in %d ms", 0);
    const ZRN_Status st = m_camera->SendReset(false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
