#pragma once
#include <cstdint>
#include "app/ModelCameraEvent.h"

// Opening a camera: stage 0 failed (with its status), 2 opened and reading the camera state, 3 the
// camera state read.
class ZRN_ModelCameraOpenEvent : public ZRN_ModelCameraEvent {
public:
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnCameraOpen(*this); }

    int32_t m_stage = 0;
    int32_t m_status = 0;
};
