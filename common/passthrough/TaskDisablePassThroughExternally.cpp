/*
 * Marks the camera's pass-through off when the task runs; without a camera it does nothing and
 * still succeeds.
 */
#include "passthrough/TaskDisablePassThroughExternally.h"
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_TaskDisablePassThroughExternally::Run() {
    ZRN_LOG(ZRN_LOG_DEV, L"Task - Disabling pass-through via external control");
    if (m_camera) m_camera->MarkPassThroughOff();
    return ZRN_STATUS_OK;
}
