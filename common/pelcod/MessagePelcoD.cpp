/*
 * Builds Pelco-D request frames from generic operations and turns the replies into results.
 * GenerateRawSendBuffer wraps the four bytes of WriteCommand in start byte, address and checksum.
 * While the reply arrives, CalculateMinBytesToReadForResponse looks at the sent frame to tell
 * which reply form to expect, and leaves the request's checksum sum in a thread-local variable.
 * ParseRawReadBufferForAResponse checks against that sum, so it has to run on the same thread
 * afterwards. Requests coming in from a link are framed separately by
 * CalculateMinBytesToReadForNextMessage. Message objects are taken from a shared pool and go back
 * to it.
 */
#include "pelcod/MessagePelcoD.h"
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include "comm/MessageFactory.h"
#include "comm/ObjectPool.h"
#include "camera/Camera.h"
#include "camera/DeviceSideFeed.h"
#include "core/LogSite.h"
#include "pelcod/CameraDataBlock.h"
#include "pelcod/MessageSequencePelcoD.h"
#include "pelcod/PelcoDCameraValues.h"

ZRN_SOURCE_FILE();

namespace {

ZRN_ObjectPool<ZRN_MessagePelcoD>& Pool() {
    // A function-local static is built on first use, and the language makes that first use
    // thread-safe.
    static ZRN_ObjectPool<ZRN_MessagePelcoD> pool(L"MsgPelcoD");
    return pool;
}

// The checksum base of the request whose reply this thread is reading. The transport thread
// of a link asks the request for the next frame and parses the reply right after, so the base
// set here is always that of the link's own request.
thread_local uint32_t t_replyChecksumBase = 0;

// At least two upper-case hexadecimal digits.
std::wstring Hex2(uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%02X", value);
    return text;
}

// Generic operation ids that the request builder knows.
enum : uint32_t {
    ID_PAN_SET = 32,
    ID_PAN_GET = 33,
    ID_TILT_SET = 48,
    ID_TILT_GET = 49,
    ID_ZOOM_SET = 66,
    ID_ZOOM_TELE = 68,
    ID_ZOOM_WIDE = 69,
    ID_ZOOM_STOP = 70,
    ID_MAGNIFICATION_GET = 71,
    ID_MAX_DIGITAL_ZOOM_SET = 72,
    ID_IRIS_OPEN = 80,
    ID_IRIS_CLOSE = 81,
    ID_IRIS_STOP = 82,
    ID_AUTO_IRIS_SET = 83,
    ID_FOCUS_FAR = 96,
    ID_FOCUS_NEAR = 97,
    ID_FOCUS_STOP = 98,
    ID_AUTO_FOCUS_SET = 99,
    ID_PRESET_SAVE = 128,
    ID_PRESET_GOTO = 129,
    ID_TOUR_START = 146,
    ID_TOUR_STOP = 147,
    ID_BRIGHTNESS_SET = 170,
    ID_CAMERA_POWER_SET = 172,
    ID_WHITE_BALANCE_SET = 176,
    ID_WHITE_BALANCE_GET = 177,
    ID_MAX_AGC_SET = 188,
    ID_SHUTTER_SPEED_SET = 190,
    ID_DAY_NIGHT_SET = 196,
    ID_VIDEO_FORMAT_GET = 220,
    ID_ON_SCREEN_MENU_SET = 223,
    ID_WHITE_BALANCE_GAIN_GET = 227,
    ID_EXPOSURE_MODE_SET = 230,
    ID_DEFOG_SET = 241,
    ID_WDR_SET = 243,
    ID_SLOW_SHUTTER_SET = 245,
    ID_ZOOM_SPEED_SET = 247,
    ID_CAMERA_PRESET_SAVE = 251,
    ID_CAMERA_PRESET_LOAD = 252,
    ID_CAMERA_PRESET_RESET = 253,
};

// Shutter denominators and their Pelco-D codes, in table order.
const uint32_t kShutterDenominators[] = {2, 4, 8, 15, 30, 60, 120, 180, 250, 500, 1000, 2000, 4000, 10000, 30000};
// Paired by index with the denominators above: 60 and code 6 both stand at index 5.
const uint32_t kShutterCodes[] = {1, 2, 3, 4, 5, 6, 9, 10, 11, 13, 15, 17, 19, 20, 21};

const wchar_t* const kExposureNames[] = {L"Auto",        L"Manual",    L"ShutterPriority",
                                         L"IrisPriority", L"BrightnessPriority", L"SpotAuto",
                                         L"ProgramAE01",  L"ProgramAE02", L"ProgramAE03"};

// These single-value queries have no frame of their own here. WriteCommand turns each into the one
// camera data query, whose reply carries all the image settings at once.
bool IsCameraDataQuery(uint32_t id) {
    switch (id) {
        case 73: case 84: case 100: case 171: case 173: case 189: case 191: case 197: case 229: case 232:
        case 233: case 239: case 240: case 242: case 244: case ZRN_MessagePelcoD::ZRN_MESSID_PELCOD_CAMERA_DATA:
            return true;
        default:
            return false;
    }
}

// These ids also have Unsupported rows in RegisterFactoryRows; this second test stops a message
// that carries one of them all the same.
bool IsUnsupportedOperation(uint32_t id) {
    switch (id) {
        case 131: case 145: case 175: case 181: case 182: case 183: case 184: case 185: case 187: case 192:
        case 193: case 194: case 195: case 199:
            return true;
        default:
            return false;
    }
}

}  // namespace

ZRN_MessagePelcoD::ZRN_MessagePelcoD() { m_logText << L"<PelcoD>"; }

