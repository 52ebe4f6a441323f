#include <gtest/gtest.h>
#include <chrono>
#include <thread>
#include <vector>
#include "JavelinCameraHarness.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageIds.h"
#include "core/Clock.h"
#include "javelin/MessageSequenceJavelin.h"
#include "support/LogCapture.h"

using namespace javelintest;

namespace {

using Ms = std::chrono::milliseconds;

// Command and data of every system command the far camera took.
std::vector<std::pair<uint8_t, uint8_t>> Commands(FarCamera& far) {
    std::vector<std::pair<uint8_t, uint8_t>> out;
    for (const auto& c : far.Commands()) out.push_back({c.command, c.data});
    return out;
}

class JavelinSequencePeer : public ::testing::Test {
protected:
    void SetUp() override {
        m_log.Log().SetCategoryMask(0x3FFFF);
        ASSERT_TRUE(m_camera.Link(m_far));
        m_camera.MarkOpened();
    }
    ZRN_Camera& Camera() { return m_camera.Camera(); }

    LogCapture m_log;
    FarCamera m_far;
    LinkedCamera m_camera;
};

using Commands_t = std::vector<std::pair<uint8_t, uint8_t>>;

// How a sequence that waits for the camera's return used its wait, read from its step lines (those
// that begin with `prefix`) on the clock seam, where the camera's time-outs are measured: a
// machine that runs the steps slowly does not move what the sequence decided. The line `check`
// comes just before each check of the wait, `again` after a check that asked the camera again,
// `given_up` after the check that ended the sequence; the first line `begin` comes after the
// sequence's timer started, `before` (a tick of the clock seam) before it. How many checks fit in
// the wait is the machine's: a loaded one takes camera time for each step.
struct ReturnWaitChecks {
    std::vector<uint32_t> lateAsks;  // the camera time of checks that asked again past the wait
    bool givenUpAtTheLastCheck = false;
    uint32_t givenUpAfter = 0;  // camera time from `before` to the line after the last check
};
ReturnWaitChecks ChecksOfTheReturnWait(LogCapture& log, uint32_t before, const std::wstring& prefix,
                                       const std::wstring& begin, const std::wstring& check,
                                       const std::wstring& again, const std::wstring& givenUp) {
    std::vector<std::pair<uint32_t, std::wstring>> steps;
    for (auto& line : log.Ticked())
        if (line.second.rfind(prefix, 0) == 0) steps.push_back(std::move(line));
    ReturnWaitChecks checks;
    bool begun = false;
    uint32_t start = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!begun && steps[i].second == begin) {
            begun = true;
            start = steps[i].first;
        }
        if (!begun || steps[i].second != check || i + 1 == steps.size()) continue;
        const uint32_t since = steps[i].first - start;
        if (steps[i + 1].second == again) {
            if (since >= ZRN_MessageSequenceJavelin::RETURN_WAIT_MS) checks.lateAsks.push_back(since);
        } else if (steps[i + 1].second == givenUp) {
            checks.givenUpAtTheLastCheck = i + 2 == steps.size();
            checks.givenUpAfter = steps[i + 1].first - before;
        }
    }
    return checks;
}

// ----- Model get -----

TEST_F(JavelinSequencePeer, ModelGetIdentifiesTheCamera) {
    m_far.SetModel('W', 's', 91);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ(6, m_camera.Params().m_modelType.load());
    EXPECT_EQ(L"Ws", Camera().GetDeviceText());
    const ZRN_Version v = Camera().GetVersion(1);
    EXPECT_EQ(5, v.m_major);
    EXPECT_EQ(2, v.m_minor);
    EXPECT_EQ(0, v.m_build);
    EXPECT_EQ('j' | 'a' << 8 | 'v' << 16, v.m_suffix);
    EXPECT_EQ((Commands_t{{0x01, 0x00}}), Commands(m_far));
    EXPECT_EQ(1u, m_log.Count(L"RunGetModel Javelin Ws step 5. --- Success"));

    // Another camera on a Javelin link: a generic camera, whose version byte is no version.
    m_far.SetModel('Q', 'x', '<');
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ(8, m_camera.Params().m_modelType.load());
    EXPECT_EQ(L"Qx", Camera().GetDeviceText());
    EXPECT_EQ(-1, Camera().GetVersion(1).m_major);
}

