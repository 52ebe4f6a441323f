// The Video panel with the real model on the OpenGL device: live video from the loopback RTSP
// server, and the panel's states across play, stop, hide, show and camera changes.
#include <algorithm>
#include "VideoPanelSupport.h"
#include "core/LogSite.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/ui/PrivateMessage.h"
#include "rtsp/PipedPeerProcess.h"
#include <QLabel>
#include "StatusDialog.h"
#include "VideoSceneElementOverlay.h"
#include "overlay/VideoOverlayObjectText.h"
#include "video/VideoPipeline.h"

namespace {

// Each fixture here adds one layer to the one below it: the base builds the window and component
// host, the next skips without X11, the next starts a server for its test, and the last adds the
// transport as a parameter. A test calls AddCamera before AddPanel, so the model already has a
// current camera when the panel is attached. From there the tests drive the panel through
// ExecuteCommand and judge the result by its pipeline, its scene and the model's pipeline list.
// Frames and posted messages arrive through the event loop, so results that depend on them are
// read after Pump or inside WaitFor.
class VideoPanelGui : public VideoPanelFixture {
protected:
    void SetUp() override {
        VideoPanelFixture::SetUp();
        // The base SetUp comes first even when the test is then skipped: TearDown still runs after
        // a skip and writes back the settings saved there.
        if (!ZrnOnX11()) GTEST_SKIP() << "OpenGL needs the X11 display";
    }
};

class VideoPanelPeer : public VideoPanelGui {
protected:
    void SetUp() override {
        VideoPanelGui::SetUp();
        // GTEST_SKIP returns only from the SetUp that contains it, so the skip has to be asked for
        // again here. Without this line a server would be started for a test whose body never
        // runs.
        if (IsSkipped()) return;
        m_port = m_server.StartRtspServer({"--alias", "/cvVideo=/h264", "--fps", "25"}, 120);
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_port
        // without checking it.
        ASSERT_NE(0, m_port);
    }
    // googletest makes a new fixture object for each test, so no test shares a server with
    // another. The member is destroyed after TearDown, so it outlives the panel and its host.
    PipedPeerProcess m_server;
    int m_port = 0;
};

// Each TEST_P body runs once with false and once with true, where true switches the stream to TCP
// through the panel's own command.
class VideoPanelTransportPeer : public VideoPanelPeer, public testing::WithParamInterface<bool> {};

// The window's picture as the device drew it last.
std::vector<uint32_t> Picture(ZRN_VideoDialog* panel) {
    // The cast is unchecked and the device is used without a null test, so the caller must have
    // asserted GetDevice first.
    auto* device = static_cast<ZRN_VideoDeviceGL*>(panel->GetDevice());
    // repaint draws before it returns, where update would only queue a paint and the read below
    // could get an older picture.
    panel->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO)->repaint();
    const ZRN_Size back = device->GetBackBufferSize();
    std::vector<uint32_t> pixels;
    device->ReadBackBuffer(0, 0, back.m_cx, back.m_cy, pixels);
    return pixels;
}

// Tests the three low bytes one by one against inclusive bounds and ignores the top byte. With 200
// to 255, 0x00FFC8FF passes because C8 is 200, while 0x00FFFF00 fails at its lowest byte. The
// bytes are not compared with each other, so a slight tint still counts.
bool IsGrey(uint32_t pixel, int low, int high) {
    for (int shift : {0, 8, 16}) {
        const int value = int((pixel >> shift) & 0xFF);
        if (value < low || value > high) return false;
    }
    return true;
}

}  // namespace

