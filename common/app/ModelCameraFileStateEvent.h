#pragma once
#include <cstdint>
#include <string>
#include "app/ModelCameraEvent.h"

// Progress of a camera's file transfer: the phase its transfer sequence reports (10 finished).
// A failed transfer's last event has the phase and percent where it stopped, and its detail says
// what the transfer left the camera with (empty when the transfer does not say).
class ZRN_ModelCameraFileStateEvent : public ZRN_ModelCameraEvent {
public:
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnCameraFileState(*this); }

    int32_t m_status = 0;
    int32_t m_state = 0;
    uint32_t m_elapsedMs = 0;
    uint32_t m_percent = 0;
    std::wstring m_detail;
};
