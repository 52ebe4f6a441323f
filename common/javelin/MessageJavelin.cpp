/*
 * Encodes commands for a Javelin link, finds frames in received bytes and parses requests and
 * replies. GenerateRawSendBuffer builds a frame from the message id and its arguments. The scan
 * methods cut incoming bytes into frames, and ParseRawReadBufferForAResponse turns a reply into
 * results and a reply code. ValidateResponse, called on the request, uses that code to refuse late
 * replies and then picks the value asked for. The request parser serves the other direction, where
 * frames are addressed to this device. A frame's total size is its length byte plus 2.
 */
#include "javelin/MessageJavelin.h"
#include <cwchar>
#include <mutex>
#include <new>
#include <string>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "comm/ObjectPool.h"
#include "core/LogSite.h"
#include "core/Version.h"
#include "javelin/MessageSequenceJavelin.h"

ZRN_SOURCE_FILE();

namespace {

ZRN_ObjectPool<ZRN_MessageJavelin>& Pool() {
    static ZRN_ObjectPool<ZRN_MessageJavelin> pool(L"MsgJavelin");
    return pool;
}

// Length byte of a system command: type, command, two address bytes, data and checksum.
constexpr uint32_t kCommandLength = 6;
// The shortest reply: length byte 5 (the reply code, data and checksum follow it).
constexpr uint32_t kMinimumLength = 5;
// Bytes held before the length byte of a frame is known.
constexpr uint32_t kUnknownFrameLength = 5;
constexpr uint32_t kInquiryDataLength = 15;
// Index 5, the flags byte, is the last one ParseStatusReply reads, so 6 bytes are the least that
// will do.
constexpr uint32_t kStatusDataLength = 6;
// The inquiry's version byte holds the version as major * 10 + minor, plus this.
constexpr uint32_t kVersionBias = 39;

// The version suffix of the maker's network cameras on Javelin links: "jav ".
constexpr int32_t kVersionSuffix = 'j' | 'a' << 8 | 'v' << 16 | ' ' << 24;

// Sum of the bytes after the frame start, modulo 256.
uint32_t FrameSum(const uint8_t* frame, uint32_t length) {
    // The start byte is left out. If the sum is 0xA4 before the checksum is added,
    // GenerateRawSendBuffer appends 0x5C, and the whole frame then sums to 0x100, which is 0
    // modulo 256. Both parsers test for that 0.
    uint32_t sum = 0;
    for (uint32_t i = 1; i < length; ++i) sum += frame[i];
    return sum & 0xFF;
}

}  // namespace

ZRN_MessageJavelin::ZRN_MessageJavelin() { m_logText << L"<Javelin>"; }

ZRN_MessageJavelin::~ZRN_MessageJavelin() = default;

// Takes a message from the pool, or from the heap when the pool gives none, and leaves out null on
// failure.
ZRN_Status ZRN_MessageJavelin::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = nullptr;
    ZRN_MessageJavelin* message = Pool().Get();
    if (!message) message = new (std::nothrow) ZRN_MessageJavelin;
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Clearing first matters in both cases: a pooled message may carry old text, and the
    // constructor has already added the tag to a new one, which would then show twice.
    message->ClearLogText();
    message->m_logText << L"<Javelin>";
    out = message;
    return ZRN_STATUS_OK;
}

