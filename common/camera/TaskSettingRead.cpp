/*
 * Checks both pointers, then leaves the state change to the camera's RunDelayedRead.
 */
#include "camera/TaskSettingRead.h"
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_TaskSettingRead::Run() {
    if (!m_camera || !m_readState) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return m_camera->RunDelayedRead(m_readState);
}
