#pragma once
#include <QMainWindow>
#include <QTest>
#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include "ComponentHost.h"
#include "ComponentModelViewDialog.h"
#include "VideoDialog.h"
#include "VideoSceneEdit.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/ui/CmdUI.h"
#include "quorrel/ModelTestSupport.h"
#include "xml/SettingsQuorrel.h"

// A model with one camera of the maker's line as its current camera (video at 127.0.0.1 on the
// RTSP port given) and a Video panel in a component host of a main window.
class VideoPanelFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // The tests read back what the panel presented.
        ZRN_VideoDeviceGL::SetKeepPresentedPictures(true);
        ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
        m_savedTcp = settings.m_streamOverTCP.Value();
        m_savedLowPower = settings.m_videoLowPower.Value();
        ZRN_ComponentHost::ClearRegistry();
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_VideoDialog::Register());
        m_host = new ZRN_ComponentHost();
        m_frame.setCentralWidget(m_host);
        m_frame.resize(480, 400);
    }
    void TearDown() override {
        m_frame.hide();
        if (m_host) m_host->AttachModel(nullptr, nullptr);
        delete m_host;
        m_host = nullptr;
        m_dispatcher.RunPending();
        ZRN_ComponentHost::ClearRegistry();
        ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
        settings.m_streamOverTCP.Set(m_savedTcp);
        settings.m_videoLowPower.Set(m_savedLowPower);
        ModelFixture::TearDown();
    }

    ZRN_Camera* AddCamera(int rtspPort, const char* mac = "00:11:22:33:44:55") {
        ZRN_Camera* camera = MakeModelCamera(mac);
        ZRN_Address link;
        link.Parse(L"127.0.0.1:53935");
        camera->GetCommParams()->SetAddress(link);
        if (auto* properties = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties()))
            properties->EditPortRtsp(false).port = rtspPort;
        camera->SetFeature(ZRN_VideoDialog::FEATURE_VIDEO, true);
        EXPECT_EQ(ZRN_STATUS_OK, m_model->AddCamera(camera));
        EXPECT_EQ(ZRN_STATUS_OK, m_model->SetCurrentCamera(camera));
        return camera;
    }
    // A Video panel in the host, the window shown.
    ZRN_VideoDialog* AddPanel(int32_t column = 0) {
        EXPECT_EQ(ZRN_STATUS_OK, m_host->AddComponent(L"Dialog_Video", column, 0, 100, 100, 1));
        // Only the new panel is attached: a panel detached from its model gives up its device.
        m_host->GetComponents().back()->AttachModel(m_model.get(), &m_controller);
        auto* component = static_cast<ZRN_ComponentModelViewDialog*>(m_host->GetComponents().back());
        if (!m_frame.isVisible()) {
            m_frame.show();
            // The first window of the process (its OpenGL context made on a software renderer)
            // on a display that a loaded machine serves late: five seconds were not always enough.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_frame, 60000));
        } else {
            component->Show(true);
        }
        m_host->Relayout();
        Pump(50);
        return static_cast<ZRN_VideoDialog*>(component->GetPanel());
    }
    bool WaitFor(const std::function<bool()>& done, int milliseconds) {
        return ModelFixture::WaitFor(done, milliseconds, 20);
    }
    // The state the panel's update handler gives a command: enabled, checked.
    static std::pair<bool, int32_t> State(ZRN_VideoDialog* panel, int32_t id) {
        ZRN_CmdUI ui(id);
        panel->UpdateCommandUI(ui, true);
        return {ui.IsEnabled(), ui.GetCheck()};
    }

    QApplication* m_app = ZrnTestApp();  // before the first widget
    QMainWindow m_frame;
    ZRN_ComponentHost* m_host = nullptr;
    int32_t m_savedTcp = 0;
    int32_t m_savedLowPower = 0;
};
