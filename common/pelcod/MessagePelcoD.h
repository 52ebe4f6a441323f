#pragma once
#include <cstdint>
#include "comm/MessagePhysical.h"

// The codec of the Pelco-D protocol: one camera operation as one 7-byte request (0xFF,
// address, command 1, command 2, data 1, data 2, sum of bytes 1 to 5) and its reply of 4, 7,
// 18 or 20 bytes, whose length follows from the request. Objects come from the pool "MsgPelcoD".
//
// Each request keeps the checksum base of its own replies (the full sum of its bytes 1 to 5,
// or what SetReplyChecksumBase gave a raw frame). The transport thread asks the request for
// the next frame and parses the reply on the same thread, so the request hands its base to the
// reply through that thread: links never see each other's bases.
class ZRN_MessagePelcoD : public ZRN_MessagePhysical {
public:
    // Message ids of the protocol.
    enum : uint32_t {
        ZRN_MESSID_PELCOD_RAW = 0x4001,           // a frame put in the raw buffer by the caller
        ZRN_MESSID_PELCOD_COMMAND_WORD = 0x4002,  // argument 0: command 1, command 2, data 1, data 2
        ZRN_MESSID_PELCOD_STANDARD = 0x4003,      // as 0x4002 (a standard command on the device side)
        ZRN_MESSID_PELCOD_EXTENDED = 0x4004,      // argument 0: the command, argument 1: the data
        ZRN_MESSID_PELCOD_CAMERA_DATA = 0x4005,   // camera data query
    };
    enum : int32_t { ZRN_PROTOCOL_PELCOD = 3 };

    ZRN_MessagePelcoD();
    ~ZRN_MessagePelcoD() override;

    // A pooled object (the one returned last), else a new one; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // Puts the codec and the Pelco-D sequences into the message factory: 0x4001 by id, and the
    // rows of protocol 3. Once per process; later calls do nothing.
    static ZRN_Status RegisterFactoryRows();

    // The checksum base of the replies to this request.
    void SetReplyChecksumBase(uint32_t value) { m_replyChecksumBase = value; }
    uint32_t GetReplyChecksumBase() const { return m_replyChecksumBase; }

    uint32_t GetExtraTimeout() override;
    ZRN_Status Reset() override;
    ZRN_Status ReturnToPool() override;

    // Request side of the device: how many bytes a received request still needs (a 7-byte
    // request, or the 3-byte block-camera frame while the camera is in pass-through). A whole
    // 7-byte frame whose checksum fails gives up its first byte and the scan goes on.
    ZRN_Status CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                     uint32_t& minimumLength) override;
    // Reply side, on the request that was sent: drops what cannot start its reply and answers
    // the reply length (total) and the bytes still missing (0 or below when complete).
    ZRN_Status CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count, int32_t& bytesNeeded,
                                                  uint32_t& total);
    // The transport's frame finder: CalculateMinBytesToReadForResponse in its terms.
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    ZRN_Status GenerateRawSendBuffer() override;
    ZRN_Status ParseRawReadBufferForAResponse() override;
    ZRN_Status ParseRawReadBufferForARequest() override;
    ZRN_Status ValidateResponse() override;

    // Device side: checks the request held in the raw buffer, applies it to the message's camera
    // and attaches the answer (id 0x4001, to the request's response address) as the request's
    // child; always ends by telling the request's parent that it is done. 0 when answered or
    // deliberately ignored.
    ZRN_Status ProcessRequest() override;
    ZRN_Status ProcessPassThroughFrame(uint32_t ownAddress);
    ZRN_Status ProcessStandardCommand(uint32_t ownAddress);
    ZRN_Status ProcessExtendedCommand(uint32_t address);
    // Answer writers: each appends one answer form to the answer's raw buffer.
    ZRN_Status WriteGeneralResponse(ZRN_MessagePelcoD& answer, uint32_t address, uint32_t alarm);
    ZRN_Status WriteExtendedAnswer(ZRN_MessagePelcoD& answer, uint32_t code, uint32_t address, uint32_t data1,
                                   uint32_t data2);
    ZRN_Status WriteDataAnswer(ZRN_MessagePelcoD& answer, uint32_t address, const uint8_t* data, uint32_t n);
    ZRN_Status WriteModelAnswer(ZRN_MessagePelcoD& answer, uint32_t address);

    // Payloads of the replies that carry values.
    virtual ZRN_Status ParseExtendedAnswer(uint32_t code, uint32_t value);
    virtual ZRN_Status ParseWhiteBalanceMode(uint32_t data1, uint32_t data2);
    virtual ZRN_Status ParseWhiteBalanceGain(uint32_t red, uint32_t blue);
    virtual ZRN_Status ParseVideoOutputFormat(uint32_t data1, uint32_t data2);
    virtual ZRN_Status ParseCameraData(const uint8_t* data, uint32_t length);

    // The decoded request of the device side (each a byte value).
    uint32_t m_command1 = 0;
    uint32_t m_command2 = 0;
    uint32_t m_data1 = 0;
    uint32_t m_data2 = 0;
    uint32_t m_checksum = 0;

private:
    // The command bytes of one operation (GenerateRawSendBuffer, after start byte and address).
    ZRN_Status WriteCommand(bool& sendFrame);
    // The checksum of the reply form held in the raw buffer; false when it is not accepted.
    bool CheckReplyChecksum(uint32_t base);

    uint32_t m_replyChecksumBase = 0;
};
