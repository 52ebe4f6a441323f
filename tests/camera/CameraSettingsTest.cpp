/*
 * Runs a camera object through a table of setting operations and checks what each one sends, that
 * it finishes on a simulated device, and that its value reads back where the protocol supports
 * nothing. The first three tests share the table built by Rows() and walk it in order on a single
 * camera, so what one row sets is still there for the next. Work completes asynchronously, so the
 * tests wait for the camera to finish before they look at recorded sends or read values. The later
 * tests cover refused values, gain arguments by mode, the pass-through read, read statuses and the
 * mode lists by model.
 */
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include "CameraFixture.h"
#include "camera/CameraParameters.h"
#include "support/LogCapture.h"

using namespace cameratest;

namespace {

using C = ZRN_Camera;

// One setting operation: what it sends, and how its value reads back.
struct SettingRow {
    // Passed to SCOPED_TRACE, so a failure inside a loop over the rows names the operation it came
    // from.
    const char* name;
    // Returns the status of the call itself. How the write ended is a separate result, fetched
    // later through GetWriteStateOf with writeId.
    std::function<ZRN_Status(C&)> set;
    uint32_t writeId;  // 0: the operation writes nothing
    // Compared whole with the numeric arguments of the recorded send, so count and order both
    // matter. They need not mirror the setter: white balance gain is called with 4 and 77 but
    // expects 4, 77, 4, 77.
    std::vector<uint32_t> args;
    std::vector<std::wstring> texts;
    // Only the unsupported-protocol test checks this for null before calling it; the simulator
    // test calls it directly for rows with simulatorKeeps.
    std::function<int32_t(C&)> read;       // the value as read, or null
    // Has meaning only when read is set. Rows with a null read carry 0 here as filler, and nothing
    // compares it.
    int32_t expected;
    std::function<std::wstring(C&)> readText;  // a text as read, or null
    std::wstring expectedText;
    // When true, the simulator test reopens the camera and calls read without a null check, so
    // such a row must supply read; calling an empty std::function throws.
    bool simulatorKeeps;  // the simulated device keeps this value and answers it back
    // When false, the simulator test expects the call to be refused and the unsupported-protocol
    // test skips the row. The first test ignores this flag and still expects the write to go out.
    bool onSimulator;     // the simulated camera allows the operation
};

// Adapts getters that return a status and fill a reference to the plain value the read column
// needs. The status is dropped; if the getter leaves v alone, the result is -99, which no row
// expects, so the comparison fails instead of matching a default such as 0.
int32_t Value(ZRN_Status (C::*getter)(int32_t&), C& c) {
    int32_t v = -99;
    (c.*getter)(v);
    return v;
}

// Builds the table afresh on each call. Order can matter: the pass-through row reads 1, and the
// row after it marks pass-through off and must read 0, which shows a real change only because the
// value was on before.
std::vector<SettingRow> Rows() {
    // The tour lambda captures a copy of this array, because it runs after Rows() has returned and
    // the local is gone. The steps are sent flattened behind the tour number: tour 1 with these
    // two gives 1, 4, 10, 5, 20.
    const C::ZRN_stTourStep steps[2] = {{4, 10}, {5, 20}};
    return {
        // Lens, image and other settings.
        {"auto focus", [](C& c) { return c.SetAutoFocusEnabled(true); }, 99, {1}, {},
         [](C& c) { return c.GetAutoFocusEnabled() != 0 ? 1 : 0; }, 1, nullptr, L"", true, true},
        {"auto iris", [](C& c) { return c.SetAutoIrisEnabled(true); }, 83, {1}, {},
         [](C& c) { return c.GetAutoIrisEnabled() != 0 ? 1 : 0; }, 1, nullptr, L"", true, true},
        {"IR type", [](C& c) { return c.SetIrType(2); }, 166, {2}, {}, [](C& c) { return c.GetIrType(); }, 2,
         nullptr, L"", true, true},
        {"brightness", [](C& c) { return c.SetBrightness(17); }, 170, {17}, {}, [](C& c) { return c.GetBrightness(); },
         17, nullptr, L"", false, true},
        {"camera power", [](C& c) { return c.SetCameraPower(2); }, 172, {2}, {},
         [](C& c) { return Value(&C::GetCameraPower, c); }, 2, nullptr, L"", false, true},
        {"wiper", [](C& c) { return c.SetWiper(0); }, 215, {0}, {}, [](C& c) { return Value(&C::GetWiper, c); }, 0,
         nullptr, L"", false, true},
        {"pressure limits", [](C& c) { return c.SetPressureLimits(10, 20); }, 201, {10, 20}, {}, nullptr, 0, nullptr,
         L"", false, true},
        {"video output", [](C& c) { return c.SetVideoOutput(1); }, 174, {1}, {},
         [](C& c) { return Value(&C::GetVideoOutput, c); }, 1, nullptr, L"", false, true},
        {"video output format", [](C& c) { return c.SetVideoOutputFormat(13); }, 221, {13}, {},
         [](C& c) { return Value(&C::GetVideoOutputFormat, c); }, 13, nullptr, L"", false, true},
        {"white balance", [](C& c) { return c.SetWhiteBalance(8); }, 176, {8}, {},
         [](C& c) { return Value(&C::GetWhiteBalance, c); }, 8, nullptr, L"", false, true},
        {"white balance gain", [](C& c) { return c.SetWhiteBalanceGain(4, 77); }, 228, {4, 77, 4, 77}, {}, nullptr,
         0, nullptr, L"", false, true},
        {"exposure mode", [](C& c) { return c.SetExposureMode(3); }, 230, {3}, {},
         [](C& c) { return Value(&C::GetExposureMode, c); }, 3, nullptr, L"", false, true},
        {"defog", [](C& c) { return c.SetDefogMode(1); }, 241, {1}, {},
         [](C& c) { return Value(&C::GetDefogMode, c); }, 1, nullptr, L"", false, true},
        {"wide dynamic range", [](C& c) { return c.SetWideDynamicRangeMode(1); }, 243, {1}, {},
         [](C& c) { return Value(&C::GetWideDynamicRangeMode, c); }, 1, nullptr, L"", false, true},
        {"north offset", [](C& c) { return c.SetNorthOffset(1); }, 178, {1}, {},
         [](C& c) { return Value(&C::GetNorthOffset, c); }, 1, nullptr, L"", false, true},
        {"direction label", [](C& c) { return c.SetDirectionLabel(2); }, 179, {2}, {},
         [](C& c) { return Value(&C::GetDirectionLabel, c); }, 2, nullptr, L"", false, true},
        {"position label", [](C& c) { return c.SetPositionLabel(1); }, 180, {1}, {},
         [](C& c) { return Value(&C::GetPositionLabel, c); }, 1, nullptr, L"", false, true},
        {"image stabilization", [](C& c) { return c.SetImageStabilization(2); }, 186, {2}, {},
         [](C& c) { return Value(&C::GetImageStabilization, c); }, 2, nullptr, L"", false, true},
        {"EIS during pan and tilt", [](C& c) { return c.SetEisPanTilt(true); }, 238, {1}, {},
         [](C& c) { return Value(&C::GetEisPanTilt, c); }, 1, nullptr, L"", false, true},
        {"maximum digital zoom", [](C& c) { return c.SetMaxDigitalZoom(1200); }, 72, {1200}, {},
         [](C& c) { return Value(&C::GetMaxDigitalZoom, c); }, 1200, nullptr, L"", false, true},
        {"maximum AGC", [](C& c) { return c.SetMaxAgc(200); }, 188, {200}, {},
         [](C& c) { return Value(&C::GetMaxAgc, c); }, 200, nullptr, L"", false, true},
        {"shutter speed", [](C& c) { return c.SetShutterSpeed(500); }, 190, {500}, {},
         [](C& c) { return Value(&C::GetShutterSpeed, c); }, 500, nullptr, L"", false, true},
        {"slow shutter", [](C& c) { return c.SetSlowShutterMode(2); }, 245, {2}, {},
         [](C& c) { return Value(&C::GetSlowShutterMode, c); }, 2, nullptr, L"", false, true},
        {"day shutter", [](C& c) { return c.SetDayShutterSpeed(60); }, 192, {60}, {},
         [](C& c) { return Value(&C::GetDayShutterSpeed, c); }, 60, nullptr, L"", false, true},
        {"night shutter", [](C& c) { return c.SetNightShutterSpeed(30); }, 194, {30}, {},
         [](C& c) { return Value(&C::GetNightShutterSpeed, c); }, 30, nullptr, L"", false, true},
        {"day/night", [](C& c) { return c.SetDayNightMode(2); }, 196, {2}, {},
         [](C& c) { return Value(&C::GetDayNightMode, c); }, 2, nullptr, L"", false, true},
        {"light level", [](C& c) { return c.SetLightLevel(4); }, 198, {4}, {},
         [](C& c) { return Value(&C::GetLightLevel, c); }, 4, nullptr, L"", false, true},
        {"on-screen menu", [](C& c) { return c.SetOnScreenMenu(0); }, 223, {0}, {},
         [](C& c) { return Value(&C::GetOnScreenMenu, c); }, 0, nullptr, L"", false, true},
        {"on-screen menu command", [](C& c) { return c.SendOnScreenMenuCommand(5); }, 224, {5}, {}, nullptr, 0,
         nullptr, L"", false, true},
        {"maintenance mode", [](C& c) { return c.SetMaintenanceMode(1); }, 235, {1}, {},
         [](C& c) { return Value(&C::GetMaintenanceMode, c); }, 1, nullptr, L"", false, true},
        {"pass-through", [](C& c) { return c.SetPassThrough(true); }, 249, {1}, {},
         [](C& c) { return Value(&C::GetPassThrough, c); }, 1, nullptr, L"", false, true},
        {"pass-through off", [](C& c) { return c.MarkPassThroughOff(); }, 0, {}, {},
         [](C& c) { return Value(&C::GetPassThrough, c); }, 0, nullptr, L"", false, true},
        {"serial number", [](C& c) { return c.SetSerialNumber(L"SN-9"); }, 213, {}, {L"SN-9"}, nullptr, 0,
         [](C& c) {
             // The status is dropped and only the text is compared, so a getter that fills nothing
             // leaves t empty and fails to match the expected text.
             std::wstring t;
             c.GetSerialNumber(t);
             return t;
         },
         L"SN-9", false, true},
        {"zoom speed", [](C& c) { return c.SetZoomSpeed(4, 1, 7); }, 247, {32768}, {},
         [](C& c) { return c.GetZoomSpeed(); }, 32768, nullptr, L"", false, true},
        // ID lines.
        {"ID line text", [](C& c) { return c.SetIdLineText(2, L"Gate"); }, 181, {2}, {L"Gate"}, nullptr, 0,
         [](C& c) {
             // Reads the same line number, 2, that the setter wrote; the two must be changed
             // together.
             std::wstring t;
             c.GetIdLineText(2, t);
             return t;
         },
         L"Gate", false, true},
        {"ID line mode", [](C& c) { return c.SetIdLineMode(1, 3); }, 183, {1, 3}, {}, nullptr, 0, nullptr, L"", false,
         true},
        {"ID line alarm blink", [](C& c) { return c.SetIdLineAlarmBlink(1, true); }, 184, {1, 1}, {}, nullptr, 0,
         nullptr, L"", false, true},
        {"ID line position", [](C& c) { return c.SetIdLinePosition(1); }, 185, {1}, {},
         [](C& c) { return Value(&C::GetIdLinePosition, c); }, 1, nullptr, L"", false, true},
        {"ID line grouping", [](C& c) { return c.SetIdLineGrouping(1); }, 236, {1}, {},
         [](C& c) { return Value(&C::GetIdLineGrouping, c); }, 1, nullptr, L"", false, true},
        // Motion, presets, tours and zones.
        {"move", [](C& c) { return c.MoveAxis(1, 3, 9, 4500); }, 112, {1, 3, 9, 4500}, {}, nullptr, 0, nullptr, L"",
         false, true},
        {"preset save", [](C& c) { return c.SavePreset(3); }, 128, {3}, {}, nullptr, 0, nullptr, L"", false, true},
        {"preset go to", [](C& c) { return c.GotoPreset(3); }, 129, {3}, {},
         [](C& c) { return c.GetLastGotoPreset(); }, 3, nullptr, L"", false, true},
        {"preset name", [](C& c) { return c.SetPresetName(3, L"Dock"); }, 130, {3}, {L"Dock"}, nullptr, 0,
         [](C& c) {
             // Preset 3 is used by the save, go to, name and name read rows alike, so this reads
             // the name the row has just set.
             std::wstring t;
             c.GetPresetName(3, t);
             return t;
         },
         L"Dock", false, true},
        {"preset name read", [](C& c) { return c.RequestPresetName(3); }, 131, {3}, {}, nullptr, 0, nullptr, L"",
         false, true},
        {"in-camera preset save", [](C& c) { return c.SaveCameraPreset(1); }, 251, {1}, {}, nullptr, 0, nullptr, L"",
         false, false},
        {"in-camera preset load", [](C& c) { return c.LoadCameraPreset(1); }, 252, {1}, {}, nullptr, 0, nullptr, L"",
         false, false},
        {"in-camera preset reset", [](C& c) { return c.ResetCameraPreset(1); }, 253, {1}, {}, nullptr, 0, nullptr,
         L"", false, false},
        {"tour", [steps](C& c) { return c.SetTour(1, 2, steps); }, 144, {1, 4, 10, 5, 20}, {}, nullptr, 0, nullptr,
         L"", false, true},
        {"tour start", [](C& c) { return c.StartTour(1); }, 146, {1}, {}, nullptr, 0, nullptr, L"", false, true},
        {"tour stop", [](C& c) { return c.StopTour(1); }, 147, {1}, {}, nullptr, 0, nullptr, L"", false, true},
        {"zone delete", [](C& c) { return c.DeleteZone(20); }, 160, {20}, {}, nullptr, 0, nullptr, L"", false, true},
        {"zone left edge", [](C& c) { return c.SetZoneLeftEdge(2); }, 161, {2}, {}, nullptr, 0, nullptr, L"", false,
         true},
        {"zone right edge", [](C& c) { return c.SetZoneRightEdge(2); }, 162, {2}, {}, nullptr, 0, nullptr, L"", false,
         true},
        {"privacy video", [](C& c) { return c.SetPrivacyZoneVideoEnabled(17, false); }, 163, {17, 0}, {},
         [](C& c) {
             // Starts at the opposite of the expected result: the row hides the video and expects
             // 0, so a getter that never writes its argument yields 1 and is caught.
             bool shown = true;
             c.GetPrivacyZoneVideoEnabled(17, shown);
             return shown ? 1 : 0;
         },
         0, nullptr, L"", false, true},
        {"sector label", [](C& c) { return c.SetSectorIdEnabled(3, true); }, 164, {3, 1}, {},
         [](C& c) {
             // Starts false for the same reason as the privacy row, mirrored: this row switches
             // the label on and expects 1.
             bool shown = false;
             c.GetSectorIdEnabled(3, shown);
             return shown ? 1 : 0;
         },
         1, nullptr, L"", false, true},
        {"sector label text", [](C& c) { return c.SetSectorIdText(3, L"East"); }, 165, {3}, {L"East"}, nullptr, 0,
         [](C& c) {
             std::wstring t;
             c.GetSectorIdText(3, t);
             return t;
         },
         L"East", false, true},
    };
}

// The features of a camera whose gated and exposure reads all happen.
const std::vector<int32_t> kFeatures = {C::ZRN_FEATURE_WHITE_BALANCE,
                                        C::ZRN_FEATURE_IRIS,          C::ZRN_FEATURE_IMAGE_STABILIZATION,
                                        C::ZRN_FEATURE_EIS_PAN_TILT,  C::ZRN_FEATURE_MAX_AGC,
                                        C::ZRN_FEATURE_SHUTTER_SPEED, C::ZRN_FEATURE_SLOW_SHUTTER,
                                        C::ZRN_FEATURE_DAY_NIGHT_MODE, C::ZRN_FEATURE_EXPOSURE_MODE,
                                        C::ZRN_FEATURE_DEFOG,         C::ZRN_FEATURE_WIDE_DYNAMIC_RANGE,
                                        C::ZRN_FEATURE_BRIGHTNESS,    C::ZRN_FEATURE_IRIS_POSITION,
                                        C::ZRN_FEATURE_GAIN_POSITION};

// Opens a camera on a link protocol and waits until it has read everything.
void OpenOn(TestCamera& camera, int32_t model) {
    // The accepted model and the features are put in place before the model is set, so the camera
    // double is fully prepared when the open begins.
    camera.m_acceptedModel = model;
    camera.GiveFeatures(kFeatures);
    // ASSERT macros return from the function they are in, which is why this helper returns void. A
    // failure here is recorded but ends only the helper, not the test that called it.
    ASSERT_EQ(ZRN_STATUS_OK, camera.SetModelType(model));
    ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
    // Both conditions are needed: reading must have completed, and nothing may still be in
    // progress when the caller starts its own operations.
    ASSERT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
}

// The wait condition used after each row. Idleness alone is not enough, since the write state is
// looked up next and must no longer be pending.
bool Finished(TestCamera& camera) { return camera.IsIdle() && camera.CountPendingStates() == 0; }

}  // namespace

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class CameraSettings : public CameraFixture {};

