#pragma once
#include <cstdint>
#include "app/ModelCameraEvent.h"

// A camera setting was read or changed.
class ZRN_ModelCameraSettingEvent : public ZRN_ModelCameraEvent {
public:
    int32_t Dispatch(ZRN_ModelEventSink* sink) override { return sink->OnCameraSetting(*this); }

    int32_t m_settingId = 0;
};