// The rows are registered once, however many threads call. Later calls return the stored result, a
// failure included, without trying again.
ZRN_Status ZRN_MessageJavelin::RegisterFactoryRows() {
    static std::once_flag once;
    static ZRN_Status result = ZRN_STATUS_OK;
    std::call_once(once, [] {
        using F = ZRN_MessageFactory;
        using Row = ZRN_MessageFactoryRow;
        const int32_t p = ZRN_PROTOCOL_JAVELIN;
        auto codec = &ZRN_MessageJavelin::Create;
        auto sequence = &ZRN_MessageSequenceJavelin::Create;
        // A row maps a range of message ids to a creator. An id added with the codec also needs a
        // case in GenerateRawSendBuffer, or sending ends in ZRN_STATUS_NOT_IMPLEMENTED, and one in
        // SentCommand, or ValidateResponse cannot tell late replies from its own. The last row
        // marks ids from ZRN_ANY_FIRST to ZRN_ANY_LAST as unsupported for this protocol.
        const Row rows[] = {
            F::Create(Row::ZRN_DIRECT, ZRN_MESSID_JAVELIN, ZRN_MESSID_JAVELIN, codec),
            F::Create(p, ZRN_MESSID_MODEL_GET, ZRN_MESSID_DEFAULTS_GET, sequence),
            F::Create(p, ZRN_MESSID_IRIS_ENABLED_SET, ZRN_MESSID_IRIS_ENABLED_SET, sequence),
            F::Create(p, ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, ZRN_MESSID_AUTO_FOCUS_ENABLED_SET, sequence),
            F::Create(p, ZRN_MESSID_POSITION_LIST_SET, ZRN_MESSID_POSITION_LIST_SET, sequence),
            F::Create(p, ZRN_MESSID_CAMERA_POWER_SET, ZRN_MESSID_CAMERA_POWER_SET, sequence),
            F::Create(p, ZRN_MESSID_RESET, ZRN_MESSID_RESET, sequence),
            F::Create(p, ZRN_MESSID_PASS_THROUGH_SET, ZRN_MESSID_PASS_THROUGH_SET, sequence),
            F::Create(p, ZRN_MESSID_IRIS_ENABLED_GET, ZRN_MESSID_IRIS_ENABLED_GET, codec),
            F::Create(p, ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, ZRN_MESSID_AUTO_FOCUS_ENABLED_GET, codec),
            F::Create(p, ZRN_MESSID_PRESET_SAVE, ZRN_MESSID_PRESET_GOTO, codec),
            F::Create(p, ZRN_MESSID_CAMERA_POWER_GET, ZRN_MESSID_CAMERA_POWER_GET, codec),
            F::Create(p, ZRN_MESSID_MAINTENANCE_MODE_SET, ZRN_MESSID_MAINTENANCE_MODE_SET, codec),
            F::Create(p, ZRN_MESSID_JAVELIN_COMMAND, ZRN_MESSID_JAVELIN_COMMAND, codec),
            F::Unsupported(p, Row::ZRN_ANY_FIRST, Row::ZRN_ANY_LAST),
        };
        result = F::Register(rows, sizeof(rows) / sizeof(rows[0]));
    });
    return result;
}

