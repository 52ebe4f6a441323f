#include <gtest/gtest.h>
#include "CohuCameraHarness.h"
#include "camera/MessageIds.h"
#include "core/Condition.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"

using namespace cohutest;

namespace {

// A camera object of protocol 6 on one end of a pty pair and a far Cohu camera on the other:
// single operations queued on the camera go through its scheduler, the Worker and the transport
// thread, and its dispatcher files what the codec made of the replies.
class CohuCameraPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pair.Start());
        Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_PRESETS, ZRN_Camera::ZRN_FEATURE_ZOOM});
        Camera().SetPresetCount(64);
        ASSERT_TRUE(m_linked.LinkSerial(m_far, m_pair.B(), m_pair.WideA()));
        m_linked.MarkOpened();
    }
    CohuCamera& Camera() { return m_linked.Camera(); }
    int32_t Value(ZRN_Status (ZRN_Camera::*getter)(int32_t&)) {
        int32_t v = -99;
        EXPECT_EQ(ZRN_STATUS_OK, (Camera().*getter)(v));
        return v;
    }
    // Hands the camera a finished query as if it came back from the link.
    void Deliver(uint32_t id, uint32_t result) {
        auto* m = new ZRN_MessageCohu;
        m->SetCamera(&Camera());
        m->SetMessageId(id);
        m->SetResultUint(result);
        ZRN_Condition done;
        struct Task : ZRN_Task {
            Task(CohuCamera& c, ZRN_Message* m, ZRN_Condition& d) : m_c(c), m_m(m), m_d(d) {}
            ZRN_Status Run() override {
                m_c.AddChild(m_m);
                m_c.OnChildDone(m_m);
                return m_d.Set();
            }
            CohuCamera& m_c;
            ZRN_Message* m_m;
            ZRN_Condition& m_d;
        };
        ZRN_WorkerThread::Post(new Task(Camera(), m, done));
        done.Wait(10000);
        m_linked.WaitIdle();
    }

    SocatPtyPair m_pair;
    FarCamera m_far;
    LinkedCamera m_linked;
};

// The camera answers in turn, a reply marked only by the text it begins with: the reply to a
// query that timed out, which the camera sends late, in front of the reply to the next query, is
// dropped by that query, which takes its own reply (and not the other query's value).
TEST_F(CohuCameraPeer, ALateReplyToAQueryThatTimedOutIsNotTheNextQuerysReply) {
    ASSERT_EQ(ZRN_STATUS_OK, m_linked.Run(ZRN_MESSID_MAX_AGC_GET));
    const int32_t agc = Value(&ZRN_Camera::GetMaxAgc);
    LogCapture log;
    // The image stabilisation query's reply ("cE" and its mode) is held back over its three
    // tries and comes with the next query's.
    m_far.HoldNextAnswer(2);
    ZRN_Message* eis = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(&Camera(), ZRN_MessageCohu::ZRN_MESSID_COHU_RAW_COMMAND, eis));
    eis->AddArgWString(L"cES");
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_linked.Run(eis));
    ASSERT_EQ(ZRN_STATUS_OK, m_linked.Run(ZRN_MESSID_MAX_AGC_GET));
    EXPECT_EQ(agc, Value(&ZRN_Camera::GetMaxAgc));
    EXPECT_EQ(1u, log.Count(L"Cohu - Dropping the late reply \"cE"));
}

TEST_F(CohuCameraPeer, LatchStatusSetsTheLatchedSettings) {
    const struct {
        const char* latch;
        int32_t autoIris, power, zoomSpeed, autoFocus, wiper;
    } cases[] = {{"70500", 0, 1, 0xFFFF, 0, 1}, {"00000", 1, 2, 1, 1, 0}};
    for (const auto& c : cases) {
        m_far.SetLatchStatus(c.latch);
        EXPECT_EQ(ZRN_STATUS_OK, m_linked.Run(ZRN_MESSID_WIPER_GET));
        EXPECT_EQ(ZRN_MESSID_COHU_LATCHED_STATUS, m_linked.LastFinishedId());
        EXPECT_EQ(c.autoIris, Camera().GetAutoIrisEnabled()) << c.latch;
        EXPECT_EQ(c.power, Value(&ZRN_Camera::GetCameraPower)) << c.latch;
        EXPECT_EQ(c.zoomSpeed, Camera().GetZoomSpeed()) << c.latch;
        EXPECT_EQ(c.autoFocus, Camera().GetAutoFocusEnabled()) << c.latch;
        EXPECT_EQ(c.wiper, Value(&ZRN_Camera::GetWiper)) << c.latch;
    }
    EXPECT_EQ((std::vector<std::string>{"L?", "L?"}), m_far.Commands());
}

