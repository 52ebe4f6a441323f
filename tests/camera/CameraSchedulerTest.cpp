/*
 * Drives a whole camera against a recording link and checks which messages its scheduler sends, in
 * what order, and what it reports back. A test opens the camera, often holds one message on the
 * link so that further requests pile up behind it, then releases the link and compares the
 * recorded sends with the expected ones. Answers arrive on another thread, so tests poll for an
 * idle camera before they look at results. The recorder, the clock and the message factory are
 * shared by all tests, which is why the fixture resets or registers them around each one. Ticks
 * come from a clock that a test can speed up.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include "CameraTestSupport.h"
#include "camera/CameraParameters.h"
#include "comm/MessageCallback.h"
#include "support/LogCapture.h"

using namespace cameratest;

namespace {

// Owns the camera of a test. The recorder is a singleton that outlives the camera, so it has to be
// in a known state before a test and be let go of afterwards.
class CameraScheduler : public testing::Test {
protected:
    void SetUp() override {
        RegisterProtocols();
        Recorder::Get().Reset();
    }
    void TearDown() override {
        // Held messages are released while their camera still exists, because they refer to it.
        // Only then is the camera destroyed and the recorder reset.
        Recorder::Get().ReleaseAll();
        m_camera.reset();
        Recorder::Get().Reset();
        ZRN_Clock::Reset();
    }

    // Replaces the camera of an earlier call, so references returned before become invalid. The
    // new camera is constructed before the old one is destroyed.
    TestCamera& MakeCamera(int32_t protocol = kRecordingProtocol, int32_t model = 8) {
        m_camera = std::make_unique<TestCamera>(protocol, model);
        return *m_camera;
    }
    // Opens the camera with its model known and waits until it has read everything.
    void Open(TestCamera& camera, int32_t model = 8, bool forget = true) {
        // A failed ASSERT in a void helper leaves only the helper, and the calling test carries
        // on. The model is set first so that the open does not have to ask for it.
        ASSERT_EQ(ZRN_STATUS_OK, camera.SetModelType(model));
        ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
        // Both conditions are needed: reading may be finished while a last message is still
        // running, and an idle moment alone does not prove that everything was read.
        ASSERT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
        // Most tests want only what they send themselves; the test of the open order keeps the
        // list by passing false.
        if (forget) Recorder::Get().ClearSends();
    }
    // Holds the next message on the link: a tour start queued on the camera.
    void Block(TestCamera& camera) {
        // The hold has to be on before the message is queued, otherwise the message could run
        // through before anything can line up behind it.
        Recorder::Get().SetHold(true);
        ZRN_Message* blocker = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&camera, ZRN_MESSID_TOUR_START, 0, blocker));
        ASSERT_EQ(ZRN_STATUS_OK, camera.QueueMessage(blocker));
        // Once the message is held, later requests are certain to find the link busy. The list is
        // then cleared so that the blocker does not appear among the sends a test compares.
        ASSERT_TRUE(WaitUntil([] { return Recorder::Get().HeldCount() == 1; }));
        Recorder::Get().ClearSends();
    }

    std::unique_ptr<TestCamera> m_camera;
};

std::vector<uint32_t> Repeat(uint32_t id, size_t n) { return std::vector<uint32_t>(n, id); }

}  // namespace

TEST_F(CameraScheduler, OpenReadsEverythingInItsOrderAndAnnouncesOnce) {
    LogCapture log;
    TestCamera& camera = MakeCamera();
    Open(camera, 8, false);

    // The exact sequence of message numbers. A change to the order in which the scheduler looks
    // for unread values shows up here first, so this list must change together with it.
    std::vector<uint32_t> expected = {17, 18, 211, 35, 38, 64, 225, 226, 231,  // defaults, properties, open reads
                                      100, 84, 33, 49, 71, 232, 233, 171, 167, 173, 175, 220, 177, 227, 229, 240,
                                      242, 189, 73,
                                      71,  // the maximum digital zoom changes the magnifications: zoom again
                                      187, 237, 191, 244, 193, 195, 197, 199, 202, 200, 205, 203, 216, 222, 234,
                                      248, 212};
    // These reads are sent once per item: 64 preset names, 5 identification lines and 8 tours.
    const std::vector<uint32_t> names = Repeat(131, 64), lines = Repeat(182, 5), tours = Repeat(145, 8);
    expected.insert(expected.end(), names.begin(), names.end());
    expected.push_back(132);
    expected.push_back(250);
    expected.insert(expected.end(), lines.begin(), lines.end());
    expected.insert(expected.end(), tours.begin(), tours.end());
    EXPECT_EQ(expected, Recorder::Get().Ids());

    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Reading camera state."));
    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Finished reading camera state."));
    // Each pair is a phase and its status: 2 when reading starts, 3 when it has finished. Each
    // must be reported exactly once.
    const std::vector<std::pair<int32_t, ZRN_Status>> states = {{2, ZRN_STATUS_OK}, {3, ZRN_STATUS_OK}};
    EXPECT_EQ(states, camera.m_callback.OpenStates());

    // Values read during the open.
    std::wstring name;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetPresetName(5, name));
    // The default name for index 5 would be "Preset 6", so this text proves that the name came
    // from the link.
    EXPECT_EQ(L"Text 5", name);
    int32_t red = 0, blue = 0;
    camera.GetWhiteBalanceGain(red, blue);
    EXPECT_EQ(40, red);
    EXPECT_EQ(60, blue);
    EXPECT_EQ(3500, camera.GetOpticalZoomMagnification());
    EXPECT_EQ(8, camera.GetCameraPresetCount());

    // A later pass finds nothing and announces nothing again.
    Recorder::Get().ClearSends();
    // Asks for another pass by hand. Values that have been read must not count as pending again,
    // or the camera would keep reading and would announce its open twice.
    ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
    ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle(); }));
    EXPECT_TRUE(Recorder::Get().Ids().empty());
    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Finished reading camera state."));
    EXPECT_EQ(2u, camera.m_callback.OpenStates().size());
}

TEST_F(CameraScheduler, ANewCameraHasEverythingUnread) {
    TestCamera& camera = MakeCamera();
    std::wstring name;
    // The getter fills in a usable default along with the unread state. Indexes start at 0 and the
    // names at 1, so index 63 is "Preset 64".
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetPresetName(0, name));
    EXPECT_EQ(L"Preset 1", name);
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetPresetName(63, name));
    EXPECT_EQ(L"Preset 64", name);
    // Unlike the preset names, the camera preset names are reported as OK without a read from the
    // link.
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetCameraPresetName(0, name));
    EXPECT_EQ(L"Cam Preset 1", name);
    int32_t value = 0;
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetVideoOutput(value));
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetBrightnessStatus());
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetAutoFocusStatus());
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetIrisPosition(value));
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetBlockCameraType(value));
    // The output is set even though nothing was read, so a caller has to look at the status before
    // using the type.
    EXPECT_EQ(0xFF, value);
    for (int32_t feature = 0; feature < ZRN_Camera::ZRN_FEATURE_COUNT; ++feature)
        EXPECT_FALSE(camera.IsFeatureSupported(feature)) << feature;
    EXPECT_FALSE(camera.IsBusy());
}

TEST_F(CameraScheduler, PendingWritesLeaveInTheirOrderOneAtATime) {
    TestCamera& camera = MakeCamera();
    Open(camera);
    Block(camera);

    // Every setter returns at once while a message runs; they are called in reverse order.
    struct Write {
        // Message number that the setter below is expected to put on the link.
        uint32_t id;
        std::function<ZRN_Status()> set;
    };
    // Listed in the order in which the scheduler must send them, not in the order of the calls. A
    // new setting belongs at the position where the scheduler checks it.
    const std::vector<Write> writes = {
        {99, [&] { return camera.SetAutoFocusEnabled(true); }},
        {83, [&] { return camera.SetAutoIrisEnabled(true); }},
        {112, [&] { return camera.MoveAxis(0, 3, 10, 100); }},
        {247, [&] { return camera.SetZoomSpeedNormalized(100); }},
        {170, [&] { return camera.SetBrightness(3); }},
        {166, [&] { return camera.SetIrType(1); }},
        {128, [&] { return camera.SavePreset(2); }},
        {251, [&] { return camera.SaveCameraPreset(1); }},
        {172, [&] { return camera.SetCameraPower(1); }},
        {215, [&] { return camera.SetWiper(1); }},
        {174, [&] { return camera.SetVideoOutput(1); }},
        {221, [&] { return camera.SetVideoOutputFormat(2); }},
        {176, [&] { return camera.SetWhiteBalance(7); }},
        {228, [&] { return camera.SetWhiteBalanceGain(0, 50); }},
        {230, [&] { return camera.SetExposureMode(2); }},
        {178, [&] { return camera.SetNorthOffset(1); }},
        {179, [&] { return camera.SetDirectionLabel(1); }},
        {180, [&] { return camera.SetPositionLabel(1); }},
        {196, [&] { return camera.SetDayNightMode(1); }},
        {198, [&] { return camera.SetLightLevel(3); }},
        {188, [&] { return camera.SetMaxAgc(100); }},
        {190, [&] { return camera.SetShutterSpeed(60); }},
        {245, [&] { return camera.SetSlowShutterMode(1); }},
        {192, [&] { return camera.SetDayShutterSpeed(60); }},
        {194, [&] { return camera.SetNightShutterSpeed(30); }},
        {186, [&] { return camera.SetImageStabilization(1); }},
        {238, [&] { return camera.SetEisPanTilt(true); }},
        {223, [&] { return camera.SetOnScreenMenu(0); }},
        {224, [&] { return camera.SendOnScreenMenuCommand(3); }},
        {235, [&] { return camera.SetMaintenanceMode(1); }},
        {241, [&] { return camera.SetDefogMode(1); }},
        {243, [&] { return camera.SetWideDynamicRangeMode(1); }},
        {249, [&] { return camera.SetPassThrough(true); }},
        {213, [&] { return camera.SetSerialNumber(L"SN-1"); }},
        {72, [&] { return camera.SetMaxDigitalZoom(1200); }},
        {201, [&] { return camera.SetPressureLimits(10, 20); }},
        {181, [&] { return camera.SetIdLineText(0, L"Line"); }},
    };
    std::vector<uint32_t> expected;
    // Calling from last to first rules out plain queueing as the reason for the result: a
    // first-in, first-out link would send the list backwards.
    for (auto it = writes.rbegin(); it != writes.rend(); ++it) EXPECT_EQ(ZRN_STATUS_OK, it->set()) << it->id;
    for (const Write& w : writes) expected.push_back(w.id);
    EXPECT_TRUE(Recorder::Get().Ids().empty());  // nothing overtook the running message

    // Runs one time more than there are writes, because the first release frees the blocker. Every
    // write has been put on the link by the end.
    for (size_t i = 0; i <= writes.size(); ++i) ASSERT_TRUE(Recorder::Get().ReleaseNext()) << i;
    std::vector<uint32_t> sent = Recorder::Get().Ids();
    ASSERT_GE(sent.size(), expected.size());
    // Reads that follow the writes may already be in the list, so only its beginning is compared.
    sent.resize(expected.size());
    EXPECT_EQ(expected, sent);
    // At no time were two messages on the link together.
    EXPECT_EQ(1u, Recorder::Get().MaxHeld());

    // Lets the held message and whatever follows it through, so that the camera can come to rest.
    Recorder::Get().ReleaseAll();
    ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle(); }));
}

// A setting holds one pending value, not a list of requests. While the link is busy a second call
// replaces the value of the first, and the same applies to the text of one identification line.
TEST_F(CameraScheduler, TwoSetsOfOneSettingSendTheLastValueOnce) {
    TestCamera& camera = MakeCamera();
    Open(camera);
    Block(camera);
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetCameraPower(1));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetCameraPower(2));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetIdLineText(1, L"first"));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetIdLineText(1, L"second"));
    Recorder::Get().ReleaseAll();
    ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle(); }));

    std::vector<Sent> power, line;
    // The sends are filtered by message because read-backs of the settings are recorded as well.
    for (const Sent& s : Recorder::Get().Sends()) {
        if (s.id == ZRN_MESSID_CAMERA_POWER_SET) power.push_back(s);
        if (s.id == ZRN_MESSID_ID_LINE_TEXT_SET) line.push_back(s);
    }
    ASSERT_EQ(1u, power.size());
    EXPECT_EQ(std::vector<uint32_t>{2}, power[0].args);
    ASSERT_EQ(1u, line.size());
    EXPECT_EQ(std::vector<std::wstring>{L"second"}, line[0].texts);
}

TEST_F(CameraScheduler, AReadWithoutValueYetIsReadAgainASecondLater) {
    TestCamera& camera = MakeCamera();
    Open(camera);
    // Runs the clock a hundred times faster, so the two waits of a second cost little real time.
    // The recorded ticks follow the fast clock and still show the full second.
    ScopedClockScale fast(100);
    int answered = 0;
    // The counter goes up only for power reads, since the message number is tested first. The
    // first read is answered as not ready and later ones normally.
    Recorder::Get().SetAnswer([&](RecordingMessage& m) {
        if (m.GetMessageId() == ZRN_MESSID_CAMERA_POWER_GET && answered++ == 0)
            m.SetResultStatus(0, ZRN_STATUS_COM_READ_STATUS_NOT_READ);
    });
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetCameraPower(2));
    ASSERT_TRUE(WaitUntil([&] { return camera.GetCameraPowerStatus() == ZRN_STATUS_OK && camera.IsIdle(); }));

    std::vector<Sent> sent = Recorder::Get().Sends();
    // One write, the read-back without a value, and the repeated read: nothing else may be sent,
    // and the write itself is not repeated.
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(ZRN_MESSID_CAMERA_POWER_SET, sent[0].id);
    EXPECT_EQ(ZRN_MESSID_CAMERA_POWER_GET, sent[1].id);
    EXPECT_EQ(ZRN_MESSID_CAMERA_POWER_GET, sent[2].id);
    // The write's read-back and the re-read of the unready value each wait a second.
    EXPECT_GE(sent[1].tick - sent[0].tick, 1000u);
    EXPECT_GE(sent[2].tick - sent[1].tick, 1000u);
    // The getter gives what was read back, not the 2 that was written.
    int32_t power = 0;
    camera.GetCameraPower(power);
    EXPECT_EQ(1, power);  // the recorder's answer
}

// Covers the retry limit for moves: the first send and nine repeats, after which the axis returns
// to a state from which the same move can be requested again.
TEST_F(CameraScheduler, APositionListThatKeepsTimingOutGoesOutTenTimes) {
    LogCapture log;
    TestCamera& camera = MakeCamera();
    Open(camera);
    Recorder::Get().SetAnswer([](RecordingMessage& m) {
        if (m.GetMessageId() == ZRN_MESSID_POSITION_LIST_SET) m.SetStatus(ZRN_STATUS_TIME_OUT);
    });
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(ZRN_CameraParameters::ZRN_AXIS_PAN, 3, 20, 9000));
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<uint32_t> ids = Recorder::Get().Ids();
        // Ten sends alone would not be enough, because an eleventh could still follow; the camera
        // must also be idle.
        return std::count(ids.begin(), ids.end(), ZRN_MESSID_POSITION_LIST_SET) == 10 && camera.IsIdle();
    }));
    const std::vector<uint32_t> ids = Recorder::Get().Ids();
    EXPECT_EQ(10, std::count(ids.begin(), ids.end(), ZRN_MESSID_POSITION_LIST_SET));
    // The log counts repeats, so its first entry is attempt 2 and the first send leaves no line.
    for (unsigned attempt = 2; attempt <= 10; ++attempt)
        EXPECT_EQ(1u, log.Count(L"SendPositionList failed - attempt " + std::to_wstring(attempt) + L" / 10")) << attempt;
    EXPECT_EQ(0u, log.Count(L"attempt 11 / 10"));
    EXPECT_EQ(0u, log.Count(L"attempt 1 / 10"));
    const std::vector<uint32_t> firstList = Recorder::Get().Sends()[0].args;
    // The axis comes first, then the arguments of MoveAxis in their order.
    EXPECT_EQ((std::vector<uint32_t>{0, 3, 20, 9000}), firstList);
    ZRN_CameraAxisState& pan = camera.GetAxisStates()[ZRN_CameraParameters::ZRN_AXIS_PAN];
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, pan.m_writeState.load());
    // Mode and speed go back to 0 when the move is given up, while the write state keeps the
    // reason for the failure.
    EXPECT_EQ(0, pan.m_mode.load());
    EXPECT_EQ(0, pan.m_speed.load()) << "a move given up holds its speed: the pad would not send it again";
}

TEST_F(CameraScheduler, AQueuedMessageThatFlushesAbortsTheQueue) {
    TestCamera& camera = MakeCamera();
    Open(camera);
    Block(camera);
    // Collects the progress reports of one message. It has to stay alive until that message has
    // reported for the last time.
    struct Progress : ZRN_MessageCallback {
        void OnProgress(uintptr_t, ZRN_Status status, int32_t phase, uint32_t, uint32_t percent) override {
            reports.push_back({status, phase, percent});
        }
        struct Report {
            ZRN_Status status;
            int32_t phase;
            uint32_t percent;
        };
        std::vector<Report> reports;
    };
    ZRN_Message* waiting = nullptr;
    ZRN_Message* flushing = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&camera, ZRN_MESSID_TOUR_STOP, 1, waiting));
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&camera, ZRN_MESSID_TOUR_STOP, 2, flushing));
    Progress observed;
    // The callback is attached before queueing, so that the message can report its end even if it
    // never reaches the link.
    waiting->SetCallback(&observed, 7, 0, 0, false);
    ASSERT_EQ(ZRN_STATUS_OK, camera.QueueMessage(waiting));
    // The flag must be set before the message is queued, since the queue is emptied during that
    // call.
    flushing->SetFlushQueues(true);
    ASSERT_EQ(ZRN_STATUS_OK, camera.QueueMessage(flushing));
    // There is no wait before this check: the aborted message reports within the QueueMessage call
    // of the other one, while the link is still held.
    ASSERT_EQ(1u, observed.reports.size());
    EXPECT_EQ(ZRN_STATUS_ABORT, observed.reports[0].status);
    EXPECT_EQ(1, observed.reports[0].phase);
    // An aborted message counts as complete, so an observer that waits for 100 percent is not left
    // hanging.
    EXPECT_EQ(100u, observed.reports[0].percent);

    Recorder::Get().ReleaseAll();
    ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle(); }));
    std::vector<Sent> sent = Recorder::Get().Sends();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(ZRN_MESSID_TOUR_STOP, sent[0].id);
    // Argument 2 identifies the flushing message. The loop below makes sure that the one with
    // argument 1 never went out, not even later.
    EXPECT_EQ(std::vector<uint32_t>{2}, sent[0].args);
    for (const Sent& s : sent) EXPECT_FALSE(s.id == ZRN_MESSID_TOUR_STOP && s.args == std::vector<uint32_t>{1});
}

// What a pass of the scheduler starts on the thread that asked for it (a queued message, a
// setting) starts once the camera's lock is left: the write it makes on an idle link then never
// holds the lock that the link's thread takes for the answer.
TEST_F(CameraScheduler, ItStartsTheNextMessageOutsideTheCameraLock) {
    TestCamera& camera = MakeCamera();
    Open(camera);
    // A recording message that notes how deeply the camera lock is held at the moment it is
    // started, and then starts as usual.
    struct Probe : RecordingMessage {
        ZRN_Status Start(uint32_t linkKey) override {
            *depth = owner->GetLock().GetDepth();
            return RecordingMessage::Start(linkKey);
        }
        ZRN_Camera* owner = nullptr;
        int* depth = nullptr;
    };
    // Starts at -1 so that a message which was never started cannot pass for one started without
    // the lock.
    int depth = -1;
    // Handed over by QueueMessage; the test does not delete it.
    auto* probe = new Probe;
    probe->owner = &camera;
    probe->depth = &depth;
    probe->SetCamera(&camera);
    probe->SetMessageId(ZRN_MESSID_TOUR_STOP);
    ASSERT_EQ(ZRN_STATUS_OK, camera.QueueMessage(probe));
    // Read without waiting, because an idle link makes QueueMessage start the message on this very
    // thread. A depth of 1 or more would mean that the start happened under the lock.
    EXPECT_EQ(0, depth);
    ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle(); }));
    const std::vector<uint32_t> ids = Recorder::Get().Ids();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ZRN_MESSID_TOUR_STOP, ids[0]);
}

// Opens a camera of the simulator's protocol instead of the recorder's, so its traffic is checked
// through the log. The announcements have to match those of a camera on the recording link.
TEST_F(CameraScheduler, ASimulatedCameraOpensOnTheWorker) {
    LogCapture log;
    TestCamera& camera = MakeCamera(7, 0);
    // The camera must accept model 0, the one the simulator is opened with.
    camera.m_acceptedModel = 0;
    Open(camera, 0);
    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Reading camera state."));
    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Finished reading camera state."));
    const std::vector<std::pair<int32_t, ZRN_Status>> states = {{2, ZRN_STATUS_OK}, {3, ZRN_STATUS_OK}};
    EXPECT_EQ(states, camera.m_callback.OpenStates());
    EXPECT_EQ(0u, log.Count(L"Open camera failed"));
    EXPECT_GT(log.Count(L"Simulator <-- PanGet"), 0u);
    // The simulator has no zoom range: the read is a read error, the open goes on.
    int32_t minimum = 0, maximum = 0;
    // A value that cannot be read keeps its error for whoever asks, but does not hold up the rest
    // of the open.
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, camera.GetPanLimits(minimum, maximum));
}

TEST_F(CameraScheduler, AModelGetOpensWithTheModelLine) {
    LogCapture log;
    TestCamera& camera = MakeCamera(7, 0);
    camera.m_acceptedModel = 0;
    // With true the camera asks for its model first, and the success line then names that model.
    // Open in the fixture sets the model itself and gets the line without a number.
    ASSERT_EQ(ZRN_STATUS_OK, camera.Reopen(true));
    ASSERT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
    EXPECT_EQ(1u, log.Count(L"Open camera model 0 succeeded; reading camera state."));
    EXPECT_EQ(1u, log.Count(L"Open camera succeeded.  Finished reading camera state."));
    ASSERT_FALSE(camera.m_callback.OpenStates().empty());
    // Only the first and last reports are compared here; the exact list is checked by the test
    // above.
    EXPECT_EQ(2, camera.m_callback.OpenStates().front().first);
    EXPECT_EQ(3, camera.m_callback.OpenStates().back().first);
}

TEST_F(CameraScheduler, TheWrongModelFailsTheOpen) {
    LogCapture log;
    TestCamera& camera = MakeCamera();
    camera.m_acceptedModel = 9;  // the recorder answers 8
    ASSERT_EQ(ZRN_STATUS_OK, camera.Reopen(true));
    // Waits for the first report instead of the end of reading, since an open that fails on the
    // model never gets as far as reading the state.
    ASSERT_TRUE(WaitUntil([&] { return !camera.m_callback.OpenStates().empty() && camera.IsIdle(); }));
    EXPECT_EQ(1u, log.Count(L"Failed to verify camera model"));
    EXPECT_EQ(1u, log.Count(L"The wrong model number was reported by the camera."));
    // The failure is the only report, with phase 0 and the reason. Neither 2 nor 3 may appear.
    const std::vector<std::pair<int32_t, ZRN_Status>> states = {{0, ZRN_STATUS_CAMERA_MODEL_INCORRECT}};
    EXPECT_EQ(states, camera.m_callback.OpenStates());
    EXPECT_FALSE(camera.IsBusy());
}

// While the camera's state is read, a command the camera refuses is told as the command's own
// failure and leaves the open as it was; a read that fails then fails the open, and is not told as
// a command.
TEST_F(CameraScheduler, ACommandRefusedWhileTheStateIsReadIsNoFailedOpen) {
    using Failure = CallbackRecorder::CommandFailure;
    using States = std::vector<std::pair<int32_t, ZRN_Status>>;
    const struct {
        const char* name;
        uint32_t failing;
        bool command;  // a preset recall given while the state is read
        // In the second case the failure, phase 0, stands between the start and the end of
        // reading. One read without an answer is reported, and the remaining values are still
        // read.
        States states;
        std::vector<Failure> told;
        size_t failedOpens;
    } cases[] = {
        {"a recall not carried out", ZRN_MESSID_PRESET_GOTO, true,
         {{2, ZRN_STATUS_OK}, {3, ZRN_STATUS_OK}}, {{ZRN_MESSID_PRESET_GOTO, ZRN_STATUS_TIME_OUT, L""}}, 0},
        {"a read not answered", ZRN_MESSID_TILT_GET, false,
         {{2, ZRN_STATUS_OK}, {0, ZRN_STATUS_TIME_OUT}, {3, ZRN_STATUS_OK}}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        TestCamera& camera = MakeCamera();
        // Copied into a local and captured by value, so the answer function holds its own number
        // and does not depend on the loop variable.
        const uint32_t failing = c.failing;
        Recorder::Get().SetAnswer([failing](RecordingMessage& m) {
            if (m.GetMessageId() == failing) m.SetStatus(ZRN_STATUS_TIME_OUT);
        });
        // The open of a connection (its model known) goes one message at a time up to its
        // announcement; the first read of the camera's state is then held.
        Recorder::Get().SetHold(true);
        ASSERT_EQ(ZRN_STATUS_OK, camera.SetModelType(8));
        ASSERT_EQ(ZRN_STATUS_OK, camera.Reopen(false));
        while (camera.m_callback.OpenStates().empty()) ASSERT_TRUE(Recorder::Get().ReleaseNext());
        // The first read of the state is now on the link, so a recall given below is certain to
        // fall into the reading phase.
        ASSERT_TRUE(WaitUntil([] { return Recorder::Get().HeldCount() == 1; }));
        ASSERT_FALSE(camera.IsReadingFinished());
        if (c.command) {
            ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(3));
        }
        Recorder::Get().ReleaseAll();
        ASSERT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
        EXPECT_EQ(c.states, camera.m_callback.OpenStates());
        EXPECT_EQ(c.told, camera.m_callback.CommandFailures());
        // The failed recall must leave no trace in the log as a failed open; only the unanswered
        // read does.
        EXPECT_EQ(c.failedOpens, log.Count(L"Open camera failed"));
        // Removes the hold and the recorded sends before the next case, which builds a new camera
        // in place of this one.
        Recorder::Get().Reset();
    }
}

TEST_F(CameraScheduler, AMessageThatCannotBeCreatedTakesItsFailedState) {
    TestCamera& camera = MakeCamera();
    // The open needs a working protocol, so the factory is changed only afterwards.
    Open(camera);
    // The link's protocol loses its messages: the write cannot be created.
    ZRN_MessageFactory::Unregister(kRecordingProtocol);
    // The row covers the whole range of message numbers, so reads fail to be created just as
    // writes do.
    const ZRN_MessageFactoryRow failing = ZRN_MessageFactory::Fail(kRecordingProtocol, 0, 0xFFFFFFFF,
                                                                   ZRN_STATUS_MALLOC_FAILED);
    ZRN_MessageFactory::Register(&failing, 1);
    // The write goes on to the next setting; its read-back cannot start either and ends the pass.
    EXPECT_EQ(ZRN_STATUS_MALLOC_FAILED, camera.SetCameraPower(1));
    EXPECT_EQ(ZRN_STATUS_MALLOC_FAILED, camera.SetBrightness(4));
    // Puts the working messages back for the retry below. The factory is shared, so leaving the
    // failing row in place would also affect later tests.
    RecordingMessage::Register();
    ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle(); }));
    ZRN_Status state = ZRN_STATUS_OK;
    ASSERT_EQ(ZRN_STATUS_OK, camera.GetWriteStateOf(ZRN_MESSID_CAMERA_POWER_SET, state));
    // The allocation failure itself is returned by the setter. The setting keeps the general write
    // error, and its read-back likewise keeps a read error.
    EXPECT_EQ(ZRN_STATUS_COM_WRITE_STATUS_WRITE_ERROR, state);
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, camera.GetCameraPowerStatus());
    ASSERT_EQ(ZRN_STATUS_OK, camera.GetWriteStateOf(ZRN_MESSID_BRIGHTNESS_SET, state));
    EXPECT_EQ(ZRN_STATUS_COM_WRITE_STATUS_WRITE_ERROR, state);
    EXPECT_FALSE(camera.IsBusy());
    const std::vector<int32_t> settings = camera.m_callback.Settings();
    // Observers are told about both settings even though nothing was sent, so a display can show
    // the failure.
    EXPECT_NE(settings.end(), std::find(settings.begin(), settings.end(), ZRN_Camera::ZRN_SETTING_CAMERA_POWER));
    EXPECT_NE(settings.end(), std::find(settings.begin(), settings.end(), ZRN_Camera::ZRN_SETTING_BRIGHTNESS));
    // A later request retries the write.
    Recorder::Get().ClearSends();
    // A write error is not final: a new request makes the setting pending again, even with the
    // same value.
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetCameraPower(1));
    ASSERT_TRUE(WaitUntil([&] { return camera.IsIdle(); }));
    const std::vector<uint32_t> ids = Recorder::Get().Ids();
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), ZRN_MESSID_CAMERA_POWER_SET));
}
