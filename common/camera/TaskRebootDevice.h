#pragma once
#include <cstdint>
#include "core/Status.h"
#include "core/Task.h"

class ZRN_Camera;

// The reboot a device side carries out once its answer to a reset request went out: runs on the
// Worker and has the camera reboot after the delay (its delay queue restarts it).
class ZRN_TaskRebootDevice : public ZRN_Task {
public:
    ZRN_TaskRebootDevice(ZRN_Camera* camera, int32_t delayMs) : m_camera(camera), m_delay(delayMs) {}
    ZRN_Status Run() override;

    ZRN_Camera* GetCamera() const { return m_camera; }
    int32_t GetDelay() const { return m_delay; }

private:
    ZRN_Camera* m_camera;
    int32_t m_delay;
};