ZRN_Status ZRN_MessageJavelin::Reset() {
    const ZRN_Status st = ZRN_MessagePhysical::Reset();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Brings the log text back to the bare tag, as Create does, and marks the data as binary,
    // which the scan methods pass on to ThrowAwayBuffer.
    ClearLogText();
    m_logText << L"<Javelin>";
    SetTextProtocol(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageJavelin::ReturnToPool() {
    // Children are released first, so that the next user of the pooled message does not find them.
    // The message must not be used after Return.
    ReleaseChildren();
    ZRN_MessageJavelin* self = this;
    return Pool().Return(self);
}

// ================================================================================ request side

bool ZRN_MessageJavelin::IsBlockCameraPassThrough() {
    auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    if (!camera) return false;
    int32_t on = 0;
    camera->GetPassThrough(on);
    if (on == 0) return false;
    // Starts at 255, which the test below accepts, so a camera that leaves the type unset still
    // counts as passing through.
    int32_t type = 255;
    camera->GetBlockCameraType(type);
    return type == 1 || type == 2 || type == 3 || type == 9 || type == 255;
}

uint32_t ZRN_MessageJavelin::GetMultidropId() {
    auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    ZRN_IDeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    // Without device properties the device keeps the default id of "multidropid".
    return properties ? properties->GetMultidropId() : 1;
}

ZRN_Status ZRN_MessageJavelin::CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                      uint32_t& bytesNeeded, uint32_t& minimumLength) {
    bytesNeeded = 0;
    minimumLength = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // In pass-through a frame may also begin with 0x81, so such a byte must not be skipped as
    // noise.
    const bool passThrough = IsBlockCameraPassThrough();
    uint32_t start = 0;
    while (start < count && buffer[start] != ZRN_JAVELIN_START && !(passThrough && buffer[start] == 0x81)) ++start;
    // The lines below read the frame from buffer[0], so they rely on ThrowAwayBuffer moving the
    // rest to the front and lowering count.
    if (start > 0) ThrowAwayBuffer(IsTextProtocol(), buffer, count, start);
    // Until 5 bytes are in, a length of 5 is assumed. With 3 bytes held, 2 more are asked for; if
    // the length byte then turns out to be 6, the frame is 8 long and 3 more are needed.
    uint32_t length = kUnknownFrameLength;
    if (passThrough && count > 0 && buffer[0] == 0x81)
        length = 3;
    else if (count > 4)
        length = buffer[1] + 2u;
    minimumLength = length;
    // Both are unsigned, so 10 bytes held with a frame of 8 must give 0 here instead of wrapping.
    bytesNeeded = length > count ? length - count : 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageJavelin::ParseRawReadBufferForARequest() {
    SetRawByteCount(GetByteCount());  // the read index back to the start
    ClearLogText();
    m_logText << L"<Javelin>";
    const uint8_t* raw = GetRawBuffer();
    const uint32_t n = GetByteCount();

    // These 3-byte pass-through messages have no Javelin length, address or checksum, so they are
    // accepted ahead of those checks.
    if (n == 3 && (raw[0] == 0x81 || raw[0] == 0x88) && IsBlockCameraPassThrough()) return ZRN_STATUS_OK;

    if (n == 0 || raw[0] != ZRN_JAVELIN_START) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Message does not start with frame character 0x%02X",
                static_cast<unsigned>(n ? raw[0] : 0));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // The length byte counts neither the start byte nor itself: 6 goes with 8 bytes received. With
    // a single byte there is no raw[1] to read.
    const uint32_t length = n > 1 ? raw[1] : 0;
    if (n < 2 || length + 2 != n) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Message length %u does not match the %u bytes received", length, n);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // The address and the checksum must be there before they are read.
    if (length < kMinimumLength) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Message length %u is too short for a command", length);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // The sum is checked before the address, so a damaged address is reported as a bad message and
    // not as one for another device. A length of 5 or more means at least 7 bytes, so raw[4] and
    // raw[5] exist.
    if (FrameSum(raw, n) != 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Message checksum 0x%02X does not sum to zero", static_cast<unsigned>(raw[n - 1]));
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // High byte first: 0x01 and 0x02 give 258.
    const uint32_t address = static_cast<uint32_t>(raw[4]) << 8 | raw[5];
    m_logText << L"<Len=" << length << L"><Addr=" << address << L">";
    if (address != GetMultidropId()) {
        ZRN_LOG(ZRN_LOG_MSGPARSED, L"Javelin: Ignoring non-broadcast message meant for device with ID %u", address);
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_FILTERED);
    }
    ZRN_Address responseAddress = GetResponseAddress();
    responseAddress.SetDeviceId(static_cast<int32_t>(address));
    SetResponseAddress(responseAddress);
    if (raw[2] != ZRN_JAVELIN_SYSTEM_COMMAND) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Unknown command type 0x%02X", static_cast<unsigned>(raw[2]));
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // Moves the read index past the start, length and type bytes, so that reading goes on at the
    // command byte raw[3].
    const ZRN_Status st = ReadBytes(nullptr, 3);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// ================================================================================== reply side

ZRN_Status ZRN_MessageJavelin::CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count,
                                                                   int32_t& bytesNeeded, uint32_t& total) {
    // Works through the buffer until a frame start or a NAK. Given a stray byte, an ACK, a start
    // byte and a length byte of 5, it drops the first two; 2 bytes stay, total is 7 and
    // bytesNeeded is 5.
    bytesNeeded = 0;
    total = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const bool text = IsTextProtocol();
    bool frameStart = false;
    bool nak = false;
    uint32_t i = 0;
    while (i < count) {
        const uint8_t b = buffer[i];
        if (b == ZRN_JAVELIN_ACK) {
            if (i > 0) ThrowAwayBuffer(text, buffer, count, i);
            ZRN_SITE.PrintBuffer(text, ZRN_LOG_RSPHEX2, buffer, 1);
            ZRN_LOG(ZRN_LOG_RSPPARSED2, L"%S<ACK>", L"<Javelin>");
            DropBytes(buffer, count, 1);
            // The remaining bytes have moved to the front, so the scan starts again there.
            i = 0;
            continue;
        }
        if (b == ZRN_JAVELIN_NAK) {
            if (i > 0) ThrowAwayBuffer(text, buffer, count, i);
            ZRN_LOG(ZRN_LOG_RSPPARSED2, L"%S<NAK>", L"<Javelin>");
            nak = true;
            break;
        }
        if (b == ZRN_JAVELIN_START) {
            ClearLogText();
            m_logText << L"<Javelin>";
            frameStart = true;
            break;
        }
        ++i;
    }
    if (frameStart && i > 0) ThrowAwayBuffer(text, buffer, count, i);
    // With no start and no NAK, nothing held can belong to a frame, so the buffer is emptied and 5
    // new bytes are asked for.
    if (!frameStart && !nak && count > 0) ThrowAwayBuffer(text, buffer, count, count);

    // A NAK is a frame of its own that no reply parse takes: the transport drops it and reads
    // on, so that a reply after it is still found.
    uint32_t length = kUnknownFrameLength;
    if (nak)
        length = 1;
    else if (count >= 2)
        length = buffer[1] + 2u;
    total = length;
    // Signed, because the buffer may hold more than one frame: 10 bytes with a frame of 8 give -2.
    // A NAK gives 0 or less.
    bytesNeeded = static_cast<int32_t>(length) - static_cast<int32_t>(count);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageJavelin::ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count,
                                                               uint32_t& bytesNeeded, uint32_t& frameLength) {
    int32_t needed = 0;
    uint32_t total = 0;
    const ZRN_Status st = CalculateMinBytesToReadForResponse(buffer, count, needed, total);
    // The response scan reports surplus bytes as a negative number, which becomes 0 here because
    // the result is unsigned.
    bytesNeeded = needed > 0 ? static_cast<uint32_t>(needed) : 0;
    frameLength = total;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageJavelin::GenerateRawSendBuffer() {
    const uint32_t id = GetMessageId();
    // For this id the raw buffer is left as it stands, and no command is built from arguments.
    if (id == ZRN_MESSID_JAVELIN) return ZRN_STATUS_OK;

    ClearRawBuffer();
    uint32_t command = 0;
    uint32_t data = 0;
    std::wstring label;
    ZRN_Status st = ZRN_STATUS_OK;
    switch (id) {
        case ZRN_MESSID_IRIS_ENABLED_GET:
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_GET:
        case ZRN_MESSID_CAMERA_POWER_GET:
            command = ZRN_JAVELIN_STATUS;
            label = L"<StatusRequest>";
            break;
        case ZRN_MESSID_PRESET_SAVE:
        case ZRN_MESSID_PRESET_GOTO: {
            uint32_t preset = 0;
            st = GetArgUint(0, preset);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // Bit 7 of the data byte turns a recall into a save: a higher index would overwrite
            // another preset.
            if (preset > 0x7F) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Preset %u out of range", preset);
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            const bool save = id == ZRN_MESSID_PRESET_SAVE;
            command = ZRN_JAVELIN_PRESET;
            // Index 5 is sent as 0x05 to recall and 0x85 to save. The label counts from 1, so it
            // shows 6.
            data = save ? (preset | 0x80) : preset;
            label = (save ? L"<SavePreset=" : L"<GotoPreset=") + std::to_wstring(preset + 1) + L">";
            break;
        }
        case ZRN_MESSID_MAINTENANCE_MODE_SET: {
            uint32_t state = 0;
            st = GetArgUint(0, state);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (state > 1) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Unknown maintenance mode state %d", static_cast<int>(state));
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            command = ZRN_JAVELIN_SYSTEM;
            data = state;
            label = state ? L"<MaintenanceMode=On>" : L"<MaintenanceMode=Off>";
            break;
        }
        case ZRN_MESSID_JAVELIN_COMMAND:
            // The two arguments give command and data directly; the low byte of each is what goes
            // into the frame.
            st = GetArgUint(0, command);
            if (st == ZRN_STATUS_OK) st = GetArgUint(1, data);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            break;
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"Javelin Message %d (0x%X) not recognized", static_cast<int>(id), id);
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }

    // The frame has two bytes for the address, so higher bits are cut off and address >> 8 fits in
    // one byte.
    const uint32_t address = static_cast<uint32_t>(GetAddress().GetDeviceId()) & 0xFFFF;
    const uint32_t bytes[] = {ZRN_JAVELIN_START, kCommandLength, ZRN_JAVELIN_SYSTEM_COMMAND, command & 0xFF,
                              address >> 8,      address & 0xFF, data & 0xFF};
    for (uint32_t b : bytes) {
        st = WriteUint8(b);
        if (st != ZRN_STATUS_OK) {
            // A half-built frame must not stay in the buffer, where it could be sent.
            ClearRawBuffer();
            return ZRN_FAIL(st);
        }
    }
    m_logText << L"<Sys><Adr=" << address << L">" << label;
    // The two's complement of the sum of the bytes after the start.
    st = WriteUint8((0x100 - FrameSum(GetRawBuffer(), GetByteCount())) & 0xFF);
    if (st != ZRN_STATUS_OK) {
        ClearRawBuffer();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageJavelin::ParseRawReadBufferForAResponse() {
    // Cleared before the checks, so that a refused frame does not leave the results or code of an
    // earlier reply behind.
    ClearResults();
    m_replyCode = 0;
    const uint8_t* raw = GetRawBuffer();
    const uint32_t n = GetByteCount();
    if (n < 2 || raw[0] != ZRN_JAVELIN_START) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    const uint32_t length = raw[1];
    if (length + 2 != n || length < kMinimumLength) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    if (FrameSum(raw, n) != 0) {
        ZRN_LOG(ZRN_LOG_DEV, L"Javelin - Reply checksum 0x%02X does not sum to zero", static_cast<unsigned>(raw[n - 1]));
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // The reply data lie between the code and the checksum.
    const uint8_t* data = raw + 3;
    // The 4 bytes taken off are start, length, code and checksum. The length check above makes n
    // at least 7, so this is at least 3 and cannot wrap.
    const uint32_t dataLength = n - 4;
    ZRN_Status st = ZRN_STATUS_OK;
    m_replyCode = raw[2];
    switch (raw[2]) {
        case ZRN_JAVELIN_POLL_REPLY:
            m_logText << L"<PollResp>";
            break;
        case ZRN_JAVELIN_ALARM_STATUS_REPLY:
            m_logText << L"<AlarmStatusResp>";
            break;
        case ZRN_JAVELIN_INQUIRY_REPLY:
            st = ParseInquiryReply(data, dataLength);
            break;
        case ZRN_JAVELIN_STATUS_REPLY:
            st = ParseStatusReply(data, dataLength);
            break;
        default:
            ZRN_LOG(ZRN_LOG_RSPPARSED, L"Javelin - Ignoring unknown response code 0x%02X", static_cast<unsigned>(raw[2]));
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageJavelin::ParseInquiryReply(const uint8_t* data, uint32_t length) {
    if (length < kInquiryDataLength) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Inquiry reply holds %u data bytes of %u", length, kInquiryDataLength);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    const wchar_t letter0 = static_cast<wchar_t>(data[0]);
    const wchar_t letter1 = static_cast<wchar_t>(data[1]);
    const uint32_t versionByte = data[6];
    const std::wstring letters{letter0, letter1};
    // Stays 8 for letters not listed below; tag then stays null and the other branch is taken.
    int32_t modelType = 8;
    std::wstring version;
    const wchar_t* tag = nullptr;
    if (letter0 == L'W') {
        switch (letter1) {
            case L'e': modelType = 10; tag = L"<CvH264Enc>"; break;
            case L'h': modelType = 9; tag = L"<CvH264HD>"; break;
            case L's': modelType = 6; tag = L"<CvH264SD>"; break;
            case L't': modelType = 12; tag = L"<CvH264Thrm>"; break;
            default: break;
        }
    }
    if (tag) {
        m_logText << tag;
        if (versionByte < kVersionBias) {
            // Below the bias the byte holds no version; the model is still known.
            ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Version byte 0x%02X holds no version; version left cleared", versionByte);
        } else {
            ZRN_Version v;
            // A byte of 64 gives 25, so version 2.5. The check above keeps the subtraction from
            // wrapping.
            const uint32_t value = versionByte - kVersionBias;
            v.m_major = static_cast<int32_t>(value / 10);
            v.m_minor = static_cast<int32_t>(value % 10);
            v.m_build = 0;
            v.m_suffix = kVersionSuffix;
            v.m_dateTime.Clear();
            v.ToString(version);
        }
    } else {
        m_logText << L"<Model=" << letters << L">";
        ZRN_LOG(ZRN_LOG_INFO, L"Javelin - Unknown camera model %lc%lc", static_cast<wint_t>(letter0),
                static_cast<wint_t>(letter1));
        // For an unknown model the byte is passed on undecoded, as a string of one character.
        version.assign(1, static_cast<wchar_t>(versionByte));
    }
    m_logText << L"<Version=" << version << L">";
    // Readers find these by position: model type, the two letters, version. A version that could
    // not be decoded is added as an empty string, so the count stays at three.
    ZRN_Status st = AddResultUint(static_cast<uint32_t>(modelType));
    if (st == ZRN_STATUS_OK) st = AddResultWString(letters);
    if (st == ZRN_STATUS_OK) st = AddResultWString(version);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageJavelin::ParseStatusReply(const uint8_t* data, uint32_t length) {
    if (length < kStatusDataLength) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Javelin - Status reply holds %u data bytes of %u", length, kStatusDataLength);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    const uint8_t flags = data[5];
    // The iris and focus bits mean off when set, while the power bit means on, hence the opposite
    // tests.
    const bool autoIris = (flags & ZRN_JAVELIN_AUTO_IRIS_OFF) == 0;
    const bool autoFocus = (flags & ZRN_JAVELIN_AUTO_FOCUS_OFF) == 0;
    const bool power = (flags & ZRN_JAVELIN_CAMERA_POWER_ON) != 0;
    m_logText << L"<StatusResp><AutoIris=" << (autoIris ? L"On>" : L"Off>") << L"<AutoFocus="
              << (autoFocus ? L"On>" : L"Off>") << L"<CamPower=" << (power ? L"On>" : L"Off>");
    // ValidateResponse picks these by position: 0 iris, 1 focus, 2 power.
    ZRN_Status st = AddResultUint(autoIris ? 1 : 0);
    if (st == ZRN_STATUS_OK) st = AddResultUint(autoFocus ? 1 : 0);
    if (st == ZRN_STATUS_OK) st = AddResultUint(power ? 1 : 0);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Derives the command byte from the message id instead of the sent frame, so it has to agree with
// GenerateRawSendBuffer. With 0 the command is not known, and ValidateResponse skips its test for
// late replies.
uint32_t ZRN_MessageJavelin::SentCommand() {
    uint32_t command = 0;
    switch (GetMessageId()) {
        case ZRN_MESSID_IRIS_ENABLED_GET:
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_GET:
        case ZRN_MESSID_CAMERA_POWER_GET: return ZRN_JAVELIN_STATUS;
        case ZRN_MESSID_PRESET_SAVE:
        case ZRN_MESSID_PRESET_GOTO: return ZRN_JAVELIN_PRESET;
        case ZRN_MESSID_MAINTENANCE_MODE_SET: return ZRN_JAVELIN_SYSTEM;
        case ZRN_MESSID_JAVELIN_COMMAND:
            if (GetArgUint(0, command) != ZRN_STATUS_OK) return 0;
            // Masked as on sending, so an argument of 0x134 compares as 0x34.
            return command & 0xFF;
        default: return 0;
    }
}

ZRN_Status ZRN_MessageJavelin::ValidateResponse() {
    // The camera answers every command in turn, with no mark of which request a reply belongs
    // to. A request tried again after its time-out gets two replies, and the second is taken by
    // the next request: a status or inquiry reply that this request did not ask for is not its
    // answer, which is still to come.
    const auto* answer = dynamic_cast<const ZRN_MessageJavelin*>(GetFirstChild());
    // With no child, or one of another type, answer is null and the late-reply test is skipped. A
    // status reply that arrives while a preset command waits is dropped, whereas a poll or alarm
    // status reply passes whatever the command.
    const uint32_t command = SentCommand();
    if (answer && command != 0 &&
        ((answer->m_replyCode == ZRN_JAVELIN_STATUS_REPLY && command != ZRN_JAVELIN_STATUS) ||
         (answer->m_replyCode == ZRN_JAVELIN_INQUIRY_REPLY && command != ZRN_JAVELIN_INQUIRY))) {
        ZRN_LOG(ZRN_LOG_DEV, L"Javelin - Dropping a late reply 0x%02X to an earlier request while command 0x%02X waits",
                answer->m_replyCode, command);
        return ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM;
    }
    uint32_t index = 0;
    switch (GetMessageId()) {
        case ZRN_MESSID_IRIS_ENABLED_GET: index = 0; break;
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_GET: index = 1; break;
        case ZRN_MESSID_CAMERA_POWER_GET: index = 2; break;
        // Other requests have no single value to pick, so the reply is accepted as it is.
        default: return ZRN_STATUS_OK;
    }
    uint32_t value = 0;
    ZRN_Status st = GetResultUint(index, value);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Camera power in the camera's numbering: 1 on, 2 off.
    if (GetMessageId() == ZRN_MESSID_CAMERA_POWER_GET) value = value ? 1 : 2;
    // Null has to be tested here because the late-reply test lets a missing child through.
    ZRN_Message* reply = GetFirstChild();
    if (!reply) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    st = reply->SetResultUint(value);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
