/*
 * Checks the Cohu message sequences from the factory down to the bytes on the wire. The first
 * tests need no link: they create messages by id and take model texts apart. The others share a
 * fixture that joins a camera under test to a scripted far camera through a pty pair, run one
 * message to its end, and then compare the status, the commands the far side recorded, the state
 * left in the camera and the log lines. Recorded commands and log lines pile up within a test, so
 * a check after a second run needs ClearReadings or Clear first. Many tests speed up ZRN_Clock,
 * while the far camera's frame times stay in real time, so expected waits are divided by the
 * scale.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <typeinfo>
#include "CohuCameraHarness.h"
#include "camera/MessageIds.h"
#include "cohu/MessageSequenceCohu.h"
#include "cohu/MessageSequenceCohuCameraPassThroughSet.h"
#include "cohu/MessageSequenceCohuCameraPowerSet.h"
#include "cohu/MessageSequenceCohuCameraSettingsReset.h"
#include "cohu/MessageSequenceCohuCommProtocolSet.h"
#include "cohu/MessageSequenceCohuDefaultsGet.h"
#include "cohu/MessageSequenceCohuImageStabilizationGet.h"
#include "cohu/MessageSequenceCohuImageStabilizationSet.h"
#include "cohu/MessageSequenceCohuMenuMove.h"
#include "cohu/MessageSequenceCohuModelGet.h"
#include "cohu/MessageSequenceCohuPositionListSet.h"
#include "cohu/MessageSequenceCohuPresetGotoSave.h"
#include "cohu/MessageSequenceCohuReset.h"
#include "cohu/MessageSequenceCohuTourGet.h"
#include "cohu/MessageSequenceCohuTourSet.h"
#include "cohu/MessageSequenceCohuVideoOutputFormatSet.h"
#include "cohu/MessageSequenceCohuWhiteBalanceGainSet.h"
#include "cohu/MessageSequenceCohuWiperSet.h"
#include "cohu/MessageSequenceCohuZoomSpeedSet.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"

using namespace cohutest;

namespace {

using Commands = std::vector<std::string>;
using Millis = std::chrono::milliseconds;

// The length is given because the middle byte is zero: built from the literal alone, the string
// would end after the first byte.
const std::string kPassThroughOff("\x81\x00\xFF", 3);

// The first n commands (the camera may read its state again afterwards).
Commands First(const Commands& all, size_t n) { return Commands(all.begin(), all.begin() + std::min(n, all.size())); }

// The cast drops fractions, so 99.9 ms counts as 99. The result is real time; a caller that set a
// clock scale has to divide the expected wait by it.
long long MillisBetween(FarCamera::Clock::time_point a, FarCamera::Clock::time_point b) {
    return std::chrono::duration_cast<Millis>(b - a).count();
}

// ----- Factory -----

TEST(CohuSequenceFactory, EachOperationHasItsClass) {
    LogCapture log;
    const struct {
        uint32_t id;
        // Held by reference because type_info can't be copied; the objects typeid refers to live
        // until the program ends.
        const std::type_info& type;
    } rows[] = {
        {16, typeid(ZRN_MessageSequenceCohuModelGet)},
        {17, typeid(ZRN_MessageSequenceCohuDefaultsGet)},
        {112, typeid(ZRN_MessageSequenceCohuPositionListSet)},
        {128, typeid(ZRN_MessageSequenceCohuPresetGotoSave)},
        {129, typeid(ZRN_MessageSequenceCohuPresetGotoSave)},
        {144, typeid(ZRN_MessageSequenceCohuTourSet)},
        {145, typeid(ZRN_MessageSequenceCohuTourGet)},
        {172, typeid(ZRN_MessageSequenceCohuCameraPowerSet)},
        {186, typeid(ZRN_MessageSequenceCohuImageStabilizationSet)},
        {187, typeid(ZRN_MessageSequenceCohuImageStabilizationGet)},
        {207, typeid(ZRN_MessageSequenceCohuCommProtocolSet)},
        {210, typeid(ZRN_MessageSequenceCohuReset)},
        {215, typeid(ZRN_MessageSequenceCohuWiperSet)},
        {221, typeid(ZRN_MessageSequenceCohuVideoOutputFormatSet)},
        {224, typeid(ZRN_MessageSequenceCohuMenuMove)},
        {228, typeid(ZRN_MessageSequenceCohuWhiteBalanceGainSet)},
        {246, typeid(ZRN_MessageSequenceCohuCameraSettingsReset)},
        {247, typeid(ZRN_MessageSequenceCohuZoomSpeedSet)},
        {249, typeid(ZRN_MessageSequenceCohuCameraPassThroughSet)},
    };
    // typeid(*m) looks at the object itself, so it gives the class the factory really built and
    // not the declared base. That is why it must be read before Release.
    for (const auto& r : rows) {
        ZRN_Message* m = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageSequenceCohu::Create(r.id, m)) << r.id;
        EXPECT_EQ(r.type, typeid(*m)) << r.id;
        m->Release();
    }
    // Mostly ids next to the edges of the table: 15 and 18 enclose 16 and 17, 130 follows 129, and
    // 250 follows 249. On refusal the pointer must stay null, so there is nothing to release.
    for (uint32_t id : {0u, 15u, 18u, 100u, 130u, 250u}) {
        ZRN_Message* m = nullptr;
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ZRN_MessageSequenceCohu::Create(id, m)) << id;
        EXPECT_EQ(nullptr, m);
    }
}

TEST(CohuSequenceFactory, ProtocolSixRoutesBySequenceAndFeature) {
    LogCapture log;
    // Both registrations come before the first CreateMessage, as the expectations below include
    // the plain ZRN_MessageCohu and the unsupported class beside the sequences.
    ZRN_MessageCohu::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    CohuCamera camera;
    auto made = [&](uint32_t id) -> std::string {
        ZRN_Message* m = nullptr;
        if (CreateMessage(&camera, id, m) != ZRN_STATUS_OK) return "failed";
        // The name is taken while the message is still held; after Release only the string is
        // used.
        const std::string name = typeid(*m).name();
        m->Release();
        return name;
    };
    const std::string unsupported = typeid(ZRN_MessageSequenceUnsupported).name();
    EXPECT_EQ(typeid(ZRN_MessageSequenceCohuModelGet).name(), made(16));
    EXPECT_EQ(typeid(ZRN_MessageSequenceCohuPresetGotoSave).name(), made(129));
    EXPECT_EQ(typeid(ZRN_MessageSequenceCohuTourGet).name(), made(145));
    EXPECT_EQ(typeid(ZRN_MessageCohu).name(), made(0x5004));
    EXPECT_EQ(typeid(ZRN_MessageCohu).name(), made(146));
    // The same two ids are asked for again once the camera has the features, and then give the
    // real sequences. The choice is thus made for each creation from the camera's present
    // features, not once at registration.
    EXPECT_EQ(unsupported, made(221));
    EXPECT_EQ(unsupported, made(247));
    camera.AddFeatures({ZRN_Camera::ZRN_FEATURE_VIDEO_OUTPUT_FORMAT, ZRN_Camera::ZRN_FEATURE_ZOOM_SPEED});
    EXPECT_EQ(typeid(ZRN_MessageSequenceCohuVideoOutputFormatSet).name(), made(221));
    EXPECT_EQ(typeid(ZRN_MessageSequenceCohuZoomSpeedSet).name(), made(247));
}

// ----- Model text -----

TEST(CohuModelText, TypesAndVersionsFromTheVersionReply) {
    LogCapture log;
    const struct {
        const wchar_t* text;
        int32_t type;
        const wchar_t* model;
        int32_t major, minor, build;
    } cases[] = {
        {L"CV390P-H.264 5.2.10", 6, L"CV390P-H.264", 5, 2, 10},
        {L"CV390HDH.264 3.1.0", 9, L"CV390HDH.264", 3, 1, 0},
        {L"CVVEnc-H.264 1.2.3", 10, L"CVVEnc-H.264", 1, 2, 3},
        {L"CVThrm-H.264 2.0.1", 12, L"CVThrm-H.264", 2, 0, 1},
        {L"CVThrm-H.264 5/2", 12, L"CVThrm-H.264", -1, -1, -1},  // a version that does not parse
        {L"Corvane SD 3960-V5.1.28c", 7, L"Corvane SD 3960", 5, 1, 28},
        {L"Corvane HD 3960-V2.7.0", 13, L"Corvane HD 3960", 2, 7, 0},
        {L"Corvane TI 3960-V1.0.4", 14, L"Corvane TI 3960", 1, 0, 4},
        {L"Corvane XY-V1.2.3", 7, L"Corvane XY", 1, 2, 3},
        {L"Corvane SD without marker", 8, L"Corvane SD without marker", -1, -1, -1},
        {L"D-ARC IVSR-DA3.4.5", 15, L"D-ARC IVSR", 3, 4, 5},
        {L"D-ARC without marker", 8, L"D-ARC without marker", -1, -1, -1},
        {L"Something else", 8, L"Something else", -1, -1, -1},
        {L"", 8, L"", -1, -1, -1},
    };
    // ExamineModelText works in place: m_modelText goes in as the whole reply and comes out as the
    // bare model. "Corvane SD 3960-V5.1.28c" leaves "Corvane SD 3960" and version 5, 1, 28,
    // without the trailing letter. Where no version is found, the three numbers are -1.
    for (const auto& c : cases) {
        ZRN_MessageSequenceCohuModelGet m;
        m.m_modelText = c.text;
        m.ExamineModelText();
        EXPECT_EQ(c.type, m.m_modelType) << c.text;
        EXPECT_EQ(c.model, m.m_modelText) << c.text;
        EXPECT_EQ(c.major, m.m_version.m_major) << c.text;
        EXPECT_EQ(c.minor, m.m_version.m_minor) << c.text;
        EXPECT_EQ(c.build, m.m_version.m_build) << c.text;
    }
    // Each line belongs to one row. The unknown XY still gets type 7 and its version, and the
    // unreadable 5/2 is still cut from the model text, so both are logged without giving up the
    // rest of the result.
    EXPECT_EQ(1u, log.Count(L"Cohu - Unknown Corvane analog model: XY"));
    EXPECT_EQ(1u, log.Count(L"Read invalid version from camera: 5/2"));
}

// ----- Sequences against a far camera on a pty pair -----

class CohuSequencePeer : public ::testing::Test {
protected:
    // TEST_F builds the fixture without arguments, hence the default. Type 6 is also what a model
    // get finds in the far camera's usual version text, so a successful query leaves the type as
    // it was.
    explicit CohuSequencePeer(int32_t modelType = 6) : m_camera(modelType) {}
    // The order matters: the pty pair must run before its two ends can be handed out, and the
    // camera is marked as opened only when the link and its time-out are in place. A failed ASSERT
    // here keeps the test body from running.
    void SetUp() override {
        // Turns on the lowest 18 category bits, since the tests count exact log lines.
        m_log.Log().SetCategoryMask(0x3FFFF);
        ASSERT_TRUE(m_pair.Start());
        ASSERT_TRUE(m_camera.LinkSerial(m_far, m_pair.B(), m_pair.WideA()));
        // The far camera answers within milliseconds, but a machine loaded with other test
        // programs may take a hundred or more to deliver an answer: tests that run the clock ten
        // times faster keep the real time-out of a reply at 300 ms.
        Camera().GetCommParams()->SetResponseTimeout(3000);
        m_camera.MarkOpened();
    }
    CohuCamera& Camera() { return m_camera.Camera(); }
    // Returns the final status of the sequence, so the far camera's record can be examined
    // straight after the call.
    ZRN_Status Run(uint32_t id, std::vector<uint32_t> args = {}) { return m_camera.Run(id, std::move(args)); }
    // Hands the camera a finished read as if it came back from the link.
    void Deliver(uint32_t id, uint32_t result) {
        auto* m = new ZRN_MessageCohu;
        m->SetCamera(&Camera());
        m->SetMessageId(id);
        m->SetResultUint(result);
        ZRN_Condition done;
        // Does the hand-over on the worker thread. The message is made a child first, because
        // OnChildDone reports on a child of the camera.
        struct Task : ZRN_Task {
            Task(CohuCamera& c, ZRN_Message* m, ZRN_Condition& d) : m_c(c), m_m(m), m_d(d) {}
            ZRN_Status Run() override {
                m_c.AddChild(m_m);
                m_c.OnChildDone(m_m);
                return m_d.Set();
            }
            CohuCamera& m_c;
            ZRN_Message* m_m;
            // Refers to the condition in Deliver's own stack frame, which is why Deliver waits for
            // the task before it returns.
            ZRN_Condition& m_d;
        };
        ZRN_WorkerThread::Post(new Task(Camera(), m, done));
        done.Wait(10000);
        // Lets the camera finish whatever the reading set off, so that those commands don't mix
        // with the ones of the next step.
        m_camera.WaitIdle();
    }
    // The Pelco-D camera that takes the line over when the far camera changes its protocol.
    void TakeOverOnPelcoD(pelcodtest::FarCamera& pelcoD) {
        // The Pelco-D camera is started on the same end of the pair that the Cohu camera used, so
        // the camera under test keeps its port. The object is captured by reference and has to
        // exist when the change happens.
        m_far.SetPelcoDTakeover([this, &pelcoD] { pelcoD.StartSerial(m_pair.B()); });
    }

    // Members are destroyed in reverse order: the linked camera goes first, then the far camera,
    // then the pair both are attached to. The log goes last and can still take lines written while
    // the others shut down.
    LogCapture m_log;
    SocatPtyPair m_pair;
    FarCamera m_far;
    LinkedCamera m_camera;
};

// ----- Model get -----

TEST_F(CohuSequencePeer, ModelGetOfACameraThatAnswersAsksAddressAndVersionOnly) {
    // A marker text: the check below can tell a text written by the sequence from one that was
    // there before.
    Camera().SetDeviceText(L"before");
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ((Commands{"A?", "RS"}), m_far.Commands());
    EXPECT_EQ(6, m_camera.Params().m_modelType.load());
    EXPECT_EQ(L"CV390P-H.264", Camera().GetDeviceText());
    const ZRN_Version v = Camera().GetVersion(1);
    EXPECT_EQ(5, v.m_major);
    EXPECT_EQ(2, v.m_minor);
    EXPECT_EQ(10, v.m_build);
    EXPECT_EQ(1u, m_log.Count(L"RunGetModel Cohu CV390P-H.264 step 9. --- Success"));
}

TEST_F(CohuSequencePeer, ModelGetOfACameraInPassThroughSwitchesItOffAndAsksAgain) {
    // Alone, and with two more units whose answers to the broadcast collide.
    const std::vector<std::vector<uint8_t>> others = {{}, {2, 3}};
    // At ten times the speed the 3000 ms reply time-out of the fixture lasts 300 ms. The six
    // unanswered queries of each pass would otherwise take about 18 s.
    ZRN_Clock::SetScale(10);
    for (const auto& units : others) {
        // Both the log and the readings are emptied for each pass, as the counts and the command
        // list below are meant for one run.
        m_log.Clear();
        m_far.ClearReadings();
        m_far.SetOtherUnits(units);
        m_far.SetPassThrough(true);
        EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_MODEL_GET)) << units.size();
        EXPECT_FALSE(m_far.PassThrough());
        // Three address queries to unit 1 and three to the broadcast address 255 go unanswered.
        // Then the switch-off frame is sent, recorded with address 0, and the new start gets its
        // address and version at the first try.
        EXPECT_EQ((Commands{"A?", "A?", "A?", "A?", "A?", "A?", kPassThroughOff, "A?", "RS"}), m_far.Commands());
        EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 255, 255, 255, 0, 1, 1}), m_far.Addresses());
        // The unanswered broadcast is remembered across the new start.
        EXPECT_EQ(1u, m_log.Count(L"--- Success.  (Multiple units probably exist blocking Broadcast Query)"));
        EXPECT_EQ(6, m_camera.Params().m_modelType.load());
    }
}

TEST_F(CohuSequencePeer, ModelGetFindsALateAddressAnswerInPlaceOfTheVersion) {
    ZRN_Clock::SetScale(10);
    m_far.SetLateAddressAnswer(true);
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ((Commands{"A?", "A?", "A?", "A?", "RS", "A?", "RS"}), m_far.Commands());
    // The first three queries go to unit 1 and the fourth to broadcast. The version query then
    // meets the late address answer, and the retry begins again at the broadcast query, not at the
    // three directed ones.
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 255, 1, 255, 1}), m_far.Addresses());
    EXPECT_EQ(1u, m_log.Count(L"Found valid GetAddr response.  Retrying in 500 ms."));
    const auto times = m_far.FrameTimes();
    // Index 4 is the version query that got the wrong answer and index 5 the address query after
    // the pause. The 500 ms last at least 50 ms of real time at scale 10.
    EXPECT_LE(500 / 10, MillisBetween(times[4], times[5]));
    EXPECT_EQ(L"CV390P-H.264", Camera().GetDeviceText());
}

TEST_F(CohuSequencePeer, ModelGetOfAUnitAtAnotherAddressFails) {
    ZRN_Clock::SetScale(10);
    Camera().SetDeviceText(L"before");
    m_far.SetAddress(5);
    EXPECT_EQ(ZRN_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS, Run(ZRN_MESSID_MODEL_GET));
    // The directed query fails three times, the broadcast one finds the unit at its own address,
    // and the version query is then tried three times before the sequence gives up.
    EXPECT_EQ((Commands{"A?", "A?", "A?", "A?", "RS", "RS", "RS"}), m_far.Commands());
    EXPECT_EQ(1u, m_log.Count(L"--- Failed. Found unit at different address."));
    EXPECT_EQ(1u, m_log.Count(L"Cohu Model  responded to Address 5 rather than 1"));
    // A failed query must not replace what the camera knew about its device.
    EXPECT_EQ(L"before", Camera().GetDeviceText());
}

TEST_F(CohuSequencePeer, ModelGetOfACameraThatNeverAnswersEndsInTime) {
    // Silent: every query three times, then the time-out. Stuck in pass-through: it
    // acknowledges the switch-off but says nothing more, until the bound.
    ZRN_Clock::SetScale(50);
    // With the clock at 50 a reply time-out of 3000 ms lasts 60 ms. The twelve frames counted
    // below are four rounds of three tries.
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ(12u, m_far.Frames().size());
    EXPECT_EQ(1u, m_log.Count(L"--- TIME OUT Error. No response."));

    m_far.SetSilent(false);
    m_far.SetPassThrough(true);
    m_far.SetStuckInPassThrough(true);
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, Run(ZRN_MESSID_MODEL_GET));
    // Each acknowledged switch-off leads to a new start that again hears nothing. More than one
    // frame proves that the sequence repeats, and the time-out status proves that the repeating is
    // bounded.
    size_t switchOffs = 0;
    for (const auto& c : m_far.Commands()) switchOffs += c == kPassThroughOff;
    EXPECT_LT(1u, switchOffs);
    EXPECT_EQ(1u, m_log.Count(L"after pass-through was switched off."));
}

TEST_F(CohuSequencePeer, ModelGetOnALinkThatShutsDownKeepsWhatTheCameraKnew) {
    Camera().SetDeviceText(L"before");
    m_far.SetSilent(true);
    ZRN_Message* m = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&Camera(), ZRN_MESSID_MODEL_GET, m));
    Completion completion;
    m_camera.Queue(m, completion);
    // Waits until the first query is on the wire, so that Stop hits a sequence waiting for its
    // reply. The clock runs at normal speed here, which leaves 3 s for that.
    ASSERT_TRUE(m_far.WaitFrames(1));
    Camera().GetCommParams()->GetTransport()->Stop();
    EXPECT_EQ(ZRN_STATUS_SHUTTING_DOWN, m_camera.Wait(m, completion));
    EXPECT_EQ(L"before", Camera().GetDeviceText());
}

// ----- Defaults -----

TEST_F(CohuSequencePeer, DefaultsFollowModelFirmwareAndBlockCamera) {
    Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_PRESETS});
    // In this order: the preset names that a row sets stay for the rows after it.
    const struct {
        int32_t model;
        uint32_t blockType;
        const wchar_t* firmware;  // null: cleared
        int32_t zoomMax;
        int32_t cameraPresets;
        size_t unknownLines;
        size_t skipLines;       // names not read on old firmware
        const wchar_t* name33;  // preset 34
    } cases[] = {
        {6, 9, L"1.0.0      ", 3500, 16, 0, 0, L"Preset 34"},  // no preset names on the encoders
        {13, 9, L"5.2.0      ", 3000, 16, 0, 0, L"Unable to read"},
        {13, 2, L"5.1.28d    ", 2000, 6, 0, 0, L"Unable to read"},
        {7, 5, L"5.1.28c    ", 3500, 0, 1, 1, L"Preset 34"},
        {14, 255, nullptr, 3500, 0, 0, 1, L"Preset 34"},
    };
    // Rows three and four differ in firmware only by the letter after 5.1.28: names are read with
    // d and skipped with c, so the letter counts in the comparison. The two rows for model 13 show
    // the block camera type deciding zoom range and preset count: 3000 and 16 for type 9, 2000 and
    // 6 for type 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // Delivered before the log is cleared, so lines written while the camera takes in the
        // reading don't disturb the counts of this row.
        Deliver(ZRN_MESSID_BLOCK_CAMERA_TYPE_GET, c.blockType);
        m_log.Clear();
        ZRN_Version firmware;
        firmware.Clear();
        if (c.firmware) {
            ASSERT_EQ(ZRN_STATUS_OK, firmware.Parse(c.firmware, ZRN_Version::ZRN_FORM_NUMBERS));
        }
        Camera().SetVersion(1, firmware);
        m_camera.Params().m_modelType = c.model;
        ASSERT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_DEFAULTS_GET));
        // Defaults are worked out without asking the far camera. The readings are not cleared
        // between rows, so this covers the earlier rows as well.
        EXPECT_TRUE(m_far.Frames().empty());
        EXPECT_EQ(c.zoomMax, m_camera.Params().m_zoomTeleMagnification.load());
        EXPECT_EQ(c.cameraPresets, Camera().GetCameraPresetCount());
        EXPECT_EQ(c.unknownLines,
                  m_log.Count(L"Cohu - Camera presets are supported but the block camera type is unknown (5)"));
        EXPECT_EQ(c.skipLines, m_log.Count(L"Cohu - Skip reading preset names for version"));
        std::wstring name;
        // Presets count from 0 in the interface and from 1 in their names, so index 33 is "Preset
        // 34".
        Camera().GetPresetName(33, name);
        EXPECT_EQ(c.name33, name);
        // Angles are in hundredths of a degree: 35999 is 359.99, the last step before a full turn.
        EXPECT_EQ(35999, Camera().GetPanMax());
        EXPECT_EQ(255, Camera().GetWhiteBalanceGainRedMax());
        EXPECT_EQ(1u, m_log.Count(L"RunGetDefaults  --- Success"));
    }
    ZRN_Camera::ZRN_stIdLineInfo line;
    line.m_line = 4;
    ASSERT_EQ(ZRN_STATUS_OK, Camera().GetIdLine(line));
    EXPECT_EQ(L"ID Line 5 (Alarm Line 3)", line.m_text);
    EXPECT_EQ(1, line.m_alarmBlink);
}

// ----- Position list -----

TEST_F(CohuSequencePeer, PanToAPositionPollsUntilTheCameraHasArrived) {
    // The camera takes about 1.25 s to arrive and answers nothing on its way.
    m_far.SetMotionRates(40, 0);
    m_far.SetBusyWhileMoving(true);
    // An item is four words: axis, operation, speed and value. Here the pan axis (0) goes to a
    // position (3) of 365.00 degrees. The command carries tenths within one turn, so 365.00
    // becomes 5.0 and is sent as 0050 in front of the tilt's 0000.
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_POSITION_LIST_SET, {0, 3, 0, 36500}));
    EXPECT_EQ((Commands{"cp00500000", "cPS", "cPS", "cPS", "cPS"}), First(m_far.Commands(), 5));
    // The camera keeps the position as it was asked for, 36500, while the far camera stands at 50
    // tenths.
    EXPECT_EQ(36500, Camera().GetPan());
    EXPECT_EQ(50, m_far.Pan());
    // Each poll after a time-out reads one more reply: the late answers of the earlier polls.
    // The camera stands once two readings agree.
    EXPECT_EQ(1u, m_log.Count(L"Cohu - Checking for pan/tilt complete: 0.00/0.00 -> 365.00/0.00 (timeo 1)"));
    EXPECT_EQ(1u, m_log.Count(L"(timeo 2)"));
    EXPECT_EQ(2u, m_log.Count(L"Cohu - Checking for pan/tilt complete: 5.00/0.00 -> 365.00/0.00 (timeo 0)"));
    EXPECT_EQ(1u, m_log.Count(L"Cohu - Pan/Tilt complete"));
}

TEST_F(CohuSequencePeer, SettlingThatNeverEndsIsOnlyLogged) {
    ZRN_Clock::SetScale(10);
    // Position queries get no answer, so arrival can't be confirmed. The sequence still ends with
    // OK because the move itself was sent.
    m_far.SetIgnored({"cPS"});
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_POSITION_LIST_SET, {1, 3, 0, 4500}));
    // A tilt of 45.00 degrees alone is sent together with the pan: 0000 for the pan, then 0450
    // tenths for the tilt.
    EXPECT_EQ("cp00000450", m_far.Commands().front());
    EXPECT_EQ(1u, m_log.Count(L"Cohu - Timeout waiting for pan/tilt complete"));
}

// Axes run from 0 for pan through tilt, zoom and focus to 4 for iris; operation 1 stops, 3 goes to
// a position, 4 moves at a speed and 5 nudges. Items are unsigned words, so a negative speed or
// step is cast and read back as signed: -0x8000 zooms the opposite way to 1000.
TEST_F(CohuSequencePeer, MotionCommandsOfTheAxes) {
    const struct {
        std::vector<uint32_t> items;
        Commands commands;
    } cases[] = {
        {{0, 4, 0xFFFF, 0}, {"r?", "TS"}},                              // tilt stops with the pan
        {{1, 4, static_cast<uint32_t>(-0x8000), 0}, {"PS", "d7"}},      // and the pan with the tilt
        {{2, 4, static_cast<uint32_t>(-0x8000), 0}, {"cz1"}},
        {{2, 4, 1000, 0}, {"cZ0"}},
        {{3, 1, 0, 0, 4, 4, 5, 0}, {"FS", "IC"}},
        {{0, 5, 0, static_cast<uint32_t>(-1), 1, 5, 0, 1}, {"lnun", "cPS"}},  // both nudges at once
        {{0, 5, 0, 100, 1, 3, 0, 4500}, {"cp00000450", "cPS"}},         // the nudged pan stays
        {{4, 3, 0, 255}, {}},                                           // no iris position here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands.empty() ? std::string("none") : c.commands.front());
        m_far.ClearReadings();
        // The row that nudges the pan and sets the tilt sends an absolute position, whose pan part
        // comes from this reading. Without the reset an earlier move could change the expected
        // 0000.
        m_camera.Params().GetAxis(0).m_readPosition = 0;
        EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_POSITION_LIST_SET, c.items));
        EXPECT_EQ(c.commands, First(m_far.Commands(), c.commands.size()));
        // First(..., 0) is empty whatever was sent, so the comparison above proves nothing for the
        // row without commands and the frames are checked directly.
        if (c.commands.empty()) {
            EXPECT_TRUE(m_far.Frames().empty());
        }
    }
    // The same iris item that sent nothing above is now carried out: the feature decides, not the
    // item.
    Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_IRIS_POSITION});
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_POSITION_LIST_SET, {4, 3, 0, 255}));
    EXPECT_EQ((Commands{"ciF40"}), First(m_far.Commands(), 1));
    // A bad item sends nothing.
    m_far.ClearReadings();
    // 7 is no axis and 6 no operation. Both are refused while the list is examined, before a frame
    // goes out.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_POSITION_LIST_SET, {7, 1, 0, 0}));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_POSITION_LIST_SET, {0, 6, 0, 0}));
    EXPECT_TRUE(m_far.Frames().empty());
}

TEST_F(CohuSequencePeer, ZoomTargetsMapByModelType) {
    const struct {
        int32_t model;
        std::vector<uint32_t> items;
        std::string zoom;
    } cases[] = {
        {6, {2, 3, 0, 3500}, "v???000"},  // 4095
        {6, {2, 3, 0, 100}, "v000000"},
        {7, {2, 3, 0, 3500}, "v?83000"},  // 3971
        {7, {2, 3, 0, 100}, "v001000"},
        {6, {3, 3, 0, 1234}, "v000000"},  // focus alone: the zoom where it is
    };
    // Fixes the top of the zoom range, so that 3500 maps to the largest value of each model and
    // 100 to the smallest.
    m_camera.Params().m_zoomTeleMagnification = 3500;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        m_far.ClearReadings();
        m_camera.Params().m_modelType = c.model;
        // The row that sets only the focus has to send a zoom too, and takes it from this reading:
        // 100 is the wide end, hence 000.
        m_camera.Params().GetAxis(2).m_readPosition = 100;
        EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_POSITION_LIST_SET, c.items));
        EXPECT_EQ((Commands{c.zoom, "V?"}), First(m_far.Commands(), 2));
    }
    // One line per row, as the log is not cleared inside the loop.
    EXPECT_EQ(5u, m_log.Count(L"Cohu - Zoom complete"));
}

// ----- Presets -----

TEST_F(CohuSequencePeer, PresetSaveAndGotoWaitForTheCamera) {
    m_far.SetBusyWhileMoving(true);
    m_far.SetMotionRates(200, 0);
    m_far.SetPanTilt(900, 100);
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_PRESET_SAVE, {2}));
    // The preset follows the letter as 0x10 plus its index, so preset 2 is 0x12. The address query
    // shows that the camera answers again, and the zoom is then polled.
    EXPECT_EQ((Commands{"P\x12", "A?", "V?", "V?"}), First(m_far.Commands(), 4));

    // Elsewhere, then back: the camera takes 1.5 s and answers the address polls on arrival.
    m_far.SetPanTilt(600, 100);
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_PRESET_GOTO, {2}));
    EXPECT_EQ((Commands{"H\x12", "A?", "A?", "V?", "V?"}), First(m_far.Commands(), 5));
    const auto times = m_far.FrameTimes();
    EXPECT_LE(900, MillisBetween(times[1], times[2]));  // the poll's own time-out of 1000 ms
    EXPECT_EQ(900, m_far.Pan());
    EXPECT_EQ(1u, m_log.Count(L"PresetGoto step 7. --- Success."));

    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_PRESET_GOTO, {64}));
    // Only the goto command must be absent. Demanding an empty record would fail on reads the
    // camera starts by itself.
    for (const auto& c : m_far.Commands()) EXPECT_NE('H', c[0]);  // the camera's own reads may follow
}

// ----- Tours -----

TEST_F(CohuSequencePeer, TourBlocksBothWays) {
    // A tour block has 32 characters, one per step, and 0x10 marks an unused step. A preset is
    // stored as 0x11 plus its index and a dwell as 0x10 plus its value: 0x15 is preset 4 and 0x1A
    // is a dwell of 10.
    const std::string unused(31, '\x10');
    m_far.SetTour(0, "\x15" + unused, "\x1A" + unused);
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_TOUR_GET, {0}));
    EXPECT_EQ((Commands{"*Tp1", "*Td1"}), m_far.Commands());
    // Goes in as the room in the array and comes back as the number of steps in use.
    int32_t count = 32;
    ZRN_Camera::ZRN_stTourStep steps[32];
    ASSERT_EQ(ZRN_STATUS_OK, Camera().GetTour(0, count, steps));
    ASSERT_EQ(1, count);
    EXPECT_EQ(4, steps[0].m_preset);
    EXPECT_EQ(10, steps[0].m_dwell);

    // The far camera now answers for another tour than the one asked for. The sequence compares
    // the two indexes, so steps of a wrong tour are not taken over.
    m_far.SetTourAnswerIndex(1);
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, Run(ZRN_MESSID_TOUR_GET, {0}));
    EXPECT_EQ(1u, m_log.Count(L"Cohu - Tour presets send index does not match receive index: send 0 / recv 1"));

    m_far.ClearReadings();
    // The arguments are the tour index followed by pairs of preset and dwell. Tour 2 appears as 3
    // in the commands, since the camera counts from 1.
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_TOUR_SET, {2, 4, 10}));
    EXPECT_EQ((Commands{"*TS30", "*TP3\x15" + unused, "*TD3\x1A" + unused}), m_far.Commands());
    EXPECT_EQ(std::make_pair("\x15" + unused, "\x1A" + unused), m_far.Tour(2));
    m_far.ClearReadings();
    // An index without pairs clears the tour: 32 unused steps are written.
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_TOUR_SET, {1}));
    EXPECT_EQ("*TP2" + std::string(32, '\x10'), m_far.Commands().at(1));

    m_far.ClearReadings();
    // A preset without its dwell is refused. So are 67 words: after the index they make 33 pairs,
    // one more than the 32 steps of a tour.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_TOUR_SET, {2, 4}));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_TOUR_SET, std::vector<uint32_t>(67, 1)));
    EXPECT_TRUE(m_far.Frames().empty());
}

// ----- Latch toggles -----

TEST_F(CohuSequencePeer, LatchesToggleOnlyWhenTheyDiffer) {
    ZRN_Clock::SetScale(10);
    // Without this feature the zoom speed id gives an unsupported message instead of the sequence.
    Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM_SPEED});
    const struct {
        const char* latch;  // power in bit 1 and zoom fast in bit 2 of the first character, wiper in
                            // bit 2 of the third
        uint32_t id;
        uint32_t request;
        Commands commands;
        const char* after;
    } cases[] = {
        {"20000", ZRN_MESSID_CAMERA_POWER_SET, 3, {"L?", "LP", "LP"}, "20000"},
        {"00000", ZRN_MESSID_CAMERA_POWER_SET, 2, {"L?"}, "00000"},
        {"00000", ZRN_MESSID_CAMERA_POWER_SET, 1, {"L?", "LP"}, "20000"},
        {"00400", ZRN_MESSID_WIPER_SET, 1, {"L?"}, "00400"},
        {"00000", ZRN_MESSID_WIPER_SET, 2, {"L?", "L3", "L3"}, "00000"},
        {"40000", ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED, 0x8000, {"L?"}, "40000"},
        {"40000", ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED, 0x100, {"L?", "LL"}, "00000"},
    };
    // The camera has only toggles, so the latches are read first and a toggle is sent only if the
    // wanted state differs. For power, request 1 is on, 2 is off and 3 is a cycle: two toggles
    // that end where they began. For the wiper, request 2 is the one that toggles twice. For zoom
    // speed, 0x8000 wants fast and 0x100 slow.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.request));
        m_far.SetLatchStatus(c.latch);
        m_far.ClearReadings();
        EXPECT_EQ(ZRN_STATUS_OK, Run(c.id, {c.request}));
        EXPECT_EQ(c.commands, m_far.Commands());
        EXPECT_EQ(c.after, m_far.Latch());
    }
    // The power cycle waits 2000 ms after each toggle.
    m_far.SetLatchStatus("20000");
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_CAMERA_POWER_SET, {3}));
    const auto times = m_far.FrameTimes();
    ASSERT_EQ(3u, times.size());
    // Index 0 is the latch query, so 1 and 2 are the two toggles. Their 2000 ms distance is at
    // least 200 ms at scale 10.
    EXPECT_LE(2000 / 10, MillisBetween(times[1], times[2]));
    // A camera that does not give its latches is toggled all the same.
    m_far.SetIgnored({"L?"});
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_CAMERA_POWER_SET, {2}));
    // The latch query is tried three times. The one toggle that follows is sent without knowing
    // whether the power was on.
    EXPECT_EQ((Commands{"L?", "L?", "L?", "LP"}), m_far.Commands());
    EXPECT_EQ(1u, m_log.Count(L"Corvane did not respond to Get Power Request"));
}

// ----- Camera settings -----

TEST_F(CohuSequencePeer, ImageStabilizationBothWays) {
    const struct {
        uint32_t value;
        ZRN_Status status;
        Commands commands;
    } sets[] = {
        {2, ZRN_STATUS_OK, {"cE1", "cEF1"}},
        {1, ZRN_STATUS_OK, {"cE1", "cEF0"}},
        {0, ZRN_STATUS_OK, {"cE0"}},
        {3, ZRN_STATUS_COM_MESSAGE_BAD, {}},
    };
    // Two commands make up one value: the first turns stabilization on, the second picks the
    // frequency, so 2 and 1 differ only in the last character. Off needs no frequency, and 3 is
    // refused before sending.
    for (const auto& c : sets) {
        m_far.ClearReadings();
        EXPECT_EQ(c.status, Run(ZRN_MESSID_IMAGE_STABILIZATION_SET, {c.value})) << c.value;
        EXPECT_EQ(c.commands, m_far.Commands()) << c.value;
    }
    const struct {
        int mode, frequency;
        ZRN_Status status;
        int32_t value;
    } gets[] = {{1, 1, ZRN_STATUS_OK, 2}, {1, 0, ZRN_STATUS_OK, 1}, {0, 1, ZRN_STATUS_OK, 0},
                {1, 7, ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, 0}};
    for (const auto& c : gets) {
        m_far.ClearReadings();
        m_far.SetImageStabilization(c.mode, c.frequency);
        EXPECT_EQ(c.status, Run(ZRN_MESSID_IMAGE_STABILIZATION_GET)) << c.mode << c.frequency;
        // Both queries are sent even when the mode is off. With mode 0 the frequency is ignored
        // and the value is 0; with mode 1 a frequency of 7 fits no value and is an error.
        EXPECT_EQ((Commands{"cES", "cEFS"}), First(m_far.Commands(), 2));
        // -1 is not an expected value, so a getter that leaves it untouched is noticed.
        int32_t value = -1;
        if (c.status == ZRN_STATUS_OK) {
            EXPECT_EQ(ZRN_STATUS_OK, Camera().GetImageStabilization(value));
            EXPECT_EQ(c.value, value);
        }
    }
}

TEST_F(CohuSequencePeer, VideoFormatRestartsTheVideo) {
    ZRN_Clock::SetScale(10);
    Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_VIDEO_OUTPUT_FORMAT});
    const auto start = FarCamera::Clock::now();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, {11}));
    // The encoder models need no power cycle; the sequence waits 6000 ms for the video instead, at
    // least 600 ms at this scale.
    EXPECT_LE(6000 / 10, MillisBetween(start, FarCamera::Clock::now()));
    EXPECT_EQ((Commands{"#WV0E"}), First(m_far.Commands(), 1));
    EXPECT_EQ(0x0E, m_far.VideoFormatCode());
    // The analog models: a power cycle.
    m_camera.Params().m_modelType = 13;
    m_far.SetLatchStatus("20000");
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, {12}));
    // Each of the two power steps reads the latches before its toggle, unlike the single cycle
    // request, which reads them once. Starting with power on, the camera ends with power on.
    EXPECT_EQ((Commands{"#WV03", "L?", "LP", "L?", "LP"}), First(m_far.Commands(), 5));
    EXPECT_EQ("20000", m_far.Latch());
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, {2}));
    EXPECT_TRUE(m_far.Frames().empty());
    EXPECT_EQ(1u, m_log.Count(L"Cohu - Unknown video format 2"));
}

TEST_F(CohuSequencePeer, WhiteBalanceGainAndMenuCommands) {
    // A timed change: "less red", stopped 300 ms after it was handed to the link (the far end
    // may see the first frame a little late, so the gap it measures can be somewhat shorter).
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_WHITE_BALANCE_GAIN_SET, {1, static_cast<uint32_t>(-300)}));
    EXPECT_EQ((Commands{"cWr", "cWQ"}), m_far.Commands());
    const auto times = m_far.FrameTimes();
    ASSERT_EQ(2u, times.size());
    EXPECT_LE(200, MillisBetween(times[0], times[1]));
    EXPECT_GT(1500, MillisBetween(times[0], times[1]));
    const struct {
        uint32_t id;
        std::vector<uint32_t> args;
        ZRN_Status status;
        Commands commands;
    } cases[] = {
        {ZRN_MESSID_WHITE_BALANCE_GAIN_SET, {2, 5}, ZRN_STATUS_OK, {"cWB"}},
        {ZRN_MESSID_WHITE_BALANCE_GAIN_SET, {4, 0}, ZRN_STATUS_OK, {"cWQ"}},
        {ZRN_MESSID_WHITE_BALANCE_GAIN_SET, {9, 0}, ZRN_STATUS_OK, {}},
        {ZRN_MESSID_WHITE_BALANCE_GAIN_SET, {5, 1}, ZRN_STATUS_COM_MESSAGE_BAD, {}},
        {ZRN_MESSID_ON_SCREEN_MENU_COMMAND, {4}, ZRN_STATUS_OK, {"+s", "PSTS"}},
        {ZRN_MESSID_ON_SCREEN_MENU_COMMAND, {0}, ZRN_STATUS_OK, {"l1", "PSTS"}},
        {ZRN_MESSID_ON_SCREEN_MENU_COMMAND, {7}, ZRN_STATUS_INVALID_PARAMETER, {}},
    };
    // A gain reset (9) returns OK although nothing is sent and only a log line tells of it, while
    // the unknown gain command 5 and menu command 7 return errors.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.args[0]));
        m_far.ClearReadings();
        EXPECT_EQ(c.status, Run(c.id, c.args));
        EXPECT_EQ(c.commands, m_far.Commands());
    }
    EXPECT_EQ(1u, m_log.Count(L"Cohu - White balance gain reset not supported"));
    EXPECT_EQ(1u, m_log.Count(L"Cohu - Unknown menu movement command 7"));
}

// ----- Resets, protocols and pass-through -----

TEST_F(CohuSequencePeer, SettingsResetFollowsACameraThatComesBackSpeakingPelcoD) {
    ZRN_Clock::SetScale(10);
    pelcodtest::FarCamera pelcoD;
    // Set up before the reset is sent, so a Pelco-D camera is ready to take the line when the Cohu
    // one changes its protocol.
    TakeOverOnPelcoD(pelcoD);
    m_far.SetFactoryProtocolPelcoD(true);
    m_far.SetRestartTime(Millis(300));
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_CAMERA_SETTINGS_RESET, {0}));
    // The camera keeps the protocol under which a probe was answered: 3 is Pelco-D, 6 is Cohu.
    EXPECT_EQ(3, Camera().GetProtocol());
    const Commands cohu = m_far.Commands();
    ASSERT_LE(2u, cohu.size());
    EXPECT_EQ((Commands{"#WRSD", "A?"}), First(cohu, 2));
    // The second probe is the Pelco-D model get.
    const auto requests = pelcoD.Requests();
    // Checked first because front() on an empty list is undefined.
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(0x45, requests.front().command2);
    EXPECT_EQ(1u, m_log.Count(L"Camera Settings Reset step 5. --- Success"));
}

TEST_F(CohuSequencePeer, SettingsResetOfACameraThatNeverComesBackRestoresTheProtocol) {
    // The sequence probes until its own bound runs out; at 200 times the speed a reply time-out of
    // 3000 ms takes 15 ms.
    ZRN_Clock::SetScale(200);
    m_far.SetSilent(true);
    // An unknown reset type is refused before anything goes out (the opened camera's own reads
    // go on beside it).
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, Run(ZRN_MESSID_CAMERA_SETTINGS_RESET, {1}));
    EXPECT_EQ(1u, m_log.Count(L"Unsupported settings reset type 1"));
    for (const std::string& c : m_far.Commands()) EXPECT_NE("#WRSD", c);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, Run(ZRN_MESSID_CAMERA_SETTINGS_RESET, {0}));
    // Probing switches between protocols, so after a failure the camera must be set back to 6 and
    // not be left on the one tried last.
    EXPECT_EQ(6, Camera().GetProtocol());
}

TEST_F(CohuSequencePeer, ProtocolChangeToPelcoDReachesThePelcoDCamera) {
    ZRN_Clock::SetScale(10);
    pelcodtest::FarCamera pelcoD;
    TakeOverOnPelcoD(pelcoD);
    // The protocol is given by the program's own number, 3, which goes out as "cP2". Only this
    // command uses Cohu; the reset and the model query that follow already reach the Pelco-D
    // camera.
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_PROTOCOL_SET, {3}));
    EXPECT_EQ((Commands{"cP2"}), m_far.Commands());
    EXPECT_EQ(3, Camera().GetProtocol());
    const auto requests = pelcoD.Requests();
    ASSERT_LE(2u, requests.size());
    EXPECT_EQ(0x0F, requests[0].command2);  // the remote reset
    EXPECT_EQ(0x45, requests[1].command2);  // the model query
    EXPECT_EQ(1, pelcoD.Resets());
    EXPECT_EQ(1u, m_log.Count(L"RunSetCommProtocol step 7. --- Success."));
}

TEST_F(CohuSequencePeer, ProtocolChangesThatStayOnTheLink) {
    const struct {
        uint32_t protocol;
        ZRN_Status status;
        Commands commands;
    } cases[] = {
        {6, ZRN_STATUS_OK, {"cP0"}},
        {5, ZRN_STATUS_INVALID_PARAMETER, {}},
        {11, ZRN_STATUS_OK, {"cP<"}},
    };
    ZRN_Clock::SetScale(10);
    // Protocol 5 is refused without a command. 11 is accepted and sent as '<', which is 0x30 + 12,
    // yet the camera goes on speaking protocol 6.
    for (const auto& c : cases) {
        ASSERT_TRUE(m_camera.WaitIdle());  // the camera opens again after a change
        m_far.ClearReadings();
        EXPECT_EQ(c.status, Run(ZRN_MESSID_PROTOCOL_SET, {c.protocol})) << c.protocol;
        // Only the first command is compared, as the camera may add reads of its own when it opens
        // again. For the refused row an empty list still proves that nothing was sent.
        EXPECT_EQ(c.commands, First(m_far.Commands(), 1)) << c.protocol;
        EXPECT_EQ(6, Camera().GetProtocol());
    }
}

TEST_F(CohuSequencePeer, PassThroughOnAndOffByBlockCamera) {
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_PASS_THROUGH_SET, {1}));
    EXPECT_EQ((Commands{"Pu"}), m_far.Commands());
    EXPECT_TRUE(m_far.PassThrough());
    // A block camera that does not know the frame: nothing is sent.
    Deliver(ZRN_MESSID_BLOCK_CAMERA_TYPE_GET, 4);
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_PASS_THROUGH_SET, {0}));
    EXPECT_TRUE(m_far.Frames().empty());
    EXPECT_EQ(1u, m_log.Count(L"Cohu - Unknown block camera type 4; please reboot the camera to disable pass-through "
                              L"mode."));
    Deliver(ZRN_MESSID_BLOCK_CAMERA_TYPE_GET, 2);
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_PASS_THROUGH_SET, {0}));
    EXPECT_EQ((Commands{kPassThroughOff}), m_far.Commands());
    EXPECT_FALSE(m_far.PassThrough());
}

TEST_F(CohuSequencePeer, ResetWaitsForTheCameraOnlyWhenAsked) {
    ZRN_Clock::SetScale(10);
    m_far.SetRestartTime(Millis(400));
    // With 0 the sequence ends without probing for the camera. With 1, further down, it probes
    // until the camera answers and then reads the version.
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_RESET, {0}));
    EXPECT_EQ("rs", m_far.Commands().front());
    EXPECT_EQ(1, m_far.Resets());
    ASSERT_TRUE(m_camera.WaitIdle());  // the camera opens again once it is back
    m_far.ClearReadings();
    // Cleared so that the success line counted below can only come from the waiting reset.
    m_log.Clear();
    EXPECT_EQ(ZRN_STATUS_OK, Run(ZRN_MESSID_RESET, {1}));
    const Commands commands = m_far.Commands();
    EXPECT_EQ("rs", commands.front());
    EXPECT_LT(3u, commands.size());  // unanswered probes while it restarted
    EXPECT_EQ(2, m_far.Resets());
    EXPECT_EQ(1u, m_log.Count(L"RunReset step 5. --- Success."));
    EXPECT_NE(commands.end(), std::find(commands.begin(), commands.end(), "RS"));
}

// ----- Waits and the held link -----

TEST_F(CohuSequencePeer, AbortDuringAWaitEndsTheSequence) {
    // Power is on, so the cycle sends its first toggle and then waits. The clock is not scaled,
    // which leaves a real 2000 ms to cancel in.
    m_far.SetLatchStatus("20000");
    ZRN_Message* cycle = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&Camera(), ZRN_MESSID_CAMERA_POWER_SET, 3, cycle));
    Completion completion;
    m_camera.Queue(cycle, completion);
    ASSERT_TRUE(m_far.WaitFrames(2));  // the latches and the first toggle
    SleepMilliseconds(200);            // the 2000 ms wait has begun
    const auto cancelled = FarCamera::Clock::now();
    Camera().CancelChildren();
    // An aborted sequence reports to its parent, not to its callback.
    auto finished = [&] {
        for (const auto& f : Camera().Finished())
            if (f.first == ZRN_MESSID_CAMERA_POWER_SET) return f.second;
        return ZRN_STATUS_OK;
    };
    for (int i = 0; i < 1000 && finished() == ZRN_STATUS_OK; ++i) SleepMilliseconds(5);
    EXPECT_EQ(ZRN_STATUS_ABORT, finished());
    // About 1800 ms of the wait remained at the cancel. Ending in less than 1500 ms shows that the
    // wait was cut short and did not just run out.
    EXPECT_GT(1500, MillisBetween(cancelled, FarCamera::Clock::now()));
    // The second toggle must not follow, so an aborted cycle leaves the power as the first toggle
    // set it.
    EXPECT_EQ((Commands{"L?", "LP"}), m_far.Commands());
    EXPECT_EQ(1u, m_log.Count(L"ZRN_STATUS_ABORT at MessageSequenceCohuCameraPowerSet.cpp"));
}

TEST_F(CohuSequencePeer, ASequenceHoldsTheLinkUntilItEnds) {
    ZRN_Clock::SetScale(10);
    m_far.SetLatchStatus("20000");
    ZRN_Message* cycle = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&Camera(), ZRN_MESSID_CAMERA_POWER_SET, 3, cycle));
    Completion completion;
    m_camera.Queue(cycle, completion);
    // The first toggle is out, so the sequence is in its wait of 2000 ms, 200 ms at this scale.
    // The line is quiet then, and only the held link keeps another message from going out.
    ASSERT_TRUE(m_far.WaitFrames(2));
    // Another message for the same camera, started beside the sequence.
    ZRN_Message* stop = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&Camera(), ZRN_MESSID_ZOOM_STOP, stop));
    // Added as a child and started directly, not through Queue, so that it really competes with
    // the running sequence.
    ASSERT_EQ(ZRN_STATUS_OK, Camera().AddChild(stop));
    stop->Start(0);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Wait(cycle, completion));
    // The zoom stop may go out only once the cycle has ended, so its frame can arrive after the
    // cycle's completion and has to be waited for.
    ASSERT_TRUE(m_far.WaitFrames(4));
    EXPECT_EQ((Commands{"L?", "LP", "LP", "ZS"}), First(m_far.Commands(), 4));
    EXPECT_TRUE(m_camera.WaitIdle());
}

}  // namespace
