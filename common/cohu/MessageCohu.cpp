// ZRN_MessageCohu: the object, its pool and factory rows, the extra time-out and the framing of
// requests and replies.
#include "cohu/MessageCohu.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include "camera/DeviceSideFeed.h"
#include "camera/MessageIds.h"
#include "cohu/CohuTables.h"
#include "cohu/MessageSequenceCohu.h"
#include "comm/MessageFactory.h"
#include "comm/ObjectPool.h"
#include "core/LogSite.h"
#include "pelcod/PelcoDCameraValues.h"

// Frames Cohu traffic in both directions and supplies the message objects for it. The factory rows
// lead to Create, which takes an object from a pool that ReturnToPool refills. On the device side,
// one scan finds the end of a request from the command table. On the sending side, another scan
// uses the request still held in the raw buffer to work out how long its answer must be. Both
// scans edit the receive buffer in place and are meant to be called again as bytes arrive, and
// m_ackSeen carries the state of an exchange from one call to the next until Reset.
ZRN_SOURCE_FILE();

namespace {

// Built on first use, so registration or an early Create does not depend on the order in which
// static objects are initialised. Create and ReturnToPool must both go through this function to
// share the one pool.
ZRN_ObjectPool<ZRN_MessageCohu>& Pool() {
    static ZRN_ObjectPool<ZRN_MessageCohu> pool(L"MsgCohu");
    return pool;
}

// A checksum is 0x80 OR a four-bit value, so it lies in 0x80 to 0x8F. Neither 7-bit text nor the
// start byte 0xF8 falls in that range, which lets the scans find the end of a frame by looking at
// single bytes.
bool IsChecksumByte(uint8_t b) { return b >= 0x80 && b <= 0x8F; }

// Replies whose text may be shorter than their row allows. Their text is 7-bit, so the first byte
// that is their checksum ends them.
bool EndsAtItsChecksum(int32_t kind) {
    return kind == ZRN_COHU_REPLY_INDEXED_TEXT || kind == ZRN_COHU_REPLY_TEXT || kind == ZRN_COHU_REPLY_CLOCK_OR_LOG ||
           kind == ZRN_COHU_REPLY_SERIAL_NUMBER;
}

// Removes the byte at a position of a receive buffer, without a log line.
void RemoveByteAt(uint8_t* buffer, uint32_t& count, uint32_t position) {
    // A position at or past the end changes nothing, which also covers an empty buffer and keeps
    // the subtraction below from wrapping. With count 5 and position 2, two bytes move down, count
    // becomes 4 and the freed byte at index 4 is cleared.
    if (position >= count) return;
    std::memmove(buffer + position, buffer + position + 1, count - position - 1);
    buffer[--count] = 0;
}

}  // namespace

ZRN_MessageCohu::ZRN_MessageCohu() {
    ClearLogText();
    SetTextProtocol(true);
}

ZRN_MessageCohu::~ZRN_MessageCohu() = default;

