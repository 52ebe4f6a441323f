/*
 * Wraps the SNMP messages of ZRN_MessageNtcip in flag-delimited, byte-stuffed frames and takes
 * them out again. For sending, the base class builds the message in the raw buffer, and the
 * finished frame then replaces it there. For receiving, one frame is cut out of the byte stream,
 * unstuffed, checked against its FCS and stripped of its header, and the bare message goes to the
 * base parser. Both directions work in the same raw buffer, so the order of the steps is fixed.
 */
#include "ntcip/MessageNtcipHdlc.h"
#include <cstring>
#include <new>
#include "comm/ObjectPool.h"
#include "core/LogSite.h"
#include "ntcip/Fcs16.h"
#include "ntcip/NtcipCommunity.h"

ZRN_SOURCE_FILE();

namespace {

ZRN_ObjectPool<ZRN_MessageNtcipHdlc>& Pool() {
    static ZRN_ObjectPool<ZRN_MessageNtcipHdlc> pool(L"MsgNtcipHdlc");
    return pool;
}

// Masks the frames that begin at data[start] (a flag), frame by frame: the community inside
// each, or everything after its header when the frame's information does not read as an SNMP
// message.
void MaskFrames(const uint8_t* data, uint32_t length, uint32_t start, uint8_t* masked) {
    constexpr uint8_t kFlag = ZRN_MessageNtcipHdlc::FLAG;
    constexpr uint8_t kEscape = ZRN_MessageNtcipHdlc::ESCAPE;
    uint32_t i = start;
    while (i < length) {
        while (i < length && data[i] == kFlag) ++i;
        // The frame's bytes unstuffed, each with the position of its first byte in data.
        std::vector<uint8_t> plain;
        // Maps each unstuffed byte back to the dump: 05 7D 5E 13 gives plain 05 7E 13 and origin
        // 0, 1, 3, so a range found in plain can be masked in the stuffed bytes.
        std::vector<uint32_t> origin;
        while (i < length && data[i] != kFlag) {
            origin.push_back(i);
            // An escape before a flag or at the end has no partner and counts as a plain byte, so
            // the scan cannot step over the closing flag.
            if (data[i] == kEscape && i + 1 < length && data[i + 1] != kFlag) {
                plain.push_back(static_cast<uint8_t>(data[i + 1] ^ 0x20));
                i += 2;
            } else {
                plain.push_back(data[i]);
                ++i;
            }
        }
        const uint32_t end = i;  // the closing flag, or the end of the bytes
        uint32_t header = 0;
        // Bit 0 of the first octet is set when the address ends there; otherwise a second address
        // octet makes the header one byte longer.
        if (!plain.empty()) header = (plain[0] & 1) ? 3 : 4;  // address, control, identifier
        if (header != 0 && plain.size() > header) {
            uint32_t offset = 0, count = 0;
            bool clean = false;
            const bool snmp = plain[header - 1] == ZRN_MessageNtcipHdlc::PROTOCOL_IDENTIFIER;
            const uint32_t size = static_cast<uint32_t>(plain.size()) - header;
            uint32_t from = 0, to = 0;  // positions in plain to mask
            if (snmp && ZRN_MessageNtcip::FindCommunity(plain.data() + header, size, offset, count, clean)) {
                from = header + offset;
                to = from + count;
            } else if (!snmp || !clean) {
                // Hides the FCS too. When the SNMP bytes merely stop short of the community, clean
                // is set, from and to stay 0 and nothing is masked.
                from = header;
                to = static_cast<uint32_t>(plain.size());
            }
            for (uint32_t k = from; k < to; ++k) {
                const uint32_t p = origin[k];
                masked[p] = ZRN_NtcipCommunity::MASK_BYTE;
                // Both bytes of an escaped pair go, since the second alone would still reveal the
                // value. The bound protects the closing flag after a lone escape.
                if (data[p] == kEscape && p + 1 < end) masked[p + 1] = ZRN_NtcipCommunity::MASK_BYTE;
            }
        }
        i = end;
    }
}

}  // namespace