// Each operation sends its id with the caller's values.
TEST_F(CameraSettings, EveryOperationSendsItsValues) {
    TestCamera& camera = OpenCamera(8, kFeatures);
    // Created after the camera is open, so it applies to the row loop and not to the initial
    // reading.
    ScopedClockScale fast(100);
    for (const SettingRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        // Without this, sends from opening the camera or from earlier rows could be counted
        // against the current row, which must produce exactly one send with its id.
        Recorder::Get().ClearSends();
        EXPECT_EQ(ZRN_STATUS_OK, row.set(camera));
        // Fatal on purpose: the sends and the write state mean nothing until the operation has
        // finished, and the next row would start on a busy camera.
        ASSERT_TRUE(WaitUntil([&] { return Finished(camera); }));
        // The pass-through off row is the only one with id 0, which is why the check names the
        // pass-through write in particular.
        if (row.writeId == 0) {
            EXPECT_EQ(0u, CountSent(ZRN_MESSID_PASS_THROUGH_SET));
            continue;
        }
        const std::vector<Sent> sent = SentWithId(row.writeId);
        // Fatal so that sent[0] below is read only when it exists. It also rejects an operation
        // that sends its write twice.
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(row.args, sent[0].args);
        EXPECT_EQ(row.texts, sent[0].texts);
        // Starts as an error, so a lookup that reports success without filling the state fails the
        // check below.
        ZRN_Status state = ZRN_STATUS_INTERNAL_ERROR;
        // Rows for which the camera offers no write state are passed over here; the recorded send
        // has already been checked for them.
        if (camera.GetWriteStateOf(row.writeId, state) == ZRN_STATUS_OK) {
            EXPECT_EQ(ZRN_STATUS_OK, state);
        }
    }
}

