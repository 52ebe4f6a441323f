// Moves of a Cohu camera opened through its own scheduler, against the far camera on loopback:
// a move that would start from a position the camera did not report does not go out and leaves
// nothing behind for the next command, and a move sent again after a time-out starts from where
// the camera stood, not from the target of the try that got no answer. A preset recall puts the
// camera at that preset only once the camera answered it.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include "CohuCameraHarness.h"
#include "camera/MessageIds.h"
#include "core/Clock.h"
#include "support/LogCapture.h"

using namespace cohutest;

namespace {

constexpr int32_t kCohuPan = ZRN_CameraParameters::ZRN_AXIS_PAN;
constexpr int32_t kCohuTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;
constexpr int32_t kCohuZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;
constexpr int32_t kCohuFocus = ZRN_CameraParameters::ZRN_AXIS_FOCUS;

// Polls until the condition holds, for at most thirty real seconds.
bool CohuEventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        DrainWorker();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// The commands the far camera took that begin with the text (and have the length given, 0 any).
std::vector<std::string> CommandsOf(FarCamera& far, const std::string& prefix, size_t length = 0) {
    std::vector<std::string> out;
    for (const std::string& c : far.Commands())
        if (c.compare(0, prefix.size(), prefix) == 0 && (length == 0 || c.size() == length)) out.push_back(c);
    return out;
}

// A Cohu camera object linked to a far camera over UDP and opened through its scheduler.
class CohuMoveStateCamera {
public:
    CohuMoveStateCamera() {
        // The camera's reads after a move come a tenth of a second later, its idle re-read of a
        // position at read error after two seconds (the linked camera puts the clock back).
        ZRN_Clock::SetScale(10);
        m_linked.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_PAN,
                                       ZRN_Camera::ZRN_FEATURE_TILT, ZRN_Camera::ZRN_FEATURE_PRESETS});
    }
    bool Open(FarCamera& far) {
        if (!m_linked.LinkUdp(far)) return false;
        // A reply the far camera does not send is given up after 300 ms of real time.
        Camera().GetCommParams()->SetResponseTimeout(3000);
        if (Camera().Reopen(true) != ZRN_STATUS_OK) return false;
        return CohuEventually([&] { return Camera().IsReadingFinished() && Idle(); });
    }
    CohuCamera& Camera() { return m_linked.Camera(); }
    ZRN_CameraAxisState& Axis(int32_t axis) { return m_linked.Params().GetAxis(axis); }
    bool Idle() { return !Camera().IsBusy() && Camera().GetChildCount() == 0; }
    // Idle, with no command of the axis pending or in flight.
    bool Settled(int32_t axis) { return Idle() && Axis(axis).m_mode == 0; }
    // The status of the last position list the camera got back.
    ZRN_Status LastListStatus() {
        ZRN_Status status = ZRN_STATUS_INTERNAL_ERROR;
        for (const auto& [id, st] : Camera().Finished())
            if (id == ZRN_MESSID_POSITION_LIST_SET) status = st;
        return status;
    }

private:
    LinkedCamera m_linked{6};
};

class CohuMoveStatePeer : public ::testing::Test {
protected:
    void SetUp() override { m_log.Log().SetCategoryMask(0x3FFFF); }
    void TearDown() override {
        if (!HasFailure()) return;
        for (const std::wstring& line : m_log.Texts()) fprintf(stderr, "log: %ls\n", line.c_str());
    }

    LogCapture m_log;
};

