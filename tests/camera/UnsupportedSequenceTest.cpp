/*
 * Checks the answers that an unsupported operation gets from the camera's own stored values
 * instead of from a device. The large table calls SimulateResponse directly on a sequence built
 * for one id, then compares status, trace text and results with what Prepare put into the camera.
 * The later tests go the longer way: they let a camera write, open and read through registered
 * protocols and look at its states afterwards. Those wait until reading has finished and the
 * camera is idle, and they unregister the all-unsupported protocol only after the camera using it
 * is gone.
 */
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "CameraTestSupport.h"
#include "camera/CameraParameters.h"
#include "support/LogCapture.h"

using namespace cameratest;

namespace {

// A link protocol that the factory does not know: every setter keeps its value to write and no
// message goes out, so the answers below see the camera exactly as the test set it.
constexpr int32_t kNoMessages = 99;
// A link protocol whose every operation is unsupported.
constexpr int32_t kAllUnsupported = 15;

// Fills the camera with the values that the table expects back. The two ends of each range differ,
// so swapped results would show. What is left out here, such as wiper, pressure, temperature and
// device mode, shows in the table as the answer of a camera that has learnt nothing: 0, -1 or 255.
void Prepare(ZRN_Camera& c) {
    c.SetMaxDigitalZoom(1200);
    c.SetAutoIrisEnabled(true);
    c.SetAutoFocusEnabled(false);
    c.SetIrType(2);
    // Lies above the maximum of 31 set further down, and the table still expects 42, so the answer
    // is the stored value without clamping.
    c.SetBrightness(42);
    c.SetCameraPower(1);
    c.SetVideoOutput(2);
    c.SetWhiteBalance(8);
    c.SetImageStabilization(3);
    c.SetMaxAgc(120);
    c.SetShutterSpeed(250);
    c.SetDayShutterSpeed(60);
    c.SetNightShutterSpeed(30);
    c.SetDayNightMode(2);
    c.SetLightLevel(5);
    c.SetPressureLimits(10, 20);
    // The negative limit comes back as an unsigned result: -5 reads as 4294967291, which is 2^32 -
    // 5.
    c.SetTemperatureLimits(-5, 40);
    c.SetSerialNumber(L"SN-77");
    c.SetVideoOutputFormat(12);
    c.SetOnScreenMenu(1);
    c.SendOnScreenMenuCommand(9);
    c.SetExposureMode(4);
    c.SetMaintenanceMode(1);
    c.SetEisPanTilt(true);
    c.SetDefogMode(2);
    c.SetWideDynamicRangeMode(1);
    c.SetSlowShutterMode(3);
    c.SetPassThrough(false);
    // Index 3 matches the argument of the PresetNameGet row, which answers with the index first
    // and the name second.
    c.SetPresetName(3, L"Gate");
    c.SetIdLineText(1, L"North");
    // The ranges are written straight into the parameters; the range operations answer from here,
    // for example 10 and 20000 for pan.
    ZRN_CameraParameters* p = c.GetCameraParameters();
    p->m_panMin = 10;
    p->m_panMax = 20000;
    p->m_tiltMin = 0;
    p->m_tiltMax = 9000;
    p->m_zoomWideMagnification = 100;
    p->m_zoomTeleMagnification = 3000;
    p->m_redGainMin = 1;
    p->m_redGainMax = 200;
    p->m_blueGainMin = 2;
    p->m_blueGainMax = 300;
    p->m_brightnessMin = 0;
    p->m_brightnessMax = 31;
    // Positions normally come from a camera's answers. As no message goes out with this protocol,
    // the read positions are set by hand, one for each axis that the table asks about.
    ZRN_CameraAxisState* axes = c.GetAxisStates();
    axes[ZRN_CameraParameters::ZRN_AXIS_PAN].m_readPosition = 1234;
    axes[ZRN_CameraParameters::ZRN_AXIS_TILT].m_readPosition = 2345;
    axes[ZRN_CameraParameters::ZRN_AXIS_ZOOM].m_readPosition = 1500;
    axes[ZRN_CameraParameters::ZRN_AXIS_IRIS].m_readPosition = 7;
    axes[ZRN_CameraParameters::ZRN_AXIS_GAIN].m_readPosition = 9;
}

// One operation on a freshly prepared camera. An empty trace means that the sequence gave up
// before it wrote any text, and setup, where not null, changes the camera after Prepare.
struct Row {
    uint32_t id;
    std::vector<uint32_t> args;
    ZRN_Status status;
    std::wstring trace;
    std::vector<std::wstring> results;
    std::function<void(ZRN_Camera&)> setup;
};

// Turns the results into text so that numbers and strings can share one expected list. A sequence
// that gives no result count yields an empty list, which is how rows without results are written.
std::vector<std::wstring> ResultsOf(ZRN_Message& m) {
    std::vector<std::wstring> out;
    uint32_t count = 0;
    if (m.GetResultCount(count) != ZRN_STATUS_OK) return out;
    for (uint32_t i = 0; i < count; ++i) {
        ZRN_Variant v;
        m.GetResult(i, v);
        std::wostringstream text;
        std::wstring wide;
        // Text is tried first, so a name comes out as Gate; a value that cannot give text is
        // streamed as it is, which makes a pan position 1234.
        if (v.GetUnicode(wide) == ZRN_STATUS_OK)
            text << wide;
        else
            text << v;
        out.push_back(text.str());
    }
    return out;
}

// A result of -1 as it streams from an unsigned variant. It stands for a value not known, such as
// no preset reached or white balance gains never read.
const std::wstring kMinusOne = L"4294967295";

}  // namespace

