/*
 * Turns a message id and its arguments into raw bytes, finds the reply in what is received and
 * stores it as a result. GenerateRawSendBuffer fills the send buffer,
 * ScanRawReadBufferForNextMessage trims the receive buffer and tells how many bytes are still
 * wanted, and ParseRawReadBufferForAResponse reads the frame found. These three switch on the
 * message id, so a new exchange needs a branch in each of them. Arguments are fetched afresh
 * through Argument at each stage; the state kept here between calls is the count of flushed bytes.
 */
#include "zov/MessageZovBrenn.h"
#include <new>
#include "core/Crc16XModem.h"
#include "core/LogSite.h"
#include "core/Variant.h"
#include "zov/MessageTi.h"

ZRN_SOURCE_FILE();

namespace {

// Pads for the log: 7 gives 007. The modulo holds the text to three digits, and the callers pass 0
// to 255, which it leaves unchanged.
std::wstring ThreeDigits(uint32_t value) {
    wchar_t text[8];
    swprintf(text, 8, L"%03u", value % 1000u);
    return text;
}

}  // namespace

ZRN_MessageZovBrenn::ZRN_MessageZovBrenn() = default;

ZRN_MessageZovBrenn::~ZRN_MessageZovBrenn() = default;

ZRN_Status ZRN_MessageZovBrenn::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageZovBrenn;
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

// An index past the arguments and a failed read both give an empty string, so callers cannot tell
// them from an argument that is empty. A text exchange therefore takes a missing second argument
// as nothing awaited.
std::string ZRN_MessageZovBrenn::Argument(uint32_t index) const {
    uint32_t count = 0;
    GetArgCount(count);
    if (index >= count) return std::string();
    ZRN_Variant value;
    if (GetArg(index, value) != ZRN_STATUS_OK) return std::string();
    return value.GetOctetStringCopy();
}

void ZRN_MessageZovBrenn::ScanBlockReply(const uint8_t* data, uint32_t count, uint32_t& discard, uint32_t& needed,
                                         uint32_t& frameLength) {
    discard = 0;
    // One more byte is asked for until a whole reply is found; null data and an empty buffer end
    // here too.
    needed = 1;
    frameLength = 0;
    while (data && discard < count) {
        const uint8_t first = data[discard];
        if (first == BRENN_ACK || first == BRENN_NAK) {
            needed = 0;
            frameLength = 1;
            return;
        }
        if (first != BRENN_CAN) {
            // Nothing here starts a reply.
            discard = count;
            return;
        }
        // A CAN at the very end is not discarded, so the next scan sees it together with the byte
        // that follows.
        if (count - discard == 1) return;  // the second byte decides
        if (data[discard + 1] == BRENN_CAN) {
            needed = 0;
            frameLength = 2;
            return;
        }
        // Received 18 06 thus gives discard 1 and, on the next turn, frameLength 1 for the ACK.
        ++discard;  // one CAN is no cancel
    }
}

