#pragma once
#include "app/BaseModelCallbackT.h"
#include "video/VideoStateCallback.h"

// The model's adapter for its pipelines' reports. The model builds each pipeline with the camera
// as its identity, so the identity names the camera.
class ZRN_ModelEventVideoStateCallback : public ZRN_BaseModelCallbackT<ZRN_VideoStateCallback> {
public:
    void OnVideoState(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) override;
    void OnData(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) override;
    void OnError(uintptr_t identity, ZRN_VideoComponent* component, int32_t value) override;

private:
    void Post(uintptr_t identity, ZRN_VideoComponent* component, int32_t kind, int32_t value);
};
