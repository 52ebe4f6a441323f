#pragma once
#include <cstdint>
#include "app/ModelCameraEvent.h"

class ZRN_VideoPipeline;

// A report of a camera's video pipeline: kind 0 a state change (m_state), 1 data (m_byteCount), 2
// an error (m_status); the fields of the other kinds are 0.
class ZRN_ModelCameraVideoStateEvent : public ZRN_ModelCameraEvent {
public:
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnCameraVideoState(*this); }

    ZRN_VideoPipeline* m_pipeline = nullptr;
    int32_t m_kind = 0;
    int32_t m_state = 0;
    int32_t m_byteCount = 0;
    int32_t m_status = 0;
};