ZRN_MessageNtcipHdlc::ZRN_MessageNtcipHdlc() = default;

ZRN_MessageNtcipHdlc::~ZRN_MessageNtcipHdlc() = default;

// An empty pool falls back to the heap, and out stays null when that fails as well.
ZRN_Status ZRN_MessageNtcipHdlc::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = nullptr;
    ZRN_MessageNtcipHdlc* message = Pool().Get();
    if (!message) message = new (std::nothrow) ZRN_MessageNtcipHdlc;
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

// If the base reset fails, the frame fields keep their old values. A device id of -1 means that no
// frame has been unwrapped since.
ZRN_Status ZRN_MessageNtcipHdlc::Reset() {
    const ZRN_Status st = ZRN_MessageNtcip::Reset();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_control = CONTROL;
    m_frameDeviceId = -1;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcipHdlc::ReturnToPool() {
    ReleaseChildren();
    ZRN_MessageNtcipHdlc* self = this;
    return Pool().Return(self);
}

// A frame carries no length, so one more byte is asked for until the closing flag arrives. count
// may come back smaller, because ScanFrame drops bytes ahead of the frame.
ZRN_Status ZRN_MessageNtcipHdlc::CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                        uint32_t& bytesNeeded, uint32_t& minimumLength) {
    bytesNeeded = 0;
    minimumLength = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    bool more = false;
    ScanFrame(buffer, count, more, minimumLength);
    bytesNeeded = more ? 1 : 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcipHdlc::CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count,
                                                                     int32_t& bytesNeeded, uint32_t& total) {
    bytesNeeded = 0;
    total = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    bool more = false;
    ScanFrame(buffer, count, more, total);
    bytesNeeded = more ? 1 : 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcipHdlc::ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                 uint32_t& bytesNeeded, uint32_t& frameLength) {
    bytesNeeded = 0;
    frameLength = 0;
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    bool more = false;
    ScanFrame(buffer, count, more, frameLength);
    bytesNeeded = more ? 1 : 0;
    return ZRN_STATUS_OK;
}

// Brings the opening flag to buffer[0], then looks for the closing one. From 41 7E 7E 05 13 C1 30
// 7E the first two bytes are dropped, the closing flag is then at index 5, and frameLength is 5.
// The later steps rely on ThrowAwayBuffer moving the rest down and lowering count.
ZRN_Status ZRN_MessageNtcipHdlc::ScanFrame(uint8_t* buffer, uint32_t& count, bool& moreNeeded, uint32_t& frameLength) {
    moreNeeded = true;
    frameLength = count;
    uint32_t open = 0;
    while (open < count && buffer[open] != FLAG) ++open;
    if (open == count) {
        if (count > 0) ThrowAwayBuffer(IsTextProtocol(), buffer, count, count);
        frameLength = count;
        return ZRN_STATUS_OK;
    }
    // The last flag of a run opens the frame.
    while (open + 1 < count && buffer[open + 1] == FLAG) ++open;
    if (open > 0) ThrowAwayBuffer(IsTextProtocol(), buffer, count, open);
    if (count == 1) {
        // An opening flag alone: no frame has begun yet.
        frameLength = 0;
        return ZRN_STATUS_OK;
    }
    for (uint32_t j = 1; j < count; ++j) {
        if (buffer[j] != FLAG) continue;
        moreNeeded = false;
        // The closing flag may open the next frame too (RFC 1662): it stays in the buffer.
        frameLength = j;
        return ZRN_STATUS_OK;
    }
    // A frame still open at 4095 bytes cannot end under 4096: it goes, and the scan starts over.
    if (count >= BUFFER_SIZE - 1) ThrowAwayBuffer(IsTextProtocol(), buffer, count, count);
    frameLength = count;
    return ZRN_STATUS_OK;
}