TEST_F(JavelinSequencePeer, ModelGetTurnsPassThroughOffAndAsksAgain) {
    ZRN_Clock::SetScale(10);
    m_far.SetPassThrough(true);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_FALSE(m_far.PassThrough());
    // Three unanswered inquiries, the block camera's disable frame, the inquiry again.
    const auto frames = m_far.Frames();
    ASSERT_EQ(5u, frames.size());
    EXPECT_EQ((std::vector<uint8_t>{0x81, 0x00, 0xFF}), frames[3]);
    EXPECT_EQ(frames[0], frames[4]);
    EXPECT_EQ(6, m_camera.Params().m_modelType.load());
}

TEST_F(JavelinSequencePeer, ModelGetGivesUpOnACameraStuckInPassThrough) {
    // 90 s in 9 s; every reply has 900 ms of real time, so that on a busy machine a late reply to
    // the disable frame is not taken for the next inquiry's (with 300 ms one was, now and then).
    Camera().GetCommParams()->SetResponseTimeout(9000);
    ZRN_Clock::SetScale(10);
    m_far.SetPassThrough(true);
    m_far.SetStuckInPassThrough(true);
    Camera().SetDeviceText(L"before");
    const uint32_t start = ZRN_Clock::GetTickCount();
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_MODEL_GET));
    const uint32_t elapsed = ZRN_Clock::GetTickCount() - start;
    EXPECT_GE(elapsed, 90000u);
    // One more round at most: every check that asked again came within the 90 s, and the first
    // one past them ended the model get.
    const ReturnWaitChecks checks =
        ChecksOfTheReturnWait(m_log, start, L"RunGetModel ", L"RunGetModel step 1", L"RunGetModel step 4",
                              L"RunGetModel step 1", L"RunGetModel Javelin step 4. --- TIME OUT Error. No response.");
    EXPECT_EQ(std::vector<uint32_t>{}, checks.lateAsks);
    EXPECT_TRUE(checks.givenUpAtTheLastCheck);
    EXPECT_GE(checks.givenUpAfter, 90000u);
    size_t disableFrames = 0;
    for (const auto& f : m_far.Frames()) disableFrames += f.size() == 3;
    EXPECT_LT(1u, disableFrames);
    EXPECT_EQ(1u, m_log.Count(L"--- TIME OUT Error. No response."));
    EXPECT_EQ(L"before", Camera().GetDeviceText());
}

TEST_F(JavelinSequencePeer, ModelGetOfASilentCameraEndsWithTimeOut) {
    ZRN_Clock::SetScale(20);
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_MODEL_GET));
    // The inquiry and the pass-through off, three sends each.
    EXPECT_EQ(6u, m_far.Frames().size());
}

// ----- Defaults get -----

TEST_F(JavelinSequencePeer, DefaultsGetSendsNothingAndLeavesThreeReads) {
    ZRN_CameraParameters& p = m_camera.Params();
    p.m_panMax = 100;
    p.m_zoomTeleMagnification = 3000;
    Camera().GetDeviceProperties()->SetLoaded(0);
    // Held on the Worker, so that the camera's scheduler does not read at once what is left.
    ZRN_Message* defaults = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&Camera(), ZRN_MESSID_DEFAULTS_GET, defaults));
    ZRN_Status pending[3] = {};
    struct Peek : ZRN_MessageCallback {
        ZRN_Camera* camera;
        ZRN_Status* states;
        void OnProgress(uintptr_t, ZRN_Status, int32_t phase, uint32_t, uint32_t percent) override {
            if (percent != 100 || phase == 0) return;
            states[0] = camera->GetCameraPowerStatus();
            states[1] = camera->GetAutoFocusStatus();
            states[2] = camera->GetAutoIrisStatus();
        }
    } peek;
    peek.camera = &Camera();
    peek.states = pending;
    defaults->SetCallback(&peek, 0, 0, 0, false);
    Camera().QueueMessage(defaults);
    ASSERT_TRUE(m_camera.WaitIdle());
    for (ZRN_Status s : pending) EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, s);
    EXPECT_EQ(1u, m_log.Count(L"RunGetDefaults  --- Success"));

    EXPECT_EQ(0, p.m_panMax.load());
    EXPECT_EQ(0, p.m_tiltMax.load());
    EXPECT_EQ(100, p.m_zoomTeleMagnification.load());
    EXPECT_EQ(0, p.m_redGainMax.load());
    EXPECT_EQ(0, p.m_brightnessMax.load());
    EXPECT_EQ(0, p.m_irisMax.load());
    for (ZRN_Status s : {p.m_panLimitsState.load(), p.m_zoomRangeState.load(), p.m_irisRangeState.load(),
                         p.m_maxDigitalZoom.m_readState.load(), p.m_irType.m_readState.load()})
        EXPECT_EQ(ZRN_STATUS_OK, s);
    EXPECT_EQ(0, Camera().GetCameraPresetCount());
    EXPECT_EQ(1, Camera().GetDeviceProperties()->GetLoaded());
    // The camera then read the three settings with status requests, and nothing else.
    EXPECT_EQ((Commands_t{{0x03, 0}, {0x03, 0}, {0x03, 0}}), Commands(m_far));
    EXPECT_EQ(ZRN_STATUS_OK, Camera().GetCameraPowerStatus());
    EXPECT_EQ(1, Camera().GetAutoIrisEnabled());
}

