/*
 * Checks how the user's commands (moves, presets, tours, zones, menu) turn into messages, and how
 * positions and speeds are clamped and scaled. Tests of merging and order hold the link with
 * Block, give their commands, call Unblock and compare the Recorder's sends with the expected
 * ones. What waits meanwhile is kept in the camera, per axis for moves and per row for presets and
 * zones, so the order of sending can differ from the order of the calls. A position list carries
 * four numbers per axis: axis, mode, speed and position.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>
#include "CameraFixture.h"
#include "camera/CameraParameters.h"
#include "support/LogCapture.h"

using namespace cameratest;

namespace {
// The axis numbers are also the first number of an axis in a sent list: pan 0, tilt 1, zoom 2,
// focus 3, iris 4.
constexpr int32_t kPan = ZRN_CameraParameters::ZRN_AXIS_PAN;
constexpr int32_t kZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;
constexpr int32_t kIris = ZRN_CameraParameters::ZRN_AXIS_IRIS;
}  // namespace

class CameraMotion : public CameraFixture {};

TEST_F(CameraMotion, RelativeMovesAddUpBeforeTheListGoesOut) {
    TestCamera& camera = OpenCamera();
    Block(camera);
    EXPECT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kPan, 2, 10, 500));
    // Positions of mode 2 add up while they wait: 500 - 200 = 300. The speed is not added but
    // taken from the later call, so the list carries 12.
    EXPECT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kPan, 2, 12, -200));
    EXPECT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kZoom, 3, 127, 800));
    Unblock(camera);
    const std::vector<Sent> lists = SentWithId(ZRN_MESSID_POSITION_LIST_SET);
    // Pan and zoom were given in separate calls but share one list.
    ASSERT_EQ(1u, lists.size());
    // Per axis in axis order: axis, mode, speed, position.
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 12, 300, 2, 3, 127, 800}), lists[0].args);
    // Sent commands are done: the axes have no mode any more.
    ZRN_CameraAxisState* axes = camera.GetAxisStates();
    EXPECT_EQ(0, axes[kPan].m_mode.load());
    EXPECT_EQ(ZRN_STATUS_OK, axes[kPan].m_writeState.load());
    int32_t preset = 0;
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, camera.GetCurrentPreset(preset));  // a move leaves the preset
    EXPECT_EQ(-1, preset);
}

TEST_F(CameraMotion, ARefusedCommandKeepsTheOnesBeforeIt) {
    TestCamera& camera = OpenCamera();
    // Axis 7 does not exist. MoveAxes stops there: the pan command before it is kept and sent, the
    // zoom command after it is not.
    const ZRN_Camera::ZRN_stMotionCommand commands[] = {{kPan, 3, 5, 1000}, {7, 3, 5, 1000}, {kZoom, 3, 5, 400}};
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.MoveAxes(commands, 3));
    // Mode 6 is refused too, and the refusal leaves the pan command given before it unchanged.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.MoveAxis(kPan, 6, 0, 0));
    Settle(camera);
    const std::vector<Sent> lists = SentWithId(ZRN_MESSID_POSITION_LIST_SET);
    ASSERT_EQ(1u, lists.size());
    EXPECT_EQ((std::vector<uint32_t>{0, 3, 5, 1000}), lists[0].args);
}

// What the user does while the link is busy with another message: each list that then goes out,
// oldest first (per axis in axis order: axis, mode, speed, position), or a tour's messages. A
// move and its stop both go out, in turn, however short the press, and each click of an arrow is
// a step of its own; what stands for the same thing (a held control's newer speed, a newer
// target) becomes one command.
TEST_F(CameraMotion, WhatTheUserDidWhileTheLinkWasBusyGoesOutInItsOrder) {
    constexpr int32_t kTilt = ZRN_CameraParameters::ZRN_AXIS_TILT;
    constexpr int32_t kFocus = ZRN_CameraParameters::ZRN_AXIS_FOCUS;
    using Lists = std::vector<std::vector<uint32_t>>;
    // Sent arguments are unsigned, so a negative speed or step is compared in its wrapped form:
    // -100 is 4294967196.
    const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
    const struct Case {
        const char* name;
        std::function<void(TestCamera&)> act;
        Lists lists;
        std::vector<uint32_t> others;  // the messages that are no list, in their order
    } cases[] = {
        {"a press of the Lens panel's zoom in and its release",
         [](TestCamera& c) {
             // Mode 4 moves at a speed until told otherwise and mode 1 stops. They do not merge,
             // or a short press would send nothing but its stop.
             c.MoveAxis(kZoom, 4, 0x8000, 0);
             c.MoveAxis(kZoom, 1, 0, 0);
         },
         {{2, 4, 0x8000, 0}, {2, 1, 0, 0}},
         {}},
        {"two short presses of focus near",
         [](TestCamera& c) {
             for (int i = 0; i < 2; ++i) {
                 c.MoveAxis(kFocus, 4, -65535, 0);
                 c.MoveAxis(kFocus, 1, 0, 0);
             }
         },
         {{3, 4, u(-65535), 0}, {3, 1, 0, 0}, {3, 4, u(-65535), 0}, {3, 1, 0, 0}},
         {}},
        {"the pad pressed right of its centre and let go (pan and tilt, then their stops)",
         [](TestCamera& c) {
             // Tilt at speed 0 goes out as a stop, mode 1. The release then asks for the same stop
             // again, so the second list holds pan alone.
             c.MoveAxesList({{kPan, 4, 40000, 0}, {kTilt, 4, 0, 0}});
             c.MoveAxesList({{kPan, 1, 0, 0}, {kTilt, 1, 0, 0}});
         },
         {{0, 4, 40000, 0, 1, 1, 0, 0}, {0, 1, 0, 0}},
         {}},
        {"the pad held and dragged, then let go: the newest speed, then the stop",
         [](TestCamera& c) {
             // Three speeds for one held control merge into the newest, 30000, but the stop after
             // them stays a command of its own.
             for (int32_t speed : {10000, 20000, 30000}) c.MoveAxis(kPan, 4, speed, 0);
             c.MoveAxis(kPan, 1, 0, 0);
         },
         {{0, 4, 30000, 0}, {0, 1, 0, 0}},
         {}},
        {"a stop, then the next press and its release",
         [](TestCamera& c) {
             // The first stop may not be swallowed by the press after it, so three lists go out.
             c.MoveAxis(kZoom, 1, 0, 0);
             c.MoveAxis(kZoom, 4, 0x4000, 0);
             c.MoveAxis(kZoom, 1, 0, 0);
         },
         {{2, 1, 0, 0}, {2, 4, 0x4000, 0}, {2, 1, 0, 0}},
         {}},
        {"three clicks of the pad's left arrow: a step each", [](TestCamera& c) {
             // Unlike the relative moves of mode 2, steps of mode 5 are not added up: three clicks
             // give three lists of -100, not one of -300.
             for (int i = 0; i < 3; ++i) c.MoveAxis(kPan, 5, 0, -100);
         },
         {{0, 5, 0, u(-100)}, {0, 5, 0, u(-100)}, {0, 5, 0, u(-100)}},
         {}},
        {"the Exposure panel's iris slider dragged: its newest position", [](TestCamera& c) {
             // A position of mode 3 is a target, so the newest one, 30, replaces those that still
             // wait.
             for (int32_t position : {10, 20, 30}) c.MoveAxis(kIris, 3, 0, position);
         },
         {{4, 3, 0, 30}},
         {}},
        {"Start Tour and Stop Tour of the Tour/Preset bar", [](TestCamera& c) {
             c.StartTour(1);
             c.StopTour(1);
         },
         {},
         {ZRN_MESSID_TOUR_START, ZRN_MESSID_TOUR_STOP}},
    };
    // One camera serves all the rows, so each row has to end idle and with the record cleared.
    TestCamera& camera = OpenCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block(camera);
        c.act(camera);
        Unblock(camera);
        Lists lists;
        std::vector<uint32_t> others;
        // Messages of other kinds, such as reads that follow a move, are left out of the
        // comparison.
        for (const Sent& sent : Recorder::Get().Sends()) {
            if (sent.id == ZRN_MESSID_POSITION_LIST_SET)
                lists.push_back(sent.args);
            else if (sent.id == ZRN_MESSID_TOUR_START || sent.id == ZRN_MESSID_TOUR_STOP)
                others.push_back(sent.id);
        }
        EXPECT_EQ(c.lists, lists);
        EXPECT_EQ(c.others, others);
        // No axis may be left with a command that still waits to be written, or it would go out in
        // the next row.
        for (int32_t axis = 0; axis < ZRN_CameraParameters::ZRN_AXIS_COUNT; ++axis)
            EXPECT_NE(ZRN_STATUS_COM_WRITE_STATUS_NOT_WRITTEN, camera.GetAxisStates()[axis].m_writeState.load()) << axis;
        Recorder::Get().ClearSends();
    }
}

// A user who presses far faster than the camera answers queues no minutes of moves: past
// MAX_EARLIER_MOVES commands of an axis that wait, a newer one takes the place of the newest, as
// the log says, and the last thing the camera gets is the stop of the last release.
TEST_F(CameraMotion, PressesFarFasterThanTheCameraAnswersEndWithTheLastStop) {
    LogCapture log;
    TestCamera& camera = OpenCamera();
    Block(camera);
    // 20 presses with their releases are 40 commands for one axis, more than may wait.
    for (int i = 0; i < 20; ++i) {
        camera.MoveAxis(kZoom, 4, 0x8000, 0);
        camera.MoveAxis(kZoom, 1, 0, 0);
    }
    Unblock(camera);
    const std::vector<Sent> lists = SentWithId(ZRN_MESSID_POSITION_LIST_SET);
    // The limit counts the commands that wait ahead of the newest one, which adds the one list
    // more.
    ASSERT_EQ(ZRN_Camera::MAX_EARLIER_MOVES + 1, lists.size());
    const std::vector<uint32_t> move = {2, 4, 0x8000, 0}, stop = {2, 1, 0, 0};
    // Moves and stops alternate, starting with a move. The last list must be a stop whether the
    // number of lists is odd or even, because newer commands replace the newest one that waits.
    for (size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(i % 2 == 0 && i + 1 < lists.size() ? move : stop, lists[i].args) << i;
    EXPECT_GT(log.Count(L"commands of axis 2 wait to go out"), 0u);
}

// A read that waits for its answer holds up the user's commands only until that answer: a zoom
// press and its release, or a tour's start, go out right after it, before the reads still to come.
TEST_F(CameraMotion, TheUsersCommandsGoOutRightAfterTheReadInFlight) {
    // With these three features the camera reads pan, tilt and zoom after a recall, so reads are
    // still to come when the first is held.
    TestCamera& camera = OpenCamera(8, {ZRN_Camera::ZRN_FEATURE_PAN, ZRN_Camera::ZRN_FEATURE_TILT,
                                        ZRN_Camera::ZRN_FEATURE_ZOOM});
    ScopedClockScale fast(100);  // the reads after a recall come a second later
    const std::vector<uint32_t> positionReads = {ZRN_MESSID_PAN_GET, ZRN_MESSID_TILT_GET, ZRN_MESSID_ZOOM_GET};
    const auto isRead = [&](uint32_t id) {
        return std::find(positionReads.begin(), positionReads.end(), id) != positionReads.end();
    };
    const struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::vector<uint32_t>> next;  // the id and the arguments of each message after the read
    } cases[] = {
        {"a press of zoom in and its release",
         [&] {
             camera.MoveAxis(kZoom, 4, 0x8000, 0);
             camera.MoveAxis(kZoom, 1, 0, 0);
         },
         {{ZRN_MESSID_POSITION_LIST_SET, 2, 4, 0x8000, 0}, {ZRN_MESSID_POSITION_LIST_SET, 2, 1, 0, 0}}},
        {"Start Tour", [&] { camera.StartTour(2); }, {{ZRN_MESSID_TOUR_START, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row's recall may still have reads to finish, and these would end up in this
        // row's record.
        Settle(camera);
        Recorder::Get().ClearSends();
        // A recall, answered; the first of the reads after it is held.
        Recorder::Get().SetHold(true);
        ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(0));
        ASSERT_TRUE(WaitUntil([] { return Recorder::Get().HeldCount() == 1; }));
        ASSERT_EQ(ZRN_MESSID_PRESET_GOTO, Recorder::Get().Ids().back());
        // Answers the recall alone. The hold stays on, so the first read after it is caught in
        // turn.
        ASSERT_TRUE(Recorder::Get().ReleaseNext());
        ASSERT_TRUE(WaitUntil([] { return Recorder::Get().HeldCount() == 1; }));
        ASSERT_TRUE(isRead(Recorder::Get().Ids().back())) << Recorder::Get().Ids().back();
        // The number of messages sent so far is also the index of the first one after the held
        // read, where the comparison below starts.
        const size_t read = Recorder::Get().Ids().size();

        c.act();
        Unblock(camera);
        const std::vector<Sent> sends = Recorder::Get().Sends();
        std::vector<std::vector<uint32_t>> next;
        // Takes as many messages as the row expects and puts the id in front of the arguments, so
        // one comparison covers both.
        for (size_t i = read; i < sends.size() && next.size() < c.next.size(); ++i) {
            next.push_back({sends[i].id});
            next.back().insert(next.back().end(), sends[i].args.begin(), sends[i].args.end());
        }
        EXPECT_EQ(c.next, next);
        // Whatever follows the user's commands must be the postponed position reads and nothing
        // else.
        for (size_t i = read + c.next.size(); i < sends.size(); ++i) EXPECT_TRUE(isRead(sends[i].id)) << sends[i].id;
    }
}

TEST_F(CameraMotion, AnIrisMoveMarksTheExposureReadsAndSendsOneAxis) {
    // Each of these features has one exposure read of its own, so a single iris move leads to four
    // messages: the list and three reads.
    TestCamera& camera = OpenCamera(8, {ZRN_Camera::ZRN_FEATURE_BRIGHTNESS, ZRN_Camera::ZRN_FEATURE_MAX_AGC,
                                        ZRN_Camera::ZRN_FEATURE_IRIS_POSITION});
    ScopedClockScale fast(100);  // the reads follow a second after the move
    EXPECT_EQ(ZRN_STATUS_OK, camera.MoveAxis(kIris, 3, 0, 50));
    ASSERT_TRUE(WaitUntil([&] { return Recorder::Get().Ids().size() == 4 && camera.IsIdle(); }));
    const std::vector<uint32_t> ids = Recorder::Get().Ids();
    EXPECT_EQ(ZRN_MESSID_POSITION_LIST_SET, ids[0]);
    EXPECT_EQ((std::vector<uint32_t>{4, 3, 0, 50}), Recorder::Get().Sends()[0].args);
    // Only the exposure reads whose features the camera has.
    std::vector<uint32_t> reads(ids.begin() + 1, ids.end());
    // Sorted because the order of the three reads among themselves is not part of the check.
    std::sort(reads.begin(), reads.end());
    EXPECT_EQ((std::vector<uint32_t>{171, 189, 232}), reads);
    // Nothing may be left marked as pending, or the camera would send it again later.
    EXPECT_EQ(0, camera.CountPendingStates());
}

TEST_F(CameraMotion, PanAndTiltWrapOnAFullCircleAndClampOtherwise) {
    TestCamera& camera = MakeCamera();
    struct Case {
        int32_t in, out;
    };
    // A full circle is 36000. 36001 wraps to 1, -1 to 35999 and 72005 to 72005 - 2 * 36000 = 5.
    // 36000 itself stays and is not turned into 0, and -36000 comes out as 36000 too.
    for (const Case& c : {Case{36001, 1}, Case{-1, 35999}, Case{36000, 36000}, Case{72005, 5}, Case{-36000, 36000},
                          Case{18000, 18000}}) {
        // ClampPan changes its argument in place, so it gets a copy and the row keeps its input
        // for the failure text.
        int32_t value = c.in;
        EXPECT_EQ(ZRN_STATUS_OK, camera.ClampPan(value));
        EXPECT_EQ(c.out, value) << c.in;
    }
    ZRN_CameraParameters* p = camera.GetCameraParameters();
    // Tilt does not wrap: -10000 stops at the minimum of -9000 and 5000 at the maximum of 4500.
    p->m_tiltMin = -9000;
    p->m_tiltMax = 4500;
    for (const Case& c : {Case{-10000, -9000}, Case{5000, 4500}, Case{100, 100}}) {
        int32_t value = c.in;
        EXPECT_EQ(ZRN_STATUS_OK, camera.ClampTilt(value));
        EXPECT_EQ(c.out, value) << c.in;
    }
}

TEST_F(CameraMotion, ZoomSliderFollowsTheMagnification) {
    LogCapture log;
    TestCamera& camera = OpenCamera();  // zoom range 1x to 35x, no digital zoom
    // Magnifications are in hundredths, so 3500 is 35x and 100 is 1x.
    EXPECT_EQ(3500, camera.GetMaxZoomMagnification());
    EXPECT_EQ(0, camera.MagnificationToSlider(100, true));
    // One doubling, from 1x to 2x, takes 727 slider steps.
    EXPECT_EQ(727, camera.MagnificationToSlider(200, true));
    // The way back gives 199 and not 200, because both scales have whole numbers only. Do not
    // expect a round trip to be exact.
    EXPECT_EQ(199, camera.SliderToMagnification(727, true));
    EXPECT_EQ(727, camera.GetZoomSliderStepsPerDoubling());
    EXPECT_EQ(100, camera.SliderToMagnification(camera.GetMinZoomSliderPosition(), true));
    EXPECT_EQ(3500, camera.SliderToMagnification(camera.GetMaxZoomSliderPosition(), true));
    // Without digital zoom the optical range fills the whole slider.
    EXPECT_EQ(camera.GetMaxZoomSliderPosition(), camera.GetMaxOpticalZoomSliderPosition());

    // Values outside the range are moved to the nearest end and logged, here 50 to the minimum of
    // 100.
    EXPECT_EQ(0, camera.MagnificationToSlider(50, true));
    EXPECT_EQ(1u, log.Count(L"################ Increasing a_i32ZoomMag100X(50) to a_i32MinZoomMag100X(100)"));
    EXPECT_EQ(camera.GetMaxZoomSliderPosition(), camera.MagnificationToSlider(9999, true));
    EXPECT_EQ(1u, log.Count(L"################ Decreasing a_i32ZoomMag100X(9999) to a_i32MaxZoomMag100X(3500)"));
    EXPECT_EQ(100, camera.SliderToMagnification(-5, true));
    EXPECT_EQ(1u, log.Count(L"################ Clamping a_i32ZoomSlider(-5) to a_i32MinZoomSlider(0)"));
    // This clamp works on the variable itself: 20 becomes 100, and 5000 becomes 3500.
    int32_t magnification = 20;
    camera.ClampZoomMagnification(magnification);
    EXPECT_EQ(100, magnification);
    magnification = 5000;
    camera.ClampZoomMagnification(magnification);
    EXPECT_EQ(3500, magnification);

    // The maximum digital zoom widens the range.
    camera.GetCameraParameters()->m_maxDigitalZoom.m_readValue = 1200;
    // The digital factor is in hundredths as well: 3500 * 1200 / 100 = 42000.
    EXPECT_EQ(42000, camera.GetMaxZoomMagnification());
    // The slider now goes on past the optical end, so the optical maximum is the position of 3500
    // on the wider scale.
    EXPECT_EQ(camera.MagnificationToSlider(3500, false), camera.GetMaxOpticalZoomSliderPosition());

    // A slider position becomes an absolute zoom command.
    ASSERT_EQ(ZRN_STATUS_OK, camera.ZoomToSliderPosition(727));
    Settle(camera);
    const std::vector<Sent> lists = SentWithId(ZRN_MESSID_POSITION_LIST_SET);
    ASSERT_EQ(1u, lists.size());
    // Slider position 727 is sent as magnification 199, in mode 3 with speed 127.
    EXPECT_EQ((std::vector<uint32_t>{2, 3, 127, 199}), lists[0].args);
}

TEST_F(CameraMotion, ZoomSpeedScales) {
    TestCamera& camera = MakeCamera();
    struct Case {
        int32_t value, minimum, maximum, normalized;
    };
    // The target range is 1 to 65535. An empty range such as 5..5 gives 1, and 0 is raised to 1 so
    // that a speed is never zero. In 1..7 the ends become 1 and 65535, and the middle, 4, becomes
    // 32768.
    for (const Case& c : {Case{5, 5, 5, 1}, Case{1234, 0, 0xFFFF, 1234}, Case{0, 0, 0xFFFF, 1}, Case{1, 1, 7, 1},
                          Case{7, 1, 7, 0xFFFF}, Case{4, 1, 7, 32768}, Case{2, 1, 3, 32768}}) {
        EXPECT_EQ(c.normalized, camera.NormalizeZoomSpeed(c.value, c.minimum, c.maximum))
            << c.value << " in " << c.minimum << ".." << c.maximum;
        // The result is also stored as the camera's zoom speed, which the scaling checks below
        // depend on.
        EXPECT_EQ(c.normalized, camera.GetZoomSpeed());
    }
    camera.NormalizeZoomSpeed(4, 1, 7);
    // The stored speed is scaled back to the range asked for: 32768 in 1..7 is 4 again.
    EXPECT_EQ(4, camera.GetZoomSpeedScaled(1, 7));
    EXPECT_EQ(32768, camera.GetZoomSpeedScaled(0, 0xFFFF));
    camera.NormalizeZoomSpeed(7, 1, 7);
    EXPECT_EQ(7, camera.GetZoomSpeedScaled(1, 7));
    camera.NormalizeZoomSpeed(1, 1, 7);
    EXPECT_EQ(1, camera.GetZoomSpeedScaled(1, 7));

    EXPECT_EQ(63, ScaleSpeed(100, 100, 63));
    // The amount is limited to the input maximum and the sign is kept: -150 counts as -100 and
    // gives -63.
    EXPECT_EQ(-63, ScaleSpeed(-150, 100, 63));
    EXPECT_EQ(31, ScaleSpeed(50, 100, 63));
    EXPECT_EQ(26, ScaleSpeed(1, 10, 255));  // (255 + 12) / 10
    // A zero input maximum must not lead to a division by zero; the result is 1.
    EXPECT_EQ(1, ScaleSpeed(1, 0, 0));
    // An input range without width gives the output minimum. The float versions below do the same,
    // with 3.0 and 9.
    EXPECT_EQ(0, MapRange(5, 3, 3, 0, 100));
    EXPECT_EQ(7, MapRange(7, 0, 10, 0, 10));
    // Input outside its range is clamped first, so -4 gives 0 and 14 gives 100.
    EXPECT_EQ(0, MapRange(-4, 0, 10, 0, 100));
    EXPECT_EQ(100, MapRange(14, 0, 10, 0, 100));
    EXPECT_EQ(35, MapRange(7, 0, 20, 0, 100));
    EXPECT_FLOAT_EQ(0.5f, MapRangeToFloat(5, 0, 10, 0, 1));
    EXPECT_FLOAT_EQ(3.0f, MapRangeToFloat(5, 2, 2, 3, 9));
    EXPECT_EQ(50, MapFloatRange(0.5f, 0.0f, 1.0f, 0, 100));
    EXPECT_EQ(9, MapFloatRange(0.5f, 1.0f, 1.0f, 9, 100));
}

TEST_F(CameraMotion, PresetsInTheCameraTable) {
    TestCamera& camera = OpenCamera();
    // With a count of 10 the presets 0 to 9 can be recalled. Names have a limit of their own, and
    // 64 is already past it.
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetPresetCount(10));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.GotoPreset(10));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SavePreset(-1));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetPresetName(64, L"x"));
    Settle(camera);
    // The refused calls must not leave anything behind that is sent later.
    EXPECT_TRUE(Recorder::Get().Ids().empty());

    Block(camera);
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetPresetName(4, L"Gate"));
    std::wstring name;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetPresetName(4, name));  // shown at once
    EXPECT_EQ(L"Gate", name);
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(4));
    Unblock(camera);
    const std::vector<Sent> names = SentWithId(ZRN_MESSID_PRESET_NAME_SET);
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(std::vector<uint32_t>{4}, names[0].args);
    EXPECT_EQ(std::vector<std::wstring>{L"Gate"}, names[0].texts);
    EXPECT_EQ(std::vector<uint32_t>{4}, SentWithId(ZRN_MESSID_PRESET_GOTO).at(0).args);
    // Both values come from the recall itself, not from a reply that names the preset.
    EXPECT_EQ(4, camera.GetLastGotoPreset());
    int32_t current = -1;
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetCurrentPreset(current));
    EXPECT_EQ(4, current);

    // A saved preset's name is read again.
    Recorder::Get().ClearSends();
    ASSERT_EQ(ZRN_STATUS_OK, camera.SavePreset(6));
    Settle(camera);
    EXPECT_EQ(6, camera.GetLastSavedPreset());
    const std::vector<Sent> reads = SentWithId(ZRN_MESSID_PRESET_NAME_GET);
    ASSERT_EQ(1u, reads.size());
    EXPECT_EQ(std::vector<uint32_t>{6}, reads[0].args);
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetPresetName(6, name));
    // The default answer replaces the stored name, which shows that the read after the save was
    // worked in.
    EXPECT_EQ(L"Text 6", name);

    // The power-on default goes out at once, without a pending state.
    Recorder::Get().ClearSends();
    ASSERT_EQ(ZRN_STATUS_OK, camera.SavePowerOnDefault());
    ASSERT_EQ(ZRN_STATUS_OK, camera.RecallPowerOnDefault());
    Settle(camera);
    // The save and the recall of the default both carry the argument 0. at() throws if the message
    // was not sent, which fails the test instead of reading past the end.
    EXPECT_EQ(std::vector<uint32_t>{0}, SentWithId(ZRN_MESSID_PRESET_SAVE).at(0).args);
    EXPECT_EQ(std::vector<uint32_t>{0}, SentWithId(ZRN_MESSID_PRESET_GOTO).at(0).args);
}

TEST_F(CameraMotion, InCameraPresetsStayBelowTheirCount) {
    TestCamera& camera = OpenCamera();  // the recorder reports 8
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SaveCameraPreset(8));
    // With a count of 8 the highest number is 7. The link is idle at this point, so this save
    // leaves at once, ahead of the lower row 2, whose load and reset wait for it.
    EXPECT_EQ(ZRN_STATUS_OK, camera.SaveCameraPreset(7));
    EXPECT_EQ(ZRN_STATUS_OK, camera.LoadCameraPreset(2));
    EXPECT_EQ(ZRN_STATUS_OK, camera.ResetCameraPreset(2));
    Settle(camera);
    std::vector<std::pair<uint32_t, uint32_t>> sent;
    for (const Sent& s : Recorder::Get().Sends())
        if (s.id >= 251 && s.id <= 253) sent.push_back({s.id, s.args.at(0)});
    // Rows in order, and within a row save, load, reset.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{251, 7}, {252, 2}, {253, 2}};
    EXPECT_EQ(expected, sent);
}

TEST_F(CameraMotion, ToursAreCheckedStoredAndWritten) {
    TestCamera& camera = OpenCamera();
    // One step more than a tour can hold. The limit is 32, and the same data serves below with a
    // count of 32.
    std::vector<ZRN_Camera::ZRN_stTourStep> steps(33, {1, 10});
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetTour(0, 33, steps.data()));
    // Tour 8 is refused although its single step is valid.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetTour(8, 1, steps.data()));
    const ZRN_Camera::ZRN_stTourStep badDwell[] = {{1, 10}, {2, 61}};
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetTour(1, 2, badDwell));
    // On the way in the count is the room in the array, on the way out the number of steps.
    int32_t count = 32;
    ZRN_Camera::ZRN_stTourStep read[32];
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetTour(1, count, read));
    EXPECT_EQ(0, count);  // a refused step leaves the tour empty

    EXPECT_EQ(ZRN_STATUS_OK, camera.SetTour(2, 32, steps.data()));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetTour(3, 0, nullptr));  // an empty tour is still written
    Settle(camera);
    const std::vector<Sent> written = SentWithId(ZRN_MESSID_TOUR_SET);
    ASSERT_EQ(2u, written.size());
    // The tour number, then a preset and a dwell per step: 1 + 32 * 2 = 65.
    EXPECT_EQ(65u, written[0].args.size());
    EXPECT_EQ(2u, written[0].args[0]);
    EXPECT_EQ((std::vector<uint32_t>{3}), written[1].args);
    // Both states start as an error, so the OK below must have been written by the call.
    ZRN_Status writeState = ZRN_STATUS_INTERNAL_ERROR, readState = ZRN_STATUS_INTERNAL_ERROR;
    camera.GetTourStates(3, writeState, readState);
    EXPECT_EQ(ZRN_STATUS_OK, writeState);
    count = 31;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.GetTour(2, count, read));  // no room for 32
    // With too little room no part of the tour is given, and the count says 0.
    EXPECT_EQ(0, count);

    // Step-by-step editing, as the device side of a codec does it.
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, camera.AddTourStep(1, 1));
    // Steps and commits need an open edit, which BeginTourEdit starts for one tour.
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, camera.CommitTourEdit(4));
    ASSERT_EQ(ZRN_STATUS_OK, camera.BeginTourEdit(4));
    ASSERT_EQ(ZRN_STATUS_OK, camera.AddTourStep(5, 20));
    ASSERT_EQ(ZRN_STATUS_OK, camera.AddTourStep(6, 30));
    // The commit must name the tour that was begun. The refusal leaves the edit open, so the
    // commit for tour 4 on the next line still succeeds with both steps.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.CommitTourEdit(5));
    ASSERT_EQ(ZRN_STATUS_OK, camera.CommitTourEdit(4));
    count = 32;
    ASSERT_EQ(ZRN_STATUS_OK, camera.GetTour(4, count, read));
    ASSERT_EQ(2, count);
    EXPECT_EQ(6, read[1].m_preset);
    EXPECT_EQ(30, read[1].m_dwell);

    // What the edits may have left to send is finished first, so the record then holds the start
    // and the stop alone.
    Settle(camera);
    Recorder::Get().ClearSends();
    ASSERT_EQ(ZRN_STATUS_OK, camera.StartTour(4));
    ASSERT_EQ(ZRN_STATUS_OK, camera.StopTour(5));
    Settle(camera);
    EXPECT_EQ((std::vector<uint32_t>{ZRN_MESSID_TOUR_START, ZRN_MESSID_TOUR_STOP}), Recorder::Get().Ids());
}

TEST_F(CameraMotion, ZonesStayInTheirRanges) {
    TestCamera& camera = OpenCamera();
    EXPECT_EQ(ZRN_STATUS_OK, camera.DeleteAllPrivacyZones());
    Settle(camera);
    std::vector<uint32_t> deleted;
    for (const Sent& s : SentWithId(ZRN_MESSID_ZONE_DELETE)) deleted.push_back(s.args.at(0));
    // The privacy zones are 16 to 23 and the sectors are the numbers below 16. Deleting the
    // privacy zones must not touch a sector.
    EXPECT_EQ((std::vector<uint32_t>{16, 17, 18, 19, 20, 21, 22, 23}), deleted);

    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetPrivacyZoneVideoEnabled(3, false));  // a sector
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetSectorIdText(16, L"x"));             // a privacy zone
    // 24 is the first number after the last privacy zone.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.DeleteZone(24));
    bool shown = true;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.GetSectorIdEnabled(20, shown));

    Block(camera);
    // Zone 17 is set first but goes out last. Row 2 sends its left edge, label switch and text
    // (161, 164, 165), then row 17 sends its right edge and video setting (162, 163).
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetPrivacyZoneVideoEnabled(17, false));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetSectorIdEnabled(2, true));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetSectorIdText(2, L"North"));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetZoneLeftEdge(2));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetZoneRightEdge(17));
    Unblock(camera);
    // Rows in order; within a row delete, left, right, privacy, label shown, label text.
    EXPECT_EQ((std::vector<uint32_t>{161, 164, 165, 162, 163}), Recorder::Get().Ids());
    EXPECT_EQ((std::vector<uint32_t>{17, 0}), SentWithId(ZRN_MESSID_PRIVACY_ZONE_VIDEO_SET).at(0).args);
    EXPECT_EQ(std::vector<std::wstring>{L"North"}, SentWithId(ZRN_MESSID_SECTOR_ID_TEXT_SET).at(0).texts);
    // The getter shows the new value without a read from the camera.
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetPrivacyZoneVideoEnabled(17, shown));
    EXPECT_FALSE(shown);

    EXPECT_EQ(ZRN_STATUS_OK, camera.DeleteAllSectors());
    // The offset stays below a full circle, so 36000 is refused, where ClampPan accepts it.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetNorthOffsetPosition(36000));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetNorthOffsetPosition(9000));
    EXPECT_EQ(9000, camera.GetNorthOffsetPosition());
}

TEST_F(CameraMotion, AnOpenMenuStopsTheMotionCommands) {
    TestCamera& camera = OpenCamera();
    // The camera takes the menu as open only from what it reads back, so the answer has to report
    // it as shown.
    Recorder::Get().SetAnswer([](RecordingMessage& m) {
        if (m.GetMessageId() == ZRN_MESSID_ON_SCREEN_MENU_GET) m.SetResultUint(1);
    });
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetOnScreenMenu(1));
    ScopedClockScale fast(100);
    // The menu state is read some time after the command, hence the faster clock and a wait for
    // the value itself, not just for an idle camera.
    ASSERT_TRUE(WaitUntil([&] {
        int32_t shown = 0;
        return camera.GetOnScreenMenu(shown) == ZRN_STATUS_OK && shown == 1 && camera.IsIdle();
    }));
    Recorder::Get().ClearSends();
    Block(camera);
    // This pan waits behind the blocker. When an answer comes in with the menu open, the waiting
    // move is cleared, so its speed 5 and mode 3 read back as 0 below.
    camera.MoveAxis(kPan, 3, 5, 100);
    camera.SendOnScreenMenuCommand(2);
    camera.MoveAxis(kZoom, 1, 5, 0);
    Unblock(camera);
    // Completions under an open menu clear the pending motion but continuous moves.
    ZRN_CameraAxisState* axes = camera.GetAxisStates();
    EXPECT_EQ(0, axes[kPan].m_speed.load());
    EXPECT_EQ(0, axes[kPan].m_mode.load());
    int32_t command = 0;
    camera.GetOnScreenMenuCommand(command);
    EXPECT_EQ(-1, command);  // a sent command is forgotten
    // The menu's own command is not held back by the open menu and goes out once.
    EXPECT_EQ(1u, CountSent(ZRN_MESSID_ON_SCREEN_MENU_COMMAND));
}