TEST(UnsupportedSequence, AnswersEachOperationFromTheCamera) {
    RegisterProtocols();
    LogCapture log;
    const Row rows[] = {
        {17, {}, ZRN_STATUS_OK, L"<DefaultsGet><NoDefaults>", {}, nullptr},
        {18, {}, ZRN_STATUS_OK, L"<PropertiesGet><GettingNothing>", {}, nullptr},
        {33, {}, ZRN_STATUS_OK, L"<Simulating><PanGet>", {L"1234"}, nullptr},
        {35, {}, ZRN_STATUS_OK, L"<Simulating><PanRangeGet>", {L"10", L"20000"}, nullptr},
        {38, {}, ZRN_STATUS_OK, L"<Simulating><TiltRangeGet>", {L"0", L"9000"}, nullptr},
        {49, {}, ZRN_STATUS_OK, L"<Simulating><TiltGet>", {L"2345"}, nullptr},
        {64, {}, ZRN_STATUS_OK, L"<Simulating><OpticalZoomRange>", {L"100", L"3000"}, nullptr},
        {71, {}, ZRN_STATUS_OK, L"<Simulating><ZoomGet>", {L"1500"}, nullptr},
        {72, {}, ZRN_STATUS_OK, L"<Simulating><MaxDigitalZoomSet>", {L"1200"}, nullptr},
        {73, {}, ZRN_STATUS_OK, L"<Simulating><MaxDigitalZoomGet>", {L"1200"}, nullptr},
        {84, {}, ZRN_STATUS_OK, L"<Simulating><GetAutoIrisEnabled>", {L"1"}, nullptr},
        {100, {}, ZRN_STATUS_OK, L"<Simulating><GetAutoFocusEnabled>", {L"0"}, nullptr},
        {131, {3}, ZRN_STATUS_OK, L"<Simulating><PresetNameGet><3>", {L"3", L"Gate"}, nullptr},
        {131, {64}, ZRN_STATUS_COM_MESSAGE_BAD, L"", {}, nullptr},
        {131, {10}, ZRN_STATUS_COM_MESSAGE_BAD, L"", {}, [](ZRN_Camera& c) { c.SetPresetCount(10); }},
        {131, {}, ZRN_STATUS_INVALID_PARAMETER, L"", {}, nullptr},
        {132, {}, ZRN_STATUS_OK, L"<Simulating><PresetIndexGet><NotAtPreset>", {kMinusOne}, nullptr},
        // A save no answer took (no message goes out here) leaves the camera at no preset.
        {132, {}, ZRN_STATUS_OK, L"<Simulating><PresetIndexGet><NotAtPreset>", {kMinusOne},
         [](ZRN_Camera& c) { c.SavePreset(5); }},
        {145, {6}, ZRN_STATUS_OK, L"<Simulating><TourGet>", {L"6"}, nullptr},
        {145, {}, ZRN_STATUS_INVALID_PARAMETER, L"<Simulating><TourGet>", {}, nullptr},  // text before the read
        {167, {}, ZRN_STATUS_OK, L"<Simulating><IRTypeGet>", {L"2"}, nullptr},
        {171, {}, ZRN_STATUS_OK, L"<Simulating><BrightnessGet>", {L"42"}, nullptr},
        {173, {}, ZRN_STATUS_OK, L"<Simulating><CameraPowerGet>", {L"1"}, nullptr},
        {174, {}, ZRN_STATUS_OK, L"<Simulating><VideoOutputSet><2>", {L"2"}, nullptr},
        {175, {}, ZRN_STATUS_OK, L"<Simulating><VideoOutputGet>", {L"2"}, nullptr},
        {177, {}, ZRN_STATUS_OK, L"<Simulating><WhiteBalanceGet>", {L"8"}, nullptr},
        {182, {1}, ZRN_STATUS_OK, L"<Simulating><IDTextGet><1>", {L"1", L"North"}, nullptr},
        {182, {5}, ZRN_STATUS_COM_MESSAGE_BAD, L"", {}, nullptr},
        {182, {3}, ZRN_STATUS_COM_MESSAGE_BAD, L"", {}, [](ZRN_Camera& c) { c.SetIdLineCount(3); }},
        {186, {}, ZRN_STATUS_OK, L"<Simulating><ImageStabilizationSet>", {L"3"}, nullptr},
        {187, {}, ZRN_STATUS_OK, L"<Simulating><ImageStabilizationGet>", {L"3"}, nullptr},
        {189, {}, ZRN_STATUS_OK, L"<Simulating><MaxAGCGet>", {L"120"}, nullptr},
        {191, {}, ZRN_STATUS_OK, L"<Simulating><ShutterSpeedGet>", {L"250"}, nullptr},
        {193, {}, ZRN_STATUS_OK, L"<Simulating><DayShutterSpeedGet>", {L"60"}, nullptr},
        {195, {}, ZRN_STATUS_OK, L"<Simulating><NightShutterSpeedGet>", {L"30"}, nullptr},
        {197, {}, ZRN_STATUS_OK, L"<Simulating><DayNightModeGet>", {L"2"}, nullptr},
        {199, {}, ZRN_STATUS_OK, L"<Simulating><LowLightSensitivityGet>", {L"5"}, nullptr},
        {200, {}, ZRN_STATUS_OK, L"<Simulating><PressureGet>", {L"0"}, nullptr},
        {201, {}, ZRN_STATUS_OK, L"<Simulating><PressureThresholdSet>", {L"10", L"20"}, nullptr},
        {202, {}, ZRN_STATUS_OK, L"<Simulating><PressureThresholdGet>", {L"10", L"20"}, nullptr},
        {203, {}, ZRN_STATUS_OK, L"<Simulating><TemperatureGet>", {L"0"}, nullptr},
        {204, {}, ZRN_STATUS_OK, L"<Simulating><TemperatureThresholdSet>", {L"4294967291", L"40"}, nullptr},
        {205, {}, ZRN_STATUS_OK, L"<Simulating><TemperatureThresholdGet>", {L"4294967291", L"40"}, nullptr},
        {211, {}, ZRN_STATUS_OK, L"<Simulating><DeviceModeGet><-1>", {kMinusOne}, nullptr},
        {212, {}, ZRN_STATUS_OK, L"<Simulating><GetSerialNumber>", {L"SN-77"}, nullptr},
        {214, {}, ZRN_STATUS_OK, L"<Simulating><RefreshState>", {}, nullptr},
        {215, {}, ZRN_STATUS_OK, L"<Simulating><WiperSet>", {L"0"}, nullptr},
        {216, {}, ZRN_STATUS_OK, L"<Simulating><WiperGet>", {L"0"}, nullptr},
        {217, {}, ZRN_STATUS_OK, L"<Simulating><UserListCountGet><0>", {L"0"}, nullptr},
        {218, {2}, ZRN_STATUS_OK, L"<Simulating><UserListNameGet><2><NULL>", {L"NULL"}, nullptr},
        {220, {}, ZRN_STATUS_OK, L"<Simulating><VideoOutputFormatGet><12>", {L"12"}, nullptr},
        {221, {}, ZRN_STATUS_OK, L"<Simulating><VideoOutputFormatSet><12>", {L"12"}, nullptr},
        {222, {}, ZRN_STATUS_OK, L"<Simulating><OnScreenMenuGet><1>", {L"1"}, nullptr},
        {223, {}, ZRN_STATUS_OK, L"<Simulating><OnScreenMenuSet><1>", {L"1"}, nullptr},
        {224, {}, ZRN_STATUS_OK, L"<Simulating><OnScreenMenuCommand><9>", {}, nullptr},
        {225, {}, ZRN_STATUS_OK, L"<Simulating><WhiteBalanceGainRangeRedGet>", {L"1", L"200"}, nullptr},
        {226, {}, ZRN_STATUS_OK, L"<Simulating><WhiteBalanceGainRangeBlueGet>", {L"2", L"300"}, nullptr},
        {227, {}, ZRN_STATUS_OK, L"<Simulating><WhiteBalanceGainGet><RedGain><BlueGain>", {kMinusOne, kMinusOne},
         nullptr},
        {229, {}, ZRN_STATUS_OK, L"<Simulating><ExposureModeGet><4>", {L"4"}, nullptr},
        {230, {}, ZRN_STATUS_OK, L"<Simulating><ExposureModeSet><4>", {}, nullptr},
        {231, {}, ZRN_STATUS_OK, L"<Simulating><BrightnessRangeGet>", {L"0", L"31"}, nullptr},
        {232, {}, ZRN_STATUS_OK, L"<Simulating><IrisPositionGet>", {L"7"}, nullptr},
        {233, {}, ZRN_STATUS_OK, L"<Simulating><GainPositionGet>", {L"9"}, nullptr},
        {234, {}, ZRN_STATUS_OK, L"<Simulating><MaintenanceModeGet><1>", {L"1"}, nullptr},
        {235, {}, ZRN_STATUS_OK, L"<Simulating><MaintenanceModeSet><1>", {}, nullptr},
        {237, {}, ZRN_STATUS_OK, L"<Simulating><EISPanTiltGet><On>", {L"1"}, nullptr},
        {238, {}, ZRN_STATUS_OK, L"<Simulating><EISPanTiltSet><On>", {}, nullptr},
        {239, {}, ZRN_STATUS_OK, L"<Simulating><BlockCameraTypeGet><Unknown>", {L"255"}, nullptr},
        {240, {}, ZRN_STATUS_OK, L"<Simulating><DefogModeGet><2>", {L"2"}, nullptr},
        {241, {}, ZRN_STATUS_OK, L"<Simulating><DefogModeSet><2>", {}, nullptr},
        {242, {}, ZRN_STATUS_OK, L"<Simulating><WideDynamicRangeModeGet><1>", {L"1"}, nullptr},
        {243, {}, ZRN_STATUS_OK, L"<Simulating><WideDynamicRangeModeSet><1>", {}, nullptr},
        {244, {}, ZRN_STATUS_OK, L"<Simulating><SlowShutterModeGet><3>", {L"3"}, nullptr},
        {245, {}, ZRN_STATUS_OK, L"<Simulating><SlowShutterModeSet><3>", {}, nullptr},
        {247, {900}, ZRN_STATUS_OK, L"<Simulating><ZoomSpeedSet><900>", {L"900"}, nullptr},
        {247, {}, ZRN_STATUS_INVALID_PARAMETER, L"", {}, nullptr},
        {248, {}, ZRN_STATUS_OK, L"<Simulating><PassThroughGet><Off>", {L"0"}, nullptr},
        {249, {}, ZRN_STATUS_OK, L"<Simulating><PassThroughSet><Off>", {}, nullptr},
        {250, {}, ZRN_STATUS_OK, L"<Simulating><CameraPresetCountGet><0>", {L"0"}, nullptr},
        {251, {12}, ZRN_STATUS_OK, L"<Simulating><CameraPresetSave><12>", {L"12"}, nullptr},
        {252, {63}, ZRN_STATUS_OK, L"<Simulating><CameraPresetLoad><63>", {L"63"}, nullptr},
        {253, {1}, ZRN_STATUS_OK, L"<Simulating><CameraPresetReset><1>", {L"1"}, nullptr},
        {251, {64}, ZRN_STATUS_COM_MESSAGE_BAD, L"", {}, nullptr},
        {8200, {}, ZRN_STATUS_OK, L"<Simulating><ConsoleCommand>", {}, nullptr},
        {228, {}, ZRN_STATUS_NOT_IMPLEMENTED, L"", {}, nullptr},
        {16, {}, ZRN_STATUS_NOT_IMPLEMENTED, L"", {}, nullptr},
    };
    for (const Row& row : rows) {
        // Several rows share an id, 131 for one, so the first argument is added to tell them apart
        // in a failure.
        SCOPED_TRACE(std::to_string(row.id) + (row.args.empty() ? "" : " arg " + std::to_string(row.args[0])));
        // A new camera for each row keeps a setup such as SetPresetCount(10) from reaching the
        // rows after it.
        TestCamera camera(kNoMessages);
        Prepare(camera);
        // Runs after Prepare, so that it can override what was prepared.
        if (row.setup) row.setup(camera);
        ZRN_Message* created = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageSequenceUnsupported::Create(row.id, created));
        // The sequence is never started or given to a parent, so the unique_ptr owns it and ends
        // it with the row. The cast gives access to SimulateResponse and LogText.
        std::unique_ptr<ZRN_MessageSequenceUnsupported> sequence(static_cast<ZRN_MessageSequenceUnsupported*>(created));
        // Camera, id and arguments have to be in place before SimulateResponse, which picks the
        // answer by them.
        sequence->SetCamera(&camera);
        sequence->SetMessageId(row.id);
        // Takes an empty list without complaint; a missing argument is reported by
        // SimulateResponse, when the operation tries to read it.
        ASSERT_EQ(ZRN_STATUS_OK, sequence->SetUintArgList(row.args));
        // Called directly, without a worker or a link, so trace and results can be checked as soon
        // as it returns.
        EXPECT_EQ(row.status, sequence->SimulateResponse(&camera));
        EXPECT_EQ(row.trace, sequence->LogText().str());
        // Compared for failing rows as well: a refused operation must not leave results behind.
        EXPECT_EQ(row.results, ResultsOf(*sequence));
    }
    // The log spans all rows, so a count of one shows that just the row with this id ended as not
    // recognized. The id is logged in decimal and in hex, 228 being 0xE4.
    EXPECT_EQ(1u, log.Count(L"Unsuported Message 228 (0xE4) not recognized"));
    EXPECT_EQ(1u, log.Count(L"Unsuported Message 16 (0x10) not recognized"));
}