// On a simulated camera every operation finishes, and the simulated device answers back what
// it keeps.
TEST_F(CameraSettings, EveryOperationFinishesOnASimulatedCamera) {
    // The first argument selects the protocol and the second the model. The same model, 0, goes to
    // OpenOn, which makes it the accepted one.
    TestCamera& camera = MakeCamera(7, 0);
    OpenOn(camera, 0);
    ScopedClockScale fast(100);
    for (const SettingRow& row : Rows()) {
        SCOPED_TRACE(row.name);
        // A refused row is checked by its return status alone and skips the wait, as nothing was
        // accepted that could still be running.
        if (!row.onSimulator) {
            // The simulated device has no in-camera presets.
            EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, row.set(camera));
            continue;
        }
        EXPECT_EQ(ZRN_STATUS_OK, row.set(camera));
        ASSERT_TRUE(WaitUntil([&] { return Finished(camera); }));
        ZRN_Status state = ZRN_STATUS_INTERNAL_ERROR;
        // The id is tested first, so no write state is looked up for the row that writes nothing.
        if (row.writeId != 0 && camera.GetWriteStateOf(row.writeId, state) == ZRN_STATUS_OK) {
            EXPECT_EQ(ZRN_STATUS_OK, state);
        }
        // Holds for auto focus, auto iris and IR type. The others need only finish, as the table
        // does not claim that the device answers their values back.
        if (row.simulatorKeeps) {
            // A fresh open reads the lens values from the simulated device.
            ASSERT_EQ(ZRN_STATUS_OK, camera.Reopen(false));
            // The reopen reads asynchronously, so the value may be compared only after this wait.
            // For IR type, 2 was written and 2 must come back.
            ASSERT_TRUE(WaitUntil([&] { return Finished(camera); }));
            EXPECT_EQ(row.expected, row.read(camera));
        }
    }
}

