#pragma once
#include <cstdint>
#include <vector>
#include "platform/rtsp/RTPSource.h"

// MPEG-4 visual elementary streams over RTP (RFC 3016): the payloads of a timestamp up to the
// packet with the marker bit form one unit. After a loss, units start again at a start code.
class MPEG4ESVideoRTPSource : public RTPSource {
public:
    static MPEG4ESVideoRTPSource* createNew(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat,
                                            unsigned rtpTimestampFrequency = 90000);

protected:
    MPEG4ESVideoRTPSource(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat,
                          unsigned rtpTimestampFrequency)
        : RTPSource(env, rtpSocket, rtpPayloadFormat, rtpTimestampFrequency) {}

    bool consumePacket(Packet& packet) override;
    void onPacketLoss() override { m_waitForStartCode = true; }

private:
    bool m_waitForStartCode = false;
};

// The bytes of a hexadecimal configuration text (such as the "config" format parameter); empty for
// a text that is empty, of odd length or not hexadecimal.
std::vector<uint8_t> parseGeneralConfigStr(const char* configStr);