// ----- Toggles -----

TEST_F(JavelinSequencePeer, TogglesReadTheStateFirstAndSkipWhenItIsThere) {
    ZRN_Clock::SetScale(10);
    const wchar_t* focus = L"Auto Focus Set step 6";
    const wchar_t* iris = L"Auto Iris Set step 6";
    const wchar_t* power = L"Camera Power Set step 6";
    const struct {
        uint32_t id, argument;
        bool autoIris, autoFocus, power;  // the far camera's state before
        Commands_t commands;
        const wchar_t* waitStep;  // the step that waits after the toggle
        const wchar_t* ignored;
    } cases[] = {
        {ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, 1, true, true, true, {{0x03, 0}}, focus,
         L"Ignoring command since auto focus is already on."},
        {ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, 0, true, true, true, {{0x03, 0}, {0x06, 0x10}}, focus, nullptr},
        {ZRN_MESSID_IRIS_ENABLED_SET, 1, false, true, true, {{0x03, 0}, {0x06, 0x08}}, iris, nullptr},
        {ZRN_MESSID_IRIS_ENABLED_SET, 0, false, true, true, {{0x03, 0}}, iris,
         L"Ignoring command since auto iris is already off."},
        {ZRN_MESSID_CAMERA_POWER_SET, 1, true, true, true, {{0x03, 0}}, power,
         L"Ignoring command since camera power is already on."},
        {ZRN_MESSID_CAMERA_POWER_SET, 2, true, true, false, {{0x03, 0}}, power,
         L"Ignoring command since camera power is already off."},
        {ZRN_MESSID_CAMERA_POWER_SET, 2, true, true, true, {{0x03, 0}, {0x06, 0x40}}, power, nullptr},
        {ZRN_MESSID_CAMERA_POWER_SET, 0, true, true, false, {{0x03, 0}, {0x06, 0x40}}, power, nullptr},
    };
    for (const auto& c : cases) {
        m_far.SetState(c.autoIris, c.autoFocus, c.power);
        m_far.ClearReadings();
        m_log.Clear();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(c.id, {c.argument})) << c.id << "/" << c.argument;
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(c.commands, Commands(m_far)) << c.id << "/" << c.argument;
        if (c.ignored) {
            EXPECT_EQ(1u, m_log.Count(c.ignored)) << c.id << "/" << c.argument;
            EXPECT_EQ(0u, m_log.Count(c.waitStep)) << c.id << "/" << c.argument;  // no wait
        } else {
            EXPECT_EQ(1u, m_log.Count(c.waitStep)) << c.id << "/" << c.argument;
            EXPECT_GE(took, Ms(200)) << c.id << "/" << c.argument;  // 2000 ms at ten times the speed
        }
    }
}

TEST_F(JavelinSequencePeer, PowerCycleTogglesTwiceTwoSecondsApart) {
    ZRN_Clock::SetScale(10);
    m_far.SetState(true, true, true);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_CAMERA_POWER_SET, {3}));
    const auto end = FarCamera::Clock::now();
    // The status is asked once, and again for every time-out of its answer (a loaded machine).
    Commands_t expected(1 + m_log.Count(L"Resending Message."), {0x03, 0});
    expected.insert(expected.end(), {{0x06, 0x40}, {0x06, 0x40}});
    EXPECT_EQ(expected, Commands(m_far));
    const auto toggles = m_far.Toggles();
    ASSERT_EQ(2u, toggles.size());
    EXPECT_GE(toggles[1].time - toggles[0].time, Ms(200));  // 2000 ms at ten times the speed
    EXPECT_GE(end - toggles[1].time, Ms(200));
    EXPECT_TRUE(m_far.Power());
}

