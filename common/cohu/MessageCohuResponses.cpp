// ZRN_MessageCohu: reading a reply into results, and checking it against its request.
#include <cstdlib>
#include <cstring>
#include <string>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "cohu/CohuTables.h"
#include "cohu/MessageCohu.h"
#include "core/Hex.h"
#include "core/LogSite.h"
#include "pelcod/CameraDataBlock.h"
#include "pelcod/PelcoDCameraValues.h"

// Turns a raw camera frame into typed results and a readable log text, then decides whether that
// frame really answers the request it came back for. Parsing drops a leading acknowledge byte,
// finds the reply's row in CohuResponseTable, checks length and checksum, and switches on the
// row's kind to decode the payload. Validation runs on the request object instead: it takes the
// last child as the response and may rewrite that response's result. It therefore needs parsing to
// have run first, since it reads the results and the stripped frame that parsing leaves. Signed
// values travel in unsigned results as two's complement.
ZRN_SOURCE_FILE();

namespace {

// Result stored when a reading has no usable value. Read back as int32_t it is -1, so it has the
// same bits as a computed -1, such as a tour preset byte of 16 less its offset of 17.
constexpr uint32_t kNotAValue = 0xFFFFFFFFu;

bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// A decimal number as the C library's atoi reads it (leading blanks, a sign, digits up to the
// first other byte; no digit gives 0), over at most n bytes.
int32_t ReadDecimal(const uint8_t* p, uint32_t n) {
    // One index runs through blanks, sign and digits, and each stage tests it against n before
    // reading, because the field is not zero-terminated. "-045" gives -45 and "12.5" gives 12. At
    // most one sign is taken, so "--5" gives 0.
    uint32_t i = 0;
    while (i < n && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    int64_t value = 0;
    for (; i < n && IsDigit(p[i]); ++i) value = value * 10 + (p[i] - '0');
    return static_cast<int32_t>(negative ? -value : value);
}

// A value carried 4 bits a character in "0" to "?", most significant first.
int32_t ReadNibbles(const uint8_t* p, uint32_t n) {
    int32_t value = 0;
    // '0' to '?' are the consecutive codes 0x30 to 0x3F, so subtracting '0' leaves 0 to 15: "12?"
    // gives 1*256 + 2*16 + 15 = 303. Bytes outside that span are not rejected; '@' would count as
    // 16 and carry into the digit before it.
    for (uint32_t i = 0; i < n; ++i) value = value * 16 + (static_cast<int32_t>(p[i]) - '0');
    return value;
}

// The bytes of a text field, one character each; bytes outside 1..127 become "?".
std::wstring ReadText(const uint8_t* p, uint32_t n) {
    std::wstring text;
    text.reserve(n);
    for (uint32_t i = 0; i < n; ++i) text += (p[i] >= 1 && p[i] <= 127) ? static_cast<wchar_t>(p[i]) : L'?';
    return text;
}

// A byte as a printable character of a log line.
wint_t Printable(uint8_t b) { return (b >= 32 && b <= 126) ? static_cast<wint_t>(b) : static_cast<wint_t>(L'?'); }

// The name goes into the log text, the value replaces the camera's code as the result.
struct VideoFormat {
    const wchar_t* name;
    uint32_t value;
};
// Indexed by the camera's format code less 1, so the position of an entry is its meaning and the
// order must stay. ValidateResponse accepts codes 1 to 15, which has to match the 15 entries here.
// Code 3 is the third entry, "1080i/50", and gives 12.
const VideoFormat kVideoFormats[] = {
    {L"1080i/60", 17},    {L"720p/60", 1},     {L"1080i/50", 12},          {L"720p/50", 0},
    {L"1080i/59.94", 15}, {L"720p/59.94", 3},  {L"1080p/30", 10},          {L"720p/30", 4},
    {L"1080p/25", 8},     {L"720p/25", 5},     {L"720p/29.97 (NTSC)", 7},  {L"1080p/29.97", 9},
    {L"1080p/59.94", 14}, {L"1080p/50", 11},   {L"720p/29.97", 6},
};

// A reply whose checksum is wrong is still taken when it has the length and the form that its
// response row gives: the checksum position holds a checksum byte, unless the form reads its
// last value from there (the latch status cut to the length of an address reply, and the signed
// pressure and temperature forms, whose rows are as long as the unsigned ones).
bool HasFormOfItsRow(const ZRN_CohuResponseRow& row, const uint8_t* raw, uint32_t n, uint32_t payloadLength) {
    // Only a latch status may be shorter than its row; a payload of 3 bytes is the cut form that
    // ParsePayload also recognises.
    const bool cutLatch = row.kind == ZRN_COHU_REPLY_LATCH_STATUS && payloadLength == 3;
    if (n != static_cast<uint32_t>(row.overhead + row.bodyLength) && !cutLatch) return false;
    const bool readsLastByte =
        cutLatch || row.kind == ZRN_COHU_REPLY_PRESSURE_NEGATIVE || row.kind == ZRN_COHU_REPLY_TEMPERATURE_NEGATIVE;
    // For the forms that read data from the last byte, a range test would reject good data, so
    // length alone decides. For the others that byte must lie in 0x80 to 0x8F, which tells a
    // miscounted checksum from a frame that ends in ordinary text.
    return readsLastByte || (raw[n - 1] >= 0x80 && raw[n - 1] <= 0x8F);
}

}  // namespace

// The offset counts from the start byte of the whole frame, not from the payload. Each call
// appends one result, so the order of calls fixes the result indexes. With shift 2 and mask 1, a
// byte of '4' (0x34) gives 0x34 >> 2 = 13, and 13 & 1 = 1.
ZRN_Status ZRN_MessageCohu::AddResultBits(uint32_t offset, uint32_t shift, uint32_t mask, const wchar_t* name) {
    if (offset >= GetByteCount() || offset >= BUFFER_SIZE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const uint32_t value = (static_cast<uint32_t>(GetRawBuffer()[offset]) >> shift) & mask;
    const ZRN_Status st = AddResultUint(value);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << L"<" << name << L"=" << value << L">";
    return ZRN_STATUS_OK;
}

// Earlier arguments and results are cleared before anything is read, so a frame that fails early
// leaves no values from a previous one. An empty buffer and a lone acknowledge both succeed
// without results; a caller that needs a value must check the result count.
ZRN_Status ZRN_MessageCohu::ParseRawReadBufferForAResponse() {
    ZRN_Address address = GetResponseAddress();
    ClearArgs();
    ClearResults();

    uint8_t* raw = GetRawBuffer();
    uint32_t n = GetByteCount();
    if (n == 0) return ZRN_STATUS_OK;
    switch (raw[0]) {
        case COHU_ACK:
            if (n == 1) {
                ClearLogText();
                m_logText << L"<ACK>";
                return ZRN_STATUS_OK;
            }
            // An acknowledge with more bytes behind it is accepted only when a framed reply
            // follows directly.
            if (n < 4 || raw[1] != COHU_START) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
            // Moves the frame down so that the start byte is at index 0 again. Everything later,
            // including the fixed offsets of the status replies and the request comparison in
            // validation, counts from there. The stored byte count must shrink too, because
            // ParsePayload reads it afresh instead of taking n.
            std::memmove(raw, raw + 1, n - 1);
            raw[n - 1] = 0;
            SetRawByteCount(--n);
            ClearLogText();
            m_logText << L"<ACK>";
            break;
        case COHU_NAK:
            if (n != 1) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
            ClearLogText();
            m_logText << L"<NAK>";
            // A refusal by the camera is a well-formed reply, so parsing itself succeeds and the
            // error is recorded as this message's status.
            SetStatus(ZRN_STATUS_COM_CAMERA_RETURNED_ERROR);
            return ZRN_STATUS_OK;
        case COHU_START:
            if (n < 4) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            ClearLogText();
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }

    // The last byte is left out of the sum because it is the checksum being compared.
    const uint8_t expected = CohuChecksum(raw, n - 1);
    const int32_t index = FindCohuResponseByReply(raw, n);
    if (index < 0) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    const ZRN_CohuResponseRow& row = CohuResponseTable[index];
    m_logText << L"<" << row.name << L">";
    // Relies on the reply kinds being numbered without a break from the address kind to the video
    // format kind. A kind added outside those two ends is refused here before ParsePayload sees
    // it, so this range has to grow with it.
    if (row.kind < ZRN_COHU_REPLY_ADDRESS || row.kind > ZRN_COHU_REPLY_VIDEO_FORMAT) {
        m_logText << L"<?>";
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    // The 3 stands for the start byte, the device id and the checksum. A frame of 10 bytes with a
    // prefix of 2 has a payload of 5, at raw[4] to raw[8].
    const uint32_t payloadLength = n - 3 - row.prefixLength;
    // A mismatch alone does not reject the reply. It is refused only if its form does not fit the
    // row either; otherwise the mismatch is logged and parsing goes on.
    if (raw[n - 1] != expected) {
        if (!HasFormOfItsRow(row, raw, n, payloadLength)) {
            const std::wstring name(row.name, row.name + std::strlen(row.name));
            ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Reply of %d bytes with a checksum of %02X rather than %02X is not a %S reply",
                    static_cast<int>(n), raw[n - 1], expected, name.c_str());
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        }
        ZRN_LOG(ZRN_LOG_ERROR,
                L"TEMP HACK: Device is returning a Checksum of %02X rather than %02X.  Allowing message to go through!!!!",
                raw[n - 1], expected);
    }

    const ZRN_Status st = ParsePayload(row.kind, row.prefixLength);
    if (st != ZRN_STATUS_OK) return st;

    // The sender's device id is taken over only after the payload was accepted, so a rejected
    // reply leaves the response address as it was. The other parts of the address are kept from
    // the copy made at the top.
    address.SetDeviceId(raw[1]);
    SetResponseAddress(address);
    return ZRN_STATUS_OK;
}

// Expects a frame with the start byte at index 0 and at least prefixLength + 3 bytes, since length
// is unsigned and would wrap below that. Most kinds demand an exact length before touching the
// payload. Some replies depend on the request's message id as well as on the kind.
ZRN_Status ZRN_MessageCohu::ParsePayload(int32_t kind, uint32_t prefixLength) {
    const uint8_t* raw = GetRawBuffer();
    const uint32_t n = GetByteCount();
    const uint8_t* p = raw + 2 + prefixLength;
    const uint32_t length = n - 3 - prefixLength;
    std::wostringstream& log = m_logText;
    const uint32_t id = GetMessageId();
    ZRN_Status st = ZRN_STATUS_OK;

    // Adds a result without logging it, because many kinds log a raw or scaled form that differs
    // from the stored value. addText below does both.
    auto add = [&](uint32_t value) -> ZRN_Status {
        const ZRN_Status s = AddResultUint(value);
        if (s != ZRN_STATUS_OK) return ZRN_FAIL(s);
        return ZRN_STATUS_OK;
    };
    auto addText = [&](const std::wstring& text) -> ZRN_Status {
        const ZRN_Status s = AddResultWString(text);
        if (s != ZRN_STATUS_OK) return ZRN_FAIL(s);
        log << L"<" << text << L">";
        return ZRN_STATUS_OK;
    };
    // Reports unreadable digits as a bad message, whatever status the conversion gave, so the
    // caller sees a malformed reply.
    auto hex = [&](uint32_t offset, uint32_t digits, uint32_t& value) -> ZRN_Status {
        const ZRN_Status s = HexToUint32(reinterpret_cast<const char*>(p + offset), digits, value);
        if (s != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        return ZRN_STATUS_OK;
    };
    auto bad = [&]() { return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD); };
    // The index of a text reply, by the request it answers.
    auto textIndex = [&](uint32_t& index) -> ZRN_Status {
        if (length < 1) return bad();
        if (id == ZRN_MESSID_PRESET_NAME_GET) {
            const int32_t preset = PresetCodeToIndex(p[0]);
            if (preset < 0) return bad();
            index = static_cast<uint32_t>(preset);
        } else if (id == ZRN_MESSID_ID_LINE_TEXT_GET) {
            // Line numbers arrive as '1' to '5' and become 0 to 4, so '3' (51) gives 2. The lower
            // bound is tested first, and anything outside is a bad message.
            if (p[0] < 49 || p[0] - 49 > 4) return bad();
            index = p[0] - 49u;
        } else {
            index = p[0];
        }
        return ZRN_STATUS_OK;
    };

    switch (kind) {
        case ZRN_COHU_REPLY_ADDRESS:
        case ZRN_COHU_REPLY_DECIMAL: {
            // The length must match exactly: an address has three digits, "012" giving 12, and the
            // plain decimal has one.
            const uint32_t digits = kind == ZRN_COHU_REPLY_ADDRESS ? 3 : 1;
            if (length != digits) return bad();
            const int32_t value = ReadDecimal(p, digits);
            log << L"<" << value << L">";
            return add(static_cast<uint32_t>(value));
        }
        case ZRN_COHU_REPLY_ZOOM_FOCUS: {
            if (length != 6) return bad();
            const int32_t z = ReadNibbles(p, 3);
            ZRN_LOG(ZRN_LOG_DEV, L"                 Cohu Zoom = %d (0x%X)", z, static_cast<unsigned>(z));
            // Zoom counts run from 1 to 3971, which is "?83" in the four-bit coding, and map onto
            // 100 up to the camera's own maximum magnification. The result therefore holds
            // hundredths, while the log shows whole units.
            const int32_t zoom = MapRange(z, 1, 3971, 100, ZRN_PelcoDCameraValues::GetMaxZoomMagnification(*this));
            const int32_t focus = ReadNibbles(p + 3, 3);
            log << L"<" << zoom / 100 << L"><" << focus / 100 << L">";
            if ((st = add(static_cast<uint32_t>(zoom))) != ZRN_STATUS_OK) return st;
            return add(static_cast<uint32_t>(focus));
        }
        case ZRN_COHU_REPLY_PAN_TILT: {
            if (length != 8) return bad();
            // Four characters each, sign included, then scaled by 10: "0123" gives 1230 and "-045"
            // gives -450. The cast keeps the bits of a negative angle, so a reader must convert
            // the result back to int32_t.
            const int32_t pan = ReadDecimal(p, 4) * 10;
            const int32_t tilt = ReadDecimal(p + 4, 4) * 10;
            log << L"<" << pan << L"><" << tilt << L">";
            if ((st = add(static_cast<uint32_t>(pan))) != ZRN_STATUS_OK) return st;
            return add(static_cast<uint32_t>(tilt));
        }
        case ZRN_COHU_REPLY_INDEXED_TEXT:
        case ZRN_COHU_REPLY_TEXT: {
            if (length > 25) return bad();
            // A plain text reply also gets an index when it answers a preset name or ID line
            // query, because ValidateResponse compares result 0 with the index that was asked for.
            const bool indexed = kind == ZRN_COHU_REPLY_INDEXED_TEXT || id == ZRN_MESSID_PRESET_NAME_GET ||
                                 id == ZRN_MESSID_ID_LINE_TEXT_GET;
            if (indexed) {
                uint32_t index = 0;
                if ((st = textIndex(index)) != ZRN_STATUS_OK) return st;
                if ((st = add(index)) != ZRN_STATUS_OK) return st;
            }
            // In the indexed kind the first byte is only the index and is cut from the text.
            // textIndex has already refused an empty payload, so length - 1 cannot wrap. In the
            // plain kind the first byte stays in the text even when it also supplied the index.
            if (kind == ZRN_COHU_REPLY_INDEXED_TEXT) return addText(ReadText(p + 1, length - 1));
            return addText(ReadText(p, length));
        }
        case ZRN_COHU_REPLY_MAX_AGC: {
            if (length != 1) return bad();
            // Full-scale defaults that hold unless GetMaxAgcRange changes them. The camera's codes
            // 17 to 56 are mapped onto this range, while the log keeps the raw code.
            int32_t low = 0, high = 255;
            ZRN_PelcoDCameraValues::GetMaxAgcRange(*this, low, high);
            log << L"<" << static_cast<uint32_t>(p[0]) << L">";
            return add(static_cast<uint32_t>(MapRange(p[0], 17, 56, low, high)));
        }
        case ZRN_COHU_REPLY_SHUTTER: {
            if (length != 1) return bad();
            int32_t speed = -1;
            st = ShutterCodeToSpeed(p[0], speed);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            log << L"<" << speed << L">";
            return add(static_cast<uint32_t>(speed));
        }
        case ZRN_COHU_REPLY_TOUR_PRESETS:
        case ZRN_COHU_REPLY_TOUR_DWELLS: {
            // One tour byte and 32 entries, giving 33 results with the tour first. The tour is
            // zero-based in the result and one-based in the log: '1' (49) is stored as 0 and
            // logged as 1.
            if (length != 33) return bad();
            const int32_t tour = static_cast<int32_t>(p[0]) - 49;
            log << L"<Tour=" << tour + 1 << L">";
            if ((st = add(static_cast<uint32_t>(tour))) != ZRN_STATUS_OK) return st;
            // Preset bytes start one higher than dwell bytes. A byte of 17 is preset 0 but dwell
            // 1, and a preset byte of 16 gives -1, stored as 0xFFFFFFFF.
            const int32_t offset = kind == ZRN_COHU_REPLY_TOUR_PRESETS ? 17 : 16;
            for (uint32_t i = 1; i <= 32; ++i) {
                const int32_t value = static_cast<int32_t>(p[i]) - offset;
                log << L"<" << value << L">";
                if ((st = add(static_cast<uint32_t>(value))) != ZRN_STATUS_OK) return st;
            }
            return ZRN_STATUS_OK;
        }
        case ZRN_COHU_REPLY_LATCH_STATUS:
            if (length == 5) {
                log << L"<LatchedStatus>";
                // Result order matters: RunLatchToggle takes exactly five results from a latched
                // status query and hands them on by position. The first three come from the
                // frame's byte 3, the last two from byte 5.
                AddResultBits(3, 0, 1, L"ManualIris");
                AddResultBits(3, 1, 1, L"CameraPower");
                AddResultBits(3, 2, 1, L"ZoomFast");
                AddResultBits(5, 0, 1, L"ManualFocus");
                AddResultBits(5, 2, 1, L"WiperState");
                return ZRN_STATUS_OK;
            }
            if (length == 3) {
                // A latch status cut to the length of an address reply: some units answer the
                // address query so; the address byte is what it tells.
                if (raw[1] != 0 && raw[1] != 255 && raw[2] == 'L' && raw[4] == 'A' && raw[6] == 'X') {
                    log << L"<" << static_cast<uint32_t>(raw[1]) << L"><IncorrectLatchStatusResponseToGetAdr>";
                    return add(raw[1]);
                }
                // A cut status without the expected letters still succeeds, but with no result.
                // RunLatchToggle, wanting five, treats this and the one-result form above as a bad
                // message.
                return ZRN_STATUS_OK;
            }
            return bad();
        case ZRN_COHU_REPLY_HOME_STATUS: {
            if (length != 1) return bad();
            const uint8_t b = p[0];
            // 'I' and a byte that fits no preset give the same result and both succeed; only the
            // log text tells them apart.
            if (b == 'I') {
                log << L"<NotAtPreset>";
                return add(kNotAValue);
            }
            int32_t preset = -1;
            if (b >= 16 && b <= 62)
                preset = b - 16;
            else if (b >= 60 && b <= 112)
                preset = b - 49;
            if (preset < 0) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Invalid preset index in home status response: 0x%02X", b);
                log << L"<InvalidPreset>";
                return add(kNotAValue);
            }
            // Logged one-based, stored zero-based.
            log << L"<Preset" << preset + 1 << L">";
            return add(static_cast<uint32_t>(preset));
        }
        case ZRN_COHU_REPLY_DSP_STATUS: {
            if (length != 32) return bad();
            log << L"<DspStatus>";
            // One row for each result, in result order: WhiteBalance is result 0 and VideoOutLive
            // result 13, so a new row belongs at the end. Offsets count from the start byte. A
            // mask of 15 keeps the low four bits, turning '3' (0x33) into 3; HomeStatus keeps its
            // whole raw byte and is not converted to a preset index.
            struct Field {
                uint32_t offset, shift, mask;
                const wchar_t* name;
            };
            static const Field fields[] = {
                {4, 0, 15, L"WhiteBalance"},  {6, 0, 15, L"Shutter"},       {8, 0, 15, L"WideDynamicRange"},
                {10, 0, 15, L"Day/Night"},    {12, 0, 15, L"DigitalZoom"},   {14, 0, 1, L"ManualIris"},
                {14, 1, 1, L"CameraPower"},   {14, 2, 1, L"ZoomFast"},       {16, 0, 1, L"ManualFocus"},
                {16, 1, 1, L"AutoIntegration"}, {18, 1, 1, L"LowPressure"},  {18, 2, 1, L"VideoLoss"},
                {20, 0, 255, L"HomeStatus"},  {28, 5, 1, L"VideoOutLive"},
            };
            for (const Field& f : fields) AddResultBits(f.offset, f.shift, f.mask, f.name);
            return ZRN_STATUS_OK;
        }
        case ZRN_COHU_REPLY_PRESSURE:
        case ZRN_COHU_REPLY_PRESSURE_NEGATIVE:
            return ParsePressure(kind == ZRN_COHU_REPLY_PRESSURE_NEGATIVE, p, length);
        case ZRN_COHU_REPLY_TEMPERATURE:
        case ZRN_COHU_REPLY_TEMPERATURE_NEGATIVE:
            return ParseTemperature(kind == ZRN_COHU_REPLY_TEMPERATURE_NEGATIVE, p, length);
        case ZRN_COHU_REPLY_SERIAL_NUMBER:
        case ZRN_COHU_REPLY_CLOCK_OR_LOG:
            // Only an upper limit is set, so shorter and even empty texts are accepted.
            if (length > (kind == ZRN_COHU_REPLY_SERIAL_NUMBER ? 7u : 12u + COHU_LOG_MARKER_EXTRA)) return bad();
            return addText(ReadText(p, length));
        case ZRN_COHU_REPLY_WHITE_BALANCE_GAIN: {
            if (length != 4) return bad();
            uint32_t red = 0, blue = 0;
            // Two hexadecimal digits per gain, red first: "1A2B" gives red 26 and blue 43.
            if ((st = hex(0, 2, red)) != ZRN_STATUS_OK) return st;
            if ((st = hex(2, 2, blue)) != ZRN_STATUS_OK) return st;
            log << L"<" << red << L"><" << blue << L">";
            return SetResultUint2(red, blue);
        }
        case ZRN_COHU_REPLY_IRIS_POSITION:
        case ZRN_COHU_REPLY_GAIN_POSITION:
        case ZRN_COHU_REPLY_BRIGHTNESS_POSITION: {
            const uint32_t digits = kind == ZRN_COHU_REPLY_IRIS_POSITION ? 3 : 2;
            if (length != digits) return bad();
            uint32_t value = 0;
            if ((st = hex(0, digits, value)) != ZRN_STATUS_OK) return st;
            log << L"<" << value << L">";
            const int32_t v = static_cast<int32_t>(value);
            // Each control has its own span of camera counts, all brought to 0 to 255. Iris runs
            // from 64 (hex 040) to 3904 (hex F40), gain from 17 to 56, brightness from 0 to 64.
            // The log keeps the unscaled count.
            const int32_t mapped = kind == ZRN_COHU_REPLY_IRIS_POSITION ? MapRange(v, 64, 3904, 0, 255)
                                   : kind == ZRN_COHU_REPLY_GAIN_POSITION ? MapRange(v, 17, 56, 0, 255)
                                                                          : MapRange(v, 0, 64, 0, 255);
            return SetResultUint(static_cast<uint32_t>(mapped));
        }
        case ZRN_COHU_REPLY_CAMERA_DATA: {
            if (length != 34) return bad();
            uint8_t block[17];
            for (uint32_t i = 0; i < 17; ++i) {
                uint32_t value = 0;
                // An unreadable pair becomes 0 instead of failing the reply, so one damaged byte
                // does not lose the other sixteen. This is why the hex helper, which rejects the
                // message, is not used here.
                if (HexToUint32(reinterpret_cast<const char*>(p + 2 * i), 2, value) != ZRN_STATUS_OK) value = 0;
                block[i] = static_cast<uint8_t>(value);
            }
            st = CamDataGet(*this, block, sizeof(block));
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return ZRN_STATUS_OK;
        }
        case ZRN_COHU_REPLY_VIDEO_FORMAT: {
            if (length != 2) return bad();
            uint32_t value = 0;
            if ((st = hex(0, 2, value)) != ZRN_STATUS_OK) return st;
            log << L"<" << value << L">";
            // Still the camera's own code. ValidateResponse translates it through kVideoFormats,
            // since that depends on which request was sent.
            return SetResultUint(value);
        }
        default:
            return bad();
    }
}

// Builds the pressure in tenths from two digits, a point and a digit: "14.7" gives 147, is logged
// as 14.7 and stored as 1470. The negative form gives -1470. Unreadable text is logged and stored
// as 0, yet the call succeeds, so a stored 0 may also mean a bad reading.
ZRN_Status ZRN_MessageCohu::ParsePressure(bool negative, const uint8_t* payload, uint32_t length) {
    // The payload and, where a signed form runs into it, the byte in the checksum position: never
    // past the frame.
    const uint32_t available = length + 1;
    // A position past the checksum byte reads as 0, which is neither a digit nor a point, so a
    // short payload ends in the invalid branch instead of reading outside the frame.
    auto at = [&](uint32_t i) -> uint8_t { return i < available ? payload[i] : 0; };
    const uint8_t c[4] = {at(0), at(1), at(2), at(3)};
    int32_t value = 0;
    if (c[2] == '.' || c[3] == '.') {
        if (negative)
            ZRN_LOG(ZRN_LOG_INFO, L"Cohu - Allowing negative pressure value from response '-%lc%lc%lc%lc'.",
                    Printable(c[0]), Printable(c[1]), Printable(c[2]), Printable(c[3]));
        // A point in the fourth place passes the outer test but fails here, as that place must
        // hold the tenths digit.
        if (IsDigit(c[0]) && IsDigit(c[1]) && IsDigit(c[3])) {
            value = 100 * (c[0] - '0') + 10 * (c[1] - '0') + (c[3] - '0');
            if (negative) value = -value;
        } else {
            ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Invalid pressure returned by camera: '%02X%02X%02X%02X'; setting pressure to 0.",
                    c[0], c[1], c[2], c[3]);
        }
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Invalid pressure returned by camera: '%02X%02X%02X%02X'; setting pressure to 0.",
                c[0], c[1], c[2], c[3]);
    }
    // The remainder of a negative number is negative in C++, so without abs -147 would be logged
    // as "-14.-7".
    m_logText << L"<" << value / 10 << L"." << std::abs(value % 10) << L">";
    const ZRN_Status st = AddResultUint(static_cast<uint32_t>(value * 10));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Reads two digits and stores whole degrees times 100: "25" gives 2500, and the negative form of
