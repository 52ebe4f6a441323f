// ZRN_MessageCohu on the device side: the requests that move or read the pan, tilt, zoom, focus
// and iris axes, and the iris, gain and brightness positions.
#include <cstdio>
#include <string>
#include "camera/Camera.h"
#include "cohu/CohuTables.h"
#include "cohu/MessageCohu.h"
#include "core/Hex.h"
#include "core/LogSite.h"

// Turns one request code for the camera's axes into camera calls and fills the answer that goes
// back. A first switch serves the requests that stand alone, while the pan and tilt run and stop
// codes fall through to a loop that gathers up to two of them from one frame and issues them
// together. Operand bytes come one at a time from ReadData, so they must be taken in wire order,
// and they are checked before the camera is touched. Queries append to the answer text and mark it
// as a response; missing or malformed operands end in None with a status.
ZRN_SOURCE_FILE();

namespace {

// Top of the 16-bit speed scale used for the axes; a minus sign in front of a speed reverses the
// direction.
constexpr int32_t kFull = 0xFFFF;

// Upper-case hexadecimal, padded with zeros to width digits. A larger value is printed in full
// rather than cut, so callers mask it first to keep the reply field at its fixed length.
std::string HexText(uint32_t value, int width) {
    char text[16];
    std::snprintf(text, sizeof(text), "%0*X", width, value);
    return text;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A signed number right-aligned in four characters filled with '0', the sign after the fill.
std::string Signed4(int32_t value) {
    // Widening to 64 bits before the negation keeps the lowest int32_t from overflowing. The sign
    // joins the digits before the padding, so -5 gives "00-5" and -12 gives "0-12"; a text that is
    // already longer than four characters is left whole.
    const std::string digits = std::to_string(value < 0 ? -static_cast<int64_t>(value) : value);
    std::string text = (value < 0 ? "-" : "") + digits;
    if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
    return text;
}

// The speed letters of the zoom and focus commands; false for any other byte.
bool SpeedLetter(uint8_t b, bool focus, int32_t& speed, const wchar_t*& name) {
    // The three speeds are one third, two thirds and all of 0xFFFF. Zoom and focus differ only in
    // the log name of the fastest one. On false, speed and name keep the caller's values, so the
    // result has to be tested before they are used.
    switch (b) {
        case '0': speed = 0x5555; name = L"Low>"; return true;
        case '1': speed = 0xAAAA; name = L"Med>"; return true;
        case '2': speed = 0xFFFF; name = focus ? L"Fast>" : L"High>"; return true;
        default: return false;
    }
}

// Relies on the numeric order of the codes: the plain pan and tilt commands must stay together
// between PAN_LEFT and TILT_STOP, and the ones with a speed byte between their own two ends. A
// code added inside either range enters the batch loop and needs a case there.
bool IsMotionBatchCode(int32_t code) {
    return (code >= ZRN_COHU_PAN_LEFT && code <= ZRN_COHU_TILT_STOP) ||
           (code >= ZRN_COHU_PAN_LEFT_SPEED && code <= ZRN_COHU_TILT_DOWN_SPEED);
}

}  // namespace

// Returns true once the code is one of its own, even if the operands are refused, because the
// refusal is already recorded in the answer. False means that no data was read and the answer is
// untouched.
bool ZRN_MessageCohu::DecodeMotionRequest(int32_t code, DeviceAnswer& a) {
    ZRN_Camera& camera = *dynamic_cast<ZRN_Camera*>(GetCamera());
    std::wostringstream& log = m_logText;
    std::wostringstream& replyLog = a.reply->LogText();
    uint8_t b = 0;
    ZRN_Status st = ZRN_STATUS_OK;

    // One move of one axis; the status of the move goes back with the ACK.
    auto move = [&](const wchar_t* tag, int32_t axis, int32_t mode, int32_t speed, int32_t position) {
        log << tag;
        // Axis numbers used in this function are 0 pan, 1 tilt, 2 zoom, 3 focus, 4 iris and 6
        // gain. Mode 1 stops, 3 goes to a position, 4 runs at a signed speed until something else
        // is ordered, and 5 moves by a signed offset.
        a.status = camera.MoveAxis(axis, mode, speed, position);
    };
    // The hexadecimal digits of a position command; false (and no answer) when they are none.
    auto readHex = [&](uint32_t digits, uint32_t& value) {
        // Holds four digits at most; the callers ask for two or three. No terminator is needed
        // since the count is passed along with the text.
        char text[4] = {};
        for (uint32_t i = 0; i < digits; ++i) {
            st = ReadData(b);
            if (st != ZRN_STATUS_OK) {
                a.None(st);
                return false;
            }
            text[i] = static_cast<char>(b);
        }
        if (HexToUint32(text, digits, value) != ZRN_STATUS_OK) {
            a.None(ZRN_STATUS_COM_MESSAGE_BAD);
            return false;
        }
        return true;
    };

    switch (code) {
        case ZRN_COHU_PAN_TILT_GET: {
            // The wire carries a tenth of the camera's own unit, and the set request multiplies by
            // 10 again. Division truncates toward zero, so a pan of -57 is reported as -5.
            const int32_t pan = camera.GetPan() / 10;
            const int32_t tilt = camera.GetTilt() / 10;
            log << L"<PanTiltGet>";
            replyLog << L"<PanTiltGet><" << Wide(Signed4(pan)) << L"><" << Wide(Signed4(tilt)) << L">";
            a.text += Signed4(pan) + Signed4(tilt);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_PAN_TILT_SET: {
            log << L"<PanTiltSet>";
            int32_t values[2] = {0, 0};
            // Pan comes first, then tilt, four decimal digits each. The digits "0123" build 1, 12
            // and then 123, which goes to the camera as 1230; the largest input, "9999", gives
            // 99990.
            for (int32_t& value : values) {
                for (int i = 0; i < 4; ++i) {
                    st = ReadData(b);
                    if (st != ZRN_STATUS_OK) {
                        a.None(st);
                        return true;
                    }
                    // Only digits: any other byte would move the camera to an arbitrary place.
                    if (b < '0' || b > '9') {
                        ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Pan/tilt position byte 0x%02X is no digit", static_cast<unsigned>(b));
                        a.None(ZRN_STATUS_COM_MESSAGE_BAD);
                        return true;
                    }
                    value = value * 10 + (b - '0');
                }
            }
            log << L"<" << values[0] * 10 << L"><" << values[1] * 10 << L">";
            // After the axis count come groups of axis, mode, speed and position. The call sits
            // behind both loops so that a bad byte in the tilt half also keeps pan from moving.
            a.status = camera.MoveAxesV(2, 0, 3, kFull, values[0] * 10, 1, 3, kFull, values[1] * 10);
            return true;
        }
        case ZRN_COHU_ZOOM_FOCUS_GET: {
            const int32_t zoom = camera.GetZoom();
            const int32_t maximum = camera.GetMaxZoomMagnification();
            log << L"<ZoomFocusGet>";
            replyLog << L"<ZoomFocusGet><" << zoom << L"><0>";
            // A maximum of 100 or less leaves no zoom range to map, so 0 is sent instead of
            // scaling over an empty interval.
            const int32_t n = maximum <= 100 ? 0 : MapRange(zoom, 100, maximum, 1, 3971);
            // Each group of four bits is sent as 0x30 plus its value, so 10 to 15 become the
            // characters ':' to '?' and not letters. For 3971, which is 0xF83, the three bytes are
            // "?83".
            a.text += static_cast<char>(0x30 + ((n >> 8) & 0xF));
            a.text += static_cast<char>(0x30 + ((n >> 4) & 0xF));
            a.text += static_cast<char>(0x30 + (n & 0xF));
            // The focus half of the reply is constant; no focus position is asked from the camera.
            a.text += "000";
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_ZOOM_FOCUS_SET: {
            log << L"<ZoomFocusSet><";
            int32_t n = 0;
            for (int i = 0; i < 3; ++i) {
                st = ReadData(b);
                if (st != ZRN_STATUS_OK) {
                    a.None(st);
                    return true;
                }
                // Reverses the encoding of the get request: "?83" builds 0xF, 0xF8 and 0xF83,
                // which is 3971. The mask keeps four bits per byte, so n stays within 0 to 4095.
                n = (n << 4) | ((b - '0') & 0xF);
            }
            const int32_t zoom = MapRange(n, 1, 3971, 100, camera.GetMaxZoomMagnification());
            log << zoom << L"><0>";
            a.status = camera.MoveAxis(2, 3, 0, zoom);
            return true;
        }
        case ZRN_COHU_MAX_DIGITAL_ZOOM_SET: {
            st = ReadData(b);
            if (st != ZRN_STATUS_OK) {
                a.None(st);
                return true;
            }
            // The factor is stored in hundredths, so 200 is 2X, and 100, a factor of one, is what
            // OFF sends. A byte that matches no row reaches the refusal after the loop.
            static const struct {
                uint8_t byte;
                int32_t percent;
                const wchar_t* name;
            } kZoom[] = {{'0', 100, L"OFF>"}, {'1', 200, L"2X>"}, {'2', 500, L"5X>"}, {'3', 1000, L"10X>"}, {'4', 1200, L"12X>"}};
            for (const auto& z : kZoom) {
                if (z.byte != b) continue;
                log << L"<MaxDigitalZoomSet><" << z.name;
                camera.SetMaxDigitalZoom(z.percent);
                return true;
            }
            a.None(ZRN_STATUS_COM_MESSAGE_BAD);
            return true;
        }
        // Nudges are relative moves, so the position argument is an offset: negative for left and
        // down, positive for right and up.
        case ZRN_COHU_PAN_LEFT_NUDGE: move(L"<PanLeftNudge>", 0, 5, 0, -182); return true;
        case ZRN_COHU_PAN_RIGHT_NUDGE: move(L"<PanRightNudge>", 0, 5, 0, 182); return true;
        case ZRN_COHU_TILT_UP_NUDGE: move(L"<TiltUpNudge>", 1, 5, 0, 182); return true;
        case ZRN_COHU_TILT_DOWN_NUDGE: move(L"<TiltDownNudge>", 1, 5, 0, -182); return true;
        // Plain zoom commands take their speed from the camera, unlike focus and iris below, which
        // run at full speed. Tele and far are positive, wide and near negative; for the iris,
        // opening is the negative direction.
        case ZRN_COHU_ZOOM_TELE: move(L"<ZoomTele>", 2, 4, camera.GetZoomSpeed(), 0); return true;
        case ZRN_COHU_ZOOM_WIDE: move(L"<ZoomWide>", 2, 4, -camera.GetZoomSpeed(), 0); return true;
        case ZRN_COHU_ZOOM_STOP: move(L"<ZoomStop>", 2, 1, 0, 0); return true;
        case ZRN_COHU_FOCUS_FAR: move(L"<FocusFar>", 3, 4, kFull, 0); return true;
        case ZRN_COHU_FOCUS_NEAR: move(L"<FocusNear>", 3, 4, -kFull, 0); return true;
        case ZRN_COHU_FOCUS_STOP: move(L"<FocusStop>", 3, 1, 0, 0); return true;
        case ZRN_COHU_IRIS_OPEN: move(L"<IrisOpen>", 4, 4, -kFull, 0); return true;
        case ZRN_COHU_IRIS_CLOSE: move(L"<IrisClose>", 4, 4, kFull, 0); return true;
        case ZRN_COHU_IRIS_STOP: move(L"<IrisStop>", 4, 1, 0, 0); return true;
        case ZRN_COHU_ZOOM_TELE_SPEED:
        case ZRN_COHU_ZOOM_WIDE_SPEED:
        case ZRN_COHU_FOCUS_FAR_SPEED:
        case ZRN_COHU_FOCUS_NEAR_SPEED: {
            st = ReadData(b);
            if (st != ZRN_STATUS_OK) {
                a.None(st);
                return true;
            }
            const bool focus = code == ZRN_COHU_FOCUS_FAR_SPEED || code == ZRN_COHU_FOCUS_NEAR_SPEED;
            int32_t speed = 0;
            const wchar_t* name = nullptr;
            // The byte is checked before anything moves or is logged as a move. For the zoom wide
            // command, '1' becomes -0xAAAA on axis 2; for focus far, '2' becomes 0xFFFF on axis 3.
            if (!SpeedLetter(b, focus, speed, name)) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Invalid speed byte 0x%02X", static_cast<unsigned>(b));
                a.None(ZRN_STATUS_COM_MESSAGE_BAD);
                return true;
            }
            const bool negative = code == ZRN_COHU_ZOOM_WIDE_SPEED || code == ZRN_COHU_FOCUS_NEAR_SPEED;
            const wchar_t* tag = code == ZRN_COHU_ZOOM_TELE_SPEED   ? L"<ZoomTele>"
                                 : code == ZRN_COHU_ZOOM_WIDE_SPEED ? L"<ZoomWide>"
                                 : code == ZRN_COHU_FOCUS_FAR_SPEED ? L"<FocusFar>"
                                                                    : L"<FocusNear>";
            log << tag << L"<Speed=" << name;
            a.status = camera.MoveAxis(focus ? 3 : 2, 4, negative ? -speed : speed, 0);
            return true;
        }
        case ZRN_COHU_ZOOM_SPEED_TOGGLE:
            log << L"<ZoomSpeedToggle>";
            // Reads the speed on a scale of 0 to 1, so the setting counts as either slow or fast,
            // and then writes the opposite end of the 0 to kFull scale.
            if (camera.GetZoomSpeedScaled(0, 1) == 1)
                camera.SetZoomSpeed(0, 0, kFull);
            else
                camera.SetZoomSpeed(kFull, 0, kFull);
            return true;
        case ZRN_COHU_AUTO_FOCUS_ON: log << L"<FocusAutoSet>"; camera.SetAutoFocusEnabled(true); return true;
        case ZRN_COHU_MANUAL_FOCUS: log << L"<FocusManualSet>"; camera.SetAutoFocusEnabled(false); return true;
        case ZRN_COHU_AUTO_FOCUS_TOGGLE:
            log << L"<FocusAutoToggle>";
            // The getter is compared with 1 instead of being used as a truth value, so any other
            // result switches auto focus on. The iris toggle works the same way.
            camera.SetAutoFocusEnabled(camera.GetAutoFocusEnabled() != 1);
            return true;
        case ZRN_COHU_AUTO_IRIS_ON: log << L"<IrisAutoSet>"; camera.SetAutoIrisEnabled(true); return true;
        case ZRN_COHU_MANUAL_IRIS: log << L"<IrisManualSet>"; camera.SetAutoIrisEnabled(false); return true;
        case ZRN_COHU_AUTO_IRIS_TOGGLE:
            log << L"<IrisAutoToggle>";
            camera.SetAutoIrisEnabled(camera.GetAutoIrisEnabled() != 1);
            return true;
        case ZRN_COHU_IRIS_POSITION_GET: {
            int32_t iris = 0;
            camera.GetIrisPosition(iris);
            // The camera's 0 to 255 maps to 64 to 3904 on the wire, which is "040" to "F40". These
            // are ordinary hexadecimal digits, not the 0x30-based characters of the zoom position.
            const int32_t v = MapRange(iris, 0, 255, 64, 3904);
            log << L"<IrisPositionGet>" << Wide(HexText(static_cast<uint32_t>(v) & 0xFFF, 3)) << L">";
            a.text += HexText(static_cast<uint32_t>(v) & 0xFFF, 3);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_IRIS_POSITION_SET: {
            log << L"<IrisPositionSet=";
            uint32_t value = 0;
            // readHex has already put the refusal in the answer when it returns false, so leaving
            // is all that remains to do.
            if (!readHex(3, value)) return true;
            log << value << L">";
            camera.MoveAxis(4, 3, 0, MapRange(static_cast<int32_t>(value), 64, 3904, 0, 255));
            return true;
        }
        case ZRN_COHU_GAIN_POSITION_GET: {
            int32_t gain = 0;
            camera.GetGainPosition(gain);
            // Gain uses 17 to 56 on the wire, which is "11" to "38" in hexadecimal; the set
            // request maps the same range back.
            const int32_t v = MapRange(gain, 0, 255, 17, 56);
            log << L"<GainPositionGet>" << Wide(HexText(static_cast<uint32_t>(v) & 0xFF, 2)) << L">";
            a.text += HexText(static_cast<uint32_t>(v) & 0xFF, 2);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_GAIN_POSITION_SET: {
            log << L"<GainPositionSet=";
            uint32_t value = 0;
            if (!readHex(2, value)) return true;
            log << value << L">";
            camera.MoveAxis(6, 3, 0, MapRange(static_cast<int32_t>(value), 17, 56, 0, 255));
            return true;
        }
        case ZRN_COHU_BRIGHTNESS_GET: {
            // Brightness spans 0 to 64 on the wire, "00" to "40". It is a camera setting and not
            // an axis, so the set request calls SetBrightness instead of MoveAxis.
            const int32_t v = MapRange(camera.GetBrightness(), 0, 255, 0, 64);
            log << L"<BrightnessPositionGet>" << Wide(HexText(static_cast<uint32_t>(v) & 0xFF, 2)) << L">";
            a.text += HexText(static_cast<uint32_t>(v) & 0xFF, 2);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_BRIGHTNESS_SET: {
            log << L"<BrightnessPositionSet=";
            uint32_t value = 0;
            if (!readHex(2, value)) return true;
            log << value << L">";
            camera.SetBrightness(MapRange(static_cast<int32_t>(value), 0, 64, 0, 255));
            return true;
        }
        default:
            break;
    }
    if (!IsMotionBatchCode(code)) return false;

    // The motion batch: up to two axis commands from one frame, handed over in one call.
    ZRN_Camera::ZRN_stMotionCommand commands[2];
    int32_t count = 0;
    // Counts the commands found after the first one. The loop body runs at most twice, since the
    // second find returns, and each pass adds at most one entry; that is what keeps commands[2]
    // from overflowing.
    int32_t seen = 0;
    for (;;) {
        // The same scaling as for a speed digit, so a plain command runs exactly as fast as one
        // with the digit 15.
        const int32_t full = ScaleSpeed(15, 15, kFull);
        switch (code) {
            case ZRN_COHU_PAN_LEFT: log << L"<PanLeft>"; commands[count++] = {0, 4, -full, 0}; break;
            case ZRN_COHU_PAN_RIGHT: log << L"<PanRight>"; commands[count++] = {0, 4, full, 0}; break;
            case ZRN_COHU_PAN_STOP: log << L"<PanStop>"; commands[count++] = {0, 1, 0, 0}; break;
            case ZRN_COHU_TILT_UP: log << L"<TiltUp>"; commands[count++] = {1, 4, full, 0}; break;
            case ZRN_COHU_TILT_DOWN: log << L"<TiltDown>"; commands[count++] = {1, 4, -full, 0}; break;
            case ZRN_COHU_TILT_STOP: log << L"<TiltStop>"; commands[count++] = {1, 1, 0, 0}; break;
            case ZRN_COHU_PAN_LEFT_SPEED:
            case ZRN_COHU_PAN_RIGHT_SPEED:
            case ZRN_COHU_TILT_UP_SPEED:
            case ZRN_COHU_TILT_DOWN_SPEED: {
                st = ReadData(b);
                if (st != ZRN_STATUS_OK) {
                    // Leaving here also drops a first command that was already gathered, because
                    // nothing reaches the camera before the end of the frame.
                    a.None(st);
                    return true;
                }
                const bool pan = code == ZRN_COHU_PAN_LEFT_SPEED || code == ZRN_COHU_PAN_RIGHT_SPEED;
                const bool negative = code == ZRN_COHU_PAN_LEFT_SPEED || code == ZRN_COHU_TILT_DOWN_SPEED;
                log << (code == ZRN_COHU_PAN_LEFT_SPEED    ? L"<PanLeft>"
                        : code == ZRN_COHU_PAN_RIGHT_SPEED ? L"<PanRight>"
                        : code == ZRN_COHU_TILT_UP_SPEED   ? L"<TiltUp>"
                                                           : L"<TiltDown>")
                    << (pan ? L"<PanSpeed=" : L"<TiltSpeed=");
                // Valid bytes are '0' to '?', giving 0 to 15. A byte below '0' wraps around in the
                // unsigned type, as '/' does to 255, so one comparison rejects both sides.
                const uint8_t digit = static_cast<uint8_t>(b - '0');
                if (digit > 15) {
                    // An invalid speed adds no entry but does not refuse the frame: the break
                    // leaves only the switch, and another command in the frame can still move its
                    // axis.
                    log << L"invalid>";
                    break;
                }
                log << static_cast<uint32_t>(digit) << L">";
                const int32_t speed = ScaleSpeed(digit, 15, kFull);
                commands[count++] = {pan ? 0 : 1, 4, negative ? -speed : speed, 0};
                break;
            }
            default:
                break;
        }
        // The end of the data is the point where the gathered commands are issued. With none
        // gathered, as after a lone invalid speed, the answer is OK without a camera call.
        if (DataLeft() < 1) {
            a.status = count > 0 ? camera.MoveAxes(commands, count) : ZRN_STATUS_OK;
            return true;
        }
        const int32_t found = TakeCommandAtReadIndex();
        // Bytes after a command that do not form another one refuse the whole frame, including the
        // command gathered before them.
        if (found < 0) {
            a.None(ZRN_STATUS_COM_MESSAGE_BAD);
            return true;
        }
        if (++seen >= 2) return true;  // a third command: acknowledged, nothing moves
        code = found;
    }
}
