#pragma once
#include "app/BaseModelCallbackT.h"
#include "camera/CameraCallback.h"

// The model's adapter for its camera's reports: camera setting, open and property events.
class ZRN_ModelEventCameraCallback : public ZRN_BaseModelCallbackT<ZRN_CameraCallback> {
public:
    void OnSettingChanged(ZRN_Camera* camera, int32_t settingId) override;
    void OnOpenState(ZRN_Camera* camera, int32_t state, ZRN_Status status) override;
    void OnPropertyChanged(ZRN_Camera* camera, void* object, int32_t propertyId) override;
};