// The server's pattern is a white ball moving on black.
TEST_P(VideoPanelTransportPeer, PlayShowsTheServersPicture) {
    ZRN_Camera* camera = AddCamera(m_port);
    ZRN_VideoDialog* panel = AddPanel();
    ASSERT_NE(nullptr, panel->GetDevice());
    ASSERT_NE(nullptr, panel->GetScene());
    if (GetParam()) {
        ASSERT_TRUE(State(panel, ZRN_VideoDialog::ID_STREAM_OVER_TCP).first);
        ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_STREAM_OVER_TCP));
        EXPECT_EQ(1, State(panel, ZRN_VideoDialog::ID_STREAM_OVER_TCP).second);
    }
    // The false run never executes the command, so here it also checks that a new camera does not
    // stream over TCP unless told to.
    EXPECT_EQ(GetParam(), camera->GetCommParams()->IsStreamOverTcp());
    m_model->SetEditMode(camera, false);
    ASSERT_TRUE(State(panel, ZRN_VideoDialog::ID_PLAY).first);
    EXPECT_FALSE(State(panel, ZRN_VideoDialog::ID_STOP).first);
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_PLAY));
    ASSERT_NE(nullptr, panel->GetPipeline());
    // The pipeline exists as soon as Play returns, but a frame needs the connection to the server
    // first, hence the long limit.
    ASSERT_TRUE(WaitFor([&] { return panel->GetScene()->GetLiveVideo().HasFrame(); }, 30000));
    EXPECT_TRUE(State(panel, ZRN_VideoDialog::ID_STOP).first);
    EXPECT_TRUE(WaitFor(
        [&] {
            // A frame the scene holds need not be drawn yet, so every poll repaints and reads the
            // picture again.
            const std::vector<uint32_t> picture = Picture(panel);
            const auto white = std::count_if(picture.begin(), picture.end(), [](uint32_t p) { return IsGrey(p, 200, 255); });
            const auto black = std::count_if(picture.begin(), picture.end(), [](uint32_t p) { return IsGrey(p, 0, 40); });
            // For a picture of 300 by 200 this asks for more than 20 light pixels and more than
            // 15000 dark ones. An empty picture fails on the first condition. The cast keeps the
            // comparison with the signed count signed.
            return white > 20 && black > int64_t(picture.size() / 4);
        },
        20000));
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_STOP));
    // There is no Pump after Stop: the pipeline must be gone from the panel and from the model
    // when the command returns.
    EXPECT_EQ(nullptr, panel->GetPipeline());
    EXPECT_TRUE(m_model->GetPipelineList().empty());
}

// The index at the end of the test name tells the runs apart: 0 is false, 1 is true.
INSTANTIATE_TEST_SUITE_P(UdpAndTcp, VideoPanelTransportPeer, testing::Bool());

// Hiding stops the video; showing starts it again only when Play was the last choice and the
// camera reports normal mode (a camera never opened has not read its mode).
TEST_F(VideoPanelPeer, HideStopsTheVideoAndShowRestartsItOnlyWhenWanted) {
    ZRN_Camera* camera = AddCamera(m_port);
    ZRN_VideoDialog* panel = AddPanel();
    auto* component = static_cast<ZRN_ComponentModelViewDialog*>(m_host->GetComponents().front());
    ASSERT_NE(nullptr, panel->GetScene());
    // Starts at 0, the normal mode, so the check below fails if the call leaves the variable
    // alone. A mode other than 0 is what the rest of the test rests on.
    int32_t mode = 0;
    camera->GetDeviceMode(mode);
    ASSERT_NE(0, mode);
    struct Case {
        int32_t command;
        bool playWanted;
    };
    // In the second row Play is executed twice in a row, and the video must still be wanted and
    // running afterwards.
    for (const Case& c : {Case{ZRN_VideoDialog::ID_STOP, false}, Case{ZRN_VideoDialog::ID_PLAY, true}}) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_PLAY));
        ASSERT_TRUE(panel->ExecuteCommand(c.command));
        EXPECT_EQ(c.playWanted, panel->IsPlayWanted());
        EXPECT_EQ(c.playWanted, panel->GetPipeline() != nullptr);
        component->Show(false);
        Pump(50);
        EXPECT_EQ(nullptr, panel->GetPipeline()) << "hiding stops the video";
        component->Show(true);
        Pump(50);
        // No video in either row: after Play the wish to play survives, as the next line checks,
        // but the camera's mode holds the restart back.
        EXPECT_EQ(nullptr, panel->GetPipeline());
        EXPECT_EQ(c.playWanted, panel->IsPlayWanted());
    }
}

