/*
 * Translates between camera messages and the colon-led text protocol of the Hitachi block cameras.
 * GenerateRawSendBuffer turns a message id and its arguments into a request; the two
 * CalculateMinBytes methods resynchronise the incoming bytes on a colon and tell how many are
 * still missing; ParseRawReadBufferForAResponse turns a complete reply into arguments and a
 * result. ValidateResponse then compares the request with its reply, held as its first child, to
 * drop an answer that belongs to another request. RegisterFactoryRows decides which ids this class
 * handles directly and which go to a message sequence.
 */
#include "hitachi/MessageHitachi454R.h"
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/Hex.h"
#include "core/LogSite.h"
#include "hitachi/HitachiRegisters.h"
#include "hitachi/MessageSequenceHitachi454R.h"

ZRN_SOURCE_FILE();

namespace {

// A reply (and a request) is at most ten characters; eight is the shortest.
constexpr uint32_t kShortLength = 8;
// Both lengths count the colon, the letter and four register digits. Two data digits make eight
// characters, four make ten.
constexpr uint32_t kLongLength = 10;
// The dropped text of a log line, its terminator included.
constexpr size_t kDroppedTextLimit = 256;

// Gives the index of the first colon, or -1 when there is none, which includes an empty buffer.
int32_t FindColon(const uint8_t* buffer, uint32_t count) {
    const void* colon = std::memchr(buffer, ':', count);
    return colon ? static_cast<int32_t>(static_cast<const uint8_t*>(colon) - buffer) : -1;
}

// The digit count is a minimum: Hex(0x1A, 4) gives 001A, while a larger value is written in full.
// A 32-bit value needs at most eight digits, so the buffer suffices.
std::wstring Hex(uint32_t value, int digits) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%0*X", digits, value);
    return text;
}

}  // namespace

// Marks the message as text; the flag is handed to ThrowAwayBuffer when bytes are dropped.
ZRN_MessageHitachi454R::ZRN_MessageHitachi454R() { SetTextProtocol(true); }

ZRN_MessageHitachi454R::~ZRN_MessageHitachi454R() = default;

// The id is ignored because one class serves all single-request messages; GenerateRawSendBuffer
// picks the request by id later. The non-throwing new leaves out null on failure, which is
// reported as a status.
ZRN_Status ZRN_MessageHitachi454R::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageHitachi454R;
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

// Registers the rows once per process. Later calls return the stored status of the first
// registration, so a failure is reported again but not retried.
ZRN_Status ZRN_MessageHitachi454R::RegisterFactoryRows() {
    static std::once_flag once;
    static ZRN_Status result = ZRN_STATUS_OK;
    // Concurrent callers wait here until the first one has finished, so the result they read
    // afterwards is complete.
    std::call_once(once, [] {
        using F = ZRN_MessageFactory;
        const int32_t p = ZRN_PROTOCOL_HITACHI;
        auto codec = &ZRN_MessageHitachi454R::Create;
        auto sequence = &ZRN_MessageSequenceHitachi454R::Create;
        // Rows with sequence hand their ids to ZRN_MessageSequenceHitachi454R, and rows with codec
        // create this class. An id routed to a sequence needs no case in GenerateRawSendBuffer.
        // The catch-all row comes last, after the specific ones.
        const ZRN_MessageFactoryRow rows[] = {
            F::Create(p, ZRN_MESSID_MODEL_GET, ZRN_MESSID_DEFAULTS_GET, sequence),
            F::Create(p, ZRN_MESSID_ZOOM_RANGE_GET, ZRN_MESSID_ZOOM_RANGE_GET, sequence),
            F::Create(p, ZRN_MESSID_ZOOM_SET, 67, sequence),
            F::Create(p, ZRN_MESSID_ZOOM_GET, ZRN_MESSID_ZOOM_GET, sequence),
            F::Create(p, ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, sequence),
            F::Create(p, ZRN_MESSID_POSITION_LIST_SET, ZRN_MESSID_POSITION_LIST_SET, sequence),
            F::Create(p, ZRN_MESSID_PRESET_SAVE, ZRN_MESSID_PRESET_GOTO, sequence),
            F::Create(p, ZRN_MESSID_IR_TYPE_SET, ZRN_MESSID_IR_TYPE_GET, sequence),
            F::Create(p, ZRN_MESSID_BRIGHTNESS_SET, ZRN_MESSID_BRIGHTNESS_GET, sequence),
            // Only the HD x20 has a video output format: the x23 and x35 answer it simulated, as
            // their parameters know no format and a failed read would end their open.
            F::Create(p, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET, ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET, sequence,
                      ZRN_Camera::ZRN_FEATURE_VIDEO_OUTPUT_FORMAT),
            F::Unsupported(p, 33, 33),
            F::Unsupported(p, 49, 49),
            F::Unsupported(p, 132, 132),
            F::Unsupported(p, 173, 173),
            F::Unsupported(p, 175, 175),
            F::Unsupported(p, 200, 205),
            F::Unsupported(p, 207, 209),
            F::Unsupported(p, 211, 216),
            F::Unsupported(p, 222, 224),
            F::Unsupported(p, 227, 227),
            F::Unsupported(p, 229, 231),
            F::Unsupported(p, 234, 235),
            F::Unsupported(p, 237, 238),
            F::Unsupported(p, 240, 243),
            F::Unsupported(p, 247, 247),
            F::Create(p, ZRN_MESSID_MAX_DIGITAL_ZOOM_SET, ZRN_MESSID_MAX_DIGITAL_ZOOM_SET, codec, -1, MODEL_TYPE_HD_X20),
            // Every other id, the continuous digital zoom switch (74) among them.
            F::Create(p, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MessageFactoryRow::ZRN_ANY_LAST, codec),
        };
        result = F::Register(rows, sizeof(rows) / sizeof(rows[0]));
    });
    return result;
}