// Operation 230 succeeds but adds no results, as its row in the table shows. Asking for result 0
// therefore has to fail, and the status has to blame the answer rather than the index.
TEST(UnsupportedSequence, AReadWithNoAnswerGivesTheResultReadFailure) {
    RegisterProtocols();
    TestCamera camera(kNoMessages);
    ZRN_Message* created = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageSequenceUnsupported::Create(230, created));
    std::unique_ptr<ZRN_Message> sequence(created);
    sequence->SetCamera(&camera);
    sequence->SetMessageId(230);
    ASSERT_EQ(ZRN_STATUS_OK, static_cast<ZRN_MessageSequenceUnsupported*>(created)->SimulateResponse(&camera));
    uint32_t value = 0;
    // An answer that holds no result, not a wrong index of the reader.
    EXPECT_EQ(ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE, sequence->GetResultUint(0, value));
}

// Here the value really goes out, over the recording protocol, and is confirmed as written before
// the question is asked. The answer must still be 1200, so it cannot depend on a write that is
// still pending.
TEST(UnsupportedSequence, EchoesTheLastValueAlsoAfterItWasWritten) {
    RegisterProtocols();
    // The recorder is shared by the whole program, so what earlier tests left in it is cleared
    // before this camera sends anything.
    Recorder::Get().Reset();
    TestCamera camera(kRecordingProtocol);
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetModelType(8));
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetMaxDigitalZoom(1200));
    // Both conditions are needed: the reads must be over and no message may still be under way
    // before the write state is final.
    ASSERT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
    // Starts as an error, so the OK checked below can only come from GetWriteStateOf.
    ZRN_Status state = ZRN_STATUS_INTERNAL_ERROR;
    ASSERT_EQ(ZRN_STATUS_OK, camera.GetWriteStateOf(ZRN_MESSID_MAX_DIGITAL_ZOOM_SET, state));
    ASSERT_EQ(ZRN_STATUS_OK, state);
    ZRN_Message* created = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageSequenceUnsupported::Create(73, created));
    std::unique_ptr<ZRN_MessageSequenceUnsupported> sequence(static_cast<ZRN_MessageSequenceUnsupported*>(created));
    sequence->SetCamera(&camera);
    sequence->SetMessageId(73);
    ASSERT_EQ(ZRN_STATUS_OK, sequence->SimulateResponse(&camera));
    EXPECT_EQ(std::vector<std::wstring>{L"1200"}, ResultsOf(*sequence));
}

