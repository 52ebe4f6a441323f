#pragma once
#include <cstdint>
#include "app/ModelEventSink.h"

// The base of every window's link to the model: the attached model and a value given at attach
// time. The event operations do nothing (a window overrides those it handles); a window
// subscribes to the model's sources in OnAttach and unsubscribes in OnDetach.
class ZRN_QuorrelModelAttachment : public ZRN_ModelEventSink {
public:
    int32_t OnCameraCommData(ZRN_ModelCameraCommDataEvent&) override { return 0; }
    int32_t OnLearnStatus(ZRN_ModelLearnStatusEvent&) override { return 0; }
    int32_t OnCameraVideoState(ZRN_ModelCameraVideoStateEvent&) override { return 0; }
    int32_t OnCameraOpen(ZRN_ModelCameraOpenEvent&) override { return 0; }
    int32_t OnCameraFileState(ZRN_ModelCameraFileStateEvent&) override { return 0; }
    int32_t OnCameraProperty(ZRN_ModelCameraPropertyEvent&) override { return 0; }
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent&) override { return 0; }
    int32_t OnLog(ZRN_ModelLogEvent&) override { return 0; }
    int32_t OnSetting(ZRN_ModelSettingEvent&) override { return 0; }
    int32_t OnApplication(ZRN_ModelApplicationEvent&) override { return 0; }

    // Detaches from the model attached (OnDetach), then attaches to the new one (OnAttach, when
    // not null). Returns 0.
    int32_t Attach(ZRN_QuorrelModel* model, int32_t value) override;
    int32_t OnAttach(ZRN_QuorrelModel*) override { return 0; }
    int32_t OnDetach(ZRN_QuorrelModel*) override { return 0; }

    ZRN_QuorrelModel* GetModel() const { return m_model; }
    int32_t GetValue() const { return m_value; }

protected:
    ZRN_QuorrelModel* m_model = nullptr;
    int32_t m_value = 0;
};
