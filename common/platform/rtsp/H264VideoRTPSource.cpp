/*
 * Turns RTP payloads into single H.264 NAL units. The low five bits of the first byte choose
 * between a whole unit, an aggregate that yields one unit per call, and fragments gathered over
 * several packets. A false result means that the same packet still holds data; packet.offset
 * remembers where to go on.
 */
#include "platform/rtsp/H264VideoRTPSource.h"
#include <new>

H264VideoRTPSource* H264VideoRTPSource::createNew(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat,
                                                  unsigned rtpTimestampFrequency) {
    return new (std::nothrow) H264VideoRTPSource(env, rtpSocket, rtpPayloadFormat, rtpTimestampFrequency);
}

bool H264VideoRTPSource::consumePacket(Packet& packet) {
    const uint8_t* whole = packet.data.data() + packet.payloadStart;
    size_t wholeSize = packet.payloadEnd - packet.payloadStart;
    if (wholeSize < 1) return true;
    uint8_t type = whole[0] & 0x1F;

    if (type >= 1 && type <= 23) {  // one NAL unit
        // A fragmented unit still open here has lost its end.
        if (frameInProgress()) discardFrame();
        beginFrame(packet);
        m_curNALUnitType = type;
        appendToFrame(whole, wholeSize);
        completeFrame();
        return true;
    }
    if (type == 24) {  // STAP-A: 16-bit sizes, each followed by a NAL unit; one unit per call
        if (packet.offset == 0) packet.offset = 1;
        if (packet.offset + 2 > wholeSize) return true;
        // With offset 1 and size bytes 00 05, the unit fills bytes 3 to 7 and the next offset is
        // 8.
        size_t nalSize = (size_t(whole[packet.offset]) << 8) | whole[packet.offset + 1];
        if (nalSize == 0 || packet.offset + 2 + nalSize > wholeSize) return true;  // malformed: rest dropped
        const uint8_t* nal = whole + packet.offset + 2;
        packet.offset += 2 + nalSize;
        if (frameInProgress()) discardFrame();
        beginFrame(packet);
        m_curNALUnitType = nal[0] & 0x1F;
        appendToFrame(nal, nalSize);
        completeFrame();
        return packet.offset >= wholeSize;
    }
    if (type == 28) {  // FU-A: a NAL unit in fragments
        if (wholeSize < 2) return true;
        uint8_t fuHeader = whole[1];
        bool start = (fuHeader & 0x80) != 0;
        bool end = (fuHeader & 0x40) != 0;
        if (start) {
            if (frameInProgress()) discardFrame();
            beginFrame(packet);
            // The original header is split over two bytes: 0x7C and 0x85 give 0x60 | 0x05 = 0x65,
            // an IDR slice.
            uint8_t nalHeader = static_cast<uint8_t>((whole[0] & 0xE0) | (fuHeader & 0x1F));
            m_curNALUnitType = fuHeader & 0x1F;
            appendToFrame(&nalHeader, 1);
        } else if (!frameInProgress()) {
            return true;  // its start was lost
        }
        // The two fragmentation bytes are not part of the unit.
        appendToFrame(whole + 2, wholeSize - 2);
        if (end) completeFrame();
        return true;
    }
    // STAP-B, MTAP and FU-B belong to the interleaved mode, which is not negotiated.
    return true;
}