// "05" gives -500. As with pressure, the byte after the payload may supply a digit, and unreadable
// text gives 0 with a success status.
ZRN_Status ZRN_MessageCohu::ParseTemperature(bool negative, const uint8_t* payload, uint32_t length) {
    const uint32_t available = length + 1;
    auto at = [&](uint32_t i) -> uint8_t { return i < available ? payload[i] : 0; };
    const uint8_t c[2] = {at(0), at(1)};
    if (negative)
        ZRN_LOG(ZRN_LOG_INFO, L"Cohu - Allowing negative temperature value from response '-%lc%lc'.", Printable(c[0]),
                Printable(c[1]));
    int32_t value = 0;
    if (IsDigit(c[0]) && IsDigit(c[1])) {
        value = 10 * (c[0] - '0') + (c[1] - '0');
        if (negative) value = -value;
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Invalid temperature returned by camera; setting temperature to 0.");
    }
    m_logText << L"<" << value << L">";
    const ZRN_Status st = AddResultUint(static_cast<uint32_t>(value * 100));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Walks all children and keeps the last one visited. The result is null when there are no children
// or when the last is of another type.
ZRN_MessageCohu* ZRN_MessageCohu::LastResponse() {
    ZRN_Message* last = nullptr;
    m_children.ForEach([&](ZRN_Message*& child) { last = child; });
    return dynamic_cast<ZRN_MessageCohu*>(last);
}

// Returns true only if the reply's beginning is known and no row with that beginning belongs to
// this request. An unknown beginning, or a frame too short to compare, gives false, so doubtful
// replies are not dropped here.
bool ZRN_MessageCohu::IsLateReplyOfAnotherQuery(const ZRN_MessageCohu& response) const {
    // Every row whose reply begins as this one does may have given it; it answers this request
    // when one of them is a reply to the request's command. An address reply is always taken:
    // the model read looks for a late one in place of others.
    const uint8_t* reply = response.GetRawBuffer();
    const uint32_t replyLength = response.GetByteCount();
    const uint8_t* request = GetRawBuffer();
    const uint32_t requestLength = GetByteCount();
    if (replyLength < 4 || reply[0] != COHU_START || requestLength < 4 || request[0] != COHU_START) return false;
    bool recognised = false;
    for (size_t i = 0; i < COHU_RESPONSE_COUNT; ++i) {
        const ZRN_CohuResponseRow& row = CohuResponseTable[i];
        // A row without a prefix would match every reply and prove nothing. The length test comes
        // before memcmp so that the comparison stays within the frame, ahead of the checksum.
        if (row.prefixLength == 0 || replyLength < 3u + row.prefixLength ||
            std::memcmp(reply + 2, row.replyPrefix, row.prefixLength) != 0)
            continue;
        recognised = true;
        if (row.kind == ZRN_COHU_REPLY_ADDRESS) return false;
        // Text is compared after the start byte and the device id. A request that differs only in
        // the arguments after its command text still counts as a match; the index check in
        // ValidateResponse tells those apart.
        if (requestLength >= 3u + row.requestLength &&
            std::memcmp(request + 2, row.requestText, row.requestLength) == 0)
            return false;
    }
    return recognised;
}

ZRN_Status ZRN_MessageCohu::ValidateResponse() {
    ZRN_MessageCohu* response = LastResponse();
    if (!response) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // A response that already carries an error has no results worth checking. Success here means
    // only that validation adds no error of its own.
    if (response->GetOwnStatus() != ZRN_STATUS_OK) return ZRN_STATUS_OK;

    // The camera answers each request in turn, a reply marked only by the text it begins with: a
    // reply that answers another command is the late reply of an earlier query (one that timed
    // out), and this request's own is still to come.
    if (IsLateReplyOfAnotherQuery(*response)) {
        const uint8_t* reply = response->GetRawBuffer();
        // Subtracting 3 drops start byte, device id and checksum. It cannot wrap, because
        // IsLateReplyOfAnotherQuery returns true only when both frames have at least 4 bytes.
        const std::string text(reinterpret_cast<const char*>(reply) + 2, response->GetByteCount() - 3);
        const std::string command(reinterpret_cast<const char*>(GetRawBuffer()) + 2, GetByteCount() - 3);
        const std::wstring wideReply(text.begin(), text.end());
        const std::wstring wideCommand(command.begin(), command.end());
        ZRN_LOG(ZRN_LOG_EVENT, L"Cohu - Dropping the late reply \"%S\" to an earlier request while \"%S\" waits",
                wideReply.c_str(), wideCommand.c_str());
        return ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM;
    }

    const uint32_t id = GetMessageId();
    switch (id) {
        case ZRN_MESSID_PRESET_NAME_GET:
        case ZRN_MESSID_ID_LINE_TEXT_GET: {
            uint32_t sent = 0, received = 0;
            ZRN_Status st = GetArgUint(0, sent);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            st = response->GetResultUint(0, received);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // Both indexes are zero-based, and result 0 is the index because ParsePayload adds it
            // ahead of the text. A mismatch gets the same status as a late reply, since it answers
            // an earlier query of the same kind.
            if (sent == received) return ZRN_STATUS_OK;
            if (id == ZRN_MESSID_PRESET_NAME_GET)
                ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Preset name send index does not match receive index: send %u / recv %u",
                        sent + 1, received + 1);
            else
                ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - ID line text send index does not match receive index: send %u / recv %u",
                        sent + 1, received + 1);
            return ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM;
        }
        case ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET: {
            uint32_t code = 0;
            const ZRN_Status st = response->GetResultUint(0, code);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // Replaces the camera's code in the response, so this must run once for each response:
            // code 3 becomes 12, and a second pass would take 12 as a code and turn it into 9.
            if (code >= 1 && code <= 15) {
                response->LogText() << L"<" << kVideoFormats[code - 1].name << L">";
                return response->SetResultUint(kVideoFormats[code - 1].value);
            }
            ZRN_LOG(ZRN_LOG_INFO, L"Cohu - Unknown video format %d", static_cast<int>(code));
            response->LogText() << L"<" << L"???" << L">";
            return response->SetResultUint(kNotAValue);
        }
        case ZRN_MESSID_EXPOSURE_MODE_GET: {
            uint32_t mode = 0;
            const ZRN_Status st = response->GetResultUint(0, mode);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // Modes 1 to 9 become 0 to 8. A mode outside that range is logged and left as
            // received, unlike an unknown video format, which becomes 0xFFFFFFFF.
            if (mode >= 1 && mode <= 9) return response->SetResultUint(mode - 1);
            ZRN_LOG(ZRN_LOG_INFO, L"Cohu - Unknown exposure mode %d", static_cast<int>(mode));
            return ZRN_STATUS_OK;
        }
        default:
            return ZRN_STATUS_OK;
    }
}
