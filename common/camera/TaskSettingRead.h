#pragma once
#include <atomic>
#include "core/Status.h"
#include "core/Task.h"

class ZRN_Camera;

// A delayed re-read of one camera setting: when it runs on the camera's delay queue and the
// read state is still 313 (delayed), the state becomes 310 and the camera's scheduler runs.
class ZRN_TaskSettingRead : public ZRN_Task {
public:
    ZRN_TaskSettingRead(ZRN_Camera* camera, std::atomic<ZRN_Status>* readState)
        : m_camera(camera), m_readState(readState) {}
    ZRN_Status Run() override;

private:
    ZRN_Camera* m_camera;
    std::atomic<ZRN_Status>* m_readState;
};