// Makes one factory row cover the whole range of ids, so whatever a camera on this protocol asks
// for becomes an unsupported sequence. It returns void because ASSERT_EQ can only be used in such
// a function. Each user unregisters the protocol when its camera is gone.
void RegisterAllUnsupported() {
    RegisterProtocols();
    // A failed ASSERT ends a test before its own Unregister at the end, so a row left over that
    // way is dropped first.
    ZRN_MessageFactory::Unregister(kAllUnsupported);
    const ZRN_MessageFactoryRow row = ZRN_MessageFactory::Unsupported(
        kAllUnsupported, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MessageFactoryRow::ZRN_ANY_LAST);
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageFactory::Register(&row, 1));
}

// Opens a camera that gets no real answer to anything. The open must still succeed, with the reads
// fed from the camera's own values, and the log must show that the unsupported sequences did the
// work.
TEST(UnsupportedSequence, ACameraWhoseOperationsAreAllUnsupportedOpens) {
    RegisterAllUnsupported();
    LogCapture log;
    // Sets the low eighteen category bits before the camera exists, because lines logged during
    // the open are counted at the end.
    log.Log().SetCategoryMask(0x3FFFF);
    ScopedClockScale fast(100);  // the power's read-back waits a second
    {
        // The inner block ends the camera before the protocol is unregistered, so it cannot ask
        // the factory for messages that have no row any more.
        TestCamera camera(kAllUnsupported);
        ASSERT_EQ(ZRN_STATUS_OK, camera.SetModelType(8));
        ASSERT_EQ(ZRN_STATUS_OK, camera.SetCameraPower(2));
        // The power status is part of the wait because its read-back comes later than the write;
        // an idle camera alone would not prove that the value was read again.
        ASSERT_TRUE(WaitUntil([&] {
            return camera.IsReadingFinished() && camera.IsIdle() && camera.GetCameraPowerStatus() == ZRN_STATUS_OK;
        }));
        // The whole list is compared, so a missing, repeated or reordered open state fails as well
        // as a wrong status.
        const std::vector<std::pair<int32_t, ZRN_Status>> states = {{2, ZRN_STATUS_OK}, {3, ZRN_STATUS_OK}};
        EXPECT_EQ(states, camera.m_callback.OpenStates());
        // The reads took the values that the camera's own setters gave.
        int32_t power = 0;
        camera.GetCameraPower(power);
        EXPECT_EQ(2, power);
        EXPECT_EQ(ZRN_STATUS_OK, camera.GetCameraPowerStatus());
        int32_t mode = 0;
        // The table expects -1 from a camera that was never opened; after this open the mode is 0.
        EXPECT_EQ(ZRN_STATUS_OK, camera.GetDeviceMode(mode));
        EXPECT_EQ(0, mode);  // the defaults were read before
    }
    // Only the presence of these lines is checked, since the number of sequences depends on how
    // many reads the open makes.
    EXPECT_GT(log.Count(L"Unsupported Message step 1"), 0u);
    EXPECT_GT(log.Count(L"Unsupported Message  --- Success"), 0u);
    EXPECT_GT(log.Count(L"<Simulating><CameraPowerGet>"), 0u);
    ZRN_MessageFactory::Unregister(kAllUnsupported);
}

