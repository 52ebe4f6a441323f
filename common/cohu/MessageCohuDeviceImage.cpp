// ZRN_MessageCohu on the device side: white balance, exposure, shutter, maximum AGC, image
// stabilisation, wide dynamic range, defog, day/night, light level and the video output.
#include <cstdio>
#include <string>
#include "camera/Camera.h"
#include "cohu/CohuTables.h"
#include "cohu/MessageCohu.h"
#include "core/Hex.h"
#include "core/LogSite.h"

// Answers the image and video commands that a Cohu camera receives. DecodeImageRequest selects the
// handling by command code, reads the data bytes of the request, translates them into camera
// values and calls the camera, or reads the camera and appends the translated value to the answer
// text. The tables and helpers above it hold those translations and the names for the trace.
// Setting commands leave the answer as the acknowledgement it starts as, queries turn it into a
// response, and unusable data mostly turns it into no answer at all.
ZRN_SOURCE_FILE();

namespace {

// Ties the camera's white balance number to the character used in the request; the name serves
// only the trace.
struct WhiteBalanceRow {
    int32_t value;
    char character;
    const wchar_t* name;
};
const WhiteBalanceRow kWhiteBalance[] = {
    {7, '0', L"Auto"},          {1, '1', L"Manual"},          {8, '2', L"AutoSodiumVapor"},
    {13, '3', L"AutoIndoor"},   {12, '4', L"AutoOutdoor"},    {15, '5', L"AutoTracingWhiteMode"},
    {10, '6', L"ManualOneShot"}, {14, '7', L"AutoOutdoorSunriseSunsetPriority"}, {11, '8', L"AutoFixedSodiumVapor"},
};

// Indexed by the camera's exposure mode, 0 to 8. The protocol character is '1' plus the index, so
// the order must match the camera's numbering, and both exposure commands must check the range
// before they index.
const wchar_t* const kExposureNames[] = {L"Auto",         L"Manual",      L"ShutterPriority",
                                         L"IrisPriority", L"BrightnessPriority", L"SpotAuto",
                                         L"ProgramAE01",  L"ProgramAE02", L"ProgramAE03"};

struct VideoFormatRow {
    int32_t value;
    int32_t code;
    const wchar_t* name;
};
// Looked up by value for the query and by code for the setting. Values are unique but codes are
// not: 12 and 13 share code 3, 15 and 16 share 5, and 17 and 18 share 1. A setting takes the first
// row with the code, so code 3 selects 12, and changing the order of such rows changes what is
// set.
const VideoFormatRow kVideoFormats[] = {
    {0, 4, L"720p/50"},           {1, 2, L"720p/60"},           {3, 6, L"720p/59.94"},
    {4, 8, L"720p/30"},           {5, 10, L"720p/25"},          {6, 15, L"720p/29.97"},
    {7, 11, L"720p/29.97 (NTSC)"}, {8, 9, L"1080p/25"},         {9, 12, L"1080p/29.97"},
    {10, 7, L"1080p/30"},         {11, 14, L"1080p/50"},        {12, 3, L"1080i/50"},
    {13, 3, L"1080i/50 (PsF)"},   {14, 13, L"1080p/59.94"},     {15, 5, L"1080i/59.94"},
    {16, 5, L"1080i/59.94 (PsF)"}, {17, 1, L"1080i/60"},        {18, 1, L"1080i/60 (PsF)"},
};

struct SlowShutterRow {
    char character;
    int32_t mode;
    const wchar_t* name;
};
// The camera's mode numbers do not follow the order of the characters: '0' selects mode 2, while
// '7' selects mode 0. The row has to be searched for; the mode cannot be computed from the
// character.
const SlowShutterRow kSlowShutter[] = {{'0', 2, L"1/60"}, {'1', 3, L"1/30"}, {'2', 4, L"1/15"}, {'3', 5, L"1/8"},
                                       {'4', 6, L"1/4"},  {'5', 7, L"1/2"},  {'6', 1, L"Manual"}, {'7', 0, L"Auto"}};

// The width is a minimum, filled with leading zeros: 10 with width 2 gives "0A", but 300 would
// give the three digits "12C". Callers must keep the value in range when the field has a fixed
// size.
std::string Hex(uint32_t value, int width) {
    char text[16];
    std::snprintf(text, sizeof(text), "%0*X", width, value);
    return text;
}

// Speeds are held as the denominator of the exposure time, with 0 for automatic, so 60 reads
// "1/60".
std::wstring SpeedText(int32_t speed) { return speed == 0 ? L"Auto" : L"1/" + std::to_wstring(speed); }

}  // namespace