// Where a protocol lacks an operation, the camera reads back the value it was given.
TEST_F(CameraSettings, EveryValueReadsBackWhereTheProtocolLacksTheOperation) {
    constexpr int32_t kAllUnsupported = 15;
    // Clears whatever may be registered under this id, so the registration below starts from an
    // empty slot and can be required to succeed.
    ZRN_MessageFactory::Unregister(kAllUnsupported);
    // One row spanning the first to the last id marks every operation of this protocol as
    // unsupported, so no message has to be listed singly.
    const ZRN_MessageFactoryRow unsupported = ZRN_MessageFactory::Unsupported(
        kAllUnsupported, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MessageFactoryRow::ZRN_ANY_LAST);
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_MessageFactory::Register(&unsupported, 1));
    {
        // The protocol is the unsupported one while the model stays 8, as in the first test, so
        // the same values from the table apply.
        TestCamera& camera = MakeCamera(kAllUnsupported, 8);
        OpenOn(camera, 8);
        ScopedClockScale fast(100);
        for (const SettingRow& row : Rows()) {
            SCOPED_TRACE(row.name);
            if (!row.onSimulator) continue;  // no in-camera presets either
            // The returned status is deliberately left unchecked; what counts in this test is the
            // value read back afterwards.
            row.set(camera);
            ASSERT_TRUE(WaitUntil([&] { return Finished(camera); }));
            if (row.writeId == ZRN_MESSID_IR_TYPE_SET) {
                // The IR type is not read back after its write; the next open reads it.
                ASSERT_EQ(ZRN_STATUS_OK, camera.Reopen(false));
                ASSERT_TRUE(WaitUntil([&] { return Finished(camera); }));
            }
            // An empty std::function tests false. A row may have a number to read, a text, or
            // neither: the move row has neither and is only required to finish.
            if (row.read) {
                EXPECT_EQ(row.expected, row.read(camera));
            }
            if (row.readText) {
                EXPECT_EQ(row.expectedText, row.readText(camera));
            }
        }
    }
    // The camera goes before its protocol is unregistered, so it never outlives the registration
    // it was opened on. The inner block has already ended the reference and the clock scale, so
    // neither is used past this point.
    m_camera.reset();
    ZRN_MessageFactory::Unregister(kAllUnsupported);
}

