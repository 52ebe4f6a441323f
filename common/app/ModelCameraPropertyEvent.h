#pragma once
#include <cstdint>
#include "app/ModelCameraEvent.h"

// A device property of a camera changed (object null for properties of the camera itself).
class ZRN_ModelCameraPropertyEvent : public ZRN_ModelCameraEvent {
public:
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnCameraProperty(*this); }

    void* m_object = nullptr;
    int32_t m_propertyId = 0;
};
