#pragma once
#include <cstdint>
#include "comm/MessagePhysical.h"

// Bytes the system does not interpret. As the codec of a camera on protocol 13 it sends what
// its raw buffer holds (id 0x30001) and takes the reply as it comes; as the device side of a
// protocol-13 link it relays a received request unchanged to the camera's own link and the
// camera's reply unchanged back to the requester.
//
// Raw mode (the default): a frame is whatever arrives until the line falls silent for the gap
// time. Block-camera mode: a request starts with 0x81..0x88, a reply with 0x90..0xF0 or 0x88,
// both end with the first 0xFF; the request 81 00 FF switches the camera's pass-through off once
// its reply has gone out. Objects come from the pool "MsgPassThru".
class ZRN_MessagePassThrough : public ZRN_MessagePhysical {
public:
    enum : uint32_t { ZRN_MESSID_PASS_THROUGH = 0x30001 };
    enum : int32_t { ZRN_PROTOCOL_PASS_THROUGH = 13 };
    enum ZRN_eMode : int32_t {
        ZRN_MODE_RAW = 0,
        ZRN_MODE_BLOCK_CAMERA = 1,
    };

    ZRN_MessagePassThrough();
    ~ZRN_MessagePassThrough() override;

    // A pooled object (the one returned last), else a new one; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);
    // 0x30001 by id for every protocol; protocol 13: ids 16 and 17 to the pass-through
    // sequences, every other id to this codec; the device side of protocol 13. Once.
    static ZRN_Status RegisterFactoryRows();

    ZRN_Status ProcessRequest() override;
    ZRN_Status Reset() override;
    ZRN_Status ReturnToPool() override;
    ZRN_Status CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                     uint32_t& minimumLength) override;
    ZRN_Status CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                  uint32_t& frameLength);
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    ZRN_Status GenerateRawSendBuffer() override;
    ZRN_Status ParseRawReadBufferForAResponse() override;
    ZRN_Status ParseRawReadBufferForARequest() override;
    ZRN_Status ValidateResponse() override;
    bool IsRequestComplete() override;

    // The gap time from a link address: 15 byte times on a serial link above 8 baud, else 10 ms.
    void SetCharacterGap(const ZRN_Address& linkAddress);
    static uint32_t CharacterGapOf(const ZRN_Address& linkAddress);
    // Completes this relayed request with the camera-side message's reply (or its failure).
    ZRN_Status RelayResponse(ZRN_MessagePassThrough* cameraSide);

    bool IsReplyExpected() const { return m_replyExpected; }
    void SetReplyExpected(bool expected) { m_replyExpected = expected; }
    bool IsDisableAfterReply() const { return m_disableAfterReply; }
    void SetDisableAfterReply(bool disable) { m_disableAfterReply = disable; }
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }

private:
    void SetInitialState();
    // The frame count of both sides: start bytes accepted by the predicate.
    ZRN_Status CountFrame(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded, uint32_t& frameLength,
                          bool (*isStart)(uint8_t));
    // Completes this request when it expects no reply (a relay that cannot go on).
    void EndWithoutReply();

    bool m_replyExpected = true;
    bool m_disableAfterReply = false;
    int32_t m_mode = ZRN_MODE_RAW;
};
