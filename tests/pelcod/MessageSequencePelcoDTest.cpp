/*
 * Runs the Pelco-D sequences and checks what they send, what status they end with and what state
 * they leave behind. The factory and model text tests work on objects directly, with no link. The
 * other tests use a fixture that links a camera object to a simulated far camera over UDP: a test
 * sets how the far camera behaves, runs a message, then compares the recorded frames, the camera
 * parameters and the captured log. Recorded frames add up over a test, so one with several phases
 * calls ClearReadings before it compares the next phase. The tests that move a camera to another
 * protocol also share a process-wide factory registration and a global flag.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <thread>
#include <typeinfo>
#include "PelcoDCameraHarness.h"
#include "camera/MessageIds.h"
#include "core/Clock.h"
#include "pelcod/MessageSequencePelcoD.h"
#include "pelcod/MessageSequencePelcoDCameraPassThroughSet.h"
#include "pelcod/MessageSequencePelcoDCameraSettingsReset.h"
#include "pelcod/MessageSequencePelcoDCommProtocolSet.h"
#include "pelcod/MessageSequencePelcoDDefaultsGet.h"
#include "pelcod/MessageSequencePelcoDImageStabilizationSet.h"
#include "pelcod/MessageSequencePelcoDMenuMove.h"
#include "pelcod/MessageSequencePelcoDModelGet.h"
#include "pelcod/MessageSequencePelcoDPositionListSet.h"
#include "pelcod/MessageSequencePelcoDPresetNameSet.h"
#include "pelcod/MessageSequencePelcoDReset.h"
#include "pelcod/MessageSequencePelcoDTourSet.h"
#include "pelcod/MessageSequencePelcoDVideoOutputFormatSet.h"
#include "pelcod/MessageSequencePelcoDWhiteBalanceGainSet.h"
#include "support/LogCapture.h"

using namespace pelcodtest;

namespace {

using Bytes4 = std::vector<uint8_t>;

// The four command bytes of every 7-byte request the far camera took.
std::vector<Bytes4> Commands(FarCamera& far) {
    std::vector<Bytes4> out;
    // The address byte is dropped here, so a test that cares about it reads Requests() itself. The
    // 3-byte block camera frame is not a Pelco-D request and is looked for in Frames() instead.
    for (const auto& r : far.Requests()) out.push_back({r.command1, r.command2, r.data1, r.data2});
    return out;
}

// ----- Factory -----

TEST(PelcoDSequenceFactory, EachOperationHasItsClass) {
    LogCapture log;
    const struct {
        uint32_t id;
        const std::type_info& type;
    } rows[] = {
        {16, typeid(ZRN_MessageSequencePelcoDModelGet)},
        {17, typeid(ZRN_MessageSequencePelcoDDefaultsGet)},
        {112, typeid(ZRN_MessageSequencePelcoDPositionListSet)},
        {130, typeid(ZRN_MessageSequencePelcoDPresetNameSet)},
        {144, typeid(ZRN_MessageSequencePelcoDTourSet)},
        {186, typeid(ZRN_MessageSequencePelcoDImageStabilizationSet)},
        {207, typeid(ZRN_MessageSequencePelcoDCommProtocolSet)},
        {210, typeid(ZRN_MessageSequencePelcoDReset)},
        {221, typeid(ZRN_MessageSequencePelcoDVideoOutputFormatSet)},
        {224, typeid(ZRN_MessageSequencePelcoDMenuMove)},
        {228, typeid(ZRN_MessageSequencePelcoDWhiteBalanceGainSet)},
        {246, typeid(ZRN_MessageSequencePelcoDCameraSettingsReset)},
        {249, typeid(ZRN_MessageSequencePelcoDCameraPassThroughSet)},
    };
    for (const auto& r : rows) {
        ZRN_Message* m = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageSequencePelcoD::Create(r.id, m)) << r.id;
        // typeid of the dereferenced pointer gives the class of the object made, not that of
        // ZRN_Message. It needs a non-null m, which is why the status is checked with ASSERT just
        // before.
        EXPECT_EQ(r.type, typeid(*m)) << r.id;
        m->Release();
    }
    // Ids without a sequence class must leave the out pointer null. A refusal here does not mean
    // the operation is impossible: 129 is refused by this factory, yet the next test gets the
    // plain codec for it from CreateMessage.
    for (uint32_t id : {18u, 128u, 129u, 0u, 250u}) {
        ZRN_Message* m = nullptr;
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ZRN_MessageSequencePelcoD::Create(id, m)) << id;
        EXPECT_EQ(nullptr, m);
    }
}

TEST(PelcoDSequenceFactory, ProtocolThreeRoutesByFeature) {
    LogCapture log;
    ZRN_MessagePelcoD::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    PelcoDCamera camera;
    // Makes the message through the general CreateMessage, which looks at the camera's protocol
    // and features, and gives back the name of the class that was chosen. A refusal becomes the
    // text "failed", so it can be told from the unsupported sequence, which is a real object made
    // with an OK status.
    auto made = [&](uint32_t id) -> std::string {
        ZRN_Message* m = nullptr;
        if (CreateMessage(&camera, id, m) != ZRN_STATUS_OK) return "failed";
        const std::string name = typeid(*m).name();
        m->Release();
        return name;
    };
    const std::string codec = typeid(ZRN_MessagePelcoD).name();
    const std::string nothing = typeid(ZRN_MessageSequenceUnsupported).name();
    // Before any feature is set, 186, 221 and 72 all end at the unsupported sequence, while 129
    // and 210 are routed without one. After SetFeatures the first three change: 186 and 221 to
    // their own sequences, 72 to the codec.
    EXPECT_EQ(nothing, made(186));
    EXPECT_EQ(nothing, made(221));
    EXPECT_EQ(nothing, made(72));
    EXPECT_EQ(nothing, made(131));
    EXPECT_EQ(codec, made(129));
    EXPECT_EQ(codec, made(0x4004));
    EXPECT_EQ(typeid(ZRN_MessageSequencePelcoDReset).name(), made(210));
    EXPECT_EQ("failed", made(0x8002));  // the maker's serial install: its own protocol's row
    camera.SetFeatures(3, 21, 20, 50);
    EXPECT_EQ(typeid(ZRN_MessageSequencePelcoDImageStabilizationSet).name(), made(186));
    EXPECT_EQ(typeid(ZRN_MessageSequencePelcoDVideoOutputFormatSet).name(), made(221));
    EXPECT_EQ(codec, made(72));
    // The raw frame id reaches the codec whatever the link's protocol.
    camera.SetProtocol(6);
    EXPECT_EQ(codec, made(0x4001));
}

// ----- Model text -----

TEST(PelcoDModelText, TypesAndVersionsFromTheText) {
    LogCapture log;
    // A recognised text is 15 characters long and takes one of two shapes. In the first, the last
    // three characters are the version digits: "CV390P-H.264205" splits into "CV390P-H.264" and 2,
    // 0, 5. In the second, a two-letter prefix is followed by a dotted version padded with blanks:
    // "SD-V5.1.28c" gives 5, 1, 28, the trailing letter being dropped. A text that does not parse
    // keeps its wording, with type -1 and version -1.
    const struct {
        const wchar_t* text;
        int32_t type;
        const wchar_t* model;
        int32_t major, minor, build;
    } cases[] = {
        {L"CV390P-H.264205", 6, L"CV390P-H.264", 2, 0, 5},
        {L"CV390HDH.264310", 9, L"CV390HDH.264", 3, 1, 0},
        {L"CVVEnc-H.264123", 10, L"CVVEnc-H.264", 1, 2, 3},
        {L"CVThrm-H.264999", 12, L"CVThrm-H.264", 9, 9, 9},
        {L"SD-V5.1.28c    ", 7, L"Corvane SD", 5, 1, 28},
        {L"HD-V2.7.0      ", 13, L"Corvane HD", 2, 7, 0},
        {L"TI-V1.0.4      ", 14, L"Corvane TI", 1, 0, 4},
        {L"XY-V1.2.3      ", 7, L"Corvane XY", 1, 2, 3},
        {L"AB-DA3.4.5     ", 15, L"DARC IVSR AB", 3, 4, 5},
        {L"SD-V1.2#3      ", -1, L"SD-V1.2#3      ", -1, -1, -1},
        {L"SOMETHINGELSE15", -1, L"SOMETHINGELSE15", -1, -1, -1},
        {L"CV390P-H.26420", -1, L"CV390P-H.26420", -1, -1, -1},  // 14 characters
    };
    for (const auto& c : cases) {
        // ExamineModelText works in place: it reads m_modelText and replaces it with the model
        // name, so the input has to be compared through c.text afterwards. Each row gets a new
        // object, so nothing carries over from the row before.
        ZRN_MessageSequencePelcoDModelGet m;
        m.m_modelText = c.text;
        m.m_version.Clear();
        m.ExamineModelText();
        EXPECT_EQ(c.type, m.m_modelType) << c.text;
        EXPECT_EQ(c.model, m.m_modelText) << c.text;
        EXPECT_EQ(c.major, m.m_version.m_major) << c.text;
        EXPECT_EQ(c.minor, m.m_version.m_minor) << c.text;
        EXPECT_EQ(c.build, m.m_version.m_build) << c.text;
    }
    // An unknown two-letter prefix is still accepted: XY gets type 7, the same as SD, and is
    // reported. One line in total shows that the SD, HD and TI rows do not report anything.
    EXPECT_EQ(1u, log.Count(L"PelcoD - Unknown Corvane analog model: XY"));
}

// ----- Sequences against a far camera -----

class PelcoDSequencePeer : public ::testing::Test {
protected:
    // The model type decides limits, screen columns and the video restart, so a derived fixture
    // can pass another one. The tests here start from 6.
    explicit PelcoDSequencePeer(int32_t modelType = 6) : m_camera(modelType) {}
    void SetUp() override {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a
        // camera without a link.
        ASSERT_TRUE(m_camera.LinkUdp(m_far));
        m_camera.MarkOpened();
        m_log.Log().SetCategoryMask(0x3FFFF);
    }
    ZRN_Camera& Camera() { return m_camera.Camera(); }

    // Members are destroyed in reverse order: the linked camera goes first, while the far camera
    // it talks to and the log it writes to still exist. Keep this order when adding members.
    LogCapture m_log;
    FarCamera m_far;
    LinkedCamera m_camera;
};

TEST_F(PelcoDSequencePeer, ModelGetIdentifiesTheCamera) {
    m_far.SetModelText("CV390P-H.264205");
    ZRN_Message* m = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&Camera(), ZRN_MESSID_MODEL_GET, m));
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(m));
    EXPECT_EQ(L"CV390P-H.264", Camera().GetDeviceText());
    const ZRN_Version v = Camera().GetVersion(1);
    EXPECT_EQ(2, v.m_major);
    EXPECT_EQ(0, v.m_minor);
    EXPECT_EQ(5, v.m_build);
    EXPECT_EQ(6, m_camera.Params().m_modelType.load());
    // The query, the pan query and the tilt query.
    EXPECT_EQ((std::vector<Bytes4>{{0, 0x45, 0, 0}, {0, 0x51, 0, 0}, {0, 0x53, 0, 0}}), Commands(m_far));
    EXPECT_EQ(1u, m_log.Count(L"RunGetModel PelcoD CV390P-H.264 step 9. --- Success"));
}

TEST_F(PelcoDSequencePeer, ModelGetOfAnUnknownCameraIsGeneric) {
    m_far.SetModelText("SOMETHING ELSE");  // 14 characters
    // ExamineModelText cannot use 14 characters and yields type -1, but the sequence stores 8 as
    // the model type and ends with OK. The version stays unset, hence the major number of -1.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ(8, m_camera.Params().m_modelType.load());
    EXPECT_EQ(-1, Camera().GetVersion(1).m_major);
    // Without an answer to the query, the position queries still identify a camera.
    ZRN_Clock::SetScale(10);
    m_far.SetAnswersModelQuery(false);
    m_far.ClearReadings();
    // The pan and tilt answers are enough for an OK status here. The log line is the one visible
    // sign that the model query itself went unanswered.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ(1u, m_log.Count(L"(Multiple units probably exist blocking Broadcast Query)"));
}

TEST_F(PelcoDSequencePeer, ModelGetOfAUnitThatDoesNotAnswerItsAddress) {
    // The unit at address 5 answers the model query sent to address 1; nothing answers the
    // position queries there.
    Camera().SetDeviceText(L"before");
    m_far.SetAddress(5);
    m_far.SetAnswersQueryAtAnyAddress(true);
    ZRN_Clock::SetScale(10);
    // The model name does arrive, from address 5, and even appears in the log. The device text
    // must still keep its old value, because the camera asked for, at address 1, was not
    // identified.
    EXPECT_EQ(ZRN_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ(L"before", Camera().GetDeviceText());
    EXPECT_EQ(1u, m_log.Count(L"--- Failed. Found unit at different address."));
    EXPECT_EQ(1u, m_log.Count(L"PelcoD Model CV390P-H.264 responded to Address 5 rather than 1"));
}

TEST_F(PelcoDSequencePeer, ModelGetOfACameraThatLeavesItsTiltUnansweredIsNotSaidToBeElsewhere) {
    // The camera at the address asked answers the model query and the pan query, not the tilt
    // query: it failed to answer, it did not answer from another address (the connection's box
    // says so: see the scenarios of a failed connection).
    Camera().SetDeviceText(L"before");
    m_far.SetAnswersTiltQuery(false);
    ZRN_Clock::SetScale(10);
    // Told apart from the wrong-address case by the answers received: here the pan query was
    // answered at address 1, so the status is a plain time out and neither of the "different
    // address" lines may appear.
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_EQ(L"before", Camera().GetDeviceText());
    EXPECT_EQ(0u, m_log.Count(L"rather than"));
    EXPECT_EQ(0u, m_log.Count(L"Found unit at different address"));
    EXPECT_EQ(1u, m_log.Count(L"the camera at address 1 answered the model query but not a position query "
                              L"(ZRN_STATUS_TIME_OUT)"));
}

TEST_F(PelcoDSequencePeer, ModelGetTurnsPassThroughOffAndAsksAgain) {
    ZRN_Clock::SetScale(10);
    m_far.SetPassThrough(true);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_FALSE(m_far.PassThrough());
    // Three unanswered queries and pan queries, the block camera's frame, then a full round.
    const auto frames = m_far.Frames();
    // Three model queries and three pan queries take indexes 0 to 5, the 3-byte frame is at index
    // 6, and the new round of model, pan and tilt queries fills 7 to 9, which makes 10.
    ASSERT_EQ(10u, frames.size());
    EXPECT_EQ((std::vector<uint8_t>{0x81, 0x00, 0xFF}), frames[6]);
    EXPECT_EQ(6, m_camera.Params().m_modelType.load());
}

TEST_F(PelcoDSequencePeer, ModelGetGivesUpOnACameraStuckInPassThrough) {
    ZRN_Clock::SetScale(50);
    m_far.SetPassThrough(true);
    m_far.SetStuckInPassThrough(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_MODEL_GET));
    size_t disableFrames = 0;
    // The disable frame is the one frame of 3 bytes, and each match adds 1. The exact number
    // depends on how many rounds fit into the time allowed, so the test asks for more than one and
    // leaves the end to the TIME_OUT status.
    for (const auto& f : m_far.Frames()) disableFrames += f.size() == 3;
    EXPECT_LT(1u, disableFrames);  // asked again after each disable frame, within the bound
}

TEST_F(PelcoDSequencePeer, ModelGetOfASilentCameraEndsWithTimeOut) {
    ZRN_Clock::SetScale(20);
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_MODEL_GET));
    // Query, pan query, pass-through off and tilt query, three sends each.
    EXPECT_EQ(12u, m_far.Frames().size());
    EXPECT_EQ(1u, m_log.Count(L"--- TIME OUT Error. No response."));
}

TEST_F(PelcoDSequencePeer, DefaultsGetSendsNothingAndSetsTheLimits) {
    m_camera.Camera().AddFeatures({17, 53});
    m_camera.Params().m_modelType = 6;
    // A value that differs from the expected limit, so the check for 35999 below proves that the
    // sequence overwrites it although no frame is exchanged.
    m_camera.Params().m_panMax = 100;
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_DEFAULTS_GET));
    EXPECT_TRUE(m_far.Frames().empty());
    ZRN_CameraParameters& p = m_camera.Params();
    EXPECT_EQ(35999, p.m_panMax.load());
    EXPECT_EQ(35999, p.m_tiltMax.load());
    EXPECT_EQ(3500, p.m_zoomTeleMagnification.load());
    EXPECT_EQ(255, p.m_redGainMax.load());
    EXPECT_EQ(ZRN_STATUS_OK, p.m_zoomRangeState.load());
    EXPECT_EQ(0, Camera().GetCameraPresetCount());  // block camera type never read: no line
    EXPECT_EQ(0u, m_log.Count(L"Camera presets are supported but the block camera type is unknown"));
    EXPECT_EQ(1u, m_log.Count(L"RunGetDefaults  --- Success"));
}

TEST_F(PelcoDSequencePeer, DefaultsFollowTheModelAndTheBlockCamera) {
    m_camera.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_TYPE, ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_PRESETS});
    // The zoom limit depends on the model and the block camera together: model 9 gets 3000 with
    // block type 9 but 2000 with type 2, and model 6 gets 3500 with the same type 9. The preset
    // count follows the block type: 16 for type 9, 6 for type 2, and 0 with a log line for type 5.
    const struct {
        int32_t model;
        uint8_t blockType;
        int32_t zoomMax;
        int32_t presets;
        size_t unknownLines;
    } cases[] = {{9, 9, 3000, 16, 0}, {9, 2, 2000, 6, 0}, {13, 5, 2000, 0, 1}, {6, 9, 3500, 16, 0}};
    for (const auto& c : cases) {
        // Cleared for each row, or the lines logged for block type 5 would also be counted in the
        // row after it, which expects none.
        m_log.Clear();
        std::vector<uint8_t> block(17, 0);
        // Byte 1 of the 17-byte block is where the block camera type is read from. The type must
        // be fetched with its own message first, since the defaults sequence works from the stored
        // type and asks the camera for nothing.
        block[1] = c.blockType;
        block[4] = 1;
        m_far.SetCameraData(block);
        ASSERT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_BLOCK_CAMERA_TYPE_GET));
        m_camera.Params().m_modelType = c.model;
        for (int i = 0; i < 2; ++i) {  // twice: the same state
            ASSERT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_DEFAULTS_GET));
            EXPECT_EQ(c.zoomMax, m_camera.Params().m_zoomTeleMagnification.load()) << c.model << "/" << int(c.blockType);
            EXPECT_EQ(c.presets, Camera().GetCameraPresetCount()) << c.model << "/" << int(c.blockType);
        }
            // A new block camera type also makes the camera ask for its defaults again.
        const size_t lines = m_log.Count(L"PelcoD - Camera presets are supported but the block camera type is "
                                         L"unknown (5); setting zero presets");
        if (c.unknownLines) {
            EXPECT_LE(2u, lines);
        } else {
            EXPECT_EQ(0u, lines);
        }
    }
}

TEST_F(PelcoDSequencePeer, MotionFrameCarriesEveryContinuousMove) {
    // Pan right at full speed, tilt down at half speed, a focus stop.
    EXPECT_EQ(ZRN_STATUS_OK,
              m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {0, 4, 0xFFFF, 0, 1, 4, static_cast<uint32_t>(-0x8000), 0, 3, 1, 0, 0}));
    // The list is read in groups of four: axis, operation, speed, position. Operation 4 moves at a
    // signed speed and 1 stops. Right (0x02) and down (0x10) combine into 0x12; the full pan speed
    // 0xFFFF becomes 0x40 and the tilt speed 0x8000, half of it, becomes 0x20. The focus stop sets
    // no bit, so one frame carries all three.
    EXPECT_EQ((std::vector<Bytes4>{{0x00, 0x12, 0x40, 0x20}}), Commands(m_far));
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {3, 1, 0, 0}));
    // A stop on its own still has to go out, as a frame with all motion bits clear.
    EXPECT_EQ((std::vector<Bytes4>{{0, 0, 0, 0}}), Commands(m_far));
}

// The pan position as the camera reported it.
void ReadPan(ZRN_CameraParameters& params, int32_t position, ZRN_Status state = ZRN_STATUS_OK) {
    ZRN_CameraAxisState& pan = params.GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN);
    pan.m_readPosition = position;
    pan.m_readState = state;
    // Set for a failed state too. This keeps "read, but the last read failed" distinct from "not
    // read yet", which a later test relies on.
    pan.m_positionRead = true;
}

TEST_F(PelcoDSequencePeer, RelativePanWrapsOnAFullCircle) {
    ReadPan(m_camera.Params(), 35800);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {0, 2, 0, 500}));
    // 35800 + 500 = 36300, which passes the end of the circle at 36000 and becomes 300. The stored
    // reading ends at 300 as well, so a further step would start from the new position.
    EXPECT_EQ(300, m_far.Pan());
    EXPECT_EQ(300, m_camera.Params().GetAxis(0).m_readPosition.load());
    // A step of 0 sends nothing.
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {0, 5, 0, 0}));
    EXPECT_TRUE(m_far.Frames().empty());
}

// A step of the pan/tilt pad goes out as the position the pan is to take: where the camera
// reported it stands, and a step more. Without that position (not read yet, or its last read
// failed) nothing goes out and the list ends with the pan's read state; the pan would otherwise
// swing from 0.
TEST_F(PelcoDSequencePeer, AStepFromAPanPositionNotReadSendsNothing) {
    const struct {
        const char* name;
        bool read;
        ZRN_Status state;
        ZRN_Status expected;
    } cases[] = {
        {"read", true, ZRN_STATUS_OK, ZRN_STATUS_OK},
        {"not read yet", false, ZRN_STATUS_COM_READ_STATUS_NOT_READ, ZRN_STATUS_COM_READ_STATUS_NOT_READ},
        {"its last read failed", true, ZRN_STATUS_COM_READ_STATUS_READ_ERROR, ZRN_STATUS_COM_READ_STATUS_READ_ERROR},
    };
    for (const auto& c : cases) {
        // The rows share one camera, so a failure needs the row's name to be understood.
        SCOPED_TRACE(c.name);
        // What the camera reads on its own after a case (the pan not read) is over first.
        ASSERT_TRUE(m_camera.WaitIdle());
        // Puts the pan back to "not read" with position 0 before each row, because the run before
        // it leaves a reading behind. ReadPan then fills it in for the rows that have one.
        ZRN_CameraAxisState& pan = m_camera.Params().GetAxis(ZRN_CameraParameters::ZRN_AXIS_PAN);
        pan.m_positionRead = false;
        pan.m_readPosition = 0;
        pan.m_readState = c.state;
        if (c.read) ReadPan(m_camera.Params(), 27180, c.state);
        // The far camera really stands at 27180 in every row. A sequence that wrongly started from
        // 0 would move it to 182, which the position check below would show.
        m_far.SetPan(27180);
        m_far.ClearReadings();
        EXPECT_EQ(c.expected, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {0, 5, 0, 182}));
        ASSERT_TRUE(m_camera.WaitIdle());
        // With a good reading the pan goes to 27180 + 182 = 27362. In the other rows it must not
        // move, and the status is the pan's own read state.
        EXPECT_EQ(c.expected == ZRN_STATUS_OK ? 27362 : 27180, m_far.Pan());
        // No pan position went out (the camera may have asked for its pan since).
        const std::vector<Bytes4> commands = Commands(m_far);
        // 0x4B is the Pelco-D command that sets the pan position. Counting just these frames keeps
        // the result independent of any pan queries the camera sends for itself.
        const size_t sets = static_cast<size_t>(
            std::count_if(commands.begin(), commands.end(), [](const Bytes4& b) { return b[1] == 0x4B; }));
        EXPECT_EQ(c.expected == ZRN_STATUS_OK ? 1u : 0u, sets);
    }
}

TEST_F(PelcoDSequencePeer, ContinuousZoomChangesTheSpeedOnlyAcrossBands) {
    m_camera.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM_SPEED});
    // Axis 2 is the zoom. The stored speed decides whether a speed frame is needed: 50000 falls
    // into the same band as 0xFFFF, so the first run sends the tele frame (0x20) alone.
    m_camera.Params().GetAxis(2).m_speedSetting = 0xFFFF;  // top band
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {2, 4, 50000, 0}));
    EXPECT_EQ((std::vector<Bytes4>{{0x00, 0x20, 0x00, 0x00}}), Commands(m_far));
    m_far.ClearReadings();
    // Wide at a low speed: the speed goes first, and the camera keeps it as a magnitude.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {2, 4, static_cast<uint32_t>(-1000), 0}));
    // 1000 lies in the lowest band, so 0x25 with speed 0 precedes the wide frame 0x40. The sign of
    // -1000 chooses the direction, and 1000 is what is kept as the speed.
    EXPECT_EQ((std::vector<Bytes4>{{0x00, 0x25, 0x00, 0x00}, {0x00, 0x40, 0x00, 0x00}}), Commands(m_far));
    EXPECT_EQ(1000, Camera().GetZoomSpeed());
}

TEST_F(PelcoDSequencePeer, IrisAndGainPositionsNeedTheirFeatures) {
    m_camera.Params().m_irisMin = 0;
    m_camera.Params().m_irisMax = 17;
    m_camera.Params().m_gainMin = 0;
    m_camera.Params().m_gainMax = 15;
    // Two absolute moves (operation 3), for iris and gain. Positions run from 0 to 255 and are
    // scaled to the axis limits: 255 gives the iris maximum of 17, and 128 * 15 / 255 = 7.5 gives
    // a gain of 8.
    const std::vector<uint32_t> moves = {4, 3, 0, 255, 6, 3, 0, 128};
    // Without the features both moves are skipped quietly, and the list still ends with OK.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, moves));
    EXPECT_TRUE(m_far.Frames().empty());
    m_camera.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_IRIS_POSITION, ZRN_Camera::ZRN_FEATURE_GAIN_POSITION});
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, moves));
    EXPECT_EQ((std::vector<Bytes4>{{0x00, 0x7D, 0x04, 17}, {0x00, 0x3F, 0x04, 8}}), Commands(m_far));
}

TEST_F(PelcoDSequencePeer, BadMotionArgumentsSendNothing) {
    // Refused in turn: an axis beyond the last one, an operation beyond the last one, and a list
    // whose length is not a multiple of four.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {7, 1, 0, 0}));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {0, 6, 0, 0}));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m_camera.Run(ZRN_MESSID_POSITION_LIST_SET, {0, 1, 0}));
    EXPECT_TRUE(m_far.Frames().empty());
}

class PelcoDAnalogSequencePeer : public PelcoDSequencePeer {
protected:
    // Same tests' setup with model type 7, one of the analog models, in place of 6.
    PelcoDAnalogSequencePeer() : PelcoDSequencePeer(7) {}
};

ZRN_Message* NameSet(ZRN_Camera& camera, uint32_t preset, const std::wstring& name) {
    ZRN_Message* m = nullptr;
    CreateMessage(&camera, ZRN_MESSID_PRESET_NAME_SET, m);
    // The order of the arguments matters: the preset, counted from 0, and then the name. On the
    // wire the preset is one higher, so 4 goes out as 5.
    m->AddArgUint(preset);
    m->AddArgWString(name);
    return m;
}

TEST_F(PelcoDSequencePeer, PresetNameGoesOnTheScreenBetweenGotoAndSave) {
    const std::wstring name = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";  // 30 characters
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(NameSet(Camera(), 4, name)));
    const auto screen = m_far.Screen();
    // On this model the name starts at column 20 and is cut after 20 characters: 'A' lands at 20
    // and 'T', the twentieth letter, at 39. The remaining ten characters are dropped without an
    // error.
    ASSERT_EQ(20u, screen.size());
    EXPECT_EQ('A', screen.at(20));
    EXPECT_EQ('T', screen.at(39));
    const auto commands = Commands(m_far);
    // One go to, 20 single characters and one save make 22. The save has to come last, since it is
    // what stores the preset together with the text on the screen.
    ASSERT_EQ(22u, commands.size());
    EXPECT_EQ((Bytes4{0x00, 0x07, 0x00, 0x05}), commands.front());
    EXPECT_EQ((Bytes4{0x00, 0x03, 0x00, 0x05}), commands.back());
    // An empty name: to the preset and saved again.
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(NameSet(Camera(), 0, L"")));
    EXPECT_EQ((std::vector<Bytes4>{{0x00, 0x07, 0x00, 0x01}, {0x00, 0x03, 0x00, 0x01}}), Commands(m_far));
}

TEST_F(PelcoDAnalogSequencePeer, PresetNameUsesTheWholeLineOnAnalogModels) {
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(NameSet(Camera(), 0, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")));
    const auto screen = m_far.Screen();
    // Analog models start at column 0 and have room for all 30 characters, so the last one, '3',
    // is at 29.
    ASSERT_EQ(30u, screen.size());
    EXPECT_EQ('A', screen.at(0));
    EXPECT_EQ('3', screen.at(29));
}

TEST_F(PelcoDSequencePeer, PresetNameRefusesWhatCannotBeWritten) {
    // The accented letter cannot be put on the screen. The name is checked as a whole before the
    // go to, so the camera does not move and no half-written name is left there.
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, m_camera.Run(NameSet(Camera(), 0, L"Caf\u00e9")));
    ZRN_Message* m = nullptr;
    CreateMessage(&Camera(), ZRN_MESSID_PRESET_NAME_SET, m);
    m->AddArgUint(1);
    // A message with the preset but no name is malformed, which gives a different status from a
    // name that cannot be written.
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, m_camera.Run(m));
    EXPECT_TRUE(m_far.Frames().empty());
}

TEST_F(PelcoDSequencePeer, TourIsRecordedAsAPattern) {
    ZRN_Clock::SetScale(10);
    // A camera marked as not responding is not watched until its pan settles. The dwell is instead
    // measured by position queries, one for each second.
    Camera().GetCommParams()->SetResponding(false);
    // Pattern 2: preset 3 for 1 s, preset 0 for 3 s; a dwell of 300 goes out modulo 256.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_TOUR_SET, {2, 3, 1, 0, 3}));
    const auto patterns = m_far.Patterns();
    // Patterns and presets are counted from 0 in the arguments and from 1 on the wire: pattern 2
    // is recorded as 3, preset 3 as 4 and preset 0 as 1.
    ASSERT_EQ(1u, patterns.count(3));
    ASSERT_EQ(2u, patterns.at(3).size());
    EXPECT_EQ(4, patterns.at(3)[0].preset);
    EXPECT_EQ(1, patterns.at(3)[0].dwell);
    EXPECT_EQ(1, patterns.at(3)[1].preset);
    EXPECT_EQ(3, patterns.at(3)[1].dwell);
    // Stop pattern, start, go to, one reading, go to, three readings, stop.
    const auto commands = Commands(m_far);
    // 1 stop + 1 start + 1 go to + 1 reading + 1 go to + 3 readings + 1 stop = 9.
    ASSERT_EQ(9u, commands.size());
    EXPECT_EQ((Bytes4{0x00, 0x00, 0x02, 0x00}), commands[0]);
    EXPECT_EQ((Bytes4{0x00, 0x1F, 0x00, 0x03}), commands[1]);
    EXPECT_EQ((Bytes4{0x00, 0x21, 0x00, 0x00}), commands[8]);
    // A dwell of more than ten readings never ends on a camera that reports no position.
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_TOUR_SET, {0, 0, 11}));
    // A dwell above 255 goes out modulo 256.
    Camera().GetCommParams()->SetResponding(true);
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_TOUR_SET, {0, 0, 300}));
    // Index 2 is the first go to, after the stop and the start, and its data1 byte carries the
    // dwell: 300 - 256 = 44, which is 0x2C.
    EXPECT_EQ(0x2C, Commands(m_far)[2][2]);
}

TEST_F(PelcoDSequencePeer, TourOnARespondingCameraWaitsForThePanToSettle) {
    ZRN_Clock::SetScale(10);
    m_far.SetPan(1234);
    // The dwell is 0, so the pan queries counted below come from waiting for the camera to settle
    // and not from the dwell.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_TOUR_SET, {0, 7, 0}));
    size_t panQueries = 0;
    for (const auto& c : Commands(m_far)) panQueries += c == Bytes4{0x00, 0x51, 0x00, 0x00};
    EXPECT_EQ(6u, panQueries);  // the first differs from the cleared reading, then five equal
}

TEST_F(PelcoDSequencePeer, TourArgumentsAreCheckedBeforeAnythingIsSent) {
    // A tour is the pattern followed by pairs of preset and dwell. 65 values are 1 + 32 pairs, the
    // longest tour accepted; 67 values would be 33 pairs.
    std::vector<uint32_t> steps65(65, 0);
    std::vector<uint32_t> steps67(67, 0);
    ZRN_Clock::SetScale(10);
    Camera().GetCommParams()->SetResponding(false);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_TOUR_SET, steps65));
    m_far.ClearReadings();
    // After the 33 pairs come an empty list, a preset without a dwell, and presets that cannot be
    // sent once 1 is added: 255 would become 256, which does not fit a byte, and 0xFFFFFFFF would
    // wrap to 0.
    for (const auto& args : {steps67, std::vector<uint32_t>{}, std::vector<uint32_t>{1, 2},
                             std::vector<uint32_t>{1, 255, 0}, std::vector<uint32_t>{1, 0xFFFFFFFF, 0}}) {
        EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m_camera.Run(ZRN_MESSID_TOUR_SET, args)) << args.size();
    }
    EXPECT_TRUE(m_far.Frames().empty());
}

TEST_F(PelcoDSequencePeer, ResetWithoutWaitingSendsOneFrame) {
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_RESET, {0}));
    // One reset frame (the camera object itself opens the camera again afterwards).
    const auto commands = Commands(m_far);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ((Bytes4{0x00, 0x0F, 0x00, 0x00}), commands.front());
    EXPECT_EQ(1, m_far.Resets());
}

TEST_F(PelcoDSequencePeer, ResetWaitsForTheCameraToComeBack) {
    m_far.SetRestartTime(std::chrono::milliseconds(1500));
    // Argument 1 makes the sequence wait for the camera's return, where 0 ends it after the frame.
    // The restart time leaves the camera silent for a while, so the first attempts to reach it may
    // fail without ending the sequence.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_RESET, {1}));
    EXPECT_EQ(1u, m_log.Count(L"RunReset step 5. --- Success."));
}

TEST_F(PelcoDSequencePeer, ResetOfACameraThatNeverComesBackEndsInTime) {
    ZRN_Clock::SetScale(200);
    m_far.SetSilent(true);
    // The wait is bounded: a camera that stays silent leads to TIME_OUT and not to an endless
    // retry.
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_RESET, {1}));
}

// The model get of a Cohu link, for the sequences that move a camera to Cohu: it answers when
// the far camera has been told to speak Cohu.
std::atomic<bool> g_speaksCohu{false};
class CohuModelGetStandIn : public ZRN_MessageSequence {
public:
    static ZRN_Status Create(ZRN_eMessageId, ZRN_Message*& out) {
        out = new CohuModelGetStandIn;
        return ZRN_STATUS_OK;
    }
    // Ends in a single step, and g_speaksCohu alone decides how. The flag is global and outlives a
    // test, so a test that sets it puts it back to false at its end.
    ZRN_Status RunStep() override {
        if (!g_speaksCohu) return StepDone(nullptr, false, ZRN_STATUS_TIME_OUT);
        SetResultUint(6);
        return StepDone(nullptr, true, ZRN_STATUS_OK);
    }
};

void RegisterCohuStandIn() {
    // The factory table belongs to the whole process, while several tests call this function. The
    // static local runs the registration on the first call and skips it on later ones, whatever
    // order the tests run in.
    static const bool once = [] {
        const ZRN_MessageFactoryRow rows[] = {
            ZRN_MessageFactory::Create(6, 16, 16, &CohuModelGetStandIn::Create),
            ZRN_MessageFactory::Create(6, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MessageFactoryRow::ZRN_ANY_LAST,
                                       &ZRN_MessageSequenceUnsupported::Create),
        };
        return ZRN_MessageFactory::Register(rows, 2) == ZRN_STATUS_OK;
    }();
    (void)once;
}

TEST_F(PelcoDSequencePeer, SettingsResetBringsTheCameraBackOnPelcoD) {
    m_far.SetRestartTime(std::chrono::milliseconds(1000));
    // The camera returns still speaking Pelco-D, so the protocol must read 3 at the end, even if
    // the sequence tried another one while the camera was restarting.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_CAMERA_SETTINGS_RESET, {0}));
    EXPECT_EQ(3, Camera().GetProtocol());
    EXPECT_EQ((Bytes4{0x00, 0x29, 0x00, 0x00}), Commands(m_far).front());
}

TEST_F(PelcoDSequencePeer, SettingsResetFollowsACameraThatComesBackOnCohu) {
    RegisterCohuStandIn();
    g_speaksCohu = true;
    m_far.SetRestartTime(std::chrono::hours(1));  // never again on Pelco-D
    ZRN_Clock::SetScale(20);
    // Pelco-D stays silent for good, so success can come just from the model get on protocol 6,
    // and the camera object must be left on that protocol.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_CAMERA_SETTINGS_RESET, {0}));
    EXPECT_EQ(6, Camera().GetProtocol());
    g_speaksCohu = false;
}

TEST_F(PelcoDSequencePeer, SettingsResetOfACameraThatNeverAnswersRestoresTheProtocol) {
    RegisterCohuStandIn();
    g_speaksCohu = false;
    m_far.SetSilent(true);
    ZRN_Clock::SetScale(200);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_CAMERA_SETTINGS_RESET, {0}));
    // After both protocols have failed, the camera object must not stay on the last one tried: it
    // goes back to the 3 it started with.
    EXPECT_EQ(3, Camera().GetProtocol());
    // Another reset type is refused before anything goes out.
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m_camera.Run(ZRN_MESSID_CAMERA_SETTINGS_RESET, {1}));
    EXPECT_TRUE(m_far.Frames().empty());
    EXPECT_EQ(1u, m_log.Count(L"Unsupported settings reset type 1"));
}

TEST_F(PelcoDSequencePeer, ProtocolChangeWritesTheConfigurationByte) {
    RegisterCohuStandIn();
    g_speaksCohu = true;
    m_far.SetConfiguration(0x83);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PROTOCOL_SET, {6}));
    const auto requests = m_far.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(254, requests[1].address);
    // 0x0F is also the reset command, where data1 is 0. With data1 at 1 it carries the new
    // configuration in data2. The old value 0x83 becomes 0x05, so its top bit is not carried over.
    EXPECT_EQ((Bytes4{0x00, 0x0F, 0x01, 0x05}),
              (Bytes4{requests[1].command1, requests[1].command2, requests[1].data1, requests[1].data2}));
    EXPECT_EQ(0x05, m_far.Configuration());
    EXPECT_EQ(6, Camera().GetProtocol());
    g_speaksCohu = false;
}

TEST_F(PelcoDSequencePeer, ProtocolChangeGivesUpOnACameraThatNeverAnswers) {
    ZRN_Clock::SetScale(50);
    // The configuration query is answered; after the change the camera says nothing more.
    ZRN_Message* m = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage1(&Camera(), ZRN_MESSID_PROTOCOL_SET, 3, m));
    m_far.SetSilentAfterFrames(2);
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(m));
    // The protocol asked for is the current one, 3, and the failed check afterwards leaves it in
    // place.
    EXPECT_EQ(3, Camera().GetProtocol());
}

TEST_F(PelcoDSequencePeer, ProtocolChangeToPelcoPAsksNoModel) {
    m_far.SetConfiguration(0x01);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PROTOCOL_SET, {11}));
    EXPECT_EQ(0x03, m_far.Configuration());
    // The query and the write are the whole exchange. The sequence ends with OK and protocol 11
    // without a model get to confirm that the camera follows.
    EXPECT_EQ(2u, m_far.Requests().size());
    EXPECT_EQ(11, Camera().GetProtocol());
}

TEST_F(PelcoDSequencePeer, PassThroughOffUsesTheBlockCameraFrame) {
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PASS_THROUGH_SET, {0}));
    // Compared as raw frames because this one is not in the 7-byte form. Switching on, by
    // contrast, is an ordinary Pelco-D save of preset 69.
    EXPECT_EQ((std::vector<std::vector<uint8_t>>{{0x81, 0x00, 0xFF}}), m_far.Frames());
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PASS_THROUGH_SET, {1}));
    EXPECT_EQ((std::vector<Bytes4>{{0x00, 0x03, 0x00, 69}}), Commands(m_far));
    EXPECT_TRUE(m_far.PassThrough());
}

TEST_F(PelcoDSequencePeer, PassThroughOffOfAnUnknownBlockCameraSendsNothing) {
    m_camera.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_TYPE});
    std::vector<uint8_t> block(17, 0);
    block[1] = 5;
    block[4] = 1;
    m_far.SetCameraData(block);
    ASSERT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_BLOCK_CAMERA_TYPE_GET));
    // Drops the block camera type query, so the empty check below speaks for the pass-through
    // message alone.
    m_far.ClearReadings();
    // Without a known block camera there is no frame to send. The sequence still reports OK, and
    // the log line is what tells the user to restart the camera.
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_PASS_THROUGH_SET, {0}));
    EXPECT_TRUE(m_far.Frames().empty());
    EXPECT_EQ(1u, m_log.Count(L"PelcoD - Unknown block camera type 5; please reboot the camera to disable pass-through mode."));
}

TEST_F(PelcoDSequencePeer, ImageStabilizationSetsModeAndFrequency) {
    ZRN_Clock::SetScale(10);
    m_camera.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_IMAGE_STABILIZATION});
    // Each setting is made by saving a special preset. Mode 0 needs just 80; modes 1 and 2 first
    // save 81 and then choose the frequency, with 83 for mode 1 and 82 for mode 2.
    const struct {
        uint32_t mode;
        std::vector<Bytes4> commands;
    } cases[] = {
        {0, {{0x00, 0x03, 0x00, 80}}},
        {1, {{0x00, 0x03, 0x00, 81}, {0x00, 0x03, 0x00, 83}}},
        {2, {{0x00, 0x03, 0x00, 81}, {0x00, 0x03, 0x00, 82}}},
    };
    for (const auto& c : cases) {
        m_far.ClearReadings();
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_IMAGE_STABILIZATION_SET, {c.mode}));
        EXPECT_EQ(c.commands, Commands(m_far)) << c.mode;
    }
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, m_camera.Run(ZRN_MESSID_IMAGE_STABILIZATION_SET, {3}));
    EXPECT_TRUE(m_far.Frames().empty());
    EXPECT_EQ(1u, m_log.Count(L"PelcoD - Unknown EIS mode: 3"));
}

TEST_F(PelcoDSequencePeer, VideoFormatCodes) {
    ZRN_Clock::SetScale(10);
    m_camera.Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_VIDEO_OUTPUT_FORMAT});
    // Two format indexes share one code on the wire: both 12 and 13 go out as 0x03. Indexes
    // without a code, such as 2 and 19, are refused before sending.
    for (uint32_t index : {12u, 13u}) {
        m_far.ClearReadings();
        EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, {index}));
        EXPECT_EQ((std::vector<Bytes4>{{0x00, 0x7F, 0x03, 0x00}}), Commands(m_far)) << index;
    }
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, m_camera.Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, {2}));
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, m_camera.Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, {19}));
    EXPECT_TRUE(m_far.Frames().empty());
    // The analog models restart their video by a power cycle.
    m_camera.Params().m_modelType = 7;
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, {17}));
    // The format code comes first, then camera off (0x08) and camera on (0x88, the same bit with
    // the sense bit set). The order matters: the power cycle is what makes the new format take
    // effect.
    EXPECT_EQ((std::vector<Bytes4>{{0x00, 0x7F, 0x01, 0x00}, {0x08, 0x00, 0x00, 0x00}, {0x88, 0x00, 0x00, 0x00}}),
              Commands(m_far));
}

TEST_F(PelcoDSequencePeer, MenuMoveIsAMoveAndAStop) {
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_ON_SCREEN_MENU_COMMAND, {2}));
    // The move uses the tilt-up bit (0x08) at speed 0x0A. The stop must follow at once, or the
    // movement would go on beyond a single menu step.
    EXPECT_EQ((std::vector<Bytes4>{{0x00, 0x08, 0x00, 0x0A}, {0x00, 0x00, 0x00, 0x00}}), Commands(m_far));
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, m_camera.Run(ZRN_MESSID_ON_SCREEN_MENU_COMMAND, {7}));
    EXPECT_TRUE(m_far.Frames().empty());
    EXPECT_EQ(1u, m_log.Count(L"Pelco D - Unknown menu movement command 7"));
    // A camera that does not answer menu commands still moved its menu.
    ZRN_Clock::SetScale(20);
    m_far.SetSilent(true);
    EXPECT_EQ(ZRN_STATUS_OK, m_camera.Run(ZRN_MESSID_ON_SCREEN_MENU_COMMAND, {4}));
}

TEST_F(PelcoDSequencePeer, WhiteBalanceGainCommands) {
    // The first argument selects the operation, the second is its value. For steps the sign picks
    // the direction and the amount is not sent: +5 gives 0x02 with a data2 of 0. For set values
    // the low byte goes into data2, so 0x120 ends in 0x20. Some rows expect OK with no frame,
    // which differs from the refused operations 5 and 11.
    const struct {
        std::vector<uint32_t> args;
        ZRN_Status status;
        std::vector<Bytes4> commands;
    } cases[] = {
        {{0, 5}, ZRN_STATUS_OK, {{0x00, 0x3B, 0x02, 0x00}}},
        {{2, static_cast<uint32_t>(-3)}, ZRN_STATUS_OK, {{0x00, 0x3B, 0x07, 0x00}}},
        {{4, 0}, ZRN_STATUS_OK, {{0x00, 0x3B, 0x09, 0x00}}},
        {{9, 0x120}, ZRN_STATUS_OK, {{0x00, 0x3B, 0x01, 0x20}}},
        {{10, 7}, ZRN_STATUS_OK, {{0x00, 0x3B, 0x05, 0x07}}},
        {{1, 5}, ZRN_STATUS_OK, {}},  // pulses: not on Pelco-D
        {{0, 0}, ZRN_STATUS_OK, {}},  // no step
        {{5, 1}, ZRN_STATUS_COM_MESSAGE_BAD, {}},
        {{11, 1}, ZRN_STATUS_COM_MESSAGE_BAD, {}},
    };
    for (const auto& c : cases) {
        m_far.ClearReadings();
        EXPECT_EQ(c.status, m_camera.Run(ZRN_MESSID_WHITE_BALANCE_GAIN_SET, c.args)) << c.args[0];
        EXPECT_EQ(c.commands, Commands(m_far)) << c.args[0];
    }
    // A gain step that the camera never takes is no success.
    ZRN_Clock::SetScale(20);
    m_far.SetSilent(true);
    // Unlike the menu move above, which accepts silence, a gain step reports the time out to its
    // caller.
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_camera.Run(ZRN_MESSID_WHITE_BALANCE_GAIN_SET, {0, 1}));
}

}  // namespace
