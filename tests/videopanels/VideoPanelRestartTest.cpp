// The Video panel shown again on a camera in its normal mode: the video comes back only when Play
// was the last choice.
#include "VideoPanelSupport.h"
#include "rtsp/PipedPeerProcess.h"
#include "video/VideoPipeline.h"

namespace {

class VideoPanelRestartPeer : public VideoPanelFixture {
protected:
    void SetUp() override {
        VideoPanelFixture::SetUp();
        if (!ZrnOnX11()) GTEST_SKIP() << "OpenGL needs the X11 display";
        m_port = m_server.StartRtspServer({"--alias", "/cvVideo=/h264", "--fps", "25"}, 120);
        ASSERT_NE(0, m_port);
    }
    PipedPeerProcess m_server;
    int m_port = 0;
};

}  // namespace

TEST_F(VideoPanelRestartPeer, ShowRestartsTheVideoOnlyAfterPlay) {
    ZRN_Camera* camera = AddCamera(m_port);
    // The defaults of a camera that has no other mode than the normal one.
    ASSERT_EQ(ZRN_STATUS_OK, camera->SetPelcoDCameraDefaults());
    int32_t mode = -1;
    ASSERT_EQ(ZRN_STATUS_OK, camera->GetDeviceMode(mode));
    ASSERT_EQ(0, mode);
    ZRN_VideoDialog* panel = AddPanel();
    auto* component = static_cast<ZRN_ComponentModelViewDialog*>(m_host->GetComponents().front());
    ASSERT_NE(nullptr, panel->GetScene());
    struct Case {
        int32_t lastCommand;
        bool runsAfterShow;
    };
    for (const Case& c : {Case{ZRN_VideoDialog::ID_PLAY, true}, Case{ZRN_VideoDialog::ID_STOP, false}}) {
        SCOPED_TRACE(c.lastCommand);
        ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_PLAY));
        ASSERT_TRUE(panel->ExecuteCommand(c.lastCommand));
        component->Show(false);
        Pump(50);
        EXPECT_EQ(nullptr, panel->GetPipeline()) << "hiding stops the video";
        component->Show(true);
        Pump(50);
        EXPECT_EQ(c.runsAfterShow, panel->GetPipeline() != nullptr);
        if (c.runsAfterShow) {
            EXPECT_TRUE(WaitFor([&] { return panel->GetScene()->GetLiveVideo().GetTakenFrameCount() > 0; }, 30000))
                << "the restarted video shows frames";
        }
    }
}