// Makes raw bytes readable in a log line: ASCII letters, digits and colons stay as they are, and
// any other byte becomes its hex code, so a carriage return shows as <0D>. The result is at most
// 255 characters, and null data gives an empty text.
std::wstring ZRN_MessageHitachi454R::DroppedText(const uint8_t* data, uint32_t length) {
    constexpr size_t visible = kDroppedTextLimit - 1;
    constexpr wchar_t ellipsis[] = L"...";
    constexpr size_t ellipsisLength = 3;
    std::wstring text;
    std::wstring cut;  // the text up to the last piece that leaves room for the ellipsis
    bool cutTaken = false;
    for (uint32_t i = 0; data && i < length; ++i) {
        const uint8_t c = data[i];
        wchar_t piece[8];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':')
            std::swprintf(piece, 8, L"%lc", static_cast<wchar_t>(c));
        else
            std::swprintf(piece, 8, L"<%02X>", static_cast<unsigned>(c));
        const size_t pieceLength = std::wcslen(piece);
        // Remembers the longest text of whole pieces that still leaves room for the three dots,
        // since it is not yet known whether the rest will fit. A piece is one or four characters
        // long, so a hex code is not split.
        if (!cutTaken && text.size() + pieceLength > visible - ellipsisLength) {
            cut = text;
            cutTaken = true;
        }
        // By now cut has been taken, as this limit is higher than the one above. For 300 letters
        // the result is the first 252 and the dots, 255 in all; exactly 255 letters come back
        // whole, without dots.
        if (text.size() + pieceLength > visible) return cut + ellipsis;
        text += piece;
    }
    return text;
}

// Prepares the buffer for the next message without looking at its letter: bytes before the first
// colon are thrown away, or everything when there is no colon. It asks only for the shortest
// length, so a ten-character message is not fully covered by this count.
ZRN_Status ZRN_MessageHitachi454R::CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                         uint32_t& bytesNeeded,
                                                                         uint32_t& minimumLength) {
    bytesNeeded = 0;
    minimumLength = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Keeps the scan and the discards below within BUFFER_SIZE.
    if (count > BUFFER_SIZE) count = BUFFER_SIZE;
    const int32_t colon = FindColon(buffer, count);
    ZRN_Status st = ZRN_STATUS_OK;
    if (colon < 0 && count > 0)
        st = ThrowAwayBuffer(IsTextProtocol(), buffer, count, count);
    else if (colon > 0)
        st = ThrowAwayBuffer(IsTextProtocol(), buffer, count, static_cast<uint32_t>(colon));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    // Worked out after the discard, so that dropped bytes do not count. If two stray characters
    // precede :RFC, four characters remain and four more are needed.
    const uint32_t minimum = count < kShortLength ? kShortLength : 0;
    ZRN_LOG(ZRN_LOG_DEV, L"CalculateMinBytesToReadForNextMessage -- MinLen(%d)  Bytes(%d)  Exact(%d)  Possible(%d)",
            static_cast<int>(minimum), static_cast<int>(count), 0, 0);
    bytesNeeded = minimum > count ? minimum - count : 0;
    minimumLength = minimum;
    return ZRN_STATUS_OK;
}