TEST_F(CameraSettings, ValuesOutsideTheirListsAreRefused) {
    // Created before the camera, so that the refusal logged further down is captured.
    LogCapture log;
    TestCamera& camera = OpenCamera(9);
    // The statuses below are checked while the camera is blocked, so a refusal has to come from
    // the call itself. Sends are examined only after Unblock.
    Block(camera);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetWhiteBalanceGain(7, 10));
    EXPECT_EQ(1u, log.Count(L"Cam - Invalid white balance gain mode: 7"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetWhiteBalance(3));   // not a mode of model 9
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetExposureMode(7));  // nor this
    // Sets the number of lines the next two calls are judged against. They use different numbers,
    // 4 for the text and 3 for the mode, so do not assume that both setters accept the same range.
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetIdLineCount(3));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetIdLineText(4, L"x"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetIdLineMode(3, 1));
    const C::ZRN_stTourStep late[] = {{70, 5}};
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.SetTour(0, 1, late));
    // The accepted counterparts of the refused values: ModeListsByModel has 12 in the white
    // balance list and 5 in the exposure list of model 9, but neither 3 nor 7 respectively.
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetWhiteBalance(12));
    EXPECT_EQ(ZRN_STATUS_OK, camera.SetExposureMode(5));
    Unblock(camera);
    // A refused value must not reach the link at all, so these counts are zero even after the
    // camera has been released.
    EXPECT_EQ(0u, CountSent(ZRN_MESSID_WHITE_BALANCE_GAIN_SET));
    EXPECT_EQ(0u, CountSent(ZRN_MESSID_ID_LINE_TEXT_SET));
    EXPECT_EQ(0u, CountSent(ZRN_MESSID_TOUR_SET));
    // Since this is the first recorded send of its kind, it also shows that the refused 3 did not
    // go out ahead of 12. If nothing was sent, at(0) throws and the test fails cleanly instead of
    // reading past the end.
    EXPECT_EQ(std::vector<uint32_t>{12}, SentWithId(ZRN_MESSID_WHITE_BALANCE_SET).at(0).args);
    EXPECT_EQ(std::vector<uint32_t>{5}, SentWithId(ZRN_MESSID_EXPOSURE_MODE_SET).at(0).args);
}