ZRN_Status ZRN_MessageZovBrenn::ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count,
                                                                uint32_t& bytesNeeded, uint32_t& frameLength) {
    bytesNeeded = 0;
    frameLength = 0;
    switch (GetMessageId()) {
        case ZRN_MESSID_BRENN_BLOCK: {
            uint32_t discard = 0;
            ScanBlockReply(buffer, count, discard, bytesNeeded, frameLength);
            // The frame length counts from the first byte kept, so the leading bytes must go
            // before the caller uses it.
            if (discard > 0) DiscardBytes(buffer, count, discard);
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_BRENN_FLUSH:
            // The need is never 0, so received bytes cannot complete a flush and it runs on to its
            // time-out.
            bytesNeeded = count == 0 ? 1 : 2;
            // Added before the discard, while count still tells how many bytes arrived.
            m_flushed += count;
            DiscardBytes(buffer, count, count);
            return ZRN_STATUS_OK;
        case ZRN_MESSID_BRENN_TEXT: {
            const std::string expected = Argument(1);
            const uint32_t drop = ZRN_MessageTi::FindTextTail(buffer, count, expected);
            if (drop > 0) DiscardBytes(buffer, count, drop);
            const uint32_t length = expected.size() < BUFFER_SIZE ? static_cast<uint32_t>(expected.size()) : BUFFER_SIZE;
            // With 5 bytes awaited and 3 left after the drop, 2 more are needed; once 5 are left
            // the need is 0. With no text awaited it is 0 at once.
            bytesNeeded = length > count ? length - count : 0;
            frameLength = count;
            return ZRN_STATUS_OK;
        }
        default:
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
}

ZRN_Status ZRN_MessageZovBrenn::GenerateRawSendBuffer() {
    ClearRawBuffer();
    switch (GetMessageId()) {
        case ZRN_MESSID_BRENN_BLOCK: {
            uint32_t packet = 0;
            ZRN_Status st = GetArgUint(0, packet);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            const std::string data = Argument(1);
            // The 5 are the start byte, the number, its complement and the two CRC bytes.
            if (data.size() + 5 > BUFFER_SIZE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            // Packet 256 goes out as 0 with complement 255, so numbering wraps without an error.
            const uint8_t number = static_cast<uint8_t>(packet);
            ZRN_Crc16XModem crc;
            // The CRC covers the data alone, not the three bytes before it.
            crc.Update(data.data(), data.size());
            st = WriteUint8(BRENN_SOH);
            if (st == ZRN_STATUS_OK) st = WriteUint8(number);
            if (st == ZRN_STATUS_OK) st = WriteUint8(255u - number);
            if (st == ZRN_STATUS_OK && !data.empty()) st = WriteBytes(data.data(), static_cast<uint32_t>(data.size()));
            if (st == ZRN_STATUS_OK) st = WriteUint16(crc.GetValue());
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            LogText() << L"<StartOfHeader><PktNumber=" << ThreeDigits(number) << L"><PktNumberChk="
                      << ThreeDigits(255u - number) << L"><FileData ByteCount=" << data.size() << L">";
            return ZRN_STATUS_OK;
        }
        case ZRN_MESSID_BRENN_FLUSH:
            LogText() << L"<FlushInput>";
            return ZRN_STATUS_OK;
        case ZRN_MESSID_BRENN_TEXT: {
            const std::string send = Argument(0);
            if (send.size() > BUFFER_SIZE) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            const ZRN_Status st =
                SetRawBuffer(reinterpret_cast<const uint8_t*>(send.data()), static_cast<uint32_t>(send.size()));
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (Argument(1).empty()) SetResponseCount(0);  // nothing awaited: only sent
            return ZRN_STATUS_OK;
        }
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageZovBrenn::GenerateRawSendBuffer does not recognize ZRN_MESSID_0x%04X  %d",
                    GetMessageId(), static_cast<int>(GetMessageId()));
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
}

ZRN_Status ZRN_MessageZovBrenn::ParseRawReadBufferForAResponse() {
    switch (GetMessageId()) {
        case ZRN_MESSID_BRENN_BLOCK: {
            if (GetByteCount() == 0) return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            // The first byte is enough to tell the replies apart: CAN CAN also yields a single
            // result, 0x18.
            const uint8_t reply = GetRawBuffer()[0];
            if (reply == BRENN_ACK) LogText() << L"<ACK>";
            else if (reply == BRENN_NAK) LogText() << L"<NAK>";
            else if (reply == BRENN_CAN) LogText() << L"<Cancel>";
            ClearResults();
            return AddResultUint(reply);
        }
        case ZRN_MESSID_BRENN_FLUSH:
            LogText() << L"<InputFlushed>";
            return ZRN_STATUS_OK;
        case ZRN_MESSID_BRENN_TEXT:
            return ZRN_STATUS_OK;
        default:
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
    }
}

uint32_t ZRN_MessageZovBrenn::GetExtraTimeout() {
    if (GetMessageId() != ZRN_MESSID_BRENN_TEXT) return 0;
    const std::string send = Argument(0);
    return !send.empty() && static_cast<uint8_t>(send[0]) == BRENN_EOT ? END_OF_TRANSMISSION_EXTRA_MS : 0;
}

bool ZRN_MessageZovBrenn::IsAnswerPairedByOrder() const {
    if (GetMessageId() == ZRN_MESSID_BRENN_BLOCK) return true;
    if (GetMessageId() != ZRN_MESSID_BRENN_TEXT) return false;
    const std::string send = Argument(0);
    // Stricter than GetExtraTimeout, which looks at the first byte alone: a longer text starting
    // with EOT gets the extra time but is not paired by order.
    return send.size() == 1 && static_cast<uint8_t>(send[0]) == BRENN_EOT;
}