// Finds the length of the reply at the front of the buffer and how much of it is missing. Unlike
// the method above it reads the letter, so it can tell eight-character replies from ten-character
// ones.
ZRN_Status ZRN_MessageHitachi454R::CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count,
                                                                      int32_t& bytesNeeded, uint32_t& total) {
    bytesNeeded = 0;
    total = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (count > BUFFER_SIZE) count = BUFFER_SIZE;

    // 1. What precedes the first colon is no reply.
    const int32_t colon = FindColon(buffer, count);
    // After this step the buffer must be empty or start with the colon, because step 2 takes the
    // character at index 1 as the letter.
    if (colon < 0) {
        if (count > 0) {
            ZRN_LOG(ZRN_LOG_EVENT, L"Throwing away buffer of %d characters \"%S\"", static_cast<int>(count),
                    DroppedText(buffer, count).c_str());
            DiscardBytes(buffer, count, count);
        }
    } else if (colon > 0) {
        const uint32_t n = static_cast<uint32_t>(colon);
        ZRN_LOG(ZRN_LOG_EVENT, L"Throwing away %d characters \"%S\"", static_cast<int>(n), DroppedText(buffer, n).c_str());
        DiscardBytes(buffer, count, n);
    }

    // 2. The length of the reply by its letter.
    uint32_t expected = kShortLength;
    // With fewer than two characters the letter is unknown, and the shortest length serves as a
    // first estimate. It cannot overshoot, and a later call corrects it once the letter is there.
    if (count >= 2) {
        switch (buffer[1]) {
            case 'M':
            case 'R':
            case 'W':
                expected = kShortLength;
                break;
            case 'r':
            case 'w':
                expected = kLongLength;
                break;
            // An unknown letter gives no length to skip by, so all held bytes go, even a good
            // reply behind the bad one. The expected length stays at eight, for a fresh start.
            default:
                ZRN_LOG(ZRN_LOG_EVENT, L"Throwing away buffer of %d characters \"%S\"", static_cast<int>(count),
                        DroppedText(buffer, count).c_str());
                DiscardBytes(buffer, count, count);
                break;
        }
    }

    // 3. What is still missing; below 0 when more than one reply is held.
    bytesNeeded = static_cast<int32_t>(expected) - static_cast<int32_t>(count);
    total = expected;
    return ZRN_STATUS_OK;
}

// Adapts CalculateMinBytesToReadForResponse to an interface with unsigned counts. A surplus
// becomes zero bytes needed, and frameLength tells where the first reply ends: with 16 characters
// held in two short replies, the values are 0 and 8.
ZRN_Status ZRN_MessageHitachi454R::ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                   uint32_t& bytesNeeded, uint32_t& frameLength) {
    int32_t needed = 0;
    uint32_t total = 0;
    const ZRN_Status st = CalculateMinBytesToReadForResponse(buffer, count, needed, total);
    // The negative value must be caught before the conversion, or it would turn into a huge number
    // of bytes to wait for.
    bytesNeeded = needed > 0 ? static_cast<uint32_t>(needed) : 0;
    frameLength = total;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Stores a complete request, without the string terminator, which is not part of the protocol. The
// tag goes into the log text only once the buffer has taken the request.
ZRN_Status ZRN_MessageHitachi454R::SetFixedRequest(const char* text, const wchar_t* tag) {
    const ZRN_Status st = SetRawBuffer(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text)));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << tag;
    return ZRN_STATUS_OK;
}

// Builds the write to the continuous digital zoom register from argument 0. The camera gets only
// on or off, not the magnification: 200 with fromMagnification set sends :WFCCB01, and 100 sends
// :WFCCB00.
ZRN_Status ZRN_MessageHitachi454R::SetDigitalZoomRequest(bool fromMagnification) {
    static const char prefix[] = ":WFCCB";
    ZRN_Status st = SetRawBuffer(reinterpret_cast<const uint8_t*>(prefix), sizeof(prefix) - 1);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t argument = 0;
    st = GetArgUint(0, argument);
    if (st != ZRN_STATUS_OK) {
        // The prefix is already in the buffer, so without this a missing argument would leave half
        // a request behind.
        ClearRawBuffer();
        return ZRN_FAIL(st);
    }
    // The maximum digital zoom: 100 (1x) switches the continuous digital zoom off; the switch
    // itself: 0 off, anything else on.
    const bool on = fromMagnification ? argument != 100 : argument != 0;
    st = WriteString(on ? "01" : "00");
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << (on ? L"<EnableDigitalZoom>" : L"<DisableDigitalZoom>");
    return ZRN_STATUS_OK;
}