// A text overlay the camera adds while video plays (as the device side does on a request) shows
// at once: the scene gains its element, the video keeps running and the selection stays.
TEST_F(VideoPanelPeer, ATextTheCameraAddsWhileVideoPlaysShowsAtOnce) {
    ZRN_Camera* camera = AddCamera(m_port);
    ZRN_VideoDialog* panel = AddPanel();
    ASSERT_NE(nullptr, panel->GetScene());
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_PLAY));
    // Kept for comparison only: the same pointer after the text is added shows that the pipeline
    // was not replaced.
    ZRN_VideoPipeline* pipeline = panel->GetPipeline();
    ASSERT_NE(nullptr, pipeline);
    ASSERT_TRUE(WaitFor([&] { return panel->GetScene()->GetLiveVideo().HasFrame(); }, 30000));
    // The new element is expected at the end, so the old count is its index: with 3 elements
    // before, it is number 3 of 4.
    const size_t before = panel->GetScene()->GetOverlayElementCount();
    ASSERT_EQ(ZRN_STATUS_OK, camera->SetTextOverlayText(7, L"Added while playing", true));
    Pump(50);
    ASSERT_EQ(before + 1, panel->GetScene()->GetOverlayElementCount());
    ZRN_VideoSceneElementOverlay* added = panel->GetScene()->GetOverlayElement(before);
    ASSERT_NE(nullptr, added);
    // The cast is unchecked and relies on the last element being the text just added.
    EXPECT_EQ(L"Added while playing", static_cast<ZRN_VideoOverlayObjectText*>(added->GetObject())->GetText());
    EXPECT_EQ(pipeline, panel->GetPipeline()) << "the video was not rebuilt";
    // Changing the text it holds adds nothing.
    ASSERT_EQ(ZRN_STATUS_OK, camera->SetTextOverlayText(7, L"Changed", true));
    Pump(50);
    EXPECT_EQ(before + 1, panel->GetScene()->GetOverlayElementCount());
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_STOP));
}

// The Status panel's Reboot while the Video panel plays: the reset goes through the controller,
// which stops the video and keeps it suspended until the device is back.
TEST_F(VideoPanelPeer, RebootFromTheStatusPanelStopsAndSuspendsTheVideo) {
    ZRN_Camera* camera = AddCamera(m_port);
    ZRN_VideoDialog* panel = AddPanel();
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_PLAY));
    ASSERT_TRUE(WaitFor([&] { return panel->GetScene()->GetLiveVideo().HasFrame(); }, 30000));
    // The fixture clears the registry and registers only the Video panel, so this must come before
    // AddComponent asks for the Status panel by name.
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_StatusDialog::Register());
    ASSERT_EQ(ZRN_STATUS_OK, m_host->AddComponent(L"Dialog_Status", 1, 0, 100, 100, 1));
    m_host->GetComponents().back()->AttachModel(m_model.get(), &m_controller);
    m_host->Relayout();
    Pump(50);
    auto* status = dynamic_cast<ZRN_StatusDialog*>(
        static_cast<ZRN_ComponentModelViewDialog*>(m_host->GetComponents().back())->GetPanel());
    ASSERT_NE(nullptr, status);
    auto* reboot = status->GetDlgItemAs<QLabel>(ZRN_StatusDialog::ZRN_ID_REBOOT);
    ASSERT_NE(nullptr, reboot);
    // The answer must be in the list before the link is activated, because the confirmation is
    // asked while the signal is handled.
    m_hooks.boxAnswers.push_back(ZRN_UIHooks::ZRN_IDYES);
    emit reboot->linkActivated(QStringLiteral("reboot"));
    Pump(50);
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_model->GetCameraRecord(camera, record));
    EXPECT_TRUE(record->IsVideoSuspended());
    int32_t state = -1;
    m_model->GetCameraVideoState(camera, state);
    EXPECT_NE(ZRN_VideoComponent::ZRN_STATE_RUNNING, state);
    EXPECT_NE(ZRN_VideoComponent::ZRN_STATE_PAUSED, state);
}

