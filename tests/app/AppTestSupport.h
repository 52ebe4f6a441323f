#pragma once
#include <deque>
#include <string>
#include <vector>
#include "app/ModelApplicationEvent.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelLearnStatusEvent.h"
#include "app/ModelLogEvent.h"
#include "app/ModelLogQueue.h"
#include "app/QuorrelModelAttachment.h"
#include "camera/Camera.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/Message.h"
#include "core/LogEntry.h"
#include "core/UIDispatcherPlain.h"
#include "core/UIThread.h"

// A camera of the maker's line that is never opened.
class IdleCamera : public ZRN_Camera {
public:
    IdleCamera() : ZRN_Camera(8, 0) { SetCameraParameters(new ZRN_CameraParametersCorvane()); }
    // Closes while the object is still an IdleCamera; in the base destructor, virtual calls would
    // no longer reach this class.
    ~IdleCamera() override { Close(); }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// Binds the UI-thread runner to the test's thread for the test's life.
class UIThreadScope {
public:
    UIThreadScope() { ZRN_UIThread::GetInstance()->Create(&m_dispatcher); }
    ~UIThreadScope() {
        // Unbinds the runner before m_dispatcher, whose address it was given, is destroyed.
        ZRN_UIThread::GetInstance()->Destroy();
    }
    // Queued work runs only here, on the caller's thread. The count returned can be checked: a
    // learn with two devices and one that reports only its end make 2 + 1 + 1 = 4.
    int RunPending() { return m_dispatcher.RunPending(); }
    size_t Pending() { return m_dispatcher.GetPendingCount(); }

private:
    ZRN_UIDispatcherPlain m_dispatcher;
};

// A sink that writes down what it hears: "setting:<id>", "learn:<kind>", "log:<text>" ...
class RecordingSink : public ZRN_QuorrelModelAttachment {
public:
    // The result is returned for camera settings and application events; learn and log events
    // answer 0.
    explicit RecordingSink(std::string name = "", int32_t result = 0) : m_name(std::move(name)), m_result(result) {}

    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& e) override {
        m_heard.push_back("setting:" + std::to_string(e.m_settingId));
        if (m_onEvent) m_onEvent();
        return m_result;
    }
    int32_t OnApplication(ZRN_ModelApplicationEvent& e) override {
        m_heard.push_back(m_name);
        if (m_veto) e.m_veto = true;
        if (m_onEvent) m_onEvent();
        return m_result;
    }
    int32_t OnLearnStatus(ZRN_ModelLearnStatusEvent& e) override {
        m_heard.push_back("learn:" + std::to_string(e.m_kind));
        // Kind 1 is the end of a learn. The status is copied now, so it stays readable after the
        // event is gone.
        if (e.m_kind == 1 && e.m_sequence) m_learnStatus.push_back(e.m_sequence->GetStatus());
        if (m_keepDevices && e.m_device) {
            m_devices.push_back(e.m_device);
            // Takes the camera from the event, which would otherwise delete it; the test must then
            // delete what m_devices holds.
            e.m_ownsDevice = false;
        }
        return 0;
    }
    int32_t OnLog(ZRN_ModelLogEvent& e) override {
        ++m_logEvents;
        // Log texts go to m_logLines and not to m_heard; an event without a batch is only counted.
        if (e.m_batch)
            for (ZRN_LogEntry* entry : e.m_batch->GetEntries()) m_logLines.push_back(entry->m_text);
        if (m_onEvent) m_onEvent();
        return 0;
    }

    std::string m_name;
    int32_t m_result;
    bool m_veto = false;
    bool m_keepDevices = false;
    std::vector<std::string> m_heard;
    std::vector<ZRN_Status> m_learnStatus;
    std::vector<ZRN_Camera*> m_devices;
    std::vector<std::wstring> m_logLines;
    int m_logEvents = 0;
    // Runs after the event is recorded, so it can already read the new entry; learn events do not
    // call it.
    std::function<void()> m_onEvent;
};