// Builds a request for any register from argument 0, the register, and argument 1, the data. Both
// must be present even for a read, as a read request also carries data digits. Writing 0x0201 to
// word register 0xF8B0 gives :wF8B00201.
ZRN_Status ZRN_MessageHitachi454R::SetRegisterRequest(uint32_t id) {
    uint32_t reg = 0;
    uint32_t data = 0;
    ZRN_Status st = GetArgUint(0, reg);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = GetArgUint(1, data);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const bool word = id == ZRN_MESSID_HITACHI_READ_WORD || id == ZRN_MESSID_HITACHI_WRITE_WORD;
    // A register or a value that does not fit its digits would reach another register.
    if (reg > 0xFFFF || data > (word ? 0xFFFFu : 0xFFu)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Register 0x%X with data 0x%X does not fit a request", reg, data);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // Case carries meaning in this protocol: capital letters address byte registers, small ones
    // word registers. The byte read is the default of the four ids that arrive here.
    char letter = 'R';
    if (id == ZRN_MESSID_HITACHI_WRITE_BYTE) letter = 'W';
    if (id == ZRN_MESSID_HITACHI_READ_WORD) letter = 'r';
    if (id == ZRN_MESSID_HITACHI_WRITE_WORD) letter = 'w';
    // The format widths only pad and do not cut. The range check above is what keeps the text at
    // eight or ten characters, which fit here with the terminator.
    char text[16];
    if (word)
        std::snprintf(text, sizeof(text), ":%c%04X%04X", letter, reg, data);
    else
        std::snprintf(text, sizeof(text), ":%c%04X%02X", letter, reg, data);
    ClearRawBuffer();
    st = WriteString(text);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Chooses the request by message id. Commands with constant content are stored as finished text;
// the others are built from the message's arguments.
ZRN_Status ZRN_MessageHitachi454R::GenerateRawSendBuffer() {
    const uint32_t id = GetMessageId();
    switch (id) {
        case ZRN_MESSID_ZOOM_TELE: return SetFixedRequest(":WFCBB99", L"<ZoomTele>");
        case ZRN_MESSID_ZOOM_WIDE: return SetFixedRequest(":WFCBB9B", L"<ZoomWide>");
        // Zoom stop, focus stop and key release all write the same value, KEY_RELEASED, to the key
        // register. They differ only in the log tag, so one of them ends whichever key is held.
        case ZRN_MESSID_ZOOM_STOP: return SetFixedRequest(":WFCBBFE", L"<ZoomStop>");
        case ZRN_MESSID_MAX_DIGITAL_ZOOM_SET: return SetDigitalZoomRequest(true);
        case 74: return SetDigitalZoomRequest(false);
        // In a read the two data digits are filler, but they must be sent to give the request its
        // full eight characters.
        case 75: return SetFixedRequest(":RFCCB00", L"<GetDigitalZoomEnabled?>");
        case ZRN_MESSID_FOCUS_FAR: return SetFixedRequest(":WFCBBA9", L"<FocusFar>");
        case ZRN_MESSID_FOCUS_NEAR: return SetFixedRequest(":WFCBBAA", L"<FocusNear>");
        case ZRN_MESSID_FOCUS_STOP: return SetFixedRequest(":WFCBBFE", L"<FocusStop>");
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_GET: return SetFixedRequest(":RFF0E00", L"<GetAutoFocusEnabled?>");
        case ZRN_MESSID_RESET: return SetFixedRequest(":WFCAC00", L"<Reboot>");
        case ZRN_MESSID_HITACHI_AUTO_FOCUS_KEY: return SetFixedRequest(":WFCBBA8", L"<ToggleAutoFocusEnabled>");
        case ZRN_MESSID_HITACHI_KEY_RELEASE: return SetFixedRequest(":WFCBBFE", L"<AutoFocusLockState>");
        case ZRN_MESSID_HITACHI_READ_BYTE:
        case ZRN_MESSID_HITACHI_WRITE_BYTE:
        case ZRN_MESSID_HITACHI_READ_WORD:
        case ZRN_MESSID_HITACHI_WRITE_WORD:
            return SetRegisterRequest(id);
        default:
            // Empties the buffer so that an earlier request does not remain in a message whose id
            // has none.
            ClearRawBuffer();
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera Message %d (0x%X) not recognized", static_cast<int>(id), id);
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
}

// Decodes the reply in this message's own buffer. Arguments and results are cleared first, so a
// rejected reply leaves no values from an earlier one. For a register reply the arguments are the
// register and the value, and the result is the value: :RFCCB01 gives 0xFCCB and 1, with result 1.
ZRN_Status ZRN_MessageHitachi454R::ParseRawReadBufferForAResponse() {
    ClearArgs();
    ClearResults();
    const uint8_t* raw = GetRawBuffer();
    const uint32_t count = GetByteCount();
    // At least two characters are required before the letter at index 1 may be read.
    if (count < 2 || raw[0] != ':') return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);

    const char letter = static_cast<char>(raw[1]);
    const char* digits = reinterpret_cast<const char*>(raw);
    uint32_t reg = 0;
    uint32_t value = 0;
    ZRN_Status st = ZRN_STATUS_OK;
    switch (letter) {
        case 'R':
        case 'W':
        case 'r':
        case 'w': {
            const bool word = letter == 'r' || letter == 'w';
            // The length must match exactly. This also guarantees that the digits read below lie
            // inside the received bytes.
            if (count != (word ? kLongLength : kShortLength)) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            st = HexToUint32(digits + 2, 4, reg);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            st = HexToUint32(digits + 6, word ? 4 : 2, value);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            st = SetArgs2(reg, value);
            if (st == ZRN_STATUS_OK) st = SetResultUint(value);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            const wchar_t* head = letter == 'R' ? L"<READ><Addr=" : letter == 'W' ? L"<WRITE><Addr="
                                  : letter == 'r' ? L"<read><Addr=" : L"<write><Addr=";
            m_logText << head << Hex(reg, 4) << L"><Data=" << Hex(value, word ? 4 : 2) << L">";
            break;
        }
        // This reply names no register: all six digits form one value, which becomes both the only
        // argument and the result.
        case 'M':
            if (count != kShortLength) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            st = HexToUint32(digits + 2, 6, value);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            st = SetArgs1(value);
            if (st == ZRN_STATUS_OK) st = SetResultUint(value);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            m_logText << L"<M><Data=" << Hex(value, 6) << L">";
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }

    // The focus mode answers the auto-focus query: bit 3 set means auto focus off.
    if (GetMessageId() == ZRN_MESSID_AUTO_FOCUS_ENABLED_GET) {
        // Replaces the plain register value set above, while the second argument keeps it. The bit
        // is inverted: :RFF0E08 has bit 3 set and gives 0, auto focus off, whereas :RFF0E00 gives
        // 1.
        st = SetResultUint((value & ZRN_HitachiRegister::FOCUS_MODE_MANUAL) ? 0u : 1u);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Called on the request, with the reply as its first child. A reply is turned away only when both
// sides can be compared and differ in letter or register; whenever a comparison is impossible, the
// answer is OK.
ZRN_Status ZRN_MessageHitachi454R::ValidateResponse() {
    const auto* reply = dynamic_cast<const ZRN_MessageHitachi454R*>(GetFirstChild());
    const uint8_t* request = GetRawBuffer();
    // Six characters, the colon, the letter and the four register digits, are all the comparison
    // needs.
    if (!reply || GetByteCount() < 6 || request[0] != ':' || reply->GetByteCount() < 6) return ZRN_STATUS_OK;
    const uint8_t* answer = reply->GetRawBuffer();
    const char letter = static_cast<char>(answer[1]);
    // An M reply carries no register to compare, so it is accepted for any request.
    if (letter == 'M') return ZRN_STATUS_OK;
    uint32_t asked = 0;
    uint32_t got = 0;
    if (HexToUint32(reinterpret_cast<const char*>(request) + 2, 4, asked) != ZRN_STATUS_OK ||
        HexToUint32(reinterpret_cast<const char*>(answer) + 2, 4, got) != ZRN_STATUS_OK)
        return ZRN_STATUS_OK;
    // The letter is compared with its case, so a byte reply does not answer a word request. The
    // data digits are left out, as a read sends filler and receives the value. If :RFF0E00 waits
    // and :WFCBBFE arrives, both letter and register differ and the reply is dropped.
    if (letter == static_cast<char>(request[1]) && got == asked) return ZRN_STATUS_OK;
    ZRN_LOG(ZRN_LOG_EVENT, L"Hitachi - Dropping the late reply %S to an earlier request while %S waits",
            DroppedText(answer, reply->GetByteCount()).c_str(), DroppedText(request, GetByteCount()).c_str());
    // Returned directly, without the ZRN_FAIL used for the errors elsewhere in this class. The
    // event line above already records the dropped reply.
    return ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM;
}
