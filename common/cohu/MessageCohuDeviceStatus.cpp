// ZRN_MessageCohu on the device side: address, model and version, serial number, status words,
// pressure, temperature, camera data, power and wiper toggles, protocol, on-screen menu,
// maintenance mode, settings reset and restart.
#include <cstdio>
#include <new>
#include <string>
#include "camera/Camera.h"
#include "camera/MessageCallbackRebootDevice.h"
#include "cohu/CohuTables.h"
#include "cohu/MessageCohu.h"
#include "comm/DeviceSideLink.h"
#include "core/LogSite.h"
#include "core/Version.h"
#include "pelcod/CameraDataBlock.h"

// Answers requests that read or change the device's own state. DecodeRequest passes in the command
// code and a DeviceAnswer, and the switch in DecodeStatusRequest fills its text, kind and status,
// taking the data of set commands through ReadData and ReadTextField. DecodeRequest then writes
// the bytes, except for latch and home status, whose frames are written here. A case that leaves
// the kind alone keeps the one the DeviceAnswer arrived with. The lambdas at the top of the method
// hold what several cases share: the reset permission, the status-to-NAK rule and the packed
// status characters.
ZRN_SOURCE_FILE();

namespace {

constexpr int32_t kRebootDelayMs = 1000;

// Pads with zeros but does not cut: 5 at width 3 gives 005, while 123 at width 2 stays 123. The
// buffer has room for any int32_t at the small widths used here.
std::string Digits(int32_t value, int width) {
    char text[16];
    std::snprintf(text, sizeof(text), "%0*d", width, value);
    return text;
}

const wchar_t* OnOff(bool on) { return on ? L"ON" : L"OFF"; }

// The white balance character of a camera value; '0' for a value without one.
bool WhiteBalanceCharacter(int32_t value, char& character, const wchar_t*& name) {
    static const struct {
        int32_t value;
        char character;
        const wchar_t* name;
    } kRows[] = {{7, '0', L"Auto"},          {1, '1', L"Manual"},        {8, '2', L"AutoSodiumVapor"},
                 {13, '3', L"AutoIndoor"},   {12, '4', L"AutoOutdoor"},  {15, '5', L"AutoTracingWhiteMode"},
                 {10, '6', L"ManualOneShot"}, {14, '7', L"AutoOutdoorSunriseSunsetPriority"},
                 {11, '8', L"AutoFixedSodiumVapor"}};
    for (const auto& row : kRows) {
        if (row.value != value) continue;
        character = row.character;
        name = row.name;
        return true;
    }
    // Both outputs are set for an unknown value too, so the caller can send and log them; false
    // only tells it to report the value.
    character = '0';
    name = L"Unknown (Auto)";
    return false;
}

}  // namespace

