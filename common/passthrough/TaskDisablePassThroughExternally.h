#pragma once
#include "core/Status.h"
#include "core/Task.h"

class ZRN_Camera;

// Records on the Worker that the camera's pass-through was switched off by a relayed request.
class ZRN_TaskDisablePassThroughExternally : public ZRN_Task {
public:
    explicit ZRN_TaskDisablePassThroughExternally(ZRN_Camera* camera) : m_camera(camera) {}
    ZRN_Status Run() override;

private:
    ZRN_Camera* m_camera;
};