ZRN_Status ZRN_MessageCohu::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = nullptr;
    ZRN_MessageCohu* message = Pool().Get();
    // The id argument is ignored, so one creator can serve every codec row. The non-throwing new
    // turns exhausted memory into a status, and out is then still null.
    if (!message) message = new (std::nothrow) ZRN_MessageCohu;
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageCohu::RegisterFactoryRows() {
    static std::once_flag once;
    static ZRN_Status result = ZRN_STATUS_OK;
    // Concurrent callers wait here until the first one has finished, so result is complete when it
    // is read below. A failed registration is kept as well: later calls return the same status and
    // do not try again.
    std::call_once(once, [] {
        ZRN_DeviceSideFeed::RegisterProtocol(ZRN_PROTOCOL_COHU, ZRN_MESSID_COHU, ZRN_MESSID_COHU);
        using F = ZRN_MessageFactory;
        const int32_t p = ZRN_PROTOCOL_COHU;
        auto codec = &ZRN_MessageCohu::Create;
        auto sequence = &ZRN_MessageSequenceCohu::Create;
        // The two open-ended rows at the end leave out only ZRN_MESSID_SERIAL_INSTALL, so their
        // ranges overlap the specific rows above them. An id that needs several exchanges must
        // keep its own sequence row, because the open-ended rows name the plain codec.
        const ZRN_MessageFactoryRow rows[] = {
            F::Create(ZRN_MessageFactoryRow::ZRN_DIRECT, ZRN_MESSID_COHU, ZRN_MESSID_COHU, codec),
            // The operations that take more than one exchange.
            F::Create(p, ZRN_MESSID_MODEL_GET, ZRN_MESSID_DEFAULTS_GET, sequence),
            F::Create(p, ZRN_MESSID_POSITION_LIST_SET, ZRN_MESSID_POSITION_LIST_SET, sequence),
            F::Create(p, ZRN_MESSID_PRESET_SAVE, ZRN_MESSID_PRESET_GOTO, sequence),
            F::Create(p, ZRN_MESSID_TOUR_SET, ZRN_MESSID_TOUR_GET, sequence),
            F::Create(p, ZRN_MESSID_CAMERA_POWER_SET, ZRN_MESSID_CAMERA_POWER_SET, sequence),
            F::Create(p, ZRN_MESSID_IMAGE_STABILIZATION_SET, ZRN_MESSID_IMAGE_STABILIZATION_GET, sequence),
            F::Create(p, ZRN_MESSID_PROTOCOL_SET, ZRN_MESSID_PROTOCOL_SET, sequence),
            F::Create(p, ZRN_MESSID_RESET, ZRN_MESSID_RESET, sequence),
            F::Create(p, ZRN_MESSID_WIPER_SET, ZRN_MESSID_WIPER_SET, sequence),
            F::Create(p, ZRN_MESSID_ON_SCREEN_MENU_COMMAND, ZRN_MESSID_ON_SCREEN_MENU_COMMAND, sequence),
            F::Create(p, ZRN_MESSID_WHITE_BALANCE_GAIN_SET, ZRN_MESSID_WHITE_BALANCE_GAIN_SET, sequence),
            F::Create(p, ZRN_MESSID_CAMERA_SETTINGS_RESET, ZRN_MESSID_CAMERA_SETTINGS_RESET, sequence),
            F::Create(p, ZRN_MESSID_PASS_THROUGH_SET, ZRN_MESSID_PASS_THROUGH_SET, sequence),
            F::Create(p, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, sequence, 20),
            F::Create(p, ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED, ZRN_MESSID_ZOOM_SPEED_SET_NORMALIZED, sequence, 51),
            F::Unsupported(p, ZRN_MESSID_PROPERTIES_GET, ZRN_MESSID_PROPERTIES_GET),
            F::Unsupported(p, ZRN_MESSID_PRESSURE_LIMITS_SET, ZRN_MESSID_PRESSURE_LIMITS_GET),
            F::Unsupported(p, ZRN_MESSID_TEMPERATURE_LIMITS_SET, ZRN_MESSID_TEMPERATURE_LIMITS_GET),
            F::Unsupported(p, ZRN_MESSID_DEVICE_TIME_GET, ZRN_MESSID_DEVICE_TIME_SET),
            F::Unsupported(p, ZRN_MESSID_DEVICE_MODE_GET, ZRN_MESSID_DEVICE_MODE_GET),
            F::Unsupported(p, ZRN_MESSID_REFRESH, ZRN_MESSID_REFRESH),
            F::Unsupported(p, ZRN_MESSID_ON_SCREEN_MENU_GET, ZRN_MESSID_ON_SCREEN_MENU_GET),
            F::Unsupported(p, ZRN_MESSID_BRIGHTNESS_RANGE_GET, ZRN_MESSID_BRIGHTNESS_RANGE_GET),
            F::Unsupported(p, ZRN_MESSID_MAINTENANCE_MODE_GET, ZRN_MESSID_MAINTENANCE_MODE_GET),
            F::Unsupported(p, ZRN_MESSID_PASS_THROUGH_GET, ZRN_MESSID_PASS_THROUGH_GET),
            F::Unsupported(p, ZRN_MESSID_CAMERA_PRESET_COUNT_GET, ZRN_MESSID_CAMERA_PRESET_COUNT_GET),
            F::Unsupported(p, ZRN_MESSID_ZOV_CONSOLE_COMMAND, ZRN_MESSID_ZOV_CONSOLE_COMMAND),
            F::Create(p, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET, codec, 20),
            F::Create(p, ZRN_MESSID_BLOCK_CAMERA_TYPE_GET, ZRN_MESSID_BLOCK_CAMERA_TYPE_GET, codec, 47),
            F::Create(p, ZRN_MESSID_WDR_MODE_GET, ZRN_MESSID_WDR_MODE_SET, codec, 42),
            F::Create(p, ZRN_MESSID_SLOW_SHUTTER_MODE_GET, ZRN_MESSID_SLOW_SHUTTER_MODE_SET, codec, 27),
            F::Create(p, ZRN_MESSID_CAMERA_PRESET_SAVE, ZRN_MESSID_CAMERA_PRESET_RESET, codec, 53),
            // Every other id, but the serial install of the maker's camera, which its own protocol
            // registers for Cohu links.
            F::Create(p, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MESSID_SERIAL_INSTALL - 1, codec),
            F::Create(p, ZRN_MESSID_SERIAL_INSTALL + 1, ZRN_MessageFactoryRow::ZRN_ANY_LAST, codec),
        };
        result = F::Register(rows, sizeof(rows) / sizeof(rows[0]));
    });
    return result;
}

