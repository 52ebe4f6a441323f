// Presets of a Pelco-D camera opened through its own scheduler, against the far camera on loopback:
// the camera stands at a preset once it answered the save or the recall, and a recall that got
// no answer leaves it at no preset an answer named.
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <thread>
#include "PelcoDCameraHarness.h"
#include "camera/MessageIds.h"
#include "core/Clock.h"
#include "support/LogCapture.h"

using namespace pelcodtest;

namespace {

// Polls until the condition holds, for at most thirty real seconds.
bool PresetEventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        zrntest::DrainWorker();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class PelcoDPresetStatePeer : public ::testing::Test {
protected:
    void SetUp() override {
        // A reply the far camera does not send is given up after 300 ms.
        ZRN_Clock::SetScale(10);
        m_camera.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_PAN,
                                       ZRN_Camera::ZRN_FEATURE_TILT, ZRN_Camera::ZRN_FEATURE_PRESETS});
        ASSERT_TRUE(m_camera.LinkUdp(m_far));
        ASSERT_EQ(ZRN_STATUS_OK, Camera().ProcessPending());
        ASSERT_TRUE(PresetEventually([&] { return Camera().IsReadingFinished() && Idle(); }));
        ASSERT_LT(3, Camera().GetPresetCount());
    }
    ZRN_Camera& Camera() { return m_camera.Camera(); }
    bool Idle() { return !Camera().IsBusy() && Camera().GetChildCount() == 0; }
    // The preset the camera stands at, -1 for none.
    int32_t Current() {
        int32_t preset = -1;
        return Camera().GetCurrentPreset(preset) == ZRN_STATUS_OK ? preset : -1;
    }
    // Runs the operation and waits until the camera has finished with it.
    void Run(const std::function<ZRN_Status()>& operation) {
        ASSERT_EQ(ZRN_STATUS_OK, operation());
        ASSERT_TRUE(PresetEventually([&] { return Idle(); }));
    }

    LogCapture m_log;
    FarCamera m_far;
    LinkedCamera m_camera{6};
};

TEST_F(PelcoDPresetStatePeer, TheCameraStandsAtAPresetOnlyOnceItAnswered) {
    // Saved and recalled, answered: at the preset.
    Run([&] { return Camera().SavePreset(1); });
    EXPECT_EQ(1, Current());
    Run([&] { return Camera().GotoPreset(2); });
    EXPECT_EQ(2, Current());

    // A save that gets no answer: the camera did not move, and stands where it stood.
    m_far.SetSilent(true);
    Run([&] { return Camera().SavePreset(3); });
    EXPECT_EQ(2, Current());
    // A recall that gets no answer: at no preset an answer named, not at the one asked for.
    Run([&] { return Camera().GotoPreset(1); });
    EXPECT_EQ(-1, Current());
    EXPECT_EQ(1, Camera().GetLastGotoPreset()) << "the recall asked for";

    // Answered again: the recall puts the camera at the preset.
    m_far.SetSilent(false);
    Run([&] { return Camera().GotoPreset(1); });
    EXPECT_EQ(1, Current());
}

}  // namespace
