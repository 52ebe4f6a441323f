#pragma once
#include "core/Status.h"
#include "core/Task.h"

class ZRN_Camera;

// The reboot that a camera schedules: runs on the Worker when its delay has passed, lets a
// failing reset of the motor board count as success and sends the reset.
class ZRN_TaskResetChildThenRebootMyself : public ZRN_Task {
public:
    explicit ZRN_TaskResetChildThenRebootMyself(ZRN_Camera* camera) : m_camera(camera) {}
    ZRN_Status Run() override;

private:
    ZRN_Camera* m_camera;
};
