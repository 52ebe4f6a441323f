// ZRN_MessageCohu: building the request frame of a camera operation.
#include <cstdio>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "cohu/CohuTables.h"
#include "cohu/MessageCohu.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/StringHelpers.h"
#include "pelcod/PelcoDCameraValues.h"

// Turns the message id and arguments of a camera operation into a Cohu request frame: start byte,
// device address, command text, then a checksum over what precedes it. GenerateRawSendBuffer
// frames the request and hands the middle part to WriteCommand, which picks the command by message
// id and uses the two field writers for preset codes and fixed-width text. Arguments are read
// through the message object, bytes are appended to its raw buffer, and a readable trace goes into
// m_logText. Some reads share one camera query, and for those the message id is rewritten while
// the command is built. Steps append in order, so a command's prefix must be written before its
// index and value bytes.
ZRN_SOURCE_FILE();

namespace {

// Support for this feature decides how status is asked for: cameras that have it get "#WX?", the
// others get "cDS" or, for brightness, a query of its own.
constexpr int32_t kFeatureBlockCameraType = ZRN_Camera::ZRN_FEATURE_BLOCK_CAMERA_TYPE;
// Width of preset names, sector labels and ID lines on the wire. WriteFixedText pads or cuts to
// it, so the field length never depends on the caller's text.
constexpr uint32_t kTextFieldWidth = 24;
constexpr uint32_t kSerialNumberWidth = 7;

// A choice of one argument value: the command text it sends and the name in the trace text.
struct Choice {
    uint32_t value;
    const char* command;
    const wchar_t* name;
};

// Linear search returning the first row whose value matches, or null when there is none. N is
// deduced from the table, so adding a row needs no count to be updated. The pointer refers into
// the caller's table, so that table must outlive its use.
template <size_t N>
const Choice* Choose(const Choice (&choices)[N], uint32_t value) {
    for (const Choice& c : choices)
        if (c.value == value) return &c;
    return nullptr;
}

// The camera status reads that Cohu answers with one status reply.
bool IsCameraStatusRead(uint32_t id) {
    switch (id) {
        case ZRN_MESSID_MAX_DIGITAL_ZOOM_GET:
        case ZRN_MESSID_IRIS_ENABLED_GET:
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_GET:
        case ZRN_MESSID_CAMERA_POWER_GET:
        case ZRN_MESSID_VIDEO_OUTPUT_GET:
        case ZRN_MESSID_WHITE_BALANCE_GET:
        case ZRN_MESSID_SHUTTER_SPEED_GET:
        case ZRN_MESSID_DAY_NIGHT_MODE_GET:
        case ZRN_MESSID_BLOCK_CAMERA_TYPE_GET:
        case ZRN_MESSID_WDR_MODE_GET:
        // The combined status id belongs here too: WriteCommand may set it on the message, and a
        // later build of the same message must still find a branch for it.
        case ZRN_MESSID_COHU_STATUS_LIST:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Builds the whole frame into the raw buffer. Only an OK status means that the frame is complete
// with its checksum, because an error return leaves before that byte is appended.
ZRN_Status ZRN_MessageCohu::GenerateRawSendBuffer() {
    // Every send is an exchange of its own.
    m_ackSeen = false;
    // For this id the raw buffer is left exactly as it stands: no clearing, no framing and no
    // checksum. The acknowledge flag above has still been reset.
    if (GetMessageId() == ZRN_MESSID_COHU) return ZRN_STATUS_OK;

    // The write helpers append, so bytes left from an earlier build would otherwise end up in
    // front of the new start byte and inside the checksum.
    ClearRawBuffer();
    ZRN_Status st = WriteUint8(COHU_START);
    if (st == ZRN_STATUS_OK) st = WriteUint8(static_cast<uint32_t>(GetAddress().GetDeviceId()));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    st = WriteCommand();
    // Returned as it is, since WriteCommand's error returns have already been through ZRN_FAIL at
    // the place where they arose.
    if (st != ZRN_STATUS_OK) return st;

    // Must be the last write: the checksum covers the bytes present at this moment, namely start
    // byte, address and command. Anything appended afterwards would not be covered.
    st = WriteUint8(CohuChecksum(GetRawBuffer(), GetByteCount()));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Appends the single code byte that stands for a zero-based preset index. The code comes from
// PresetIndexToCode instead of an added offset, and an index which that lookup refuses writes
// nothing.
ZRN_Status ZRN_MessageCohu::WritePresetCode(uint32_t index) {
    int32_t code = -1;
    ZRN_Status st = PresetIndexToCode(index, code);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = WriteUint8(static_cast<uint32_t>(code));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Converts text to ASCII and appends exactly width bytes. With width 7, "123" goes out as "123"
// and four spaces, while "123456789" is cut to "1234567". The sent form is left in ascii, so
// callers can trace what really went out, padding included. A failed conversion appends nothing.
ZRN_Status ZRN_MessageCohu::WriteFixedText(const std::wstring& text, uint32_t width, std::string& ascii) {
    ascii.clear();
    ZRN_Status st = WStringToAscii(text, ascii, ZRN_CONVERT_REPLACE_FAIL);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // resize both pads and cuts, which also guarantees that the WriteBytes call below has width
    // bytes to read.
    ascii.resize(width, ' ');
    st = WriteBytes(ascii.data(), width);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Appends the command part of the frame and its trace text for the current message id. Shared
// status reads are settled first, then a switch handles the other ids. Most cases read and check
// their arguments before the first write, so a refused value stops the command early. Commands are
// case-sensitive: several pairs, such as "dNT" and "dNt", differ only in the case of a letter.
ZRN_Status ZRN_MessageCohu::WriteCommand() {
    // Copied before a branch calls SetMessageId, so later comparisons and the default log line
    // refer to the operation that was asked for.
    const uint32_t id = GetMessageId();
    std::wostringstream& log = m_logText;
    // Filled by argX and argY below. Both stay 0 until those have run, so a case must call them
    // before using x or y.
    uint32_t x = 0;
    uint32_t y = 0;
    ZRN_Status st = ZRN_STATUS_OK;
    // These helpers pass a failure through ZRN_FAIL themselves. That is why the cases return st
    // directly after calling them, but wrap the status of direct calls such as GetArgWString.
    auto argX = [&]() -> ZRN_Status {
        const ZRN_Status s = GetArgUint(0, x);
        if (s != ZRN_STATUS_OK) return ZRN_FAIL(s);
        return ZRN_STATUS_OK;
    };
    auto argY = [&]() -> ZRN_Status {
        const ZRN_Status s = GetArgUint(1, y);
        if (s != ZRN_STATUS_OK) return ZRN_FAIL(s);
        return ZRN_STATUS_OK;
    };
    auto text = [&](const char* command) -> ZRN_Status {
        const ZRN_Status s = WriteString(command);
        if (s != ZRN_STATUS_OK) return ZRN_FAIL(s);
        return ZRN_STATUS_OK;
    };
    auto byte = [&](uint32_t value) -> ZRN_Status {
        const ZRN_Status s = WriteUint8(value);
        if (s != ZRN_STATUS_OK) return ZRN_FAIL(s);
        return ZRN_STATUS_OK;
    };
    // A command chosen by argument 0; another value is refused with 301 after its log line.
    auto choose = [&](const Choice* choice, const wchar_t* before, const wchar_t* after,
                      const wchar_t* unknownLine) -> ZRN_Status {
        if (!choice) {
            // The line is a format string with one %d for x, so argX must have run before choose
            // is called. A null unknownLine refuses the value without this log line.
            if (unknownLine) ZRN_LOG(ZRN_LOG_ERROR, unknownLine, static_cast<int>(x));
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        }
        // Traced only once a row was found, so a refused value never shows up as a chosen setting.
        log << before << choice->name << after;
        return text(choice->command);
    };
    // Any nonzero value counts as on, matching the y ? '1' : '0' byte sent by the cases that use
    // this.
    auto onOff = [](uint32_t value) { return value ? L"ON" : L"OFF"; };

    // Settled before the switch because these ids have no case of their own there, apart from the
    // shared handling here; without this block they would reach the default and be refused as not
    // recognized.
    if (IsCameraStatusRead(id)) {
        if (ZRN_PelcoDCameraValues::IsFeatureSupported(*this, kFeatureBlockCameraType)) {
            // The message takes on the id of the combined query, so from here on GetMessageId no
            // longer tells which single value was requested. The same holds for the DSP status id
            // below.
            SetMessageId(ZRN_MESSID_COHU_STATUS_LIST);
            log << L"<CameraDataGet>";
            return text("#WX?");
        }
        SetMessageId(ZRN_MESSID_COHU_DSP_STATUS);
        log << L"<DspStatusRequest>";
        return text("cDS");
    }

    switch (id) {
        case ZRN_MESSID_PAN_GET:
        case ZRN_MESSID_PAN_TILT_GET:
        case ZRN_MESSID_TILT_GET:
            // One query covers pan, tilt and both together, so the three ids merge into one.
            // Building the message again lands in this same case and sends the same command.
            SetMessageId(ZRN_MESSID_PAN_TILT_GET);
            log << L"<PanTiltGet>";
            return text("cPS");
        case ZRN_MESSID_ZOOM_TELE:
            log << L"<ZoomTele>";
            return text("ZI");
        case ZRN_MESSID_ZOOM_WIDE:
            log << L"<ZoomWide>";
            return text("ZO");
        case ZRN_MESSID_ZOOM_STOP:
            log << L"<ZoomStop>";
            return text("ZS");
        case ZRN_MESSID_ZOOM_GET:
            log << L"<ZoomGet>";
            return text("V?");
        case ZRN_MESSID_MAX_DIGITAL_ZOOM_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // The prefix goes out first and the table supplies only the last digit. An argument of
            // 200 gives "cD" and then "1", traced as <SetDigitalZoomRange><2X>. Only the five
            // listed values are accepted.
            if ((st = text("cD")) != ZRN_STATUS_OK) return st;
            log << L"<SetDigitalZoomRange>";
            static const Choice zooms[] = {
                {100, "0", L"OFF"}, {200, "1", L"2X"}, {500, "2", L"5X"}, {1000, "3", L"10X"}, {1200, "4", L"12X"}};
            return choose(Choose(zooms, x), L"<", L">", nullptr);
        }
        // Unlike the status reads above the switch, these two use "#WX?" without asking for the
        // block camera feature, and have no DSP status alternative.
        case ZRN_MESSID_DEFOG_MODE_GET:
        case ZRN_MESSID_SLOW_SHUTTER_MODE_GET:
            SetMessageId(ZRN_MESSID_COHU_STATUS_LIST);
            log << L"<CameraDataGet>";
            return text("#WX?");
        case ZRN_MESSID_IRIS_MOVE_OPEN:
            log << L"<IrisOpen>";
            return text("IO");
        case ZRN_MESSID_IRIS_MOVE_CLOSE:
            log << L"<IrisClose>";
            return text("IC");
        case ZRN_MESSID_IRIS_STOP:
            log << L"<IrisStop>";
            return text("IS");
        case ZRN_MESSID_IRIS_ENABLED_SET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            log << (x ? L"<AutoIris>" : L"<ManualIris>");
            return text(x ? "cIA" : "cIM");
        case ZRN_MESSID_FOCUS_FAR:
            log << L"<FocusFar>";
            return text("FF");
        case ZRN_MESSID_FOCUS_NEAR:
            log << L"<FocusNear>";
            return text("FN");
        case ZRN_MESSID_FOCUS_STOP:
            log << L"<FocusStop>";
            return text("FS");
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_SET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            log << (x ? L"<AutoFocus>" : L"<ManualFocus>");
            return text(x ? "cFA" : "cFM");
        case ZRN_MESSID_PRESET_NAME_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // Argument 1 is the name. It is fetched before the first command byte is written, so a
            // missing name stops the command before it has begun.
            std::wstring name;
            st = GetArgWString(1, name);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // Preset indexes count from 0 in the message and from 1 in the trace: index 0 is
            // logged as 1.
            log << L"<SetPresetName><" << x + 1 << L">";
            if ((st = text("dP")) != ZRN_STATUS_OK) return st;
            // Order on the wire is "dP", one code byte, then 24 characters of name, 27 bytes in
            // all.
            if ((st = WritePresetCode(x)) != ZRN_STATUS_OK) return st;
            std::string ascii;
            if ((st = WriteFixedText(name, kTextFieldWidth, ascii)) != ZRN_STATUS_OK) return st;
            log << L"<" << std::wstring(ascii.begin(), ascii.end()) << L">";
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_PRESET_NAME_GET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            log << L"<GetPresetName><" << x + 1 << L">";
            if ((st = text("cdS")) != ZRN_STATUS_OK) return st;
            return WritePresetCode(x);
        case ZRN_MESSID_CURRENT_PRESET_GET:
            log << L"<GetHomeStatus>";
            return text("H?");
        case ZRN_MESSID_TOUR_START:
        case ZRN_MESSID_TOUR_STOP: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            const bool start = id == ZRN_MESSID_TOUR_START;
            log << L"<SetTourState><Tour=" << x + 1 << L">" << (start ? L"<Start>" : L"<Stop");
            if ((st = text("*TS")) != ZRN_STATUS_OK) return st;
            // 49 is ASCII '1', so the zero-based tour index becomes a digit counted from 1.
            // Starting tour index 0 sends "*TS11" and stopping it sends "*TS10".
            if ((st = byte(x + 49)) != ZRN_STATUS_OK) return st;
            return byte(start ? '1' : '0');
        }
        case ZRN_MESSID_ZONE_DELETE:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // One index range serves two kinds of zone: 0 to 15 are sectors 1 to 16, and 16 to 23
            // are privacy zones 1 to 8. The same split is used by the edge, video and sector ID
            // cases.
            if (x <= 15) {
                log << L"<ClearSector><" << x + 1 << L">";
                if ((st = text("*SC")) != ZRN_STATUS_OK) return st;
                // Sector characters run on past the digits in ASCII order: index 8 gives '9',
                // index 9 gives ':' and index 15 gives '@'.
                return byte(x + 49);
            }
            if (x <= 23) {
                log << L"<ClearPrivacyZone><" << x - 15 << L">";
                if ((st = text("*PC")) != ZRN_STATUS_OK) return st;
                // Subtracting 16 and adding 49 is the same as adding 33. Index 17 therefore sends
                // 50, the character '2', and is traced as privacy zone 2.
                return byte(x + 33);
            }
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        case ZRN_MESSID_ZONE_LEFT_EDGE_SET:
        // Both edges share one command and differ only in the last byte. No position is sent, just
        // the zone and the side.
        case ZRN_MESSID_ZONE_RIGHT_EDGE_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            const bool left = id == ZRN_MESSID_ZONE_LEFT_EDGE_SET;
            const wchar_t* side = left ? L"Left" : L"Right";
            if (x <= 15) {
                log << L"<SetSectorLimit" << side << L"><" << x + 1 << L">";
                if ((st = text("*SL")) != ZRN_STATUS_OK) return st;
                if ((st = byte(x + 49)) != ZRN_STATUS_OK) return st;
            } else if (x <= 23) {
                log << L"<SetPrivacyZoneLimit" << side << L"><" << x - 15 << L">";
                if ((st = text("*PL")) != ZRN_STATUS_OK) return st;
                if ((st = byte(x + 33)) != ZRN_STATUS_OK) return st;
            } else {
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            // 0x4C is 'L' and 0x52 is 'R'. The left edge of index 3 goes out as "*SL4L", the right
            // edge of index 16 as "*PL1R".
            return byte(left ? 0x4C : 0x52);
        }
        case ZRN_MESSID_PRIVACY_ZONE_VIDEO_SET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // Only the privacy part of the zone range is valid here. The check comes before the
            // command is begun, and it keeps x - 15 and x + 33 within 1 to 8 and '1' to '8'. Index
            // 16 switched on sends "*PS11".
            if (x < 16 || x > 23) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            if ((st = argY()) != ZRN_STATUS_OK) return st;
            log << L"<SetPrivacyZoneState><" << x - 15 << L"><" << onOff(y) << L">";
            if ((st = text("*PS")) != ZRN_STATUS_OK) return st;
            if ((st = byte(x + 33)) != ZRN_STATUS_OK) return st;
            return byte(y ? '1' : '0');
        case ZRN_MESSID_SECTOR_ID_ENABLE_SET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // The counterpart of the check above: only sector indexes 0 to 15 carry an ID. Index 2
            // switched off sends "dSS30".
            if (x > 15) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            if ((st = argY()) != ZRN_STATUS_OK) return st;
            log << L"<SetSectorIDState><" << x + 1 << L"><" << onOff(y) << L">";
            if ((st = text("dSS")) != ZRN_STATUS_OK) return st;
            if ((st = byte(x + 49)) != ZRN_STATUS_OK) return st;
            return byte(y ? '1' : '0');
        case ZRN_MESSID_SECTOR_ID_TEXT_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            std::wstring label;
            st = GetArgWString(1, label);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            log << L"<SetSectorIDText><" << x + 1 << L">";
            if ((st = text("dST")) != ZRN_STATUS_OK) return st;
            if ((st = byte(x + 49)) != ZRN_STATUS_OK) return st;
            std::string ascii;
            if ((st = WriteFixedText(label, kTextFieldWidth, ascii)) != ZRN_STATUS_OK) return st;
            log << L"<" << std::wstring(ascii.begin(), ascii.end()) << L">";
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_IR_TYPE_SET:
            // A start byte, the address and a checksum alone are no command: nothing goes out.
            ZRN_LOG(ZRN_LOG_ERROR, L"HACK  Cohu protocol does not support setting the IR Type");
            ClearRawBuffer();
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
        case ZRN_MESSID_BRIGHTNESS_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            const int32_t mapped = MapRange(static_cast<int32_t>(x), 0, 255, 0, 64);
            char digits[16];
            // Brightness travels as two uppercase hex characters, not as a raw byte. A mapped
            // value of 64 becomes "40" and 5 becomes "05". The mask keeps the result at two
            // digits.
            std::snprintf(digits, sizeof(digits), "%02X", static_cast<unsigned>(mapped) & 0xFFu);
            log << L"<BrightnessPositionSet=" << mapped << L">";
            if ((st = text("#WN")) != ZRN_STATUS_OK) return st;
            return text(digits);
        }
        case ZRN_MESSID_BRIGHTNESS_GET:
            // Cameras with the block camera feature deliver brightness as part of the combined
            // status, so the id changes with the query. On the others the message keeps its own id
            // and asks for brightness alone.
            if (ZRN_PelcoDCameraValues::IsFeatureSupported(*this, kFeatureBlockCameraType)) {
                SetMessageId(ZRN_MESSID_COHU_STATUS_LIST);
                log << L"<CameraDataGet>";
                return text("#WX?");
            }
            log << L"<BrightnessPositionGet>";
            return text("#WN?");
        case ZRN_MESSID_VIDEO_OUTPUT_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // Freeze and live differ only in the case of the last letter, "cFO" against "cFo".
            static const Choice outputs[] = {
                {1, "cFo", L"VideoLive"}, {2, "cFO", L"VideoFreeze"}, {3, "cFF", L"VideoLiveFreezeToggle"}};
            return choose(Choose(outputs, x), L"<", L">", L"Unknown State %d for ZRN_MESSID_VIDEO_OUTPUT_SET");
        }
        case ZRN_MESSID_WHITE_BALANCE_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // Values 8 and 9 send the same command and differ only in the trace. The digit in the
            // command does not follow the argument: 7 sends "cW0" and 15 sends "cW5", so a new
            // mode needs its own row.
            static const Choice modes[] = {
                {1, "cW1", L"Manual"},
                {7, "cW0", L"Auto"},
                {8, "cW2", L"SodiumVapor"},
                {9, "cW2", L"MercuryVapor"},
                {10, "cW6", L"ManualOneShot"},
                {11, "cW8", L"AutoFixedSodiumVapor"},
                {12, "cW4", L"AutoOutdoor"},
                {13, "cW3", L"AutoIndoor"},
                {14, "cW7", L"AutoOutdoorSunriseSunsetPriority"},
                {15, "cW5", L"AutoTracingWhiteMode"},
            };
            return choose(Choose(modes, x), L"<WhiteBalance=", L">", L"Cohu - Unknown white balance mode %d");
        }
        case ZRN_MESSID_NORTH_OFFSET_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            static const Choice offsets[] = {{1, "mNc", L"NorthOffsetClear"}, {2, "mNs", L"NorthOffsetSet"}};
            return choose(Choose(offsets, x), L"<", L">", nullptr);
        }
        case ZRN_MESSID_DIRECTION_LABEL_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // Enable, timeout and permanence are separate commands from the zone styles 5 to 7, so
            // one message changes just one of these aspects.
            static const Choice labels[] = {
                {1, "dNE", L"DirectionEnable"},     {2, "dND", L"DirectionDisable"}, {3, "dNT", L"DirectionUseTimeout"},
                {4, "dNt", L"DirectionPermanent"},  {5, "dN0", L"Direction8Zones"},  {6, "dN1", L"Direction16Zones"},
                {7, "dN2", L"DirectionSingle"},
            };
            return choose(Choose(labels, x), L"<", L">", L"Unknown State %d for ZRN_MESSID_DIRECTION_LABEL_SET");
        }
        case ZRN_MESSID_POSITION_LABEL_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            static const Choice labels[] = {
                {1, "dpE", L"PanTiltDisplayEnable"},
                {2, "dpD", L"PanTiltDisplayDisable"},
                {3, "dpT", L"PanTiltDisplayUseTimeout"},
                {4, "dpt", L"PanTiltDisplayPermanent"},
            };
            return choose(Choose(labels, x), L"<", L">", L"Unknown State %d for ZRN_MESSID_POSITION_LABEL_SET");
        }
        case ZRN_MESSID_ID_LINE_TEXT_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            std::wstring line;
            st = GetArgWString(1, line);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            log << L"<SetIDLineText><Line=" << x + 1 << L">";
            if ((st = text("dL")) != ZRN_STATUS_OK) return st;
            if ((st = byte(x + 49)) != ZRN_STATUS_OK) return st;
            std::string ascii;
            if ((st = WriteFixedText(line, kTextFieldWidth, ascii)) != ZRN_STATUS_OK) return st;
            log << L"<" << std::wstring(ascii.begin(), ascii.end()) << L">";
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_ID_LINE_TEXT_GET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            log << L"<GetIDLineText><Line=" << x + 1 << L">";
            // The fixed '1' is part of the prefix and the line digit follows it: line index 0
            // sends "cdS11", line index 1 sends "cdS12".
            if ((st = text("cdS1")) != ZRN_STATUS_OK) return st;
            return byte(x + 49);
        case ZRN_MESSID_ID_LINE_MODE_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            if (x > 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            if ((st = argY()) != ZRN_STATUS_OK) return st;
            const bool idLine = x <= 1;
            log << (idLine ? L"<IDLine>" : L"<AlarmLine>") << (y ? L"<enable>" : L"<disable>") << L"<line="
                << (idLine ? x + 1 : x - 1) << L">";
            if ((st = text(idLine ? "dI" : "dA")) != ZRN_STATUS_OK) return st;
            // 0x65 is 'e' for enable and 0x64 is 'd' for disable.
            if ((st = byte(y ? 0x65 : 0x64)) != ZRN_STATUS_OK) return st;
            // Each kind of line counts from '1', hence the two offsets. Index 3 enabled sends
            // "dAe2", since 3 + 47 is 50, while index 0 disabled sends "dId1".
            return byte(idLine ? x + 49 : x + 47);
        }
        case ZRN_MESSID_ID_LINE_ALARM_BLINK_SET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // Blinking applies to the alarm line indexes only. The index is checked but not sent:
            // the three lines produce the same "dAB" or "dAb".
            if (x < 2 || x > 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            if ((st = argY()) != ZRN_STATUS_OK) return st;
            log << (y ? L"<AlarmBlink=On>" : L"<AlarmBlink=Off>");
            return text(y ? "dAB" : "dAb");
        case ZRN_MESSID_ID_LINE_POSITION_SET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            log << (x ? L"<IDLine><Top>" : L"<IDLine><Bottom>");
            return text(x ? "dIT" : "dIB");
        case ZRN_MESSID_MAX_AGC_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // The full byte range is the starting assumption; GetMaxAgcRange may then narrow it
            // for this camera before the argument is mapped.
            int32_t low = 0, high = 255;
            ZRN_PelcoDCameraValues::GetMaxAgcRange(*this, low, high);
            // The mapped level targets 17 to 56 and is sent as one raw byte, unlike brightness,
            // which is spelled out in hex characters.
            const uint32_t value = static_cast<uint32_t>(MapRange(static_cast<int32_t>(x), low, high, 17, 56)) & 0xFF;
            log << L"<MaxAGCSet><" << value << L">";
            if ((st = text("cG")) != ZRN_STATUS_OK) return st;
            return byte(value);
        }
        case ZRN_MESSID_MAX_AGC_GET:
            log << L"<GetMaxAGC>";
            return text("cGS");
        case ZRN_MESSID_SHUTTER_SPEED_SET:
        case ZRN_MESSID_DAY_SHUTTER_SPEED_SET:
        case ZRN_MESSID_NIGHT_SHUTTER_SPEED_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            int32_t code = -1;
            // The speed is translated before anything is written or traced, so a speed without a
            // code leaves no half-built command and no misleading trace.
            st = ShutterSpeedToCode(static_cast<int32_t>(x), code);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // The three ids share the code lookup and differ only in the prefix, which the code
            // byte then follows.
            const char* command = id == ZRN_MESSID_SHUTTER_SPEED_SET ? "cS"
                                  : id == ZRN_MESSID_DAY_SHUTTER_SPEED_SET ? "cWSD" : "cWSN";
            log << (id == ZRN_MESSID_SHUTTER_SPEED_SET       ? L"<SetShutter>"
                    : id == ZRN_MESSID_DAY_SHUTTER_SPEED_SET ? L"<SetDayShutter>"
                                                             : L"<SetNightShutter>");
            // The argument is the denominator of the exposure time: 60 is traced as <1/60>, and 0
            // stands for automatic.
            if (x == 0)
                log << L"<Auto>";
            else
                log << L"<1/" << x << L">";
            if ((st = text(command)) != ZRN_STATUS_OK) return st;
            return byte(static_cast<uint32_t>(code));
        }
        case ZRN_MESSID_DAY_SHUTTER_SPEED_GET:
            log << L"<GetDayShutter>";
            return text("cWSDS");
        case ZRN_MESSID_NIGHT_SHUTTER_SPEED_GET:
            log << L"<GetNightShutter>";
            return text("cWSNS");
        case ZRN_MESSID_DAY_NIGHT_MODE_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            static const Choice modes[] = {{0, "cM0", L"Auto"}, {1, "cM1", L"Day"}, {2, "cM2", L"Night"}};
            return choose(Choose(modes, x), L"<DayNightModeSet=", L">", nullptr);
        }
        case ZRN_MESSID_LIGHT_LEVEL_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            static const Choice levels[] = {{0, "cWL0", L"Low"}, {1, "cWL1", L"Manual"}};
            return choose(Choose(levels, x), L"<SetLowLightSensitivity><", L">", nullptr);
        }
        case ZRN_MESSID_LIGHT_LEVEL_GET:
            log << L"<GetLowLightSensitivty>";
            return text("cWLS");
        case ZRN_MESSID_PRESSURE_GET:
            log << L"<GetPressure>";
            return text("mPS");
        case ZRN_MESSID_TEMPERATURE_GET:
            log << L"<GetTemperature>";
            return text("mTS");
        case ZRN_MESSID_SERIAL_NUMBER_GET:
            log << L"<GetSerialNumber>";
            return text("mSs");
        case ZRN_MESSID_SERIAL_NUMBER_SET: {
            // Here argument 0 is the text itself; there is no index in front of it as with names
            // and labels.
            std::wstring serial;
            st = GetArgWString(0, serial);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            log << L"<SetSerialNumber>";
            if ((st = text("mS")) != ZRN_STATUS_OK) return st;
            std::string ascii;
            if ((st = WriteFixedText(serial, kSerialNumberWidth, ascii)) != ZRN_STATUS_OK) return st;
            log << L"<" << std::wstring(ascii.begin(), ascii.end()) << L">";
            return ZRN_STATUS_OK;
        }
        // The wiper state is read from the latched status, so the message continues under that id.
        // A rebuilt message arrives here again and sends the same "L?".
        case ZRN_MESSID_WIPER_GET:
        case ZRN_MESSID_COHU_LATCHED_STATUS:
            SetMessageId(ZRN_MESSID_COHU_LATCHED_STATUS);
            log << L"<LatchStatusRequest>";
            return text("L?");
        case ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET:
            log << L"<VideoOutputFormatGet>";
            return text("#WV?");
        case ZRN_MESSID_ON_SCREEN_MENU_SET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            if (x == 0) {
                // Hiding the menu limits the message to a single try. Showing it leaves the limit
                // as it was.
                SetMaxTries(1);
                log << L"<HideOnScreenMenu>";
                return text("+e");
            }
            if (x == 1) {
                log << L"<ShowOnScreenMenu>";
                return text("+E");
            }
            // A start byte, the address and a checksum alone are no command: nothing goes out.
            ClearRawBuffer();
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        case ZRN_MESSID_WHITE_BALANCE_GAIN_GET:
            log << L"<WhiteBalanceGainGet>";
            return text("cWG");
        case ZRN_MESSID_EXPOSURE_MODE_GET:
            log << L"<ExposureModeGet>";
            return text("#WE?");
        case ZRN_MESSID_EXPOSURE_MODE_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // The digit sent is the argument plus one: 0 sends "#WE1" and 8 sends "#WE9".
            static const Choice modes[] = {
                {0, "#WE1", L"Auto"},           {1, "#WE2", L"Manual"},   {2, "#WE3", L"ShutterPriority"},
                {3, "#WE4", L"IrisPriority"},    {4, "#WE5", L"BrightnessPriority"}, {5, "#WE6", L"SpotAuto"},
                {6, "#WE7", L"ProgramAE01"},     {7, "#WE8", L"ProgramAE02"}, {8, "#WE9", L"ProgramAE03"},
            };
            return choose(Choose(modes, x), L"<ExposureMode=", L">", L"Cohu - Unknown exposure mode %d");
        }
        case ZRN_MESSID_IRIS_POSITION_GET:
            log << L"<IrisPositionGet>";
            return text("ciS");
        case ZRN_MESSID_GAIN_POSITION_GET:
            log << L"<GainPositionGet>";
            return text("#WG?");
        case ZRN_MESSID_MAINTENANCE_MODE_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            static const Choice modes[] = {{0, "dMD", L"Off"}, {1, "dME", L"On"}};
            return choose(Choose(modes, x), L"<MaintenanceMode=", L">", L"Cohu - Unknown maintenance mode state %d");
        }
        case ZRN_MESSID_ID_LINE_GROUPING_SET:
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            log << (x ? L"<IDLine><GroupedWithDirection>" : L"<IDLine><SeparatedFromDirection>");
            return text(x ? "dNI" : "dNi");
        case ZRN_MESSID_EIS_PAN_TILT_GET:
            log << L"<EISPanTiltGet>";
            return text("cEPS");
        case ZRN_MESSID_EIS_PAN_TILT_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            static const Choice modes[] = {{0, "cEP0", L"Off"}, {1, "cEP1", L"On"}};
            return choose(Choose(modes, x), L"<EISPanTilt=", L">", L"Cohu - Unknown EIS during pan/tilt state %d");
        }
        case ZRN_MESSID_DEFOG_MODE_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            static const Choice modes[] = {{0, "#WDF0", L"Off"}, {1, "#WDF1", L"On"}};
            return choose(Choose(modes, x), L"<DefogMode=", L">", L"Cohu - Unknown defog mode %d");
        }
        case ZRN_MESSID_WDR_MODE_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            static const Choice modes[] = {{0, "cY0", L"Off"}, {1, "cY1", L"On"}};
            return choose(Choose(modes, x), L"<WideDynamicRangeMode=", L">",
                          L"Cohu - Unknown WideDynamicRange mode %d");
        }
        case ZRN_MESSID_SLOW_SHUTTER_MODE_SET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // The command digits are not in argument order: automatic and manual are 7 and 6, and
            // the fixed times from 1/60 to 1/2 take 0 to 5.
            static const Choice modes[] = {
                {0, "ck7", L"Auto"}, {1, "ck6", L"Manual"}, {2, "ck0", L"1/60"}, {3, "ck1", L"1/30"},
                {4, "ck2", L"1/15"}, {5, "ck3", L"1/8"},    {6, "ck4", L"1/4"},  {7, "ck5", L"1/2"},
            };
            return choose(Choose(modes, x), L"<SlowShutterMode=", L">", L"Cohu - Unknown slow shutter mode %d");
        }
        case ZRN_MESSID_CAMERA_PRESET_SAVE:
        case ZRN_MESSID_CAMERA_PRESET_LOAD:
        case ZRN_MESSID_CAMERA_PRESET_RESET: {
            if ((st = argX()) != ZRN_STATUS_OK) return st;
            // The number of presets depends on the camera. With a count of 6, indexes 0 to 5 pass
            // and 6 is refused before anything is written.
            if (x >= ZRN_PelcoDCameraValues::GetCameraPresetCount(*this)) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            const bool save = id == ZRN_MESSID_CAMERA_PRESET_SAVE;
            const bool load = id == ZRN_MESSID_CAMERA_PRESET_LOAD;
            log << (save ? L"<CameraPresetSave><" : load ? L"<CameraPresetLoad><" : L"<CameraPresetReset><") << x + 1
                << L">";
            if ((st = text(save ? "#WPS" : load ? "#WPL" : "#WPR")) != ZRN_STATUS_OK) return st;
            // Camera presets are lettered from 'a' (0x61), not numbered. Loading index 2 sends
            // "#WPLc", traced as preset 3.
            return byte(0x61 + x);
        }
        case ZRN_MESSID_COHU_DSP_STATUS:
            log << L"<DspStatusRequest>";
            return text("cDS");
        // Sends the caller's text as the command, without padding or cutting. The caller gives
        // only the command part, because GenerateRawSendBuffer adds the start byte, address and
        // checksum around it. This case adds nothing to the trace.
        case ZRN_MESSID_COHU_RAW_COMMAND: {
            std::wstring command;
            st = GetArgWString(0, command);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            std::string ascii;
            st = WStringToAscii(command, ascii, ZRN_CONVERT_REPLACE_FAIL);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            st = WriteBytes(ascii.data(), static_cast<uint32_t>(ascii.size()));
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return ZRN_STATUS_OK;
        }
        default:
            // Drops the start byte and address already written, so an id without a command leaves
            // no partial frame behind.
            ClearRawBuffer();
            ZRN_LOG(ZRN_LOG_ERROR, L"Cohu Message %d (0x%X) not recognized", static_cast<int>(id), id);
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
}