TEST_F(VideoPanelPeer, ACameraChangeDestroysThePipelineAndLeavesTheNewCameraStopped) {
    ZRN_Camera* first = AddCamera(m_port);
    ZRN_VideoDialog* panel = AddPanel();
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_PLAY));
    ASSERT_NE(nullptr, panel->GetPipeline());
    // AddCamera also makes the new camera the current one, and that alone must end the video; the
    // panel gets no command. The other MAC address tells the two cameras apart.
    ZRN_Camera* second = AddCamera(m_port, "00:11:22:33:44:66");
    Pump(20);
    EXPECT_EQ(nullptr, panel->GetPipeline());
    EXPECT_TRUE(m_model->GetPipelineList().empty());
    ASSERT_NE(nullptr, panel->GetScene());
    EXPECT_EQ(second, panel->GetScene()->GetCamera());
    EXPECT_NE(first, second);
}

TEST_F(VideoPanelGui, ASecondPanelOnTheSameCameraShowsTheOtherWindowTextWithPlayDisabled) {
    // Play is never executed here, so the test needs no server on this port.
    AddCamera(9);
    ZRN_VideoDialog* first = AddPanel(0);
    ZRN_VideoDialog* second = AddPanel(1);
    ASSERT_NE(nullptr, first->GetScene());
    // The first panel holds the scene for the camera; the second gets none, which goes with its
    // disabled Play.
    EXPECT_EQ(nullptr, second->GetScene());
    EXPECT_TRUE(State(first, ZRN_VideoDialog::ID_PLAY).first);
    EXPECT_FALSE(State(second, ZRN_VideoDialog::ID_PLAY).first);
    // Qt does not paint a hidden widget, so without this check the wait below could only run out
    // of time.
    ASSERT_TRUE(second->isVisible());
    EXPECT_TRUE(WaitFor(
        [&] {
            second->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO)->repaint();
            return second->GetVideoWindow().GetPaintedText() == L"Multiple video windows cannot display video simultaneously";
        },
        3000))
        << second->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO)->size().height();
}

TEST_F(VideoPanelGui, MessagesLowPowerAndEditModeFollowTheirRules) {
    ZRN_Camera* camera = AddCamera(9);
    ZRN_VideoDialog* panel = AddPanel();
    ASSERT_NE(nullptr, panel->GetScene());

    ZRN_PrivateMessage::Post(panel, ZRN_VideoDialog::WM_VIDEO_COMMAND, 2, 0);
    Pump(20);
    // Post only queues the message, so the log is read after Pump. The local copy makes both
    // iterators below come from one list.
    const auto errors = m_log.Texts(ZRN_LOG_ERROR);
    EXPECT_NE(errors.end(), std::find(errors.begin(), errors.end(), L"VideoDialog - Unhandled video command: 2"));

    // Low power without a pipeline changes only the setting.
    ZRN_SettingInt32& lowPower = ZRN_SettingsQuorrel::GetInstance().m_videoLowPower;
    const int32_t before = lowPower.Value();
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_LOW_POWER));
    // Any value other than 0 turns into 0, and 0 turns into 1. TearDown puts the saved setting
    // back.
    EXPECT_EQ(before == 0 ? 1 : 0, lowPower.Value());
    EXPECT_EQ(lowPower.Value(), State(panel, ZRN_VideoDialog::ID_LOW_POWER).second);
    EXPECT_EQ(nullptr, panel->GetPipeline());

    // Editing mode toggles, but not while the video is full screen.
    const bool edit = m_model->GetEditMode(camera);
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_EDIT_MODE));
    EXPECT_EQ(!edit, m_model->GetEditMode(camera));
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_FULL_SCREEN));
    ASSERT_TRUE(panel->GetVideoWindow().IsFullScreen());
    EXPECT_FALSE(State(panel, ZRN_VideoDialog::ID_EDIT_MODE).first);
    // A disabled command can still be executed directly, so this checks that the handler itself
    // leaves the mode alone in full screen.
    panel->ExecuteCommand(ZRN_VideoDialog::ID_EDIT_MODE);
    EXPECT_EQ(!edit, m_model->GetEditMode(camera));
    panel->GetVideoWindow().SetFullScreen(false);
    EXPECT_TRUE(State(panel, ZRN_VideoDialog::ID_EDIT_MODE).first);
}
