#pragma once
#include <cstdint>
#include <string>
#include "comm/MessagePhysical.h"

// The serial block framer of the variant cameras' boot loader and of the remote unit: a data
// block (0x8003) goes out as start of header 0x01, the packet number, 255 minus it, the data and
// their CRC-16/XMODEM high byte first, and is answered by one byte (ACK, NAK, or CAN CAN for a
// cancel); a flush (0x8004) sends nothing and drops whatever arrives until its time-out; a text
// exchange (0x8005) sends bytes and waits for a text at the very end of what arrives, as the
// processor's serial boot does. Dropped bytes are not shown in the log. Not pooled. A reply to a
// block or to the end of transmission counts only when it came after the try it answers went out
// and before its time-out (IsAnswerPairedByOrder).
//
// Arguments: 0x8003 the packet number (its low 8 bits are sent) and the data (byte string);
// 0x8004 none; 0x8005 the bytes to send and the text awaited (byte strings).
class ZRN_MessageZovBrenn : public ZRN_MessagePhysical {
public:
    enum : uint32_t {
        ZRN_MESSID_BRENN_BLOCK = 0x8003,
        ZRN_MESSID_BRENN_FLUSH = 0x8004,
        ZRN_MESSID_BRENN_TEXT = 0x8005,
    };
    enum : int32_t {
        ZRN_PROTOCOL_RAVIK = 9,
        ZRN_PROTOCOL_BRENN_SERIAL_INSTALL = 10,
    };
    enum : uint8_t {
        BRENN_SOH = 0x01,
        BRENN_EOT = 0x04,
        BRENN_ACK = 0x06,
        BRENN_NAK = 0x15,
        BRENN_CAN = 0x18,
        BRENN_PAD = 0x1A,
    };
    static constexpr uint32_t BLOCK_SIZE = 128;
    // The end of transmission waits this much longer for its acknowledgement.
    static constexpr uint32_t END_OF_TRANSMISSION_EXTRA_MS = 2000;

    ZRN_MessageZovBrenn();
    ~ZRN_MessageZovBrenn() override;

    // A new framer; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

    // The reply to a block in received bytes: discard is the number of leading bytes to drop;
    // then either frameLength (1 for ACK or NAK, 2 for CAN CAN) with needed 0, or needed 1.
    // A single CAN waits for its second byte; a CAN followed by another byte is dropped.
    static void ScanBlockReply(const uint8_t* data, uint32_t count, uint32_t& discard, uint32_t& needed,
                               uint32_t& frameLength);

    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    ZRN_Status GenerateRawSendBuffer() override;
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // 2000 ms for a text exchange that sends the end of transmission, else 0.
    uint32_t GetExtraTimeout() override;
    // True for a block and for the end of transmission: their one-byte replies say nothing of
    // what they answer, so a reply that comes after its time-out would be read as the next
    // block's. The transport drops what came before each try and drains the line after one
    // that got no reply (the receiver takes a block sent again after its reply as a copy).
    bool IsAnswerPairedByOrder() const override;

    // The bytes a flush dropped while it ran: a flush that times out with none found a quiet line.
    uint32_t GetFlushedByteCount() const { return m_flushed; }

private:
    std::string Argument(uint32_t index) const;

    uint32_t m_flushed = 0;
};
