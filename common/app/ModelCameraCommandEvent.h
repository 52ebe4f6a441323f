#pragma once
#include <cstdint>
#include <string>
#include "app/ModelCameraEvent.h"

// A command given to a camera (a move, a preset or tour operation, a setting written) that the
// camera did not carry out: the operation id, its status and what the camera's answer said it
// refused (empty when nothing more than the status is known), and why it failed where that is known
// better than the status tells (a sentence for the user; often empty).
class ZRN_ModelCameraCommandEvent : public ZRN_ModelCameraEvent {
public:
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnCameraCommand(*this); }

    uint32_t m_operation = 0;
    int32_t m_status = 0;
    std::wstring m_detail;
    std::wstring m_reason;
};
