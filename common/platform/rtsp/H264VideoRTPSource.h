#pragma once
#include "platform/rtsp/RTPSource.h"

// H.264 over RTP (RFC 6184, non-interleaved mode): single NAL unit packets, STAP-A and FU-A. Each
// unit delivered is one NAL unit without a start code.
class H264VideoRTPSource : public RTPSource {
public:
    static H264VideoRTPSource* createNew(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat,
                                         unsigned rtpTimestampFrequency = 90000);

    // The NAL unit type of the latest unit delivered.
    uint8_t curNALUnitType() const { return m_curNALUnitType; }

protected:
    H264VideoRTPSource(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat, unsigned rtpTimestampFrequency)
        : RTPSource(env, rtpSocket, rtpPayloadFormat, rtpTimestampFrequency) {}

    bool consumePacket(Packet& packet) override;

private:
    uint8_t m_curNALUnitType = 0;
};