ZRN_MessagePelcoD::~ZRN_MessagePelcoD() = default;

// Takes a pooled object first and allocates only when the pool gives none. The id is ignored
// because one class serves all these operations; WriteCommand tells them apart later.
ZRN_Status ZRN_MessagePelcoD::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = nullptr;
    ZRN_MessagePelcoD* message = Pool().Get();
    if (!message) message = new (std::nothrow) ZRN_MessagePelcoD;
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

// Safe to call repeatedly and from several threads: the rows are registered once, and later
// callers get the status of that first attempt, a failure included.
ZRN_Status ZRN_MessagePelcoD::RegisterFactoryRows() {
    static std::once_flag once;
    static ZRN_Status result = ZRN_STATUS_OK;
    std::call_once(once, [] {
        ZRN_DeviceSideFeed::RegisterProtocol(ZRN_PROTOCOL_PELCOD, ZRN_MESSID_PELCOD_RAW, ZRN_MESSID_PELCOD_RAW);
        using F = ZRN_MessageFactory;
        constexpr ZRN_eMessageId kSerialInstall = 0x8002;
        const int32_t p = ZRN_PROTOCOL_PELCOD;
        auto codec = &ZRN_MessagePelcoD::Create;
        auto sequence = &ZRN_MessageSequencePelcoD::Create;
        // Rows with the sequence creator make a ZRN_MessageSequencePelcoD for the id, rows with
        // the codec creator a message of this class. An operation added to WriteCommand must also
        // be reachable through a codec row.
        const ZRN_MessageFactoryRow rows[] = {
            F::Create(ZRN_MessageFactoryRow::ZRN_DIRECT, ZRN_MESSID_PELCOD_RAW, ZRN_MESSID_PELCOD_RAW, codec),
            F::Create(p, 16, 17, sequence),
            F::Create(p, 112, 112, sequence),
            F::Create(p, 130, 130, sequence),
            F::Create(p, 144, 144, sequence),
            F::Create(p, 207, 207, sequence),
            F::Create(p, 210, 210, sequence),
            F::Create(p, 224, 224, sequence),
            F::Create(p, 228, 228, sequence),
            F::Create(p, 246, 246, sequence),
            F::Create(p, 249, 249, sequence),
            F::Unsupported(p, 18, 18),
            F::Unsupported(p, 131, 132),
            F::Unsupported(p, 145, 145),
            F::Unsupported(p, 174, 175),
            F::Unsupported(p, 181, 185),
            F::Unsupported(p, 187, 187),
            F::Unsupported(p, 192, 195),
            F::Unsupported(p, 199, 205),
            F::Unsupported(p, 208, 209),
            F::Unsupported(p, 211, 218),
            F::Unsupported(p, 222, 222),
            F::Unsupported(p, 231, 231),
            F::Unsupported(p, 234, 238),
            F::Unsupported(p, 248, 248),
            F::Unsupported(p, 250, 250),
            F::Unsupported(p, 0x2008, 0x2008),
            F::Create(p, 72, 73, codec, 50),
            F::Create(p, 84, 84, codec, 40),
            F::Create(p, 100, 100, codec, 40),
            F::Create(p, 171, 171, codec, 40),
            F::Create(p, 173, 173, codec, 40),
            F::Create(p, 188, 189, codec, 40),
            F::Create(p, 191, 191, codec, 40),
            F::Create(p, 196, 197, codec, 40),
            F::Create(p, 229, 229, codec, 40),
            F::Create(p, 244, 245, codec, 40),
            F::Create(p, 186, 186, sequence, 21),
            F::Create(p, 220, 220, codec, 20),
            F::Create(p, 221, 221, sequence, 20),
            F::Create(p, 239, 239, codec, 47),
            F::Create(p, 240, 240, codec, 41),
            F::Create(p, 242, 243, codec, 42),
            F::Create(p, 247, 247, codec, 51),
            F::Create(p, 251, 253, codec, 53),
            // Every other id, but the serial install of the maker's camera (0x8002), which its own
            // protocol registers for Pelco-D links.
            F::Create(p, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, kSerialInstall - 1, codec),
            F::Create(p, kSerialInstall + 1, ZRN_MessageFactoryRow::ZRN_ANY_LAST, codec),
        };
        result = F::Register(rows, sizeof(rows) / sizeof(rows[0]));
    });
    return result;
}

// Gives the extra waiting time for slow operations. The answer depends on the current id: a query
// such as 171 gets 0 until WriteCommand has changed its id to the camera data query, and 1000
// after that.
uint32_t ZRN_MessagePelcoD::GetExtraTimeout() {
    switch (GetMessageId()) {
        case ID_PAN_SET:
        case ID_TILT_SET:
        case ID_PRESET_SAVE:
            return 4000;
        case ID_PAN_GET:
            return 500;
        case ID_ZOOM_SET:
        case ID_PRESET_GOTO:
            return 10000;
        case ZRN_MESSID_PELCOD_EXTENDED: {
            uint32_t command = 0;
            // Argument 0 is the command of an extended message; without it no extra time is given
            // and the failure is recorded, but the caller just sees 0.
            if (GetArgUint(0, command) != ZRN_STATUS_OK) {
                ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
                return 0;
            }
            return command == 0x15 ? 2000 : 0;
        }
        case ZRN_MESSID_PELCOD_CAMERA_DATA:
            return 1000;
        default:
            return 0;
    }
}