// A far camera that answers its commands but not the query of the axis's position: a move that
// would start from that position (a relative move or a step, and an absolute pan, whose command
// carries the tilt where it stands) is refused, sends nothing and ends the list with the axis's
// read state. Once the camera answers the query again and the position was read, the user's next
// command (the focus, far and stop) sends only itself, and the refusal is not logged again.
TEST_F(CohuMoveStatePeer, ARefusedMoveIsNotSentWithTheNextCommand) {
    const struct {
        const char* name;
        std::string query;      // the query that goes unanswered
        int32_t axis, mode, position;
        std::wstring refusal;   // what the log says
        int32_t unknown;        // the axis whose position the move needs
        std::string command;    // the command that must not go out
        size_t length;
    } cases[] = {
        {"relative pan", "cPS", kCohuPan, 2, 500,
         L"the pan position was not read from the camera; the pan and tilt move is not sent", kCohuPan, "cp", 10},
        {"absolute pan", "cPS", kCohuPan, 3, 9000,
         L"the tilt position was not read from the camera; the pan and tilt move is not sent", kCohuTilt, "cp", 10},
        {"relative tilt", "cPS", kCohuTilt, 2, -300,
         L"the pan position was not read from the camera; the pan and tilt move is not sent", kCohuPan, "cp", 10},
        {"relative zoom", "V?", kCohuZoom, 2, 200,
         L"the zoom position was not read from the camera; the zoom move is not sent", kCohuZoom, "v", 7},
        {"zoom step", "V?", kCohuZoom, 5, 200,
         L"the zoom position was not read from the camera; the zoom move is not sent", kCohuZoom, "v", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        FarCamera far;
        far.SetPanTilt(100, 20);
        far.SetIgnored({c.query});
        CohuMoveStateCamera camera;
        ASSERT_TRUE(camera.Open(far));
        ASSERT_TRUE(CohuEventually([&] {
            return camera.Idle() && camera.Axis(c.unknown).m_readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
        }));
        ASSERT_FALSE(camera.Camera().IsPositionKnown(c.unknown));
        far.ClearReadings();

        ASSERT_EQ(ZRN_STATUS_OK, camera.Camera().MoveAxis(c.axis, c.mode, 0, c.position));
        ASSERT_TRUE(CohuEventually([&] { return m_log.Count(c.refusal) == 1 && camera.Settled(c.axis); }))
            << "mode " << camera.Axis(c.axis).m_mode << " write " << camera.Axis(c.axis).m_writeState;
        EXPECT_TRUE(CommandsOf(far, c.command, c.length).empty());
        // The list ends with the axis's read state: not read (a move marks it to be read again) or
        // read error.
        const ZRN_Status list = camera.LastListStatus();
        EXPECT_TRUE(list == ZRN_STATUS_COM_READ_STATUS_NOT_READ || list == ZRN_STATUS_COM_READ_STATUS_READ_ERROR)
            << list;
        EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN, camera.Axis(c.axis).m_writeState.load());
        EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_IN_PROGRESS, camera.Axis(c.axis).m_writeState.load());

        // The camera answers again: the controller reads the position by itself while idle.
        far.SetIgnored({});
        ASSERT_TRUE(CohuEventually([&] { return camera.Camera().IsPositionKnown(c.unknown) && camera.Idle(); }));
        far.ClearReadings();
        ASSERT_EQ(ZRN_STATUS_OK, camera.Camera().MoveAxis(kCohuFocus, 4, 0xFFFF, 0));
        ASSERT_TRUE(CohuEventually([&] { return camera.Idle(); }));
        ASSERT_EQ(ZRN_STATUS_OK, camera.Camera().MoveAxis(kCohuFocus, 1, 0, 0));
        ASSERT_TRUE(CohuEventually([&] { return camera.Settled(kCohuFocus); }));
        EXPECT_EQ(1u, CommandsOf(far, "FF").size());
        EXPECT_EQ(1u, CommandsOf(far, "FS").size());
        EXPECT_TRUE(CommandsOf(far, c.command, c.length).empty()) << "the refused move went out with the focus";
        EXPECT_EQ(1u, m_log.Count(c.refusal)) << "the refusal came again with a later command";
        EXPECT_EQ(1000, camera.Camera().GetPan());
        EXPECT_EQ(100, far.Pan());
    }
}

// The camera carries out a relative pan but its acknowledgement is lost: the list is sent again
// and moves the camera to the same place, worked out from where the camera was reported to stand
// (the target of the try that got no answer is not taken for the camera's position).
TEST_F(CohuMoveStatePeer, AMoveSentAgainAfterATimeOutStartsFromWhereTheCameraStood) {
    FarCamera far;
    far.SetPanTilt(100, 20);
    CohuMoveStateCamera camera;
    ASSERT_TRUE(camera.Open(far));
    ASSERT_TRUE(camera.Camera().IsPositionKnown(kCohuPan));
    ASSERT_EQ(1000, camera.Camera().GetPan());
    far.ClearReadings();
    far.SetIgnoredTimes("cp", 1);
    ASSERT_EQ(ZRN_STATUS_OK, camera.Camera().MoveAxis(kCohuPan, 2, 0, 500));
    ASSERT_TRUE(CohuEventually([&] { return camera.Settled(kCohuPan) && CommandsOf(far, "cp", 10).size() >= 2; }));
    EXPECT_EQ((std::vector<std::string>{"cp01500020", "cp01500020"}), CommandsOf(far, "cp", 10));
    EXPECT_EQ(1u, m_log.Count(L"SendPositionList failed - attempt"));
    EXPECT_EQ(ZRN_STATUS_OK, camera.Axis(kCohuPan).m_writeState.load());
    EXPECT_EQ(150, far.Pan());
    ASSERT_TRUE(CohuEventually([&] { return camera.Axis(kCohuPan).m_readState == ZRN_STATUS_OK && camera.Idle(); }));
    EXPECT_EQ(1500, camera.Camera().GetPan());
}

