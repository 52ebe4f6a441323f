/*
 * Joins RTP payloads into units that end with the marker packet, and converts hexadecimal
 * configuration text to bytes. Once the loss flag is set, no new unit opens until a payload begins
 * with the start-code prefix 00 00 01.
 */
#include "platform/rtsp/MPEG4ESVideoRTPSource.h"
#include <cstring>
#include <new>

MPEG4ESVideoRTPSource* MPEG4ESVideoRTPSource::createNew(UsageEnvironment& env, int rtpSocket,
                                                        uint8_t rtpPayloadFormat, unsigned rtpTimestampFrequency) {
    return new (std::nothrow) MPEG4ESVideoRTPSource(env, rtpSocket, rtpPayloadFormat, rtpTimestampFrequency);
}

bool MPEG4ESVideoRTPSource::consumePacket(Packet& packet) {
    const uint8_t* payload = packet.payload();
    size_t size = packet.payloadSize();
    if (!frameInProgress()) {
        if (m_waitForStartCode) {
            bool startCode = size >= 3 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1;
            // The flag stays set here, so the next packet gets the same test.
            if (!startCode) return true;
            m_waitForStartCode = false;
        }
        beginFrame(packet);
    }
    appendToFrame(payload, size);
    if (packet.marker) completeFrame();
    return true;
}

std::vector<uint8_t> parseGeneralConfigStr(const char* configStr) {
    std::vector<uint8_t> result;
    if (configStr == nullptr) return result;
    size_t length = std::strlen(configStr);
    if (length % 2 != 0) return result;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    result.reserve(length / 2);
    for (size_t i = 0; i < length; i += 2) {
        int high = nibble(configStr[i]);
        int low = nibble(configStr[i + 1]);
        // One bad digit also discards the bytes converted so far: "01G0" gives an empty result,
        // not 01.
        if (high < 0 || low < 0) return {};
        // For "b0" high is 11 and low is 0, which gives 0xB0.
        result.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return result;
}
