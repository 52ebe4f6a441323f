/*
 * Passes the run to the camera and returns its status; a null camera fails first.
 */
#include "camera/TaskPositionReadAgain.h"
#include "camera/Camera.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_TaskPositionReadAgain::Run() {
    if (!m_camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return m_camera->RunPositionReadAgain();
}