// Brings a reused object back to the state the constructor gives it. If the base class fails, the
// fields of this class keep their old contents.
ZRN_Status ZRN_MessagePelcoD::Reset() {
    const ZRN_Status st = ZRN_MessagePhysical::Reset();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ClearLogText();
    m_logText << L"<PelcoD>";
    SetTextProtocol(false);
    m_command1 = 0;
    m_command2 = 0;
    m_data1 = 0;
    m_data2 = 0;
    m_checksum = 0;
    // Cleared so that a raw message, for which GenerateRawSendBuffer sets no sum, does not inherit
    // the one of an earlier request.
    m_replyChecksumBase = 0;
    return ZRN_STATUS_OK;
}

// The children are released first, because once the object is back in the pool another caller may
// take it. The message must not be touched after this call.
ZRN_Status ZRN_MessagePelcoD::ReturnToPool() {
    ReleaseChildren();
    ZRN_MessagePelcoD* self = this;
    return Pool().Return(self);
}

// Finds the start of the next incoming request and reports how many bytes it still lacks. Bytes
// before a start byte are dropped from the buffer, so the count can shrink. An empty buffer asks
// for 7.
ZRN_Status ZRN_MessagePelcoD::CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                     uint32_t& bytesNeeded, uint32_t& minimumLength) {
    bytesNeeded = 0;
    minimumLength = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    bool passThrough = false;
    if (ZRN_PelcoDCameraValues::GetPassThrough(*this)) {
        const int32_t type = ZRN_PelcoDCameraValues::GetBlockCameraType(*this);
        // With pass-through on and one of these block camera types, 0x81 is accepted as a second
        // kind of start byte beside 0xFF.
        passThrough = type == 1 || type == 2 || type == 3 || type == 9 || type == 255;
    }
    for (;;) {
        uint32_t start = 0;
        while (start < count && buffer[start] != 0xFF && !(passThrough && buffer[start] == 0x81)) ++start;
        if (start > 0) ThrowAwayBuffer(IsTextProtocol(), buffer, count, start);
        // Leaves the loop when there are too few bytes for a checksum or when the frame starts
        // with 0x81, which is not checked here.
        if (count < 7 || buffer[0] != 0xFF) break;
        // The start byte is left out of the sum: FF 01 00 51 00 00 must be followed by 52.
        const uint32_t sum = (buffer[1] + buffer[2] + buffer[3] + buffer[4] + buffer[5]) % 256u;
        if (sum == buffer[6]) break;
        // A frame whose checksum fails may have begun at a stray 0xFF: the scan goes on one byte
        // later, as a Pelco-D receiver does, so that a frame right behind it is not lost.
        ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Checksum %02X of a request is not %02X; looking for the next start one byte on",
                static_cast<unsigned>(buffer[6]), sum);
        ThrowAwayBuffer(IsTextProtocol(), buffer, count, 1);
    }
    // A frame starting with 0x81 is asked for with 3 bytes at first, a Pelco-D frame with its full
    // 7.
    const uint32_t expected = (passThrough && count > 0 && buffer[0] == 0x81) ? 3 : 7;
    bytesNeeded = expected > count ? expected - count : 0;
    minimumLength = expected;
    return ZRN_STATUS_OK;
}

// Runs on the request, not on the reply: the buffer holds the incoming bytes, while this message's
// own buffer still holds the frame that was sent. That frame must not be cleared before the reply
// is complete.
ZRN_Status ZRN_MessagePelcoD::CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count,
                                                                  int32_t& bytesNeeded, uint32_t& total) {
    bytesNeeded = 0;
    total = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);

    // The reply form follows from the request in this message's own buffer.
    uint32_t expected = 0;
    uint32_t code = 0;
    const uint8_t* request = GetRawBuffer();
    const uint32_t requestLength = GetByteCount();
    if (requestLength == 7) {
        // Four bytes is the general reply, used for the set operations too. An odd second command
        // byte marks an extended command, and just the queries listed below get a longer answer. A
        // pan query 0x51 thus waits for 7 bytes with code 0x59.
        expected = 4;
        if (request[3] & 1) {
            switch (request[2] * 256u + request[3]) {
                case 0x45:
                    // The configuration byte comes as answer 0x47; the model text has no code.
                    expected = request[5] == 0x45 ? 7 : 18;
                    if (request[5] == 0x45) code = 0x47;
                    break;
                case 0x51: expected = 7; code = 0x59; break;
                case 0x53: expected = 7; code = 0x5B; break;
                case 0x55: expected = 7; code = 0x5D; break;
                case 0x61: expected = 7; code = 0x63; break;
                case 0x81: expected = 7; code = 0x83; break;
                // The camera data reply has no answer code to look for, so its start is found by
                // the 0xFF alone.
                case 0xA1: expected = 7; code = 0xB1; break;
                case 0xA3: expected = 7; code = 0xB3; break;
                case 0xA5: expected = 20; break;
                default: break;
            }
        }
    } else if (requestLength != 0) {
        // A raw message may have any length and then expects the general reply. For other ids a
        // length other than 7 is an error, though the outputs are filled in as for a four-byte
        // reply.
        if (GetMessageId() != ZRN_MESSID_PELCOD_RAW) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Message Length of %d not supported", static_cast<int>(requestLength));
            bytesNeeded = 4 - static_cast<int32_t>(count);
            total = 4;
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
        expected = 4;
    }

    // Junk in front of the reply goes; with an expected answer code, a start byte that is not
    // followed by that code is junk too (unless too few bytes follow to tell).
    uint32_t i = 0;
    for (; i < count; ++i) {
        if (buffer[i] != 0xFF) continue;
        // At least five remaining bytes keep the two reads below inside the buffer. For a pan
        // query, FF FF 01 00 59 23 28 loses its first byte: behind the first FF the code is not in
        // place, behind the second it is.
        if (code == 0 || count - i < 5) break;
        if (buffer[i + 2] == 0x00 && buffer[i + 3] == code) break;
    }
    if (i > 0) ThrowAwayBuffer(IsTextProtocol(), buffer, count, i);

    // The reply is parsed by a message that did not build the request, so the sum is handed over
    // through the thread and not through the member.
    t_replyChecksumBase = m_replyChecksumBase;
    // Signed on purpose: the value is negative when the buffer already holds more than the
    // expected reply, and after an empty request, where nothing is expected.
    bytesNeeded = static_cast<int32_t>(expected) - static_cast<int32_t>(count);
    total = expected;
    return ZRN_STATUS_OK;
}

