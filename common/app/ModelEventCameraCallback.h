#pragma once
#include "app/BaseModelCallbackT.h"
#include "camera/CameraCallback.h"

// The model's adapter for its camera's reports: camera setting, open, property and command events.
class ZRN_ModelEventCameraCallback : public ZRN_BaseModelCallbackT<ZRN_CameraCallback> {
public:
    void OnSettingChanged(ZRN_Camera* camera, int32_t settingId) override;
    void OnOpenState(ZRN_Camera* camera, int32_t state, ZRN_Status status) override;
    void OnPropertyChanged(ZRN_Camera* camera, void* object, int32_t propertyId) override;
    void OnCommandFailed(ZRN_Camera* camera, uint32_t operation, ZRN_Status status, const std::wstring& detail,
                         const std::wstring& reason) override;
};