// A status request tried again after its time-out gets two replies: the late one answers the
// retry, and the retry's own is no answer to the toggle that follows. Each toggle waits for its
// own answer, so the camera is left with nothing unread and the next read gets its own reply.
TEST_F(JavelinSequencePeer, ALateStatusReplyIsNoToggleAnswer) {
    ZRN_Clock::SetScale(10);
    m_far.SetState(true, true, true);
    m_far.SetNextStatusLate();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_CAMERA_POWER_SET, {3}));
    EXPECT_EQ((Commands_t{{0x03, 0}, {0x03, 0}, {0x06, 0x40}, {0x06, 0x40}}), Commands(m_far));
    EXPECT_TRUE(m_far.Power());
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_CAMERA_POWER_GET));
    int32_t power = 0;
    EXPECT_EQ(ZRN_STATUS_OK, Camera().GetCameraPower(power));
    EXPECT_EQ(1, power);
}

TEST_F(JavelinSequencePeer, ToggleWithoutAStatusEndsBad) {
    m_far.SetStatusWithoutData(true);
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, m_camera.Run(ZRN_MESSID_IRIS_ENABLED_SET, {1}));
    EXPECT_EQ((Commands_t{{0x03, 0}}), Commands(m_far));
    // A status request that is not answered ends the toggle with its time-out.
    ZRN_Clock::SetScale(20);
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, {1}));
}

// ----- Position lists -----

TEST_F(JavelinSequencePeer, PositionListSendsOneCommandPerAxis) {
    const uint32_t minus5 = static_cast<uint32_t>(-5);
    const struct {
        std::vector<uint32_t> list;
        ZRN_Status status;
        std::vector<uint8_t> motions;
    } cases[] = {
        {{0, 4, 1000, 0, 1, 1, 0, 0}, ZRN_STATUS_OK, {0x80, 0x01}},
        {{4, 1, 0, 0, 2, 4, minus5, 0, 3, 4, 7, 0}, ZRN_STATUS_OK, {0x82, 0x83, 0x04}},
        {{0, 4, minus5, 0, 1, 4, 9, 0, 2, 4, 0, 0, 4, 4, minus5, 0}, ZRN_STATUS_OK, {0xC0, 0xC1, 0x02, 0xC4}},
        {{1, 4, minus5, 0, 3, 4, minus5, 0, 4, 4, 3, 0}, ZRN_STATUS_OK, {0x81, 0xC3, 0x84}},
        {{5, 1, 0, 0, 6, 4, 10, 0}, ZRN_STATUS_OK, {0x00, 0x00}},
        {{0, 3, 0, 9000, 1, 2, 0, 100, 2, 5, 1, 1}, ZRN_STATUS_OK, {}},  // no Javelin command for these
        {{0, 4, 1, 0, 7, 1, 0, 0}, ZRN_STATUS_INVALID_PARAMETER, {}},
        {{0, 6, 0, 0}, ZRN_STATUS_INVALID_PARAMETER, {}},
        {{0, 4, 1}, ZRN_STATUS_INVALID_PARAMETER, {}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const auto& c = cases[i];
        m_far.ClearReadings();
        EXPECT_EQ(c.status, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, c.list)) << i;
        EXPECT_EQ(c.motions, m_far.Motions()) << i;
    }
    EXPECT_LE(1u, m_log.Count(L"<Javelin><PanRight><Sys><Adr=1>"));
}

TEST_F(JavelinSequencePeer, PositionListSendsEachCommandOnce) {
    ZRN_Clock::SetScale(10);
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {0, 4, 1, 0, 1, 4, 1, 0}));
    EXPECT_EQ(1u, m_far.Frames().size());  // one try, and the tilt is not sent
}

// ----- Reset -----

