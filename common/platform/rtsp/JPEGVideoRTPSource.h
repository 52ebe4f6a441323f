#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "platform/rtsp/RTPSource.h"

// JPEG over RTP (RFC 2435): the fragments of a picture, from offset 0 to the packet with the marker
// bit, form one unit. Each unit is a whole JFIF picture: the headers, quantisation tables and
// Huffman tables that the payload leaves out are rebuilt in front of the scan data.
class JPEGVideoRTPSource : public RTPSource {
public:
    static JPEGVideoRTPSource* createNew(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat = 26,
                                         unsigned rtpTimestampFrequency = 90000);

    // The headers of a picture up to and including its start of scan. type: 0 (4:2:2) or 1 (4:2:0);
    // width and height in pixels; qTables: 64 bytes (128 with 16-bit precision) per table, table 0 for
    // luminance and table 1 (or 0 again when only one is given) for chrominance, in zig-zag order;
    // precision: bit i set when table i has 16-bit entries; dri: restart interval, 0 for none.
    // Empty when the first table is shorter than its precision says.
    static std::vector<uint8_t> makeHeaders(unsigned type, unsigned width, unsigned height, const uint8_t* qTables,
                                            size_t qTablesLength, uint8_t precision, unsigned dri);
    // The two 8-bit tables (luminance then chrominance, zig-zag order) of a Q factor from 1 to 99.
    static void makeQuantizationTables(unsigned q, uint8_t tables[128]);

protected:
    JPEGVideoRTPSource(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat, unsigned rtpTimestampFrequency)
        : RTPSource(env, rtpSocket, rtpPayloadFormat, rtpTimestampFrequency) {}

    bool consumePacket(Packet& packet) override;

private:
    size_t m_expectedOffset = 0;
    uint8_t m_lastTwo[2] = {0, 0};
    // The tables of each dynamic Q (128 to 255) as last sent, for pictures that refer to them.
    std::vector<uint8_t> m_dynamicTables[128];
    uint8_t m_dynamicPrecision[128] = {};
    bool m_loggedBadTables = false;
};