TEST_F(CameraSettings, WhiteBalanceGainsByMode) {
    TestCamera& camera = OpenCamera(8, {C::ZRN_FEATURE_WHITE_BALANCE_GAIN});
    struct Case {
        int32_t mode;
        std::vector<uint32_t> args;
    };
    // With a gain of 30, modes 0, 9, 2 and 10 send the mode and the gain once. Mode 4 sends the
    // pair twice, giving 4, 30, 4, 30.
    const Case cases[] = {{0, {0, 30}}, {9, {9, 30}}, {2, {2, 30}}, {10, {10, 30}}, {4, {4, 30, 4, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Recorder::Get().ClearSends();
        ASSERT_EQ(ZRN_STATUS_OK, camera.SetWhiteBalanceGain(c.mode, 30));
        Settle(camera);
        // Fatal, because the next line indexes the first send.
        ASSERT_EQ(1u, CountSent(ZRN_MESSID_WHITE_BALANCE_GAIN_SET));
        EXPECT_EQ(c.args, SentWithId(ZRN_MESSID_WHITE_BALANCE_GAIN_SET)[0].args);
    }
}

TEST_F(CameraSettings, PassThroughOffSendsNothingAndReadsBack) {
    TestCamera& camera = OpenCamera();
    ASSERT_EQ(ZRN_STATUS_OK, camera.MarkPassThroughOff());
    Settle(camera);
    // Compares the complete list of sent ids, so it proves both that no write went out and that
    // exactly one read followed. It relies on OpenCamera leaving no recorded sends behind.
    EXPECT_EQ(std::vector<uint32_t>{ZRN_MESSID_PASS_THROUGH_GET}, Recorder::Get().Ids());
}

TEST_F(CameraSettings, StatusGettersShowUnreadThenRead) {
    // Made but not opened, so the getters below must report that nothing has been read; value is
    // not to be relied on while they do.
    TestCamera& camera = MakeCamera();
    int32_t value = 0;
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetMaxAgcStatus());
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetDefogMode(value));
    EXPECT_EQ(ZRN_STATUS_COM_READ_STATUS_NOT_READ, camera.GetOnScreenMenu(value));
    camera.SetModelType(8);
    camera.ProcessPending();
    // The getters may be expected to succeed only after the initial reading has completed, so this
    // wait separates the two halves of the test.
    ASSERT_TRUE(WaitUntil([&] { return camera.IsReadingFinished() && camera.IsIdle(); }));
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetMaxAgcStatus());
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetDefogMode(value));
    // Differs from the 0 that value started with, so success also means that the getter delivered
    // a reading.
    EXPECT_EQ(1, value);
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetShutterSpeedStatus());
    EXPECT_EQ(ZRN_STATUS_OK, camera.GetDayNightModeStatus());
}