// Adapts the reply calculation to unsigned outputs: a surplus of bytes becomes 0 needed. Both
// outputs are set before the status is tested, so they are valid on failure as well.
ZRN_Status ZRN_MessagePelcoD::ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                              uint32_t& frameLength) {
    int32_t needed = 0;
    uint32_t total = 0;
    const ZRN_Status st = CalculateMinBytesToReadForResponse(buffer, count, needed, total);
    bytesNeeded = needed > 0 ? static_cast<uint32_t>(needed) : 0;
    frameLength = total;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Builds the complete frame: a pan query to device 1 becomes FF 01 00 51 00 00 52. A raw message
// already holds its bytes and is left as it is.
ZRN_Status ZRN_MessagePelcoD::GenerateRawSendBuffer() {
    if (GetMessageId() == ZRN_MESSID_PELCOD_RAW) return ZRN_STATUS_OK;

    ClearRawBuffer();
    ZRN_Status st = WriteUint8(0xFF);
    if (st == ZRN_STATUS_OK) st = WriteUint8(static_cast<uint32_t>(GetAddress().GetDeviceId()));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    bool sendFrame = true;
    st = WriteCommand(sendFrame);
    if (st != ZRN_STATUS_OK || !sendFrame) {
        // Nothing goes on the line for an operation that has no frame: a start byte and an
        // address alone are no request that a camera could answer.
        ClearRawBuffer();
        // Returned as it is, because WriteCommand has already passed its failures through
        // ZRN_FAIL.
        if (st != ZRN_STATUS_OK) return st;
        SetResponseCount(0);
        return ZRN_STATUS_OK;
    }

    uint32_t sum = 0;
    const uint8_t* raw = GetRawBuffer();
    // Starts at 1, since the checksum does not cover the 0xFF.
    for (uint32_t i = 1; i < GetByteCount(); ++i) sum += raw[i];
    st = WriteUint8(sum & 0xFF);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The whole sum is kept, not just its low byte; CheckReplyChecksum cuts it to eight bits after
    // adding the reply's bytes.
    m_replyChecksumBase = sum;
    return ZRN_STATUS_OK;
}

// Writes the four bytes between address and checksum: two command bytes, then two data bytes. On
// success with sendFrame set, exactly these four must have been written, because the reply
// calculation relies on a frame of 7. Each operation adds its tag to the trace text.
ZRN_Status ZRN_MessagePelcoD::WriteCommand(bool& sendFrame) {
    sendFrame = true;
    const uint32_t id = GetMessageId();
    uint32_t arg = 0;
    // Every operation below that takes an argument reads argument 0 first.
    auto readArg = [&]() -> ZRN_Status {
        const ZRN_Status st = GetArgUint(0, arg);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    };
    // Takes command and data as separate halves; w32 takes them as one word. w16(0x51, 0) and
    // w32(0x00510000) give the same bytes, high byte first.
    auto w16 = [&](uint32_t command, uint32_t data) -> ZRN_Status {
        ZRN_Status st = WriteUint16(command);
        if (st == ZRN_STATUS_OK) st = WriteUint16(data);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    };
    auto w32 = [&](uint32_t word) -> ZRN_Status {
        const ZRN_Status st = WriteUint32(word);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    };

    if (IsCameraDataQuery(id)) {
        // The id is replaced for good, so that later steps such as GetExtraTimeout treat the
        // message as the camera data query.
        SetMessageId(ZRN_MESSID_PELCOD_CAMERA_DATA);
        m_logText << L"<CameraDataGet>";
        return w16(0xA5, 0);
    }
    if (IsUnsupportedOperation(id)) {
        ZRN_LOG(ZRN_LOG_DEV, L"Message %d (0x%X) not supported by Pelco D", static_cast<int>(id), id);
        // No tries are left, because repeating an operation that has no frame could not succeed.
        SetMaxTries(0);
        return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }

    ZRN_Status st = ZRN_STATUS_OK;
    switch (id) {
        case ID_PAN_SET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            const int64_t signedArg = static_cast<int32_t>(arg);
            // Wraps any angle into 0 to 35999. The remainder of a negative number is negative in
            // C++, hence the added turn: -4500 becomes 31500, and 36000 becomes 0.
            const uint32_t p = static_cast<uint32_t>(((signedArg % 36000) + 36000) % 36000);
            m_logText << L"<PanSet><" << p << L">";
            return w16(0x4B, p);
        }
        case ID_PAN_GET:
            m_logText << L"<PanGet>";
            return w32(0x00510000);
        case ID_TILT_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            m_logText << L"<TiltSet><" << arg << L">";
            return w16(0x4D, arg);
        case ID_TILT_GET:
            m_logText << L"<TiltGet>";
            return w32(0x00530000);
        case ID_ZOOM_SET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            const int32_t maximum = ZRN_PelcoDCameraValues::GetMaxZoomMagnification(*this);
            if (maximum <= 0) {
                // Without the camera's zoom range there is no scale for the position.
                ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Zoom set without a maximum magnification (%d)", maximum);
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            // Scales the magnification to 0 to 65535 in 64 bits, as the product would overflow 32.
            // With a maximum of 2000, 1000 gives 32767.
            uint64_t z = static_cast<uint64_t>(arg) * 65535u / static_cast<uint64_t>(maximum);
            // This is magnification 100 on the same scale. With a maximum of 2000 it is 3276, so a
            // request for 50, which would give 1638, is raised to it.
            const uint64_t minimum = 6553500u / static_cast<uint64_t>(maximum);
            if (z > 65535) {
                ZRN_LOG(ZRN_LOG_DEV, L"Limiting PelcoDZoom(%d) to MaxPelcoDZoom(%d)", static_cast<int>(z), 65535);
                z = 65535;
            }
            if (z < minimum) {
                ZRN_LOG(ZRN_LOG_DEV, L"Limiting PelcoDZoom(%d) to MinPelcoDZoom(%d)", static_cast<int>(z),
                        static_cast<int>(minimum));
                z = minimum;
            }
            m_logText << L"<ZoomSet><" << arg << L">";
            return w16(0x4F, static_cast<uint32_t>(z));
        }
        case ID_ZOOM_TELE:
            m_logText << L"<ZoomTele>";
            return w32(0x00200000);
        case ID_ZOOM_WIDE:
            m_logText << L"<ZoomWide>";
            return w32(0x00400000);
        case ID_ZOOM_STOP:
            m_logText << L"<ZoomStop>";
            // The stop of zoom, iris and focus is the same all-zero command, so the camera cannot
            // tell from the frame which of them was meant.
            return w32(0);
        case ID_MAGNIFICATION_GET:
            m_logText << L"<MagnificationGet>";
            return w32(0x00610000);
        case ID_MAX_DIGITAL_ZOOM_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // 100 selects the first frame and any other value the second. Both use command 3, the
            // one for saving presets, with numbers 0x57 and 0x56; saving preset index 86 gives the
            // same frame as 1X.
            if (arg == 100) {
                m_logText << L"<MaxDigitalZoomSet><1X>";
                return w32(0x00030057);
            }
            m_logText << L"<MaxDigitalZoomSet><12X>";
            return w32(0x00030056);
        case ID_IRIS_OPEN:
            m_logText << L"<IrisOpen>";
            return w32(0x02000000);
        case ID_IRIS_CLOSE:
            m_logText << L"<IrisClose>";
            return w32(0x04000000);
        case ID_IRIS_STOP:
            m_logText << L"<IrisStop>";
            return w32(0);
        case ID_AUTO_IRIS_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            m_logText << (arg != 0 ? L"<AutoIris>" : L"<ManualIris>");
            return w32(arg != 0 ? 0x002D0001 : 0x002D0002);
        case ID_FOCUS_FAR:
            m_logText << L"<FocusFar>";
            return w32(0x00800000);
        case ID_FOCUS_NEAR:
            m_logText << L"<FocusNear>";
            return w32(0x01000000);
        case ID_FOCUS_STOP:
            m_logText << L"<FocusStop>";
            return w32(0);
        case ID_AUTO_FOCUS_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            m_logText << (arg != 0 ? L"<AutoFocus>" : L"<ManualFocus>");
            return w32(arg != 0 ? 0x002B0001 : 0x002B0002);
        case ID_PRESET_SAVE:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            m_logText << L"<SavePreset><" << arg + 1 << L">";
            // Preset and pattern indexes count from 0 here and from 1 on the line, so index 0 is
            // sent as 1.
            return w16(0x03, arg + 1);
        case ID_PRESET_GOTO:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            m_logText << L"<GotoPreset><" << arg + 1 << L">";
            return w16(0x07, arg + 1);
        case ID_TOUR_START:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            m_logText << L"<RunPattern><" << arg + 1 << L">";
            return w16(0x23, arg + 1);
        case ID_TOUR_STOP:
            m_logText << L"<StopPattern>";
            return w32(0x00000200);
        case ID_BRIGHTNESS_SET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            int32_t low = 0, high = 0;
            ZRN_PelcoDCameraValues::GetBrightnessRange(*this, low, high);
            // The mask keeps the mapped value in the low data byte, so it cannot alter the 4 that
            // is added in the high one.
            const uint32_t b = static_cast<uint32_t>(
                                   MapRange(static_cast<int32_t>(arg), 0, 255, low, high)) &
                               0xFF;
            m_logText << L"<Brightness=" << arg << L">";
            return w16(0x71, 0x0400 + b);
        }
        case ID_CAMERA_POWER_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            m_logText << L"<SetCameraPower=" << (arg == 1 ? L"On>" : L"Off>");
            // On and off differ in the top bit of the first command byte; any argument but 1
            // switches off.
            return w32(arg == 1 ? 0x88000000 : 0x08000000);
        case ID_WHITE_BALANCE_SET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            const wchar_t* name = nullptr;
            uint32_t code = 0;
            // Maps the generic mode to the line code, as BuildCameraDataBlock does. Modes 8 and 9
            // share code 8 and differ just in the trace; ParseWhiteBalanceMode reads that code
            // back as 8. An unknown mode is refused and not replaced by automatic.
            switch (arg) {
                case 1: name = L"Manual"; code = 5; break;
                case 7: name = L"Auto"; code = 1; break;
                case 8: name = L"AutoSodiumVapor"; code = 8; break;
                case 9: name = L"AutoMercuryVapor"; code = 8; break;
                case 10: name = L"ManualOneShot"; code = 6; break;
                case 11: name = L"AutoFixedSodiumVapor"; code = 9; break;
                case 12: name = L"AutoOutdoor"; code = 3; break;
                case 13: name = L"AutoIndoor"; code = 2; break;
                case 14: name = L"AutoOutdoorSunriseSunsetPriority"; code = 7; break;
                case 15: name = L"AutoTracingWhiteMode"; code = 4; break;
                default:
                    ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unknown white balance mode %d", static_cast<int>(arg));
                    return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            m_logText << L"<WhiteBalance=" << name << L">";
            return w16(0x33, code);
        }
        case ID_WHITE_BALANCE_GET:
            m_logText << L"<WhiteBalanceModeGet>";
            return w16(0xA1, 0);
        case ID_MAX_AGC_SET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // The wide range is set as a starting point before the model's own range is asked for.
            // The argument is then reduced to the 0 to 15 of the line.
            int32_t low = 0, high = 255;
            ZRN_PelcoDCameraValues::GetMaxAgcRange(*this, low, high);
            const uint32_t g =
                static_cast<uint32_t>(MapRange(static_cast<int32_t>(arg), low, high, 0, 15)) &
                0xFF;
            m_logText << L"<MaxAGCSet=" << arg << L">";
            return w16(0x2F, 0x0400 + g);
        }
        case ID_SHUTTER_SPEED_SET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // Automatic has its own form with 1 in the high data byte. A fixed speed has 4 there
            // and the code in the low byte: 60 becomes 0x0406.
            if (arg == 0) {
                m_logText << L"<ShutterSpeed=Auto>";
                return w16(0x6F, 0x0100);
            }
            for (size_t i = 0; i < sizeof(kShutterDenominators) / sizeof(kShutterDenominators[0]); ++i) {
                if (kShutterDenominators[i] != arg) continue;
                m_logText << L"<ShutterSpeed=1/" << arg << L">";
                return w16(0x6F, 0x0400 + kShutterCodes[i]);
            }
            ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown shutter speed %d", static_cast<int>(arg));
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        }
        case ID_DAY_NIGHT_SET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            static const wchar_t* const names[] = {L"Auto", L"Day", L"Night"};
            // The line counts the other way round: automatic is 3, day 2 and night 1, placed in
            // the high data byte, so night is sent as 0x0100.
            static const uint32_t values[] = {3, 2, 1};
            if (arg > 2) {
                ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unknown day/night mode %d", static_cast<int>(arg));
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            m_logText << L"<DayNightModeSet=" << names[arg] << L">";
            return w16(0x7B, values[arg] * 256);
        }
        case ID_VIDEO_FORMAT_GET:
            m_logText << L"<VideoOutputFormatGet>";
            return w16(0x81, 0);
        case ID_ON_SCREEN_MENU_SET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            if (arg == 1) {
                m_logText << L"<ShowOnScreenMenu>";
                return w32(0x0003005F);
            }
            // Hiding the menu uses the same frame as focus far. It is sent just when the menu is
            // recorded as shown; with no menu open it would be a focus command.
            if (ZRN_PelcoDCameraValues::GetOnScreenMenu(*this) != 0) {
                m_logText << L"<HideOnScreenMenu>";
                return w32(0x00800000);
            }
            // The menu is hidden already: nothing to send.
            m_logText << L"<HideOnScreenMenu><Ignoring>";
            SetMaxTries(0);
            sendFrame = false;
            return ZRN_STATUS_OK;
        }
        case ID_WHITE_BALANCE_GAIN_GET:
            m_logText << L"<WhiteBalanceGainGet>";
            return w16(0xA3, 0);
        case ID_EXPOSURE_MODE_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // Modes 0 to 8 are accepted and sent as 1 to 9; the test also keeps the name lookup
            // inside its table.
            if (arg > 8) {
                ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unknown exposure mode %d", static_cast<int>(arg));
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            m_logText << L"<ExposureMode=" << kExposureNames[arg] << L">";
            return w16(0x69, arg + 1);
        case ID_DEFOG_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            if (arg > 1) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown defog mode %d", static_cast<int>(arg));
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            m_logText << L"<DefogMode=" << (arg ? L"On" : L"Off") << L">";
            return w16(0xA7, arg);
        case ID_WDR_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            if (arg > 1) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown WideDynamicRange mode %d", static_cast<int>(arg));
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            m_logText << L"<WideDynamicRangeMode=" << (arg ? L"On" : L"Off") << L">";
            return w16(0xA9, 0x0100 + arg);
        case ID_SLOW_SHUTTER_SET:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            if (arg > 1) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown slow shutter mode %d", static_cast<int>(arg));
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            m_logText << L"<SlowShutterMode=" << (arg ? L"Manual" : L"Auto") << L">";
            return w16(0x37, arg ? 0x0200 : 0x0100);
        case ID_ZOOM_SPEED_SET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            const int64_t signedArg = static_cast<int32_t>(arg);
            // The sign is dropped, as the frame carries no direction. Working in 64 bits lets the
            // smallest 32-bit number be negated without overflow.
            const int64_t magnitude = signedArg < 0 ? -signedArg : signedArg;
            // Scales the speed to steps: 32768 gives 1 and 65536 gives 3. The frame carries the
            // remainder by 4, while the trace shows the step before that.
            const uint32_t s = static_cast<uint32_t>((magnitude * 3) / 65536);
            m_logText << L"<ZoomSpeedSet><" << s << L">";
            return w16(0x25, s % 4);
        }
        case ID_CAMERA_PRESET_SAVE:
        case ID_CAMERA_PRESET_LOAD:
        case ID_CAMERA_PRESET_RESET: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // The index must lie below the model's preset count, so a model with none refuses all
            // three operations.
            if (arg >= ZRN_PelcoDCameraValues::GetCameraPresetCount(*this)) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            // The action goes in the high data byte and the one-based preset in the low one:
            // loading index 0 is sent as 0x0201.
            const uint32_t c = id == ID_CAMERA_PRESET_SAVE ? 1 : id == ID_CAMERA_PRESET_LOAD ? 2 : 0;
            const wchar_t* tag = id == ID_CAMERA_PRESET_SAVE   ? L"<CameraPresetSave><"
                                 : id == ID_CAMERA_PRESET_LOAD ? L"<CameraPresetLoad><"
                                                               : L"<CameraPresetReset><";
            m_logText << tag << arg + 1 << L">";
            return w16(0x87, c * 256 + ((arg + 1) & 0xFF));
        }
        case ZRN_MESSID_PELCOD_COMMAND_WORD:
        case ZRN_MESSID_PELCOD_STANDARD:
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            // The caller supplies all four bytes as one word, which goes out unchanged.
            return w32(arg);
        // Argument 0 is the command and argument 1 the data; if either is missing, the frame is
        // discarded by GenerateRawSendBuffer.
        case ZRN_MESSID_PELCOD_EXTENDED: {
            if ((st = readArg()) != ZRN_STATUS_OK) return st;
            uint32_t data = 0;
            st = GetArgUint(1, data);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return w16(arg, data);
        }
        default:
            ClearRawBuffer();
            ZRN_LOG(ZRN_LOG_ERROR, L"Pelco D Message %d (0x%X) not recognized", static_cast<int>(id), id);
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
}