// The wait depends on the command found in this message's own raw bytes, so the request must have
// been generated before this is asked. A buffer in which no command is recognised gets no extra
// time.
uint32_t ZRN_MessageCohu::GetExtraTimeout() {
    const uint8_t* raw = GetRawBuffer();
    const uint32_t n = GetByteCount();
    const int32_t row = FindCohuCommand(raw, n, true);
    if (row < 0) return 0;
    switch (CohuCommandTable[row].code) {
        case ZRN_COHU_PAN_TILT_GET:
        case ZRN_COHU_PAN_TILT_SET:
        case ZRN_COHU_PRESET_NAME_SET:
            return 3000;
        case ZRN_COHU_ZOOM_FOCUS_GET:
        case ZRN_COHU_ZOOM_FOCUS_SET:
            return 5000;
        case ZRN_COHU_TOUR_STATE_SET:
            // The start byte and the address take indexes 0 and 1, so index 6 is the fifth byte
            // after them. The length test comes first, so a shorter frame is not read beyond its
            // bytes and gets 0, as does a character other than '0' or '1'.
            if (n > 6 && raw[6] == '0') return 4000;
            if (n > 6 && raw[6] == '1') return 2000;
            return 0;
        case ZRN_COHU_PRESET_SAVE:
            return 2000;
        case ZRN_COHU_PRESET_GOTO:
            return 10000;
        default:
            return 0;
    }
}