TEST_F(CohuCameraPeer, DspStatusSetsTheImageSettings) {
    std::string dsp(32, '0');
    dsp[0] = '3';   // white balance: auto indoor
    dsp[2] = '6';   // shutter: 1/60
    dsp[4] = '1';   // wide dynamic range on
    dsp[6] = '2';   // night
    dsp[8] = '2';   // 5x digital zoom
    dsp[10] = '7';  // manual iris, power on, fast zoom
    dsp[12] = '1';  // manual focus
    dsp[16] = 0x14; // at preset 5
    dsp[24] = 'A';  // video frozen
    m_far.SetDspStatus(dsp);
    EXPECT_EQ(ZRN_STATUS_OK, m_linked.Run(ZRN_MESSID_IRIS_ENABLED_GET));
    ASSERT_TRUE(m_linked.WaitIdle());
    // A new digital zoom range has the camera read its zoom again.
    EXPECT_EQ((std::vector<std::string>{"cDS", "V?"}), m_far.Commands());
    EXPECT_EQ(13, Value(&ZRN_Camera::GetWhiteBalance));
    EXPECT_EQ(60, Value(&ZRN_Camera::GetShutterSpeed));
    EXPECT_EQ(1, Value(&ZRN_Camera::GetWideDynamicRangeMode));
    EXPECT_EQ(2, Value(&ZRN_Camera::GetDayNightMode));
    EXPECT_EQ(500, Value(&ZRN_Camera::GetMaxDigitalZoom));
    EXPECT_EQ(2, Value(&ZRN_Camera::GetVideoOutput));
    EXPECT_EQ(0, Camera().GetAutoIrisEnabled());
    EXPECT_EQ(0, Camera().GetAutoFocusEnabled());
    int32_t preset = -1;
    EXPECT_EQ(ZRN_STATUS_OK, Camera().GetCurrentPreset(preset));
    EXPECT_EQ(4, preset);
}

TEST_F(CohuCameraPeer, CameraDataWithTheBlockCameraTypeAndPassThroughFraming) {
    Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_TYPE});
    std::vector<uint8_t> data(17, 0);
    data[1] = 2;     // block camera type
    data[2] = 0x41;  // auto focus, camera power on
    m_far.SetCameraData(data);
    EXPECT_EQ(ZRN_STATUS_OK, m_linked.Run(ZRN_MESSID_IRIS_ENABLED_GET));
    ASSERT_TRUE(m_linked.WaitIdle());
    EXPECT_EQ(1u, m_far.Commands().size());
    EXPECT_EQ("#WX?", m_far.Commands()[0]);
    EXPECT_EQ(2, Value(&ZRN_Camera::GetBlockCameraType));
    EXPECT_EQ(1, Camera().GetAutoFocusEnabled());
    EXPECT_EQ(1, Value(&ZRN_Camera::GetCameraPower));

    // With the camera in pass-through to a block camera of type 2, a received 0x81 starts a
    // block camera frame of three bytes; of type 4 it is junk.
    Deliver(ZRN_MESSID_PASS_THROUGH_GET, 1);
    ASSERT_EQ(1, Value(&ZRN_Camera::GetPassThrough));
    auto frameOf = [&](std::vector<uint8_t> bytes, uint32_t& length) {
        ZRN_MessageCohu m;
        m.SetCamera(&Camera());
        uint8_t buffer[16] = {};
        std::copy(bytes.begin(), bytes.end(), buffer);
        uint32_t count = static_cast<uint32_t>(bytes.size()), needed = 0;
        EXPECT_EQ(ZRN_STATUS_OK, m.CalculateMinBytesToReadForNextMessage(buffer, count, needed, length));
        return std::vector<uint8_t>(buffer, buffer + count);
    };
    uint32_t length = 0;
    EXPECT_EQ((std::vector<uint8_t>{0x81, 0x00, 0xFF}), frameOf({0x41, 0x81, 0x00, 0xFF}, length));
    EXPECT_EQ(3u, length);
    data[1] = 4;
    m_far.SetCameraData(data);
    EXPECT_EQ(ZRN_STATUS_OK, m_linked.Run(ZRN_MESSID_IRIS_ENABLED_GET));
    ASSERT_TRUE(m_linked.WaitIdle());
    EXPECT_EQ(4, Value(&ZRN_Camera::GetBlockCameraType));
    EXPECT_TRUE(frameOf({0x81, 0x00, 0xFF}, length).empty());
    EXPECT_EQ(4u, length);
}

TEST_F(CohuCameraPeer, PresetNameIsReadAndAMismatchedEchoIsAReadError) {
    m_far.SetPresetName(2, "Gate");
    EXPECT_EQ(ZRN_STATUS_OK, m_linked.Run(ZRN_MESSID_PRESET_NAME_GET, {2}));
    EXPECT_EQ((std::vector<std::string>{std::string("cdS\x12")}), m_far.Commands());
    std::wstring name;
    EXPECT_EQ(ZRN_STATUS_OK, Camera().GetPresetName(2, name));
    EXPECT_EQ(L"Gate" + std::wstring(20, L' '), name);

    // The camera answers with the name of another preset: every answer is refused, and the
    // camera files the read as failed.
    LogCapture log;
    ZRN_Clock::SetScale(10);
    m_far.SetPresetNameAnswerIndex(5);
    m_far.ClearReadings();
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, m_linked.Run(ZRN_MESSID_PRESET_NAME_GET, {3}));
    EXPECT_EQ(3u, m_far.Frames().size());
    EXPECT_EQ(3u, log.Count(L"Cohu - Preset name send index does not match receive index: send 4 / recv 6"));
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_READ_ERROR, Camera().GetPresetName(3, name));
}

TEST_F(CohuCameraPeer, CameraPresetsWithinTheCameraCount) {
    Camera().AddFeatures({ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_PRESETS});
    Deliver(ZRN_MESSID_CAMERA_PRESET_COUNT_GET, 4);
    ASSERT_EQ(4, Camera().GetCameraPresetCount());
    EXPECT_EQ(ZRN_STATUS_OK, m_linked.Run(ZRN_MESSID_CAMERA_PRESET_SAVE, {2}));
    EXPECT_EQ(ZRN_STATUS_OK, m_linked.LastFinishedStatus());
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, m_linked.Run(ZRN_MESSID_CAMERA_PRESET_LOAD, {4}));
    EXPECT_EQ((std::vector<std::string>{"#WPSc"}), m_far.Commands());
}

}  // namespace