// Tells whether the last byte fits the reply. The base is the sum of the request, which some reply
// forms include. The caller must have checked the length first, since the last byte is read before
// the length is looked at.
bool ZRN_MessagePelcoD::CheckReplyChecksum(uint32_t base) {
    const uint8_t* raw = GetRawBuffer();
    const uint32_t n = GetByteCount();
    const uint32_t last = raw[n - 1];
    uint32_t sum = 0;
    switch (n) {
        case 4: {
            // The base already contains the address, so just the alarm byte is added: after a pan
            // query to device 1, whose sum is 0x52, the reply FF 01 00 52 is right.
            if (last == ((base + raw[2]) & 0xFF)) return true;
            // Two other ways of summing are accepted as well, with a trace line, so that cameras
            // using them can still be talked to.
            if (last == ((raw[1] + raw[2]) & 0xFF) || last == ((raw[1] + base + raw[2]) & 0xFF)) {
                ZRN_LOG(ZRN_LOG_DEV, L"Corvane calculated the Checksum wrong");
                return true;
            }
            return false;
        }
        // The seven-byte answer stands on its own and does not include the request: FF 01 00 59 23
        // 28 ends in A5.
        case 7:
            for (uint32_t i = 1; i <= 5; ++i) sum += raw[i];
            return last == (sum & 0xFF);
        case 18: {
            for (uint32_t i = 1; i <= 16; ++i) sum += raw[i];
            if (last == ((base + sum) & 0xFF)) return true;
            // The tolerated form leaves out both the request's sum and the address.
            if (last == ((sum - raw[1]) & 0xFF)) {
                ZRN_LOG(ZRN_LOG_DEV, L"Corvane calculated the Checksum wrong");
                return true;
            }
            return false;
        }
        case 20:
            for (uint32_t i = 1; i <= 18; ++i) sum += raw[i];
            return last == ((base + sum) & 0xFF);
        default:
            return false;
    }
}

