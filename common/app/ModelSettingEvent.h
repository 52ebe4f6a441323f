#pragma once
#include <cstdint>
#include "app/ModelEvent.h"

// A change of the model's own state; see the kinds.
class ZRN_ModelSettingEvent : public ZRN_ModelEvent {
public:
    enum : int32_t {
        ZRN_KIND_CURRENT_CAMERA = 0,
        ZRN_KIND_SELECTED_TOUR = 1,
        ZRN_KIND_SELECTED_PRESET = 2,
        ZRN_KIND_DEVICE_PROPERTIES = 3,
        ZRN_KIND_FILE_TRANSFER = 4,
        ZRN_KIND_CONNECTION_STARTED = 5,
    };
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnSetting(*this); }

    int32_t m_kind = 0;
};
