#pragma once
#include <cstdint>
#include "comm/MessagePhysical.h"

// The codec of the Javelin protocol: one camera operation as one 8-byte system command
// (0xFF, length 6, type 0x07, command, 16-bit device address, data, checksum) and the camera's
// reply frames (0xFF, length, reply code, data, checksum). The bytes after 0xFF of every frame,
// the checksum included, sum to 0 modulo 256; a reply that does not is refused like any other
// damaged frame. A single ACK (0x06) or NAK (0x15) may come before or instead of a reply.
// Objects come from the pool "MsgJavelin".
//
// The codec has no device side (ProcessRequest answers 202); it keeps the request-side frame
// count and header check of a device that would take Javelin requests.
class ZRN_MessageJavelin : public ZRN_MessagePhysical {
public:
    // Message ids of the protocol.
    enum : uint32_t {
        ZRN_MESSID_JAVELIN = 0x6801,          // a frame put in the raw buffer by the caller
        ZRN_MESSID_JAVELIN_COMMAND = 0x6802,  // argument 0: the command, argument 1: the data
    };
    enum : int32_t { ZRN_PROTOCOL_JAVELIN = 14 };
    // Commands.
    enum : uint32_t {
        ZRN_JAVELIN_INQUIRY = 0x01,  // model and version
        ZRN_JAVELIN_SYSTEM = 0x02,   // data 0x40 reset, 0 or 1 maintenance mode
        ZRN_JAVELIN_STATUS = 0x03,
        ZRN_JAVELIN_MOTION = 0x04,   // data: axis in bits 0 to 2, bit 7 move, bit 6 direction
        ZRN_JAVELIN_PRESET = 0x05,   // data: preset, bit 7 set to save
        ZRN_JAVELIN_TOGGLE = 0x06,   // data: 0x08 auto iris, 0x10 auto focus, 0x40 camera power
    };
    // Frame bytes and reply codes.
    enum : uint8_t {
        ZRN_JAVELIN_START = 0xFF,
        ZRN_JAVELIN_ACK = 0x06,
        ZRN_JAVELIN_NAK = 0x15,
        ZRN_JAVELIN_SYSTEM_COMMAND = 0x07,
        ZRN_JAVELIN_POLL_REPLY = 0x80,
        ZRN_JAVELIN_INQUIRY_REPLY = 0x82,
        ZRN_JAVELIN_STATUS_REPLY = 0x83,
        ZRN_JAVELIN_ALARM_STATUS_REPLY = 0x84,
    };
    // Flags of the status reply (its sixth data byte).
    enum : uint8_t {
        ZRN_JAVELIN_AUTO_IRIS_OFF = 0x08,
        ZRN_JAVELIN_AUTO_FOCUS_OFF = 0x10,
        ZRN_JAVELIN_CAMERA_POWER_ON = 0x40,
    };

    ZRN_MessageJavelin();
    ~ZRN_MessageJavelin() override;

    // A pooled object (the one returned last), else a new one; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Puts the codec and the Javelin sequences into the message factory: 0x6801 by id, and the
    // rows of protocol 14 (every id that neither takes goes to the unsupported-operation
    // sequence). Once per process; later calls do nothing.
    static ZRN_Status RegisterFactoryRows();

    ZRN_Status Reset() override;
    ZRN_Status ReturnToPool() override;

    // Request side: drops what cannot start a request and answers the frame length (3 for the
    // block camera's frames while the camera is in pass-through) and the bytes still missing.
    ZRN_Status CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                     uint32_t& minimumLength) override;
    // Reply side, on the request that was sent: logs and drops ACKs, keeps a NAK first (a frame
    // of one byte that the parse refuses), drops what cannot start a reply, and answers the
    // frame length from the length byte and the bytes still missing (0 or below when complete).
    ZRN_Status CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count, int32_t& bytesNeeded,
                                                  uint32_t& total);
    // The transport's frame finder: CalculateMinBytesToReadForResponse in its terms.
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    ZRN_Status GenerateRawSendBuffer() override;
    // Results: inquiry reply: model type, model letters, version text; status reply: auto iris,
    // auto focus, camera power (1 on, 0 off); poll and alarm status replies: none.
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // Checks a received request: 0 with the read index at the command, 105 (no frame), 301
    // (checksum, command type) or 307 (another device's address).
    ZRN_Status ParseRawReadBufferForARequest() override;
    // The status reads keep the one value they asked for (camera power as 1 on, 2 off). A status
    // or inquiry reply to a request that asks for neither is the late answer of an earlier request
    // tried again after its time-out: 308 (the transport drops it and reads on for the request's
    // own answer).
    ZRN_Status ValidateResponse() override;

private:
    // The command byte a request sends (0 for a raw frame or an unknown request).
    uint32_t SentCommand();
    ZRN_Status ParseInquiryReply(const uint8_t* data, uint32_t length);
    ZRN_Status ParseStatusReply(const uint8_t* data, uint32_t length);
    // Whether the camera is in pass-through to a block camera whose own frames start with 0x81.
    bool IsBlockCameraPassThrough();
    uint32_t GetMultidropId();

    uint32_t m_replyCode = 0;  // reply side: the code of the reply parsed last
};