// Returns false only for a code outside this group; a request that fails here still returns true
// and reports through the answer. The camera cast is used unchecked because DecodeRequest has
// tested the same cast for null.
bool ZRN_MessageCohu::DecodeStatusRequest(int32_t code, DeviceAnswer& a) {
    ZRN_Camera& camera = *dynamic_cast<ZRN_Camera*>(GetCamera());
    std::wostringstream& log = m_logText;
    std::wostringstream& replyLog = a.reply->LogText();
    uint8_t b = 0;
    ZRN_Status st = ZRN_STATUS_OK;

    // The commands that reset or restart the device act only where the link allows them:
    // nothing authenticates the sender.
    auto resetAllowed = [&](const wchar_t* what) {
        if (ZRN_DeviceSideLink::AllowsResetCommands(*this)) return true;
        ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - %S refused: \"allow reset commands\" is off for this link", what);
        a.kind = ANSWER_NAK;
        return false;
    };
    // A menu or maintenance operation: its status decides between ACK and NAK and is returned.
    auto operation = [&](const wchar_t* tag, ZRN_Status result, const wchar_t* failure) {
        // The camera call is an argument, so it has run before this body starts. A failure sends
        // NAK and also becomes the request's return value through a.status. The lambda returns
        // true either way, because the command was recognised.
        replyLog << tag;
        a.status = result;
        if (result != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, failure, GetStatusName(result));
            a.kind = ANSWER_NAK;
        }
        return true;
    };
    // The power-and-lens and focus-and-wiper characters of the latch status.
    auto powerAndLens = [&]() {
        int32_t power = 0;
        camera.GetCameraPower(power);
        // Bit 1 stands for manual iris, 2 for power not off, 4 for a zoom speed of at least
        // 0xAAAA; adding 0x30 gives a character from '0' to '7'. Manual iris, power on and a
        // slower zoom make 1 + 2 = 3, sent as '3'.
        int32_t bits = 0;
        if (camera.GetAutoIrisEnabled() != 1) bits |= 1;
        if (power != 2) bits |= 2;
        if (camera.GetZoomSpeed() >= 0xAAAA) bits |= 4;
        return static_cast<char>(0x30 + bits);
    };
    // Bit 1 is manual focus and bit 4 the wiper being on, so the character is '0', '1', '4' or
    // '5'.
    auto focusAndWiper = [&]() {
        int32_t wiper = 0;
        camera.GetWiper(wiper);
        int32_t bits = camera.GetAutoFocusEnabled() == 1 ? 0 : 1;
        if (wiper == 1) bits |= 4;
        return static_cast<char>(0x30 + bits);
    };
    // The current preset's code byte, or 'I' when the camera is at no preset.
    auto homeCode = [&](int32_t& preset) {
        int32_t code = -1;
        // The lookup runs only once the camera has given a preset, and a preset without a code
        // counts as no preset. The caller also gets the index, which the logs print plus one, or
        // -1 together with 'I'.
        if (camera.GetCurrentPreset(preset) != ZRN_STATUS_OK || PresetIndexToCode(static_cast<uint32_t>(preset), code) != ZRN_STATUS_OK) {
            preset = -1;
            return 'I';
        }
        return static_cast<char>(code);
    };

    switch (code) {
        case ZRN_COHU_ADDRESS_GET:
            log << L"<ReadAdr>";
            {
                const std::string digits = Digits(static_cast<int32_t>(a.own), 3);
                replyLog << L"<ReadAdr><" << std::wstring(digits.begin(), digits.end()) << L">";
                a.text += digits;
            }
            a.kind = ANSWER_RESPONSE;
            return true;
        case ZRN_COHU_VERSION_GET: {
            log << L"<ReadVersion>";
            // Each model string has 13 characters and, with the 11 of the version, fills the
            // 24-character field below exactly. A longer one would push the end of the version out
            // of the field.
            const char* model = "CV390??H.264 ";
            switch (camera.GetModelType()) {
                case 6: model = "CV390P-H.264 "; break;
                case 9: model = "CV390HDH.264 "; break;
                case 10: model = "CVVEnc-H.264 "; break;
                case 12: model = "CVThrm-H.264 "; break;
                default: break;
            }
            std::wstring version;
            ZRN_Version().Format(version, 11);
            const std::string text = std::string(model) + TextField(version, 11, false);
            replyLog << L"<ReadVersion><" << std::wstring(text.begin(), text.end()) << L">";
            a.text += TextField(std::wstring(text.begin(), text.end()), 24, false);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_SERIAL_NUMBER_GET: {
            log << L"<ReadSerial#>";
            std::wstring serial;
            camera.GetSerialNumber(serial);
            const std::string field = TextField(serial, 7, false);
            replyLog << L"<ReadSerial#><" << std::wstring(field.begin(), field.end()) << L">";
            a.text += field;
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_SERIAL_NUMBER_SET: {
            std::wstring serial;
            // The field is read before the permission is checked, so a request with fewer than 7
            // data bytes gets no reply, while a complete but refused one gets NAK.
            st = ReadTextField(7, serial);
            if (st != ZRN_STATUS_OK) {
                a.None(st);
                return true;
            }
            log << L"<SetSerialNumber><" << serial << L">";
            if (resetAllowed(L"Serial number set")) camera.SetSerialNumber(serial);
            return true;
        }
        case ZRN_COHU_PROTOCOL_GET:
            log << L"<CommProtocolGet>";
            replyLog << L"<CommProtocolGet><Cohu>";
            a.text += '0';
            a.kind = ANSWER_RESPONSE;
            return true;
        case ZRN_COHU_PROTOCOL_SET: {
            st = ReadData(b);
            if (st != ZRN_STATUS_OK) {
                a.None(st);
                return true;
            }
            // A listed byte is answered with NAK, an unlisted one with nothing. The names bring
            // the closing bracket of the log tag with them.
            static const struct {
                uint8_t byte;
                const wchar_t* name;
            } kProtocols[] = {{'0', L"Cohu>"},   {'1', L"AmericanDynamics>"}, {'2', L"PelcoD>"},
                              {'3', L"Javelin>"}, {'4', L"Philips>"},         {'5', L"Vicon>"},
                              {'6', L"Kalatel>"}, {'7', L"Ultrak>"},          {'<', L"PelcoP>"}};
            for (const auto& p : kProtocols) {
                if (p.byte != b) continue;
                // The device's protocol is never changed from here.
                log << L"<CommProtocolSet><" << p.name;
                replyLog << L"<CommProtocolSet><";
                a.kind = ANSWER_NAK;
                return true;
            }
            a.None(ZRN_STATUS_COM_MESSAGE_BAD);
            return true;
        }
        case ZRN_COHU_CAMERA_SETTINGS_RESET:
            log << L"<CameraSettingsReset>";
            if (resetAllowed(L"Camera settings reset")) camera.ResetCameraSettings(0);
            return true;
        case ZRN_COHU_REBOOT: {
            log << L"<Reboot>";
            if (!resetAllowed(L"Remote restart")) return true;
            auto* reboot = new (std::nothrow) ZRN_MessageCallbackRebootDevice(&camera, kRebootDelayMs);
            // The task is checked before the callback is handed over, so a failed one can still be
            // deleted here; delete also accepts the null of a failed nothrow allocation.
            if (!reboot || !reboot->HasTask()) {
                delete reboot;
                a.None(ZRN_STATUS_MALLOC_FAILED);
                return true;
            }
            // The callback is set on the request, and QueueReply moves it to the reply, so it has
            // to be in place before this method returns.
            SetCallback(reboot, 0, 0, 0, true);
            return true;
        }
        case ZRN_COHU_MENU_SHOW:
            return operation(L"<ShowOnScreenMenu>", camera.SetOnScreenMenu(1), L"Cohu - Error showing on screen menu: %S");
        case ZRN_COHU_MENU_HIDE:
            return operation(L"<HideOnScreenMenu>", camera.SetOnScreenMenu(0), L"Cohu - Error hiding on screen menu: %S");
        case ZRN_COHU_MENU_ENTER:
            return operation(L"<OnScreenMenuEnter>", camera.SendOnScreenMenuCommand(4),
                             L"Cohu - Error sending on screen menu enter: %S");
        case ZRN_COHU_MAINTENANCE_ON:
            return operation(L"<MaintenanceModeEnable>", camera.SetMaintenanceMode(1),
                             L"Cohu - Error enabling maintenance mode: %S");
        case ZRN_COHU_MAINTENANCE_OFF:
            return operation(L"<MaintenanceModeDisable>", camera.SetMaintenanceMode(0),
                             L"Cohu - Error disabling maintenance mode: %S");
        case ZRN_COHU_CAMERA_POWER_TOGGLE: {
            int32_t power = 0;
            camera.GetCameraPower(power);
            log << L"<CamPwr><Toggle " << (power == 1 ? L"OFF>" : power == 2 ? L"ON>" : L"Unknown=ON>");
            // Only 1 counts as on and is switched to 2, off; 2 and unknown values, such as the
            // initial 0, switch the power on. The log text above follows the same rule.
            camera.SetCameraPower(power == 1 ? 2 : 1);
            return true;
        }
        case ZRN_COHU_WIPER_TOGGLE: {
            int32_t wiper = 0;
            camera.GetWiper(wiper);
            log << L"<Wiper><Toggle " << (wiper == 1 ? L"OFF>" : L"ON>");
            camera.SetWiper(wiper == 1 ? 0 : 1);
            return true;
        }
        case ZRN_COHU_PRESSURE_GET: {
            log << L"<GetPressure>";
            int32_t p = 0;
            camera.GetPressure(p);
            if (p < 0) p = 0;
            // The answer has one decimal, so v counts tenths: a reading of 1473 becomes 147 and is
            // sent as 14.7. A negative reading is sent as 00.0, and 12000 gives 1200, which is
            // clamped to 999 and sent as 99.9.
            int32_t v = p / 10;
            if (v > 999) {
                ZRN_LOG(ZRN_LOG_DEV,
                        L"Camera pressure is greater than maximum allowed by Cohu protocol; clamping value to 99.9");
                v = 999;
            }
            replyLog << L"<GetPressure><" << v / 10 << L"." << v % 10 << L">";
            a.text += Digits(v / 10, 2) + "." + Digits(v % 10, 1);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_TEMPERATURE_GET: {
            log << L"<GetTemperature>";
            int32_t t = 0;
            camera.GetTemperature(t);
            // The reading counts hundredths and the answer whole degrees, cut and not rounded:
            // 2375 is sent as 23. A negative reading is logged and then sent as 00.
            if (t < 0) {
                ZRN_LOG(ZRN_LOG_INFO, L"Cohu - Protocol does not allow returning negative temperature value of %d.%d",
                        static_cast<int>(t / 100), static_cast<int>(t % 100 < 0 ? -(t % 100) : t % 100));
                t = 0;
            }
            replyLog << L"<GetTemperature><" << t / 100 << L">";
            a.text += Digits(t / 100, 2);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_CAMERA_DATA_GET: {
            log << L"<CameraDataGet>";
            uint8_t block[17] = {};
            st = BuildCameraDataBlock(*a.reply, block, sizeof(block));
            if (st != ZRN_STATUS_OK) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Error generating CameraDataGet response: %S", GetStatusName(st));
                a.kind = ANSWER_NAK;
                a.status = st;
                return true;
            }
            // This replaces the prepared reply text instead of adding to it. Each byte becomes two
            // upper-case hexadecimal digits, 0x0A for example 0A, so the 17 bytes give 34
            // characters behind the WX.
            a.text = "WX";
            for (uint8_t byte : block) {
                char pair[3];
                std::snprintf(pair, sizeof(pair), "%02X", byte);
                a.text += pair;
            }
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        // The text is a row of tags with their value characters, so the order of the appends is
        // the order in the frame. The variable value is reused and set back to 0 between readings,
        // so a getter that leaves its argument alone cannot pass on the number of the previous
        // field.
        case ZRN_COHU_DSP_STATUS_GET: {
            log << L"<DspStatusGet>";
            replyLog << L"<DspStatusGet>";
            std::string& t = a.text;
            int32_t value = 0;
            // White balance.
            camera.GetWhiteBalance(value);
            char wb = '0';
            const wchar_t* wbName = nullptr;
            if (!WhiteBalanceCharacter(value, wb, wbName))
                ZRN_LOG(ZRN_LOG_DEV, L"Cohu - Unknown white balance %d", static_cast<int>(value));
            t += 'W';
            t += wb;
            replyLog << L"<WhiteBalance=" << wbName << L">";
            // Shutter.
            value = 0;
            camera.GetShutterSpeed(value);
            // A speed missing from CohuShutterCodes is sent as '0' and logged as Auto. A listed
            // speed of 60 would be logged as 1/60.
            int32_t shutter = '0';
            bool known = false;
            for (const ZRN_CohuShutterCode& pair : CohuShutterCodes) {
                if (pair.speed != value) continue;
                shutter = pair.code;
                known = true;
                break;
            }
            t += 'S';
            t += static_cast<char>(shutter);
            replyLog << L"<SS=" << (known && value != 0 ? L"1/" + std::to_wstring(value) + L">" : std::wstring(L"Auto>"));
            // Wide dynamic range and day/night.
            value = 0;
            camera.GetWideDynamicRangeMode(value);
            t += 'Y';
            t += value == 1 ? '1' : '0';
            replyLog << L"<WDR=" << (value == 0 ? L"Off>" : value == 1 ? L"On>" : L"Unknown (Off)>");
            value = 0;
            camera.GetDayNightMode(value);
            t += 'M';
            t += value == 1 ? '1' : value == 2 ? '2' : '0';
            replyLog << L"<DNM=" << (value == 1 ? L"DayMode>" : value == 2 ? L"NightMode>" : L"Auto>");
            // Digital zoom.
            int32_t zoom = 0;
            if (camera.IsFeatureSupported(ZRN_Camera::ZRN_FEATURE_DIGITAL_ZOOM)) camera.GetMaxDigitalZoom(zoom);
            // The limit counts hundredths: 200 is 2X and gives '1', 1200 is 12X and gives '4'. A
            // camera without the feature, or with another limit, gives '0'. The character also
            // indexes kZoomNames, so both lists must change together.
            const char dz = zoom == 200 ? '1' : zoom == 500 ? '2' : zoom == 1000 ? '3' : zoom == 1200 ? '4' : '0';
            static const wchar_t* const kZoomNames[] = {L"OFF>", L"2X>", L"5X>", L"10X>", L"12X>"};
            t += 'D';
            t += dz;
            replyLog << L"<DZ=" << kZoomNames[dz - '0'];
            // Lens and status fields.
            const char lens = powerAndLens();
            t += 'L';
            t += lens;
            replyLog << L"<LS Iris=" << OnOff((lens & 1) == 0) << L" CamPwr=" << OnOff((lens & 2) != 0)
                     << L" ZoomSpeed=" << ((lens & 4) ? L"High" : L"Low") << L">";
            // The character after A shows only the focus here; the latch status uses focusAndWiper
            // for it, which adds the wiper bit.
            const bool autoFocus = camera.GetAutoFocusEnabled() == 1;
            t += 'A';
            t += autoFocus ? '0' : '1';
            replyLog << L"<AS Focus=" << (autoFocus ? L"Auto" : L"Manual") << L">";
            t += "X0";
            replyLog << L"<MS=0>";
            int32_t preset = -1;
            t += 'H';
            t += homeCode(preset);
            if (preset >= 0)
                replyLog << L"<HS=Preset" << preset + 1 << L">";
            else
                replyLog << L"<HS=Not At Preset>";
            // Like X0 above and the C, n and so fields below, these are constants and are not read
            // from the camera.
            t += "P0v0p0";
            replyLog << L"<CCP=0><VidOut=NTSC><LL=0>";
            value = 0;
            const ZRN_Status videoState = camera.GetVideoOutput(value);
            t += 'F';
            // Only 2 gives the capital letter. The status of the read affects the log text alone,
            // so a failed read that left the value at 0 is sent as 'o' and logged as Unknown.
            t += value == 2 ? 'O' : 'o';
            replyLog << L"<VidStat=" << (value == 2 ? L"Freeze>" : videoState == ZRN_STATUS_OK ? L"Live>" : L"Unknown>");
            t += "C0n0so0";
            replyLog << L"<CHBC=0><PC=0><PS=0><EF=0>";
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_LATCH_STATUS_GET:
        case ZRN_COHU_HOME_STATUS_GET: {
            // One response frame per status command; at most two further commands are taken.
            int32_t seen = 0;
            // The first pass answers the request's own command, a later pass one found behind it.
            // A latch status directly followed by a home status thus gives a reply of two frames,
            // each with its own ACK and checksum.
            for (;;) {
                std::string text;
                if (code == ZRN_COHU_LATCH_STATUS_GET) {
                    log << L"<LatchStatusGet>";
                    replyLog << L"<LatchStatusGet>";
                    const char lens = powerAndLens();
                    const char focus = focusAndWiper();
                    text = std::string("L") + lens + "A" + focus + "X0";
                    replyLog << L"<Iris=" << ((lens & 1) ? L"Manual>" : L"Auto>") << L"<CamPwr=" << OnOff((lens & 2) != 0)
                             << L">" << L"<ZoomSpeed=" << ((lens & 4) ? L"High>" : L"Low>") << L"<Focus="
                             << ((focus & 1) ? L"Manual>" : L"Auto>") << L"<Wiper=" << OnOff((focus & 4) != 0) << L">"
                             << L"<Misc=None>";
                } else {
                    log << L"<HomeStatusGet>";
                    int32_t preset = -1;
                    text = std::string("H") + homeCode(preset);
                    if (preset >= 0)
                        replyLog << L"<HomeStatus=Preset" << preset + 1 << L">";
                    else
                        replyLog << L"<HomeStatus=Not At Preset>";
                }
                // The frame goes straight into the reply, past a.text, since DecodeRequest would
                // write only one. ANSWER_WRITTEN then tells it to add nothing.
                st = WriteResponseFrame(*a.reply, a.own, text);
                if (st != ZRN_STATUS_OK) {
                    a.None(st);
                    return true;
                }
                a.kind = ANSWER_WRITTEN;
                if (DataLeft() < 1) return true;
                const uint8_t* raw = GetRawBuffer();
                const uint32_t at = GetReadIndex();
                uint8_t next[4] = {};
                // The copy stops at the end of the frame; positions beyond it stay 0x00 in the
                // log.
                for (uint32_t i = 0; i < 4 && at + i < GetByteCount(); ++i) next[i] = raw[at + i];
                ZRN_LOG(ZRN_LOG_INFO, L"Cohu combined latch/home status command at %u: 0x%02X 0x%02X 0x%02X 0x%02X", at,
                        static_cast<unsigned>(next[0]), static_cast<unsigned>(next[1]), static_cast<unsigned>(next[2]),
                        static_cast<unsigned>(next[3]));
                const int32_t found = TakeCommandAtReadIndex();
                if (found < 0) {
                    // Leftover bytes that match no command void the whole request: DecodeRequest
                    // then releases the reply, so a frame already written into it is not sent
                    // either.
                    a.None(ZRN_STATUS_COM_MESSAGE_BAD);
                    return true;
                }
                if (++seen >= 2) return true;
                code = found;
                // Only these two commands can be combined. Another command that reaches this test
                // is not carried out, and the reply is dropped in the same way.
                if (code != ZRN_COHU_LATCH_STATUS_GET && code != ZRN_COHU_HOME_STATUS_GET) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Unimplemented combined latch/home status command ID: %d",
                            static_cast<int>(code));
                    a.None(ZRN_STATUS_COM_MESSAGE_BAD);
                    return true;
                }
            }
        }
        default:
            return false;
    }
}
