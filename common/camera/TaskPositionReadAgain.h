#pragma once
#include "core/Status.h"
#include "core/Task.h"

class ZRN_Camera;

// The read of a pan, tilt or zoom position left at read error, once the camera has stood idle for
// a while: it runs on the camera's delay queue (ZRN_Camera::RunPositionReadAgain).
class ZRN_TaskPositionReadAgain : public ZRN_Task {
public:
    explicit ZRN_TaskPositionReadAgain(ZRN_Camera* camera) : m_camera(camera) {}
    ZRN_Status Run() override;

private:
    ZRN_Camera* m_camera;
};
