#pragma once
#include <cstdint>
#include "app/ModelCameraEvent.h"

// Traffic on a camera's link: kinds 0 bytes sent, 1 bytes received, 2 messages sent, 3 messages
// received (the count in m_value), 4 a send or connection failure, 5 a receive failure (the
// status in m_value2).
class ZRN_ModelCameraCommDataEvent : public ZRN_ModelCameraEvent {
public:
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnCameraCommData(*this); }

    int32_t m_kind = 0;
    uint32_t m_value = 0;
    int32_t m_value2 = 0;
};