TEST_F(JavelinSequencePeer, ResetWithWaitProbesUntilTheCameraIsBack) {
    ZRN_Clock::SetScale(10);
    m_far.SetRestartTime(Ms(1500));
    // Outside the camera's queue, whose reopen after a reset would ask on its own.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.RunOutsideQueue(ZRN_MESSID_RESET, {1}));
    EXPECT_EQ(1, m_far.Resets());
    const auto commands = Commands(m_far);
    ASSERT_LE(3u, commands.size());
    EXPECT_EQ((std::pair<uint8_t, uint8_t>{0x02, 0x40}), commands.front());
    EXPECT_EQ((std::pair<uint8_t, uint8_t>{0x01, 0x00}), commands.back());  // the inquiry that was answered
    EXPECT_LE(1u, m_log.Count(L"RunGetModel step 3"));                        // asked while restarting

    // Without the wait flag only the reset goes out.
    m_far.SetRestartTime(Ms(0));
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.RunOutsideQueue(ZRN_MESSID_RESET, {0}));
    EXPECT_EQ((Commands_t{{0x02, 0x40}}), Commands(m_far));
}

TEST_F(JavelinSequencePeer, ResetOfACameraThatNeverReturnsEndsWithinTheBound) {
    Camera().GetCommParams()->SetResponseTimeout(1000);
    m_far.SetRestartTime(Ms(600000));
    // The reset's own reply comes at the camera's pace, with a whole second for it however busy
    // the machine (sped up, a reply that a loaded machine passed on late was taken for the first
    // inquiry's, and the reset ended with 303); the wait for the camera's return after it, all of
    // it unanswered, runs a hundred times faster.
    const uint32_t start = ZRN_Clock::GetTickCount();
    std::thread faster([&] {
        for (int i = 0; i < 30000 && m_log.Count(L"RunReset step 2") == 0; ++i) std::this_thread::sleep_for(Ms(2));
        ZRN_Clock::SetScale(100);
    });
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_RESET, {1}));
    faster.join();
    const uint32_t elapsed = ZRN_Clock::GetTickCount() - start;
    EXPECT_GE(elapsed, 90000u);
    // One more model get at most: every check that asked again came within the 90 s, and the
    // first one past them ended the reset.
    const ReturnWaitChecks checks =
        ChecksOfTheReturnWait(m_log, start, L"RunReset ", L"RunReset step 1", L"RunReset step 4", L"RunReset step 3",
                              L"RunReset step 4. --- TIME OUT Error. The camera did not return.");
    EXPECT_EQ(std::vector<uint32_t>{}, checks.lateAsks);
    EXPECT_TRUE(checks.givenUpAtTheLastCheck);
    EXPECT_GE(checks.givenUpAfter, 90000u);
    EXPECT_EQ(1u, m_log.Count(L"RunReset step 4. --- TIME OUT Error. The camera did not return."));
}

// ----- Camera pass-through -----

TEST_F(JavelinSequencePeer, PassThroughOnSavesPreset69AndOffSendsTheBlockCameraFrame) {
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PASS_THROUGH_SET, {1}));
    EXPECT_EQ((Commands_t{{0x05, 0xC4}}), Commands(m_far));
    EXPECT_TRUE(m_far.PassThrough());
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PASS_THROUGH_SET, {0}));
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0x81, 0x00, 0xFF}}), m_far.Frames());
    EXPECT_FALSE(m_far.PassThrough());
}

TEST_F(JavelinSequencePeer, PassThroughOffByBlockCameraType) {
    const struct {
        uint32_t type;
        size_t frames;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {9, 1}, {4, 0}, {0, 0}};
    for (const auto& c : cases) {
        m_far.ClearReadings();
        m_log.Clear();
        ZRN_Message* off = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&Camera(), ZRN_MESSID_PASS_THROUGH_SET, 0, off));
        // The stored type would make the camera read its defaults again; the operation runs first.
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.StoreRead(ZRN_MESSID_BLOCK_CAMERA_TYPE_GET, c.type, off)) << c.type;
        size_t disableFrames = 0;
        for (const auto& f : m_far.Frames()) disableFrames += f == std::vector<uint8_t>{0x81, 0x00, 0xFF};
        EXPECT_EQ(c.frames, disableFrames) << c.type;
        const std::wstring line = L"Javelin - Unknown block camera type " + std::to_wstring(c.type) +
                                  L"; please reboot the camera to disable pass-through mode.";
        EXPECT_EQ(c.frames == 0 ? 1u : 0u, m_log.Count(line)) << c.type;
    }
}

}  // namespace
