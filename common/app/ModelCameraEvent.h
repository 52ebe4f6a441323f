#pragma once
#include "app/ModelEvent.h"

class ZRN_Camera;

// An event about one camera (null when the reporter's camera is not known).
class ZRN_ModelCameraEvent : public ZRN_ModelEvent {
public:
    ZRN_Camera* m_camera = nullptr;
};