ZRN_Status ZRN_MessageCohu::Reset() {
    // The base class is reset first and the Cohu state is set afterwards, so whatever the base
    // does to the text setting cannot last. If the base fails, m_ackSeen keeps its old value.
    const ZRN_Status st = ZRN_MessagePhysical::Reset();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    SetTextProtocol(true);
    // A left-over acknowledgement would let the next exchange accept a start byte before its own
    // acknowledgement had arrived.
    m_ackSeen = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageCohu::ReturnToPool() {
    // The object lives on in the pool, so its destructor does not run here and the children have
    // to be released explicitly. They go first, because another thread may get the object as soon
    // as it is returned.
    ReleaseChildren();
    ZRN_MessageCohu* self = this;
    return Pool().Return(self);
}

// The table of commands decides the length, since a request carries no length field. count shrinks
// as junk is dropped, so the caller has to go on with the changed value. While bytesNeeded is
// above 0 the caller reads that many more bytes and asks again with the grown buffer.
ZRN_Status ZRN_MessageCohu::CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                   uint32_t& bytesNeeded, uint32_t& frameLength) {
    bytesNeeded = 0;
    frameLength = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const bool text = IsTextProtocol();

    // 1. Under pass-through to a block camera that speaks its own protocol, 0x81 starts a frame.
    bool passThrough = false;
    if (ZRN_PelcoDCameraValues::GetPassThrough(*this)) {
        // The camera type is asked for only while pass-through is on. With a type outside this
        // list, 0x81 is junk like other bytes ahead of 0xF8.
        const int32_t type = ZRN_PelcoDCameraValues::GetBlockCameraType(*this);
        passThrough = type == 1 || type == 2 || type == 3 || type == 9 || type == 255;
    }
    if (passThrough) frameLength = 3;

    // 2. Junk ahead of the first start byte goes.
    uint32_t start = 0;
    while (start < count && buffer[start] != COHU_START && !(passThrough && buffer[start] == COHU_PASS_THROUGH_START))
        ++start;
    // When the buffer holds no start byte, start has reached count and everything goes.
    if (start > 0) ThrowAwayBuffer(text, buffer, count, start);

    // A second round happens only after a full buffer has been discarded. The buffer is then
    // empty, so the test for fewer than four bytes ends the loop.
    for (;;) {
        // 3. A block camera frame.
        if (passThrough && count > 0 && buffer[0] == COHU_PASS_THROUGH_START) {
            frameLength = 3;
            break;
        }
        // 4. Too short to name a command.
        if (count < 4) {
            // Four bytes are the start byte, the address and two characters of command text. An
            // empty buffer therefore asks for 4 bytes, and one that holds 3 asks for 1.
            frameLength = 4;
            break;
        }
        // 5. The command: the shortest frame of the commands that the bytes so far may begin, or
        // the frame of the first command they hold whole, ended by its checksum byte.
        bool candidate = false;
        bool restart = false;
        for (size_t i = 0; i < COHU_COMMAND_COUNT; ++i) {
            const ZRN_CohuCommandRow& row = CohuCommandTable[i];
            const uint32_t textLength = static_cast<uint32_t>(row.length);
            // Only the text bytes already received are compared. count is at least 4 here, so
            // count - 2 cannot wrap. With 4 bytes received and a command text of 3 characters, 2
            // characters are compared and a match is only a candidate.
            const uint32_t compared = std::min(textLength, count - 2);
            if (std::memcmp(buffer + 2, row.text, compared) != 0) continue;
            // The parts are the start byte and address (2), the text, the data and the checksum
            // (1). A text of 2 with 3 data bytes gives 8. A negative dataLength counts as 0, so
            // the result is a minimum that the search below can extend.
            const uint32_t length = textLength + 2 + static_cast<uint32_t>(std::max(row.dataLength, 0)) + 1;
            if (compared < textLength) {
                // The shortest candidate wins so that the next read cannot run beyond the end of a
                // short frame. With candidates of 6 and 9 bytes and 4 received, 2 more are asked
                // for.
                frameLength = candidate ? std::min(frameLength, length) : length;
                candidate = true;
                continue;
            }
            // The first row in table order whose text is completely present decides, and its
            // length replaces that of earlier candidates. Reordering the table can therefore
            // change how a request is framed.
            frameLength = length;
            if (count < frameLength) break;
            bool found = false;
            // The search starts where the checksum of the shortest frame would be and runs on,
            // because the data may be longer than the row says. For a length of 8 it starts at
            // index 7, and a checksum byte found at index 9 makes the frame 10 bytes.
            for (uint32_t position = frameLength - 1; position < count; ++position) {
                if (IsChecksumByte(buffer[position])) {
                    frameLength = position + 1;
                    found = true;
                    break;
                }
                if (buffer[position] == COHU_START) {
                    ZRN_LOG(ZRN_LOG_DEV, L"Found start of new Message while looking for ChecksumByte");
                    ThrowAwayBuffer(text, buffer, count, position);
                }
            }
            if (found) break;
            if (count >= BUFFER_SIZE) {
                // A frame that fills the whole buffer without its checksum is no frame.
                ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - No checksum byte in %d bytes; discarding them", static_cast<int>(count));
                ThrowAwayBuffer(text, buffer, count, count);
                restart = true;
                break;
            }
            ZRN_LOG(ZRN_LOG_DEV, L"No ChecksumByte.  So read another Byte");
            // The true end is unknown, so only one byte is requested at a time. This avoids
            // waiting for bytes that a frame ending with the next one would not bring.
            frameLength = count + 1;
            break;
        }
        if (!restart) break;
    }

    // 6. What is still missing.
    bytesNeeded = frameLength > count ? frameLength - count : 0;
    return ZRN_STATUS_OK;
}

