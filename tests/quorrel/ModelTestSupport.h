#pragma once
#include <gtest/gtest.h>
#include <QtCore/qtestsupport_core.h>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "ModelController.h"
#include "QuorrelModel.h"
#include "app/ModelCameraSettingEvent.h"
#include "app/ModelCameraFileStateEvent.h"
#include "app/ModelSettingEvent.h"
#include "app/QuorrelModelAttachment.h"
#include "cameras/CameraCorvane.h"
#include "core/UIDispatcherPlain.h"
#include "core/UIThread.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UIHooks.h"
#include "properties/DeviceProperties.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/UIHooksRecorder.h"

// A camera of the maker's line that is never opened, with its device properties.
inline ZRN_Camera* MakeModelCamera(const char* mac = nullptr) {
    ZRN_DeviceProperties::InstallFactory();
    auto* camera = new ZRN_CameraCorvane(0);
    ZRN_IDeviceProperties::SetFactory(nullptr);
    if (mac) {
        ZRN_MacAddress address;
        address.Parse(std::wstring(mac, mac + strlen(mac)));
        camera->SetMacAddress(address);
    }
    return camera;
}

// What a window attached to the model hears.
class ModelSink : public ZRN_QuorrelModelAttachment {
public:
    int32_t OnSetting(ZRN_ModelSettingEvent& e) override {
        heard.push_back("setting:" + std::to_string(e.m_kind));
        if (onSetting) onSetting(e);
        return 0;
    }
    int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& e) override {
        heard.push_back("camera:" + std::to_string(e.m_settingId));
        return 0;
    }
    int32_t OnCameraFileState(ZRN_ModelCameraFileStateEvent& e) override {
        heard.push_back("file:" + std::to_string(e.m_state));
        return 0;
    }
    std::vector<std::string> heard;
    std::function<void(ZRN_ModelSettingEvent&)> onSetting;
};

// A model on the test's thread as its UI thread, with its files in a private folder and the
// program's strings and message boxes answered by the test.
class ModelFixture : public testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_EQ(ZRN_STATUS_OK, m_resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc")));
        ZRN_Resources::Install(&m_resources);
        ZRN_UIHooks::Install(&m_hooks);
        ZRN_UIThread::GetInstance()->Create(&m_dispatcher);
        m_model = std::make_unique<ZRN_QuorrelModel>();
        m_controller.SetModel(m_model.get());
        m_model->GetSettingEventSource()->Add(&m_sink);
    }
    void TearDown() override {
        m_controller.EndPowerBlock();
        m_model->Shutdown();
        m_model.reset();
        m_dispatcher.RunPending();
        ZRN_UIThread::GetInstance()->Destroy();
        ZRN_UIHooks::Install(nullptr);
        ZRN_Resources::Install(nullptr);
    }
    // Runs what the model posted to the UI thread and Qt's events for the time.
    void Pump(int milliseconds) {
        m_dispatcher.RunPending();
        QTest::qWait(milliseconds);
        m_dispatcher.RunPending();
    }
    // Pumps in steps until done answers true or the time is up; what done answers last.
    bool WaitFor(const std::function<bool()>& done, int milliseconds, int step = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            Pump(step);
            if (done()) return true;
        }
        return done();
    }

    TempFolder m_home;
    ScopedEnv m_data{"XDG_DATA_HOME", (m_home.Path() + "/data").c_str()};
    ScopedEnv m_config{"XDG_CONFIG_HOME", (m_home.Path() + "/config").c_str()};
    ScopedEnv m_systemBus{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zrn-no-bus"};
    ScopedEnv m_sessionBus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zrn-no-bus"};
    LogCapture m_log;
    ZRN_Resources m_resources;
    UIHooksRecorder m_hooks;
    ZRN_UIDispatcherPlain m_dispatcher;
    std::unique_ptr<ZRN_QuorrelModel> m_model;
    ZRN_ModelController m_controller;
    ModelSink m_sink;
};
