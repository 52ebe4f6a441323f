#pragma once
#include <cstdint>

class ZRN_QuorrelModel;
class ZRN_ModelCameraCommDataEvent;
class ZRN_ModelCameraCommandEvent;
class ZRN_ModelLearnStatusEvent;
class ZRN_ModelCameraVideoStateEvent;
class ZRN_ModelCameraOpenEvent;
class ZRN_ModelCameraFileStateEvent;
class ZRN_ModelCameraPropertyEvent;
class ZRN_ModelCameraSettingEvent;
class ZRN_ModelLogEvent;
class ZRN_ModelSettingEvent;
class ZRN_ModelApplicationEvent;

// What views, bars, panels and dialogs implement to hear the model's events. Every call comes on
// the UI thread; a sink returns 0 to let the other sinks see the event.
class ZRN_ModelEventSink {
public:
    virtual ~ZRN_ModelEventSink() = default;
    virtual int32_t OnCameraCommData(ZRN_ModelCameraCommDataEvent& event) = 0;
    virtual int32_t OnLearnStatus(ZRN_ModelLearnStatusEvent& event) = 0;
    virtual int32_t OnCameraVideoState(ZRN_ModelCameraVideoStateEvent& event) = 0;
    virtual int32_t OnCameraOpen(ZRN_ModelCameraOpenEvent& event) = 0;
    virtual int32_t OnCameraFileState(ZRN_ModelCameraFileStateEvent& event) = 0;
    virtual int32_t OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) = 0;
    virtual int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) = 0;
    virtual int32_t OnLog(ZRN_ModelLogEvent& event) = 0;
    virtual int32_t OnSetting(ZRN_ModelSettingEvent& event) = 0;
    virtual int32_t OnApplication(ZRN_ModelApplicationEvent& event) = 0;
    // A command the camera did not carry out; a sink that does not tell the user lets it go on.
    virtual int32_t OnCameraCommand(ZRN_ModelCameraCommandEvent& event) { return (void)event, 0; }
    virtual int32_t Attach(ZRN_QuorrelModel* model, int32_t value) = 0;
    virtual int32_t OnAttach(ZRN_QuorrelModel* model) = 0;
    virtual int32_t OnDetach(ZRN_QuorrelModel* model) = 0;
};