TEST_F(CameraSettings, ModeListsByModel) {
    struct Case {
        int32_t model;
        std::vector<int32_t> exposure;
        std::vector<int32_t> numbers;
        std::vector<int32_t> whiteBalance;
    };
    const Case cases[] = {
        {6, {0, 2, 3, 8, 7, 6}, {0, 3, 4, 5, 6, 7}, {7, 8, 1}},
        {9, {0, 1, 2, 3, 4, 5}, {0, 1}, {7, 15, 12, 14, 13, 8, 11, 1, 10}},
        {8, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // Built directly with its model and never opened, so the lists must come from the model
        // alone, without any exchange with a device.
        TestCamera camera(99, c.model);
        std::vector<C::ZRN_stExposureMode> modes;
        std::vector<int32_t> numbers;
        std::vector<C::ZRN_stWhiteBalanceMode> balances;
        // Success is required for model 8 too, whose lists are all empty: having no modes is a
        // valid answer and not an error.
        ASSERT_EQ(ZRN_STATUS_OK, camera.GetExposureModeList(modes, numbers));
        ASSERT_EQ(ZRN_STATUS_OK, camera.GetWhiteBalanceModeList(balances));
        std::vector<int32_t> exposure, whiteBalance;
        // Only the mode numbers are copied out, in list order. The vectors are compared position
        // by position, so order is part of the expectation: model 6 must give 0, 2, 3, 8, 7, 6,
        // not a sorted list.
        for (const auto& m : modes) exposure.push_back(m.m_mode);
        for (const auto& m : balances) whiteBalance.push_back(m.m_mode);
        EXPECT_EQ(c.exposure, exposure);
        EXPECT_EQ(c.numbers, numbers);
        EXPECT_EQ(c.whiteBalance, whiteBalance);
    }
    // The loop above checks mode numbers only; this second look at model 9 covers the other fields
    // of a few entries.
    TestCamera nine(99, 9);
    std::vector<C::ZRN_stExposureMode> modes;
    std::vector<int32_t> numbers;
    nine.GetExposureModeList(modes, numbers);
    // Entry 1 is exposure mode 1 in this model's list. A mask of 15 has the four lowest bits set.
    EXPECT_EQ(15, modes[1].m_controlMask);
    std::vector<C::ZRN_stWhiteBalanceMode> balances;
    nine.GetWhiteBalanceModeList(balances);
    // Entries are picked by position, so these checks depend on the order tested above: position 7
    // holds mode 1 and position 8 holds mode 10. Reordering the list means changing these indexes
    // as well.
    EXPECT_TRUE(balances[7].m_flags[0] && balances[7].m_flags[1] && !balances[7].m_flags[2]);
    EXPECT_TRUE(balances[8].m_flags[2]);
}
