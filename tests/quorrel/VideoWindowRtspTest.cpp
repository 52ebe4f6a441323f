// End to end: the loopback RTSP server's live H.264 test pattern through the RTSP source, the
// decoder and the output into the editing scene of a video window on the OpenGL device.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include "QuorrelSceneFixture.h"
#include "VideoWindow.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "rtsp/PipedPeerProcess.h"
#include "video/VideoDecoder.h"
#include "video/VideoOutput.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceRTSP.h"

namespace {

class VideoWindowRtspPeer : public SceneFixture {
protected:
    // Takes things down from the source of frames outwards: the pipeline stops and goes first, so
    // nothing delivers into the scene or device any more. Then the window drops both, the display
    // takes its device back and closes, and the widget goes last. The checks for null matter
    // because this also runs after a skipped test or a failed assertion.
    void TearDown() override {
        if (m_pipeline) m_pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_STOP);
        m_pipeline.reset();
        m_window.AttachScene(nullptr, nullptr);
        if (m_device) {
            ZRN_VideoDevice* made = m_device;
            m_display.ReleaseDevice(made);
        }
        m_display.Close();
        m_window.Detach();
        m_video.reset();
        SceneFixture::TearDown();
    }
    // Tries the condition about every 20 ms, with qWait running the Qt event loop in between so
    // that posted work gets done. The last call after the deadline still accepts a condition that
    // came true during the final wait.
    bool WaitFor(const std::function<bool()>& done, int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            QTest::qWait(20);
        }
        return done();
    }
    // The window's picture as the device drew it last (the whole back buffer).
    std::vector<uint32_t> Picture() {
        // repaint draws at once, not through a later paint event, so the buffer read next holds
        // the current frame.
        m_video->repaint();
        const ZRN_Size back = m_device->GetBackBufferSize();
        std::vector<uint32_t> pixels;
        m_device->ReadBackBuffer(0, 0, back.m_cx, back.m_cy, pixels);
        return pixels;
    }

    PipedPeerProcess m_server;
    std::unique_ptr<QWidget> m_video;
    ZRN_VideoWindow m_window;
    ZRN_VideoDisplayGL m_display;
    // Made by m_display and handed back to it in TearDown, so it is not deleted here.
    ZRN_VideoDeviceGL* m_device = nullptr;
    std::unique_ptr<ZRN_VideoPipeline> m_pipeline;
};

}  // namespace

TEST_F(VideoWindowRtspPeer, ShowsTheServersMovingTestPattern) {
    // Comes before the server and the window are started, so a skipped test leaves almost nothing
    // to take down.
    if (!ZrnOnX11()) GTEST_SKIP() << "OpenGL needs the X11 display";
    const int port = m_server.StartRtspServer({}, 120);
    ASSERT_NE(0, port);

    m_video = std::make_unique<QWidget>();
    m_video->resize(320, 240);
    ASSERT_EQ(ZRN_STATUS_OK, m_window.Create(m_video.get()));
    m_video->show();
    // The device is made on the widget's native window, so that window has to be on the screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_video.get()));
    ASSERT_EQ(ZRN_STATUS_OK, m_display.Open());
    ZRN_VideoDevice* made = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_display.CreateDevice(m_window.GetNativeWindow(), made));
    m_device = static_cast<ZRN_VideoDeviceGL*>(made);
    Scene().SetEditMode(false);
    ASSERT_EQ(ZRN_STATUS_OK, m_window.AttachScene(m_scenePtr.get(), m_device));

    m_pipeline = std::make_unique<ZRN_VideoPipeline>(9, m_device, m_scenePtr.get());
    m_pipeline->SetDevice(m_device, true);
    // Nothing in this test deletes the three components once they are added; TearDown only lets go
    // of the pipeline.
    auto* source = new ZRN_VideoSourceRTSP(9);
    auto* decoder = new ZRN_VideoDecoder(9);
    auto* output = new ZRN_VideoOutput(9);
    m_pipeline->AddComponent(source);
    m_pipeline->AddComponent(decoder);
    m_pipeline->AddComponent(output);
    // The chain is complete before the source connects, so that the first data already has a
    // decoder and an output to go to.
    m_pipeline->Connect(source, decoder);
    m_pipeline->Connect(decoder, output);
    const std::string url = "rtsp://127.0.0.1:" + std::to_string(port) + "/h264";
    ASSERT_EQ(ZRN_STATUS_OK, source->Connect(url.c_str(), nullptr, nullptr, 0, 5, false));
    // No other command follows, so the live frames awaited below must arrive with the pipeline in
    // this state.
    ASSERT_EQ(ZRN_STATUS_OK, m_pipeline->SetState(ZRN_VideoComponent::ZRN_COMMAND_PAUSE));

    // The stream's format reaches the scene and frames arrive within seconds.
    ASSERT_TRUE(WaitFor([&] { return Scene().GetVideoRect().Width() > 0 && Scene().GetLiveVideo().HasFrame(); }, 30000));
    // Keeps the last picture taken inside the wait, and the final check compares new pictures with
    // it.
    std::vector<uint32_t> first;
    ASSERT_TRUE(WaitFor(
        [&] {
            first = Picture();
            // Tried again later. On an empty vector minmax_element would return the end, which
            // must not be read.
            if (first.empty()) return false;
            const auto [lo, hi] = std::minmax_element(first.begin(), first.end(), [](uint32_t a, uint32_t b) {
                return (a & 0xFF) < (b & 0xFF);
            });
            // Compares the lowest byte of the pixels: a darkest value of 16 and a brightest of 235
            // differ by 219 and pass, while a blank picture gives 0.
            return int(*hi & 0xFF) - int(*lo & 0xFF) > 100;  // not one flat colour
        },
        20000));
    // The pattern moves.
    EXPECT_TRUE(WaitFor([&] { return Picture() != first; }, 10000));
}