// Decodes a complete reply by its length alone. Length, start byte and checksum are tested in this
// order, since the checksum routine needs a valid length. The response address is updated at the
// very end, so a rejected reply leaves it as it was.
ZRN_Status ZRN_MessagePelcoD::ParseRawReadBufferForAResponse() {
    ZRN_Address address = GetResponseAddress();
    ClearArgs();

    const uint32_t n = GetByteCount();
    const uint8_t* raw = GetRawBuffer();
    if (n != 4 && n != 7 && n != 18 && n != 20) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if (raw[0] != 0xFF) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if (!CheckReplyChecksum(t_replyChecksumBase)) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);

    ZRN_Status st = ZRN_STATUS_OK;
    switch (n) {
        case 4:
            // The third byte is the alarm state and becomes the result; 0 means that the request
            // was acknowledged without an alarm.
            SetResultUint(raw[2]);
            if (raw[2] == 0) m_logText << L"<OK>";
            else m_logText << L"<Alarm=" << Hex2(raw[2]) << L">";
            break;
        case 7:
            // Both pairs are read high byte first: 23 28 is 9000.
            st = ParseExtendedAnswer(raw[2] * 256u + raw[3], raw[4] * 256u + raw[5]);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            break;
        case 18: {
            std::wstring model;
            // The text fills bytes 2 to 16, so it has at most 15 characters and needs no closing
            // zero when it uses them all.
            for (uint32_t i = 2; i <= 16 && raw[i] != 0; ++i) model += static_cast<wchar_t>(raw[i]);
            ClearResults();
            st = AddResultWString(model);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_logText << L"<QueryResponse><Adr=" << raw[1] << L"><Model=" << model << L">";
            break;
        }
        case 20:
            m_logText << L"<CameraDataGet><Adr=" << raw[1] << L">";
            // Skips the start byte and address; the 17 bytes end just before the checksum in byte
            // 19.
            st = ParseCameraData(raw + 2, 17);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            break;
        default:
            break;
    }

    address.SetDeviceId(raw[1]);
    SetResponseAddress(address);
    return ZRN_STATUS_OK;
}

