#pragma once
#include <cstdint>
#include "app/ModelCameraEvent.h"

// Progress of a camera's file transfer: the phase its transfer sequence reports (10 finished).
class ZRN_ModelCameraFileStateEvent : public ZRN_ModelCameraEvent {
public:
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnCameraFileState(*this); }

    int32_t m_status = 0;
    int32_t m_state = 0;
    uint32_t m_elapsedMs = 0;
    uint32_t m_percent = 0;
};
