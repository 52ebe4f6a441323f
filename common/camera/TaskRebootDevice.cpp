/*
 * Turns the stored delay into a ScheduleReboot call on the camera.
 */
#include "camera/TaskRebootDevice.h"
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_TaskRebootDevice::Run() {
    if (!m_camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Negative delays become 0, since the cast alone would turn -1 into 4294967295.
    const ZRN_Status st = m_camera->ScheduleReboot(m_delay < 0 ? 0u : static_cast<uint32_t>(m_delay));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