// Incoming requests are accepted without being decoded; their bytes stay in the raw buffer.
ZRN_Status ZRN_MessagePelcoD::ParseRawReadBufferForARequest() { return ZRN_STATUS_OK; }

// Nothing is left to test here, as parsing has already refused replies with a wrong length, start
// byte or checksum.
ZRN_Status ZRN_MessagePelcoD::ValidateResponse() { return ZRN_STATUS_OK; }

// Stores the 16-bit value of a seven-byte answer by its code. Positions and magnification are kept
// as sent, without scaling back: a zoom answer stays on the 0 to 65535 scale that the zoom set
// uses.
ZRN_Status ZRN_MessagePelcoD::ParseExtendedAnswer(uint32_t code, uint32_t value) {
    ZRN_Status st = ZRN_STATUS_OK;
    switch (code) {
        case 0x47:
            m_logText << L"<QueryConfigurationByte=" << value << L">";
            return SetResultUint(value);
        case 0x59:
            m_logText << L"<QueryPanResponse=" << value << L">";
            return SetResultUint(value);
        case 0x5B:
            m_logText << L"<QueryTiltResponse=" << value << L">";
            return SetResultUint(value);
        case 0x5D:
            m_logText << L"<QueryZoomResponse=" << value << L">";
            return SetResultUint(value);
        case 0x63:
            m_logText << L"<QueryMagnificationResponse=" << value << L">";
            return SetResultUint(value);
        case 0xB1:
            // For this code and the next two, the value is split again into its two data bytes,
            // because they are separate fields.
            st = ParseWhiteBalanceMode(value / 256, value % 256);
            break;
        case 0xB3:
            st = ParseWhiteBalanceGain(value / 256, value % 256);
            break;
        case 0x83:
            st = ParseVideoOutputFormat(value / 256, value % 256);
            break;
        default:
            m_logText << L"<Response_0x" << Hex2(code) << L"=" << value << L">";
            // An answer with an unlisted code is no error: its value is stored and the code shows
            // up in the trace.
            return SetResultUint(value);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePelcoD::ParseWhiteBalanceMode(uint32_t, uint32_t data2) {
    static const wchar_t* const names[] = {L"Auto",   L"AutoIndoor",    L"AutoOutdoor",
                                           L"AutoTracingWhiteMode", L"Manual", L"ManualOneShot",
                                           L"AutoOutdoorSunriseSunsetPriority", L"AutoSodiumVapor",
                                           L"AutoFixedSodiumVapor"};
    // Paired by index with the names, at code minus one: code 5 gives Manual and result 1.
    static const uint32_t values[] = {7, 13, 12, 15, 1, 10, 14, 8, 11};
    m_logText << L"<WhiteBalanceModeGet><Mode=";
    // An unknown code gives 0, which is no entry of the table; CamDataGet reports automatic in
    // that case.
    uint32_t result = 0;
    if (data2 >= 1 && data2 <= 9) {
        m_logText << names[data2 - 1];
        result = values[data2 - 1];
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unknown white balance mode %d", static_cast<int>(data2));
    }
    m_logText << L">";
    return SetResultUint(result);
}

ZRN_Status ZRN_MessagePelcoD::ParseWhiteBalanceGain(uint32_t red, uint32_t blue) {
    m_logText << L"<WhiteBalanceGainGet><RedGain=" << red << L"><BlueGain=" << blue << L">";
    // Two results in this order, red first: an answer value of 0x8040 gives 128 and 64.
    return SetResultUint2(red, blue);
}

ZRN_Status ZRN_MessagePelcoD::ParseVideoOutputFormat(uint32_t, uint32_t data2) {
    struct Format {
        const wchar_t* name;
        uint32_t value;
    };
    // Indexed by the code minus one: code 1 gives 1080i/60 and result 17.
    static const Format formats[] = {
        {L"1080i/60", 17},   {L"720p/60", 1},     {L"1080i/50", 12}, {L"720p/50", 0},
        {L"1080i/59.94", 15}, {L"720p/59.94", 3}, {L"1080p/30", 10}, {L"720p/30", 4},
        {L"1080p/25", 8},    {L"720p/25", 5},     {L"720p/29.97 (NTSC)", 7}, {L"1080p/29.97", 9},
        {L"1080p/59.94", 14}, {L"1080p/50", 11},  {L"720p/29.97", 6},
    };
    m_logText << L"<VideoOutputFormatGet><Format=";
    // Stays 255 for a code outside 1 to 15; the reply still counts as good.
    uint32_t result = 255;
    if (data2 >= 1 && data2 <= 15) {
        m_logText << formats[data2 - 1].name;
        result = formats[data2 - 1].value;
    } else {
        m_logText << L"???";
        ZRN_LOG(ZRN_LOG_ERROR, L"Pelco-D - Unknown video format %d", static_cast<int>(data2));
    }
    m_logText << L">";
    return SetResultUint(result);
}

ZRN_Status ZRN_MessagePelcoD::ParseCameraData(const uint8_t* data, uint32_t length) {
    // The block's length is checked there, and the values are appended to this message's results.
    return CamDataGet(*this, data, length);
}