// Returns the number of octets used. Bit 0 marks the last octet and bit 1 of the first, the group
// flag, stays 0. Id 5 becomes 15 hex; id 300 becomes 08 59, its upper part 2 shifted by two and
// its lower part 44 shifted by one, plus 1. Two octets carry 13 bits, so ids reach 8191.
uint32_t ZRN_MessageNtcipHdlc::EncodeAddress(int32_t deviceId, uint8_t (&bytes)[2]) {
    const uint32_t id = static_cast<uint32_t>(deviceId);
    if (id <= 63) {
        bytes[0] = static_cast<uint8_t>(id * 4 + 1);
        return 1;
    }
    bytes[0] = static_cast<uint8_t>(((id >> 7) & 0x3F) << 2);
    bytes[1] = static_cast<uint8_t>(((id & 0x7F) << 1) + 1);
    return 2;
}

ZRN_Status ZRN_MessageNtcipHdlc::GenerateRawSendBuffer() {
    const uint32_t id = GetMessageId();
    // Leaves the bare SNMP message in the raw buffer, where WriteFrame picks it up, so this call
    // must come first.
    ZRN_Status st = ZRN_MessageNtcip::GenerateRawSendBuffer();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A raw message holds its frame already (framing it again on a resend would nest it).
    if (id == ZRN_MESSID_NTCIP || id == ZRN_MESSID_NTCIP_HDLC) return ZRN_STATUS_OK;
    if ((st = WriteFrame()) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The content is gathered in a separate vector because the raw buffer is both source and target.
// The FCS is computed before stuffing, as the receiver checks it after unstuffing.
ZRN_Status ZRN_MessageNtcipHdlc::WriteFrame() {
    std::vector<uint8_t> content;
    content.reserve(GetByteCount() + 8);
    // A response goes out under the response address, the member that Unframe fills from a
    // received frame.
    const int32_t deviceId = GetMessageId() == ZRN_MESSID_NTCIP_HDLC_GET_RESPONSE ? GetResponseAddress().GetDeviceId()
                                                                                  : GetAddress().GetDeviceId();
    uint8_t address[2] = {};
    const uint32_t addressLength = EncodeAddress(deviceId, address);
    content.insert(content.end(), address, address + addressLength);
    content.push_back(static_cast<uint8_t>(m_control));
    content.push_back(PROTOCOL_IDENTIFIER);
    content.insert(content.end(), GetRawBuffer(), GetRawBuffer() + GetByteCount());
    const uint16_t fcs = Fcs16Compute(content.data(), content.size());
    content.push_back(static_cast<uint8_t>(fcs >> 8));
    content.push_back(static_cast<uint8_t>(fcs & 0xFF));

    ClearRawBuffer();
    ZRN_Status st = WriteUint8(FLAG);
    for (size_t i = 0; st == ZRN_STATUS_OK && i < content.size(); ++i) {
        const uint8_t b = content[i];
        // Clearing bit 5 equals inverting it here, as both octets have it set: 7E goes out as 7D
        // 5E, and 7D as 7D 5D.
        if (b == FLAG || b == ESCAPE) {
            st = WriteUint8(ESCAPE);
            if (st == ZRN_STATUS_OK) st = WriteUint8(b & ~0x20u);
        } else {
            st = WriteUint8(b);
        }
    }
    if (st == ZRN_STATUS_OK) st = WriteUint8(FLAG);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Works in place and changes the buffer even when a later check fails, so it must not run twice on
// the same bytes.
ZRN_Status ZRN_MessageNtcipHdlc::Unframe() {
    const uint32_t n = GetByteCount();
    if (n < 4 || n >= BUFFER_SIZE) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    uint8_t* raw = GetRawBuffer();
    uint32_t out = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t b = raw[i];
        if (b == FLAG) {
            // The closing flag is optional, because ScanFrame leaves it out of the frame length.
            if (i == 0 || i == n - 1) continue;
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        }
        if (b == ESCAPE) {
            // Any octet may be sent escaped (RFC 1662): the next one with bit 5 inverted. An
            // escape before a flag, or at the end, aborts the frame.
            if (i + 1 >= n || raw[i + 1] == FLAG) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            // out never runs ahead of i, so only bytes already read are overwritten.
            raw[out++] = raw[++i] ^ 0x20;
            continue;
        }
        raw[out++] = b;
    }
    if (out < 2) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    const uint16_t computed = Fcs16Compute(raw, out - 2);
    const uint16_t received = static_cast<uint16_t>(raw[out - 2] * 256u + raw[out - 1]);
    if (computed != received) {
        ZRN_LOG(ZRN_LOG_DEV, L" Calculated CRC %04X != Received CRC %04X", computed, received);
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // Address, control and identifier must be there: a frame without them is a bad frame.
    const uint32_t addressLength = out > 2 && (raw[0] & 1) == 0 ? 2 : 1;
    // Counting the two FCS bytes, out must be at least 5 with a one-octet address and 6 with two.
    if (out - 2 < addressLength + 2) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    ZRN_Status st = SetRawByteCount(out - 2);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    uint8_t first = 0, second = 0;
    if ((st = ReadUint8(first)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    int32_t deviceId = first >> 2;
    if ((first & 1) == 0) {
        if ((st = ReadUint8(second)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if ((second & 1) == 0) {
            ZRN_LOG(ZRN_LOG_INFO, L"NTCIP - Ignoring address with more than two data bytes: %02X %02X", first, second);
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        }
        // Reverses EncodeAddress: 08 59 gives 2 * 128 + 44 = 300.
        deviceId = (first >> 2) * 128 + (second >> 1);
    }
    if (first & 2) ZRN_LOG(ZRN_LOG_INFO, L"NTCIP - Ignoring group address flag");
    uint8_t control = 0, identifier = 0;
    if ((st = ReadUint8(control)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_control = control;
    if ((st = ReadUint8(identifier)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (identifier != PROTOCOL_IDENTIFIER) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);

    const uint32_t start = GetReadIndex();
    const uint32_t length = GetByteCount() - start;
    // ParseMessage reads the raw buffer from its start, so the message moves there; the ranges may
    // overlap, which rules out memcpy. A frame with nothing after its header leaves the buffer
    // empty and still returns OK.
    std::memmove(raw, raw + start, length);
    if (length == 0) ClearRawBuffer();
    else if ((st = SetRawByteCount(length)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Set only after the header has passed its checks, so a rejected frame leaves the former
    // device id.
    m_frameDeviceId = deviceId;
    ZRN_Address address = GetResponseAddress();
    address.SetDeviceId(deviceId);
    SetResponseAddress(address);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageNtcipHdlc::ParseRawReadBufferForAResponse() {
    ZRN_Status st = Unframe();
    if (st == ZRN_STATUS_OK) st = ParseMessage();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Checks only that there are at least five bytes; the frame stays stuffed and its FCS is not
// compared here.
ZRN_Status ZRN_MessageNtcipHdlc::ParseRawReadBufferForARequest() {
    if (GetByteCount() <= 4) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    return ZRN_STATUS_OK;
}

void ZRN_MessageNtcipHdlc::MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const {
    if (!data) {
        masked.assign(length, 0);
        return;
    }
    masked.assign(data, data + length);
    if (length == 0) return;
    if (data[0] != FLAG) {
        // Not a frame's start: possibly a piece of one.
        std::memset(masked.data(), ZRN_NtcipCommunity::MASK_BYTE, length);
        return;
    }
    // Reads the original bytes and writes to the copy, since the escapes must still be
    // recognisable while their pairs are being masked.
    MaskFrames(data, length, 0, masked.data());
    ZRN_NtcipCommunity::MaskOccurrences(masked.data(), length);
}
