#pragma once
#include <cstdint>
#include <vector>
#include "ntcip/MessageNtcip.h"

// NTCIP on a serial line: the SNMP message of ZRN_MessageNtcip inside an HDLC frame with the
// octet stuffing and 16-bit frame check sequence of RFC 1662:
//   7E, address (1 byte for device ids 0 to 63, else 2 bytes carrying the id's low 13 bits),
//   control (13), initial protocol identifier C1, the SNMP message, the check sequence (low
//   byte first), 7E;
// every 7D or 7E between the flags goes as 7D and the byte with bit 5 cleared; on reading, any
// escaped octet is taken, and two frames may share one flag. Objects come from the pool
// "MsgNtcipHdlc". The transport finds frames in the received bytes through
// ScanFrame; a frame is shorter than 4096 bytes.
class ZRN_MessageNtcipHdlc : public ZRN_MessageNtcip {
public:
    static constexpr uint8_t FLAG = 0x7E;
    static constexpr uint8_t ESCAPE = 0x7D;
    static constexpr uint8_t CONTROL = 0x13;
    static constexpr uint8_t PROTOCOL_IDENTIFIER = 0xC1;
    static constexpr int32_t BROADCAST_ID = 255;

    ZRN_MessageNtcipHdlc();
    ~ZRN_MessageNtcipHdlc() override;

    // A pooled object (the one returned last), else a new one; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

    ZRN_Status Reset() override;
    ZRN_Status ReturnToPool() override;

    // Both counts and the transport's frame finder run ScanFrame.
    ZRN_Status CalculateMinBytesToReadForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                                     uint32_t& minimumLength) override;
    ZRN_Status CalculateMinBytesToReadForResponse(uint8_t* buffer, uint32_t& count, int32_t& bytesNeeded,
                                                  uint32_t& total) override;
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& bytesNeeded,
                                               uint32_t& frameLength) override;
    // The SNMP request, framed.
    ZRN_Status GenerateRawSendBuffer() override;
    // Unframe, then the SNMP parse.
    ZRN_Status ParseRawReadBufferForAResponse() override;
    // More than 4 bytes, else 301.
    ZRN_Status ParseRawReadBufferForARequest() override;
    // The community inside a frame is masked (its stuffing taken into account); bytes that do
    // not begin a frame are masked whole.
    void MaskDumpBytes(const uint8_t* data, uint32_t length, std::vector<uint8_t>& masked) const override;

    // The device side on a serial line: the frame is taken apart, frames for another device id
    // (not 255 and not the camera's multidrop id) are ignored, and the request is answered from
    // the own id.
    ZRN_Status ProcessRequest() override;

    // Finds the next frame in received bytes. Bytes before its opening flag are thrown away with
    // their dump (all of them when there is no flag, and an open frame that can no longer end
    // under 4096 bytes). moreNeeded is false with the frame's length when a frame is complete:
    // its closing flag is not counted and stays, since it may open the next frame as well
    // (RFC 1662). Otherwise moreNeeded is true with the buffer's length, or 0 when only an
    // opening flag is held. Always 0.
    ZRN_Status ScanFrame(uint8_t* buffer, uint32_t& count, bool& moreNeeded, uint32_t& frameLength);
    // Wraps the SNMP message in the raw buffer into a frame to the message's device id (the
    // response address's for a device-side answer).
    ZRN_Status WriteFrame();
    // Takes the frame in the raw buffer apart: the SNMP message moves to the buffer's start
    // and the response address takes the frame's device id.
    ZRN_Status Unframe();

    int32_t GetControl() const { return m_control; }
    // The device id of the last frame taken apart.
    int32_t GetFrameDeviceId() const { return m_frameDeviceId; }

    // The address bytes of a device id.
    static uint32_t EncodeAddress(int32_t deviceId, uint8_t (&bytes)[2]);

private:
    int32_t m_control = CONTROL;
    int32_t m_frameDeviceId = -1;
};
