/*
 * Answers a message from values the camera holds, in three steps that one RunStep call goes
 * through. Step 1, SimulateResponse, picks the answer by message id and fills both the results and
 * the trace text; step 2 writes that trace out; step 3 ends the sequence as a success. A failure
 * in step 1 ends the sequence at once, so steps 2 and 3 are not reached. The lambdas at the top of
 * SimulateResponse hold the answer shapes that many ids share, and the other ids build theirs in
 * their own case.
 */
#include "camera/MessageSequenceUnsupported.h"
#include <new>
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

// The id is ignored because one class serves all operations: SimulateResponse asks GetMessageId()
// when the sequence runs, so the message must carry its id by then. On a failed allocation out is
// left null.
ZRN_Status ZRN_MessageSequenceUnsupported::Create(ZRN_eMessageId /*id*/, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageSequenceUnsupported();
    if (!out) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    return ZRN_STATUS_OK;
}

void ZRN_MessageSequenceUnsupported::Register() {
    ZRN_MessageFactory::SetUnsupportedCreate(&ZRN_MessageSequenceUnsupported::Create);
}

ZRN_Status ZRN_MessageSequenceUnsupported::RunStep() {
    // The cast gives null both for a missing camera and for one that is not a ZRN_Camera, so one
    // test covers both. The parameters are checked here as well because the optical zoom answer
    // reads them without a check of its own.
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    if (!camera || !camera->GetCameraParameters()) {
        ZRN_SITE.Error(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        return StepDone(nullptr, false, ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    for (;;) {
        // Counting comes before the tests, so a sequence that starts with m_step at 0 passes
        // through 1, 2 and 3 in this loop without returning in between.
        ++m_step;
        ZRN_LOG(ZRN_LOG_MSGSEQ, L"Unsupported Message step %d", m_step);
        if (m_step == 1) {
            const ZRN_Status st = SimulateResponse(camera);
            if (st != ZRN_STATUS_OK) {
                ZRN_SITE.Error(st);
                // Leaves before step 2, so trace text gathered up to the failure is not flushed by
                // this method.
                return StepDone(nullptr, false, st);
            }
        } else if (m_step == 2) {
            // The camera's lock was released when SimulateResponse returned, so the trace is
            // written out without holding it.
            FlushLogText(ZRN_LOG_MSGPARSED2);
        } else {
            ZRN_LOG(ZRN_LOG_MSGSEQ, L"Unsupported Message  --- Success");
            return StepDone(nullptr, true, ZRN_STATUS_OK);
        }
    }
}

// Each handled case adds its results in a fixed order, which is what the reader of the results
// relies on; a case that returns OK without adding any answers with success alone. Signed values
// are stored as uint32_t, so a negative one wraps: -1 becomes 4294967295 and has to be cast back
// by the reader.
ZRN_Status ZRN_MessageSequenceUnsupported::SimulateResponse(ZRN_Camera* camera) {
    // Must come before the lock, which already dereferences the camera.
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // The camera's values are read under its lock, consistent with its setters.
    ZRN_Lock lock(camera->GetLock());
    // A reference to the message's own text, not a copy: what is written here is still there for
    // RunStep to flush in step 2.
    std::wostringstream& t = LogText();
    const ZRN_eMessageId id = GetMessageId();
    auto writeValue = [&]() { return static_cast<uint32_t>(camera->GetWriteValueOf(id)); };
    // For texts that are complete in themselves: the value goes into the results and is not
    // written to the trace here.
    auto echo = [&](const wchar_t* text) {
        t << text;
        AddResultUint(writeValue());
        return ZRN_STATUS_OK;
    };
    // The text passed in must end with an open "<", since the value and the closing ">" are
    // appended: a value of 3 turns "<OnScreenMenuGet><" into "<OnScreenMenuGet><3>". The value is
    // fetched once, so trace and result agree.
    auto echoWithValue = [&](const wchar_t* text, bool result) {
        const int32_t value = camera->GetWriteValueOf(id);
        t << text << value << L">";
        if (result) AddResultUint(static_cast<uint32_t>(value));
        return ZRN_STATUS_OK;
    };
    // Adds a first and b second; callers with a range pass the lower or wide end as a where the
    // names tell them apart.
    auto pair = [&](const wchar_t* text, int32_t a, int32_t b) {
        t << text;
        AddResultUint(static_cast<uint32_t>(a));
        AddResultUint(static_cast<uint32_t>(b));
        return ZRN_STATUS_OK;
    };
    // Any nonzero value counts as on: a written 5 traces "On>" and gives the result 1, not 5. The
    // get operations pass true for result; the set operations pass false and leave only the trace.
    auto onOff = [&](const wchar_t* text, bool result) {
        const bool on = camera->GetWriteValueOf(id) != 0;
        t << text << (on ? L"On" : L"Off") << L">";
        if (result) AddResultUint(on ? 1u : 0u);
        return ZRN_STATUS_OK;
    };
    uint32_t arg = 0;
    ZRN_Status st = ZRN_STATUS_OK;
    // Both start at 0, so a getter below that leaves them untouched yields 0 rather than an
    // undefined value.
    int32_t a = 0, b = 0;
    switch (id) {
        case 17:
            // Succeeds with no results, as do the properties get, the state refresh and the
            // console command.
            t << L"<DefaultsGet><NoDefaults>";
            return ZRN_STATUS_OK;
        case 18:
            t << L"<PropertiesGet><GettingNothing>";
            return ZRN_STATUS_OK;
        case 33:
            t << L"<Simulating><PanGet>";
            AddResultUint(static_cast<uint32_t>(camera->GetPan()));
            return ZRN_STATUS_OK;
        case 35:
            camera->GetPanLimits(a, b);
            return pair(L"<Simulating><PanRangeGet>", a, b);
        case 38:
            camera->GetTiltLimits(a, b);
            return pair(L"<Simulating><TiltRangeGet>", a, b);
        case 49:
            t << L"<Simulating><TiltGet>";
            AddResultUint(static_cast<uint32_t>(camera->GetTilt()));
            return ZRN_STATUS_OK;
        case 64: {
            // Not checked for null here: RunStep has refused a camera without parameters, and a
            // direct caller of this method must do the same.
            ZRN_CameraParameters* p = camera->GetCameraParameters();
            return pair(L"<Simulating><OpticalZoomRange>", p->m_zoomWideMagnification, p->m_zoomTeleMagnification);
        }
        case 71:
            t << L"<Simulating><ZoomGet>";
            AddResultUint(static_cast<uint32_t>(camera->GetZoom()));
            return ZRN_STATUS_OK;
        case 72:
            return echo(L"<Simulating><MaxDigitalZoomSet>");
        case 73:
            return echo(L"<Simulating><MaxDigitalZoomGet>");
        case 84:
            return echo(L"<Simulating><GetAutoIrisEnabled>");
        case 100:
            return echo(L"<Simulating><GetAutoFocusEnabled>");
        case 131: {
            if ((st = GetArgUint(0, arg)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // The unsigned test against 64 has to come first. An argument of 4294967295 would
            // become -1 in the cast and pass as below the preset count; here it is already
            // rejected. With 10 presets, 9 is accepted and 10 is refused.
            if (arg >= 64 || static_cast<int32_t>(arg) >= camera->GetPresetCount())
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            std::wstring name;
            camera->GetPresetNameWriteValue(static_cast<int32_t>(arg), name);
            t << L"<Simulating><PresetNameGet><" << arg << L">";
            // The index goes back ahead of the name, so the reader can tell which preset the name
            // belongs to.
            AddResultUint(arg);
            AddResultWString(name);
            return ZRN_STATUS_OK;
        }
        case 132: {
            // Starts at -1 so that a lookup that fails without setting it gives the result
            // 4294967295, next to the trace text "NotAtPreset". Not being at a preset is still a
            // successful answer.
            int32_t preset = -1;
            t << L"<Simulating><PresetIndexGet><";
            if (camera->GetCurrentPreset(preset) == ZRN_STATUS_OK)
                t << preset << L">";
            else
                t << L"NotAtPreset>";
            AddResultUint(static_cast<uint32_t>(preset));
            return ZRN_STATUS_OK;
        }
        case 145:
            t << L"<Simulating><TourGet>";
            // The argument is returned as it came, with no range check; if it is missing, the
            // operation fails instead of answering 0.
            if ((st = GetArgUint(0, arg)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            AddResultUint(arg);
            return ZRN_STATUS_OK;
        case 167:
            return echo(L"<Simulating><IRTypeGet>");
        case 171:
            return echo(L"<Simulating><BrightnessGet>");
        case 173:
            return echo(L"<Simulating><CameraPowerGet>");
        case 174:
            return echoWithValue(L"<Simulating><VideoOutputSet><", true);
        case 175:
            return echo(L"<Simulating><VideoOutputGet>");
        case 177:
            return echo(L"<Simulating><WhiteBalanceGet>");
        case 182: {
            if ((st = GetArgUint(0, arg)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // Starts at 0, so if the count is not filled in, every index is refused below.
            int32_t lines = 0;
            camera->GetIdLineCount(lines);
            // As with the preset names, the unsigned limit comes before the signed comparison so
            // that a huge argument cannot turn negative and slip through. With 3 lines, indexes 0
            // to 2 pass.
            if (arg >= 5 || static_cast<int32_t>(arg) >= lines) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            std::wstring text;
            camera->GetIdLineTextWriteValue(static_cast<int32_t>(arg), text);
            t << L"<Simulating><IDTextGet><" << arg << L">";
            AddResultUint(arg);
            AddResultWString(text);
            return ZRN_STATUS_OK;
        }
        case 186:
            return echo(L"<Simulating><ImageStabilizationSet>");
        case 187:
            return echo(L"<Simulating><ImageStabilizationGet>");
        case 189:
            return echo(L"<Simulating><MaxAGCGet>");
        case 191:
            return echo(L"<Simulating><ShutterSpeedGet>");
        case 193:
            return echo(L"<Simulating><DayShutterSpeedGet>");
        case 195:
            return echo(L"<Simulating><NightShutterSpeedGet>");
        case 197:
            return echo(L"<Simulating><DayNightModeGet>");
        case 199:
            return echo(L"<Simulating><LowLightSensitivityGet>");
        case 200:
            t << L"<Simulating><PressureGet>";
            // A fixed 0, not a reading; the temperature and wiper answers do the same.
            AddResultUint(0);
            return ZRN_STATUS_OK;
        case 201:
        case 202:
            // The set and the get give the same pair of written limits and differ only in their
            // trace text.
            camera->GetPressureLimitsWriteValues(a, b);
            return pair(id == 201 ? L"<Simulating><PressureThresholdSet>" : L"<Simulating><PressureThresholdGet>", a, b);
        case 203:
            t << L"<Simulating><TemperatureGet>";
            AddResultUint(0);
            return ZRN_STATUS_OK;
        case 204:
        case 205:
            camera->GetTemperatureLimitsWriteValues(a, b);
            return pair(id == 204 ? L"<Simulating><TemperatureThresholdSet>" : L"<Simulating><TemperatureThresholdGet>",
                        a, b);
        case 211: {
            // Depends only on whether the camera has read its defaults: 0 once it has, otherwise
            // -1, which the result carries as 4294967295.
            const int32_t mode = camera->HasReadDefaults() ? 0 : -1;
            t << L"<Simulating><DeviceModeGet><" << mode << L">";
            AddResultUint(static_cast<uint32_t>(mode));
            return ZRN_STATUS_OK;
        }
        case 212: {
            // A serial number written is read back; otherwise the camera keeps the one it has.
            std::wstring serial;
            camera->GetSerialNumberWriteValue(serial);
            if (serial.empty()) camera->GetSerialNumber(serial);
            t << L"<Simulating><GetSerialNumber>";
            AddResultWString(serial);
            return ZRN_STATUS_OK;
        }
        case 214:
            t << L"<Simulating><RefreshState>";
            return ZRN_STATUS_OK;
        case 215:
        case 216:
            t << (id == 215 ? L"<Simulating><WiperSet>" : L"<Simulating><WiperGet>");
            AddResultUint(0);
            return ZRN_STATUS_OK;
        case 217:
            t << L"<Simulating><UserListCountGet><0>";
            AddResultUint(0);
            return ZRN_STATUS_OK;
        case 218: {
            if ((st = GetArgUint(0, arg)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // The user count above is fixed at 0, so there is no name to give for any index: the
            // single result is a null variant, and the index appears only in the trace.
            ZRN_Variant none;
            none.SetNull();
            t << L"<Simulating><UserListNameGet><" << arg << L"><" << none << L">";
            AddResult(none);
            return ZRN_STATUS_OK;
        }
        case 220:
            return echoWithValue(L"<Simulating><VideoOutputFormatGet><", true);
        case 221:
            return echoWithValue(L"<Simulating><VideoOutputFormatSet><", true);
        case 222:
            return echoWithValue(L"<Simulating><OnScreenMenuGet><", true);
        case 223:
            return echoWithValue(L"<Simulating><OnScreenMenuSet><", true);
        case 224:
            // Traces the camera's last menu command and adds no result.
            t << L"<Simulating><OnScreenMenuCommand><" << camera->GetLastOnScreenMenuCommand() << L">";
            return ZRN_STATUS_OK;
        case 225:
            return pair(L"<Simulating><WhiteBalanceGainRangeRedGet>", camera->GetWhiteBalanceGainRedMin(),
                        camera->GetWhiteBalanceGainRedMax());
        case 226:
            return pair(L"<Simulating><WhiteBalanceGainRangeBlueGet>", camera->GetWhiteBalanceGainBlueMin(),
                        camera->GetWhiteBalanceGainBlueMax());
        case 227:
            camera->GetWhiteBalanceGain(a, b);
            // Red first, then blue, in the order the trace text names them.
            return pair(L"<Simulating><WhiteBalanceGainGet><RedGain><BlueGain>", a, b);
        case 229:
            return echoWithValue(L"<Simulating><ExposureModeGet><", true);
        case 230:
            // The value is looked up under 229, the id of the matching get, not under this
            // message's own id. The sets 235, 241, 243 and 245 do likewise with 234, 240, 242 and
            // 244, and all of them only trace the value, without a result.
            t << L"<Simulating><ExposureModeSet><" << camera->GetWriteValueOf(229) << L">";
            return ZRN_STATUS_OK;
        case 231:
            return pair(L"<Simulating><BrightnessRangeGet>", camera->GetBrightnessMin(), camera->GetBrightnessMax());
        case 232:
            camera->GetIrisPosition(a);
            t << L"<Simulating><IrisPositionGet>";
            AddResultUint(static_cast<uint32_t>(a));
            return ZRN_STATUS_OK;
        case 233:
            camera->GetGainPosition(a);
            t << L"<Simulating><GainPositionGet>";
            AddResultUint(static_cast<uint32_t>(a));
            return ZRN_STATUS_OK;
        case 234:
            return echoWithValue(L"<Simulating><MaintenanceModeGet><", true);
        case 235:
            t << L"<Simulating><MaintenanceModeSet><" << camera->GetWriteValueOf(234) << L">";
            return ZRN_STATUS_OK;
        case 237:
            return onOff(L"<Simulating><EISPanTiltGet><", true);
        case 238:
            return onOff(L"<Simulating><EISPanTiltSet><", false);
        case 239:
            t << L"<Simulating><BlockCameraTypeGet><Unknown>";
            AddResultUint(255);
            // A fixed result that goes with "Unknown" in the trace.
            return ZRN_STATUS_OK;
        case 240:
            return echoWithValue(L"<Simulating><DefogModeGet><", true);
        case 241:
            t << L"<Simulating><DefogModeSet><" << camera->GetWriteValueOf(240) << L">";
            return ZRN_STATUS_OK;
        case 242:
            return echoWithValue(L"<Simulating><WideDynamicRangeModeGet><", true);
        case 243:
            t << L"<Simulating><WideDynamicRangeModeSet><" << camera->GetWriteValueOf(242) << L">";
            return ZRN_STATUS_OK;
        case 244:
            return echoWithValue(L"<Simulating><SlowShutterModeGet><", true);
        case 245:
            t << L"<Simulating><SlowShutterModeSet><" << camera->GetWriteValueOf(244) << L">";
            return ZRN_STATUS_OK;
        case 247:
            if ((st = GetArgUint(0, arg)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            t << L"<Simulating><ZoomSpeedSet><" << arg << L">";
            AddResultUint(arg);
            return ZRN_STATUS_OK;
        case 248:
            return onOff(L"<Simulating><PassThroughGet><", true);
        case 249:
            return onOff(L"<Simulating><PassThroughSet><", false);
        case 250:
            t << L"<Simulating><CameraPresetCountGet><0>";
            AddResultUint(0);
            return ZRN_STATUS_OK;
        case 251:
        case 252:
        case 253: {
            if ((st = GetArgUint(0, arg)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // Slots 0 to 63 are accepted and the number is echoed. The camera is not called, so
            // save, load and reset change nothing in it.
            if (arg >= 64) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            t << (id == 251   ? L"<Simulating><CameraPresetSave><"
                  : id == 252 ? L"<Simulating><CameraPresetLoad><"
                              : L"<Simulating><CameraPresetReset><")
              << arg << L">";
            AddResultUint(arg);
            return ZRN_STATUS_OK;
        }
        case 8200:
            t << L"<Simulating><ConsoleCommand>";
            return ZRN_STATUS_OK;
        default:
            break;
    }
    // Reached only by ids without a case; the id is logged in decimal and hexadecimal, so 300
    // shows as 300 (0x12C).
    ZRN_LOG(ZRN_LOG_ERROR, L"Unsuported Message %d (0x%X) not recognized", static_cast<int32_t>(id), id);
    return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
}