// This runs on the request object, whose raw buffer must still hold the frame that was sent.
// m_ackSeen outlives the call, because the acknowledgement may come in one read and the reply
// frame in a later one.
ZRN_Status ZRN_MessageCohu::CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count,
                                                                uint32_t& bytesNeeded, uint32_t& frameLength) {
    bytesNeeded = 0;
    frameLength = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const bool text = IsTextProtocol();

    // 1. The reply that the request in the raw buffer expects.
    const uint8_t* request = GetRawBuffer();
    const uint32_t requestLength = GetByteCount();
    uint32_t expected = 0;
    int32_t kind = ZRN_COHU_REPLY_NONE;
    if (requestLength >= 4) {
        const int32_t row = FindCohuResponseByRequest(request, requestLength);
        if (row >= 0) {
            expected = CohuResponseTable[row].overhead + CohuResponseTable[row].bodyLength;
            kind = CohuResponseTable[row].kind;
            // The log's empty marker "010101010111.1" is two characters longer than a log row.
            if (kind == ZRN_COHU_REPLY_CLOCK_OR_LOG) expected += COHU_LOG_MARKER_EXTRA;
        } else {
            // A request without a response row is answered by a single byte, the acknowledgement
            // or the refusal.
            expected = 1;
        }
    } else if (requestLength != 0) {
        expected = 1;
        // Only a frame supplied raw by the caller may be shorter than four bytes; it too expects a
        // one-byte answer. For other ids such a length is an error, but both output values are
        // still filled in before returning.
        if (GetMessageId() != ZRN_MESSID_COHU) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Message Length of %d not supported", static_cast<int>(requestLength));
            bytesNeeded = expected > count ? expected - count : 0;
            frameLength = expected;
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
    }

    // 2. Acknowledgements are taken out; a refusal ends the wait; a reply frame starts only
    // after the acknowledgement.
    uint32_t position = 0;
    bool stopped = false;
    while (position < count) {
        const uint8_t b = buffer[position];
        if (b == COHU_ACK) {
            m_ackSeen = true;
            // When one byte is all that is expected, the acknowledgement is itself the answer and
            // stays in the buffer for the caller. Otherwise it only precedes the reply frame, so
            // it is taken out and the scan starts again at the front.
            if (expected == 1) {
                stopped = true;
                break;
            }
            // The bytes ahead must go first, so that the acknowledgement stands at index 0, where
            // the trace and DropBytes take it from.
            if (position > 0) ThrowAwayBuffer(text, buffer, count, position);
            ZRN_SITE.PrintBuffer(text, ZRN_LOG_RSPHEX, buffer, 1);
            ZRN_LOG(ZRN_LOG_RSPPARSED, L"%S<ACK>", L"");
            DropBytes(buffer, count, 1);
            position = 0;
            continue;
        }
        if (b == COHU_NAK) {
            // No reply frame follows a refusal. Cutting the expected length to 1 hands the refusal
            // over as a complete answer instead of waiting for the length of the reply.
            if (expected != 1) {
                if (position > 0) ThrowAwayBuffer(text, buffer, count, position);
                ZRN_LOG(ZRN_LOG_RSPPARSED, L"%S<NAK>", L"");
                expected = 1;
                position = 0;
            }
            stopped = true;
            break;
        }
        if (b == COHU_START) {
            if (m_ackSeen) {
                ClearLogText();
                stopped = true;
                break;
            }
            ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Found framing byte before ACK; discarding framing byte");
            // Only the start byte is removed and position stays, because the next byte has moved
            // into its place. The rest of that frame is then passed over as ordinary junk.
            RemoveByteAt(buffer, count, position);
            continue;
        }
        ++position;
    }

    // 3. What lies ahead of the reply goes.
    if (!stopped) position = count;
    // Without a stop the whole buffer is dropped, and the full expected length is reported as
    // missing.
    if (position > 0) ThrowAwayBuffer(text, buffer, count, position);

    // 4. A text, clock, log or serial number reply is complete at its checksum, even before its
    // full length: at the first checksum byte of its body, when that byte is its checksum.
    // Bytes behind it stay for the next scan.
    if (EndsAtItsChecksum(kind) && count > 0 && buffer[0] == COHU_START) {
        // The last index is left out because a frame of the full length needs no shortening. With
        // 20 bytes expected and a matching checksum at index 9, the length becomes 10. If the
        // first byte in the checksum range does not match, the full length stays in force.
        for (uint32_t end = 2; end < count && end + 1 < expected; ++end) {
            if (!IsChecksumByte(buffer[end])) continue;
            if (buffer[end] == CohuChecksum(buffer, end)) expected = end + 1;
            break;
        }
    }

    // 5. What is still missing.
    bytesNeeded = expected > count ? expected - count : 0;
    frameLength = expected;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageCohu::ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                            uint32_t& frameLength) {
    const ZRN_Status st = CalculateMinBytesToReadForResponse(buffer, count, bytesNeeded, frameLength);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
