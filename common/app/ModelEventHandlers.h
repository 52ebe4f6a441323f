#pragma once
#include <cstdint>

class ZRN_ModelApplicationEvent;
class ZRN_ModelCameraCommDataEvent;
class ZRN_ModelCameraCommandEvent;
class ZRN_ModelCameraFileStateEvent;
class ZRN_ModelCameraOpenEvent;
class ZRN_ModelCameraPropertyEvent;
class ZRN_ModelCameraSettingEvent;
class ZRN_ModelCameraVideoStateEvent;
class ZRN_ModelLearnStatusEvent;
class ZRN_ModelLogEvent;
class ZRN_ModelSettingEvent;

// The handlers a window attached to the model has for the model's events; a window's attachment
// forwards each event to the handler of its name. 0 lets an event go on to the next sink.
class ZRN_ModelEventHandlers {
public:
    virtual ~ZRN_ModelEventHandlers() = default;

    virtual int32_t OnCameraCommData(ZRN_ModelCameraCommDataEvent& event) { return (void)event, 0; }
    virtual int32_t OnLearnStatus(ZRN_ModelLearnStatusEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraVideoState(ZRN_ModelCameraVideoStateEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraOpen(ZRN_ModelCameraOpenEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraFileState(ZRN_ModelCameraFileStateEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) { return (void)event, 0; }
    virtual int32_t OnLog(ZRN_ModelLogEvent& event) { return (void)event, 0; }
    virtual int32_t OnSetting(ZRN_ModelSettingEvent& event) { return (void)event, 0; }
    virtual int32_t OnApplication(ZRN_ModelApplicationEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraCommand(ZRN_ModelCameraCommandEvent& event) { return (void)event, 0; }
};