// A found camera keeps the serial number that the search read through the connect and the open,
// where the camera cannot tell it again.
TEST(UnsupportedSequence, TheSerialNumberLearntStaysThroughConnectAndOpen) {
    RegisterAllUnsupported();
    {
        TestCamera camera(kAllUnsupported, 6);
        // Put in before the model is set, as a search would have done, so connect and open both
        // run with the number already known.
        ASSERT_EQ(ZRN_STATUS_OK, camera.StoreSerialNumber(L"00000000"));
        ASSERT_EQ(ZRN_STATUS_OK, camera.SetModelType(8));
        // Marks the values as unread without wiping them, which the next checks rely on.
        ASSERT_EQ(ZRN_STATUS_OK, camera.ResetReadStates());
        std::wstring serial;
        // The status says not read, yet the out parameter is still filled with the kept number;
        // callers have to look at both.
        EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetSerialNumber(serial));
        EXPECT_EQ(L"00000000", serial);
        // Sets off the reads again, so the unread state had to be checked before this call.
        ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
        ASSERT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
        // The read is now answered from the number the camera already holds, which turns the
        // status to OK and leaves the text unchanged.
        EXPECT_EQ(ZRN_STATUS_OK, camera.GetSerialNumber(serial));
        EXPECT_EQ(L"00000000", serial);
        // The model type given at the start must survive the same round of reads.
        EXPECT_EQ(8, camera.GetModelType());
    }
    ZRN_MessageFactory::Unregister(kAllUnsupported);
}