// A continuous zoom and its stop on a camera that no longer answers the pan and tilt query: pan and
// tilt, which no answer gave, stay unknown (the zoom, whose query is answered, is read again after
// the stop); the camera keeps reading them while idle, and a relative pan is still refused.
TEST_F(CohuMoveStatePeer, AContinuousMoveMarksNoAxisReadThatNoAnswerGave) {
    const std::wstring refusal = L"the pan position was not read from the camera; the pan and tilt move is not sent";
    FarCamera far;
    far.SetPanTilt(100, 20);
    far.SetIgnored({"cPS"});
    CohuMoveStateCamera camera;
    ASSERT_TRUE(camera.Open(far));
    const auto failed = [&](int32_t axis) {
        return camera.Axis(axis).m_readState == ZRN_STATUS_COM_READ_STATUS_READ_ERROR;
    };
    ASSERT_TRUE(CohuEventually([&] { return camera.Idle() && failed(kCohuPan) && failed(kCohuTilt); }));
    ASSERT_TRUE(camera.Camera().IsPositionKnown(kCohuZoom));

    ASSERT_EQ(ZRN_STATUS_OK, camera.Camera().MoveAxis(kCohuZoom, 4, 0xFFFF, 0));
    ASSERT_TRUE(CohuEventually([&] { return camera.Idle(); }));
    ASSERT_EQ(ZRN_STATUS_OK, camera.Camera().MoveAxis(kCohuZoom, 1, 0, 0));
    ASSERT_TRUE(CohuEventually([&] {
        return camera.Settled(kCohuZoom) && camera.Axis(kCohuZoom).m_readState == ZRN_STATUS_OK;
    }));
    // Idle again: the camera reads the failed positions again at the idle pace.
    const size_t again = m_log.Count(L"again while the camera is idle");
    ASSERT_TRUE(CohuEventually([&] { return m_log.Count(L"again while the camera is idle") > again; }));
    for (int32_t axis : {kCohuPan, kCohuTilt}) {
        EXPECT_FALSE(camera.Camera().IsPositionKnown(axis)) << axis;
        EXPECT_NE(ZRN_STATUS_OK, camera.Axis(axis).m_readState.load()) << axis;
    }
    EXPECT_TRUE(camera.Camera().IsPositionKnown(kCohuZoom));
    EXPECT_EQ(1u, CommandsOf(far, "cZ").size());
    EXPECT_EQ(1u, CommandsOf(far, "ZS").size());

    // A step is worked out from no position the camera did not report.
    ASSERT_TRUE(CohuEventually([&] { return camera.Idle(); }));
    far.ClearReadings();
    ASSERT_EQ(ZRN_STATUS_OK, camera.Camera().MoveAxis(kCohuPan, 2, 0, 500));
    ASSERT_TRUE(CohuEventually([&] { return m_log.Count(refusal) == 1 && camera.Settled(kCohuPan); }));
    EXPECT_TRUE(CommandsOf(far, "cp", 10).empty());
}

// Presets: the camera stands at a preset once it answered the save or the recall; a recall or a
// save that the camera did not answer (its command given up after its tries) fails and does not
// put the camera at the preset asked for.
TEST_F(CohuMoveStatePeer, TheCameraStandsAtAPresetOnlyOnceItAnswered) {
    FarCamera far;
    far.SetPanTilt(100, 20);
    CohuMoveStateCamera camera;
    ASSERT_TRUE(camera.Open(far));
    CohuCamera& c = camera.Camera();
    const auto current = [&] {
        int32_t preset = -1;
        return c.GetCurrentPreset(preset) == ZRN_STATUS_OK ? preset : -1;
    };
    const auto finished = [&](uint32_t id) {
        size_t n = 0;
        for (const auto& done : c.Finished()) n += done.first == id;
        return n;
    };
    const auto lastStatus = [&](uint32_t id) {
        ZRN_Status status = ZRN_STATUS_INTERNAL_ERROR;
        for (const auto& [doneId, st] : c.Finished())
            if (doneId == id) status = st;
        return status;
    };
    const auto run = [&](uint32_t id, const std::function<ZRN_Status()>& operation) {
        const size_t before = finished(id);
        ASSERT_EQ(ZRN_STATUS_OK, operation());
        ASSERT_TRUE(CohuEventually([&] { return finished(id) > before && camera.Idle(); }));
    };
    run(ZRN_MESSID_PRESET_SAVE, [&] { return c.SavePreset(1); });
    EXPECT_EQ(1, current());
    run(ZRN_MESSID_PRESET_SAVE, [&] { return c.SavePreset(2); });
    run(ZRN_MESSID_PRESET_GOTO, [&] { return c.GotoPreset(1); });
    EXPECT_EQ(1, current());

    // Neither the recall nor the save is answered. The camera stays at preset 1, which its status
    // may tell meanwhile: the controller shows no preset, or that one, never the one asked for.
    far.SetIgnored({"H", "P"});
    run(ZRN_MESSID_PRESET_GOTO, [&] { return c.GotoPreset(2); });
    EXPECT_NE(2, current());
    EXPECT_EQ(2, c.GetLastGotoPreset()) << "the recall asked for";
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, lastStatus(ZRN_MESSID_PRESET_GOTO));
    run(ZRN_MESSID_PRESET_SAVE, [&] { return c.SavePreset(3); });
    EXPECT_NE(3, current());
    EXPECT_NE(ZRN_STATUS_OK, lastStatus(ZRN_MESSID_PRESET_SAVE));

    // Answered again: the recall puts the camera at the preset.
    far.SetIgnored({});
    run(ZRN_MESSID_PRESET_GOTO, [&] { return c.GotoPreset(2); });
    EXPECT_EQ(2, current());
}

}  // namespace