// The result says only whether the code belongs to this group. Failures also return true, with the
// outcome left in the answer's kind and status. The reply object must exist and the message's
// camera must be a ZRN_Camera, since both are used without a test.
bool ZRN_MessageCohu::DecodeImageRequest(int32_t code, DeviceAnswer& a) {
    ZRN_Camera& camera = *dynamic_cast<ZRN_Camera*>(GetCamera());
    std::wostringstream& log = m_logText;
    std::wostringstream& replyLog = a.reply->LogText();
    uint8_t b = 0;
    ZRN_Status st = ZRN_STATUS_OK;
    // Reads one data byte. On failure the status is already in the answer, so the caller just
    // returns true and must not use the byte.
    auto next = [&](uint8_t& value) {
        st = ReadData(value);
        if (st != ZRN_STATUS_OK) a.None(st);
        return st == ZRN_STATUS_OK;
    };
    // Gives true so that a case can end with it directly: the command was recognised, but its data
    // was not usable and no answer is sent.
    auto bad = [&]() {
        a.None(ZRN_STATUS_COM_MESSAGE_BAD);
        return true;
    };
    // Appends to the text instead of replacing it, because the answer text already begins with the
    // reply text of the command's row.
    auto respond = [&](char c) {
        a.text += c;
        a.kind = ANSWER_RESPONSE;
        return true;
    };
    // A two-valued setting: '0' and '1' with their names.
    auto onOff = [&](const wchar_t* tag, const wchar_t* off, const wchar_t* on, ZRN_Status (ZRN_Camera::*set)(int32_t)) {
        if (!next(b)) return true;
        if (b != '0' && b != '1') return bad();
        log << tag << (b == '1' ? on : off);
        (camera.*set)(b - '0');
        return true;
    };

    switch (code) {
        case ZRN_COHU_WHITE_BALANCE_SET: {
            if (!next(b)) return true;
            for (const WhiteBalanceRow& row : kWhiteBalance) {
                // The characters '0' to '8' select a white balance mode. A byte without a row here
                // is not yet an error, because the same command also carries the gain letters
                // tried next.
                if (row.character != static_cast<char>(b)) continue;
                log << L"<WhiteBalance=" << row.name << L">";
                camera.SetWhiteBalance(row.value);
                return true;
            }
            // Capital letters raise a gain and small ones lower it, with mode 0 for red and 2 for
            // blue. Stop has only the capital 'Q', so a small 'q' is refused like other unknown
            // bytes.
            static const struct {
                uint8_t byte;
                const wchar_t* name;
                int32_t mode;
                int32_t step;
            } kGains[] = {{'R', L"Gain=MoreRed", 0, 1},  {'r', L"Gain=LessRed", 0, -1}, {'B', L"Gain=MoreBlue", 2, 1},
                          {'b', L"Gain=LessBlue", 2, -1}, {'Q', L"Gain=Stop", 4, 0}};
            for (const auto& g : kGains) {
                if (g.byte != b) continue;
                log << L"<WhiteBalance" << g.name << L">";
                camera.SetWhiteBalanceGain(g.mode, g.step);
                return true;
            }
            return bad();
        }
        case ZRN_COHU_WHITE_BALANCE_GAIN_GET: {
            int32_t red = 0, blue = 0;
            camera.GetWhiteBalanceGain(red, blue);
            // Each camera has its own gain limits, so the gains are brought to 0 to 255, which
            // fits two hexadecimal digits each. A red gain of 200 is sent as "C8".
            red = MapRange(red, camera.GetWhiteBalanceGainRedMin(), camera.GetWhiteBalanceGainRedMax(), 0, 255);
            blue = MapRange(blue, camera.GetWhiteBalanceGainBlueMin(), camera.GetWhiteBalanceGainBlueMax(), 0, 255);
            log << L"<WhiteBalanceGainGet>";
            replyLog << L"<WhiteBalanceGainGet><RedGain=" << red << L"><BlueGain=" << blue << L">";
            // Red comes before blue with nothing between them, so each must be exactly two digits.
            // The mask ensures this, as Hex would not cut a larger number.
            a.text += Hex(static_cast<uint32_t>(red) & 0xFF, 2) + Hex(static_cast<uint32_t>(blue) & 0xFF, 2);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_EXPOSURE_MODE_GET: {
            int32_t mode = -1;
            camera.GetExposureMode(mode);
            log << L"<ExposureModeGet>";
            // The start value of -1 makes a mode that the camera did not supply end up here too.
            // The test protects the index into the names, and the answer falls back to '1', the
            // character of mode 0.
            if (mode < 0 || mode > 8) {
                ZRN_LOG(ZRN_LOG_DEV, L"Cohu - Unknown exposure mode %d", static_cast<int>(mode));
                replyLog << L"<ExposureModeGet><Mode=Unknown (Auto)>";
                return respond('1');
            }
            replyLog << L"<ExposureModeGet><Mode=" << kExposureNames[mode] << L">";
            // The reverse of the setting below: mode 3 is sent as '4', and a received '4' sets
            // mode 3.
            return respond(static_cast<char>('1' + mode));
        }
        case ZRN_COHU_EXPOSURE_MODE_SET: {
            if (!next(b)) return true;
            if (b < '1' || b > '9') return bad();
            log << L"<ExposureMode=" << kExposureNames[b - '1'] << L">";
            camera.SetExposureMode(b - '1');
            return true;
        }
        case ZRN_COHU_DEFOG_SET: return onOff(L"<DefogMode=", L"Off>", L"On>", &ZRN_Camera::SetDefogMode);
        case ZRN_COHU_WIDE_DYNAMIC_RANGE_SET:
            return onOff(L"<WideDynamicRange=", L"Off>", L"On>", &ZRN_Camera::SetWideDynamicRangeMode);
        case ZRN_COHU_LIGHT_LEVEL_SET: return onOff(L"<LightLevelSet><", L"Low>", L"High>", &ZRN_Camera::SetLightLevel);
        // '1' sets stabilisation mode 1, which is the 10 Hz mode. Switching on by this command
        // therefore also replaces a 5 Hz setting made by the frequency command.
        case ZRN_COHU_EIS_SET: return onOff(L"<EISModeSet>", L"<OFF>", L"<ON 10Hz>", &ZRN_Camera::SetImageStabilization);
        case ZRN_COHU_DAY_NIGHT_SET: {
            if (!next(b)) return true;
            static const wchar_t* const kNames[] = {L"Auto>", L"Day>", L"Night>"};
            // The range is checked before the byte serves as an index into the three names and as
            // the camera's mode.
            if (b < '0' || b > '2') return bad();
            log << L"<DayNightModeSet=" << kNames[b - '0'];
            camera.SetDayNightMode(b - '0');
            return true;
        }
        case ZRN_COHU_LIGHT_LEVEL_GET: {
            int32_t level = 0;
            camera.GetLightLevel(level);
            log << L"<LightLevelGet>";
            replyLog << L"<LightLevelGet><" << (level == 1 ? L"High>" : L"Low>");
            // Only level 1 counts as high; another level the camera might report is answered as
            // low.
            return respond(level == 1 ? '1' : '0');
        }
        case ZRN_COHU_SHUTTER_SET:
        case ZRN_COHU_DAY_SHUTTER_SET:
        case ZRN_COHU_NIGHT_SHUTTER_SET: {
            if (!next(b)) return true;
            int32_t speed = 0;
            const wchar_t* tag = code == ZRN_COHU_SHUTTER_SET       ? L"<ShutterSpeedSet><"
                                 : code == ZRN_COHU_DAY_SHUTTER_SET ? L"<DayShutterSpeedSet><"
                                                                    : L"<NightShutterSpeedSet><";
            log << tag;
            // The three shutter commands share one code table and differ only in their trace tag
            // and the setter called. An unknown code leaves before a setter is reached, and the
            // conversion's own status is kept in the answer.
            st = ShutterCodeToSpeed(b, speed);
            if (st != ZRN_STATUS_OK) {
                a.None(st);
                return true;
            }
            log << SpeedText(speed) << L">";
            if (code == ZRN_COHU_SHUTTER_SET)
                camera.SetShutterSpeed(speed);
            else if (code == ZRN_COHU_DAY_SHUTTER_SET)
                camera.SetDayShutterSpeed(speed);
            else
                camera.SetNightShutterSpeed(speed);
            return true;
        }
        case ZRN_COHU_SLOW_SHUTTER_SET: {
            if (!next(b)) return true;
            for (const SlowShutterRow& row : kSlowShutter) {
                if (row.character != static_cast<char>(b)) continue;
                log << L"<SlowShutterMode=" << row.name << L">";
                camera.SetSlowShutterMode(row.mode);
                return true;
            }
            ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Unknown slow shutter mode %d", static_cast<int>(b));
            return bad();
        }
        case ZRN_COHU_DAY_SHUTTER_GET:
        case ZRN_COHU_NIGHT_SHUTTER_GET: {
            const bool day = code == ZRN_COHU_DAY_SHUTTER_GET;
            int32_t speed = 0;
            if (day)
                camera.GetDayShutterSpeed(speed);
            else
                camera.GetNightShutterSpeed(speed);
            int32_t shutter = '0';
            // The camera may run at a speed that has no protocol code. Both variables are then set
            // back, so that the character sent and the "Auto" in the trace agree.
            if (ShutterSpeedToCode(speed, shutter) != ZRN_STATUS_OK) {
                shutter = '0';
                speed = 0;
            }
            log << (day ? L"<DayShutterGet>" : L"<NightShutterGet>");
            replyLog << (day ? L"<DayShutterSpeed><" : L"<NightShutterSpeed><") << SpeedText(speed) << L">";
            return respond(static_cast<char>(shutter));
        }
        case ZRN_COHU_MAX_AGC_GET: {
            // The limits start as 0 and 255 and serve as the range if the camera does not change
            // them.
            int32_t agc = 0, minimum = 0, maximum = 255;
            camera.GetMaxAgc(agc);
            camera.GetMaxAgcRange(minimum, maximum);
            // The protocol carries the gain limit as one byte between 17 and 56. It is sent as
            // that byte value and not as digits: 48 goes out as the character '0', while the trace
            // shows the number 48.
            const int32_t v = MapRange(agc, minimum, maximum, 17, 56);
            log << L"<MaxAGCGet>";
            replyLog << L"<MaxAGCGet><" << v << L">";
            return respond(static_cast<char>(v));
        }
        case ZRN_COHU_MAX_AGC_SET_BYTE:
        case ZRN_COHU_MAX_AGC_SET_HEX: {
            uint32_t v = 0;
            log << L"<MaxAGCSet><";
            // The two commands differ only in how the number is written: one byte holding the
            // value, or two hexadecimal digits, where "2A" means 42. Both then share the
            // conversion below.
            if (code == ZRN_COHU_MAX_AGC_SET_BYTE) {
                if (!next(b)) return true;
                v = b;
            } else {
                uint8_t digits[2] = {};
                if (!next(digits[0]) || !next(digits[1])) return true;
                const char text[2] = {static_cast<char>(digits[0]), static_cast<char>(digits[1])};
                // Digits that cannot be converted leave the camera's limit as it was. The kind of
                // answer is not touched, so the request is still acknowledged, unlike one whose
                // bytes are missing.
                if (HexToUint32(text, 2, v) != ZRN_STATUS_OK) {
                    log << L"invalid>";
                    return true;
                }
            }
            log << v << L">";
            int32_t minimum = 0, maximum = 255;
            camera.GetMaxAgcRange(minimum, maximum);
            // The same conversion as in the query with the two ranges exchanged, so both must keep
            // the limits 17 and 56 for a set value to read back alike.
            camera.SetMaxAgc(MapRange(static_cast<int32_t>(v), 17, 56, minimum, maximum));
            return true;
        }
        case ZRN_COHU_EIS_GET: {
            int32_t mode = 0;
            camera.GetImageStabilization(mode);
            // The camera holds the on/off state and the frequency in one number: -1 and 0 count as
            // off, and other values as on.
            const bool on = mode != -1 && mode != 0;
            log << L"<EISModeGet>";
            replyLog << L"<EISModeGet><" << (on ? L"On>" : L"Off>");
            return respond(on ? '1' : '0');
        }
        case ZRN_COHU_EIS_FREQUENCY_GET: {
            int32_t mode = 0;
            camera.GetImageStabilization(mode);
            const wchar_t* name = mode == -1 || mode == 0 ? L"None>" : mode == 1 ? L"10Hz>" : mode == 2 ? L"5Hz>" : L"Unknown>";
            log << L"<EISFrequencyGet>";
            replyLog << L"<EISFrequencyGet><" << name;
            // The reply has room for two frequencies only. Mode 2 is sent as '1' for 5 Hz and
            // everything else as '0', even when stabilisation is off; only the trace tells those
            // cases apart.
            return respond(mode == 2 ? '1' : '0');
        }
        case ZRN_COHU_EIS_FREQUENCY_SET: {
            if (!next(b)) return true;
            if (b != '0' && b != '1') return bad();
            log << L"<EISFrequencySet>" << (b == '0' ? L"<10Hz>" : L"<5Hz>");
            // As one camera value holds both settings, choosing a frequency also switches
            // stabilisation on: '0' gives mode 1 and '1' gives mode 2.
            camera.SetImageStabilization(b == '0' ? 1 : 2);
            return true;
        }
        case ZRN_COHU_EIS_PAN_TILT_GET: {
            int32_t on = 0;
            camera.GetEisPanTilt(on);
            log << L"<EISPanTiltGet>";
            replyLog << L"<EISPanTiltGet><" << (on ? L"On>" : L"Off>");
            return respond(on ? '1' : '0');
        }
        case ZRN_COHU_EIS_PAN_TILT_SET: {
            if (!next(b)) return true;
            if (b != '0' && b != '1') return bad();
            log << L"<EISPanTiltSet>" << (b == '1' ? L"<On>" : L"<Off>");
            camera.SetEisPanTilt(b == '1');
            return true;
        }
        case ZRN_COHU_VIDEO_FORMAT_GET: {
            int32_t format = -1;
            camera.GetVideoOutputFormat(format);
            // 0xFF stands for a format without a row. No row uses it as a code, so the test after
            // the loop is unambiguous, and it is sent as "FF". A known format such as value 6 has
            // code 15 and is sent as "0F".
            int32_t formatCode = 0xFF;
            const wchar_t* name = L"???";
            for (const VideoFormatRow& row : kVideoFormats) {
                if (row.value != format) continue;
                formatCode = row.code;
                name = row.name;
                break;
            }
            if (formatCode == 0xFF) ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Unknown video format %d", static_cast<int>(format));
            replyLog << L"<VideoOutputFormatGet><" << name << L">";
            a.text += Hex(static_cast<uint32_t>(formatCode), 2);
            a.kind = ANSWER_RESPONSE;
            return true;
        }
        case ZRN_COHU_VIDEO_FORMAT_SET: {
            uint8_t digits[2] = {};
            if (!next(digits[0]) || !next(digits[1])) return true;
            // The two characters have no terminating zero, so the length has to be passed with
            // them.
            const char text[2] = {static_cast<char>(digits[0]), static_cast<char>(digits[1])};
            uint32_t formatCode = 0;
            log << L"<VideoOutputFormat=";
            if (HexToUint32(text, 2, formatCode) != ZRN_STATUS_OK) {
                log << L"invalid>";
                return true;
            }
            for (const VideoFormatRow& row : kVideoFormats) {
                // A code shared by an interlaced format and its PsF variant selects the interlaced
                // one, whose row comes first. A later query answers the same code for either.
                if (row.code != static_cast<int32_t>(formatCode)) continue;
                log << row.name << L">";
                camera.SetVideoOutputFormat(row.value);
                return true;
            }
            ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Unknown video format %d", static_cast<int>(formatCode));
            // Well-formed digits without a matching format end here with no answer sent, whereas
            // digits that are not hexadecimal returned earlier with the answer unchanged.
            return bad();
        }
        // The three video output commands carry their meaning in the command code alone, so no
        // data byte is read and the acknowledgement stands.
        case ZRN_COHU_VIDEO_TOGGLE: log << L"<VideoOutput><FreezeLiveToggle>"; camera.SetVideoOutput(3); return true;
        case ZRN_COHU_VIDEO_FREEZE: log << L"<VideoOutput><Freeze>"; camera.SetVideoOutput(2); return true;
        case ZRN_COHU_VIDEO_LIVE: log << L"<VideoOutput><Live>"; camera.SetVideoOutput(1); return true;
        default:
            // Nothing has been read or changed for such a code, so another group can still handle
            // it from the same read position.
            return false;
    }
}
