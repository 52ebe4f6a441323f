/*
 * Turns the 16-bit sequence numbers of one sender into a 64-bit count that runs on across wraps,
 * and keeps packet totals, jitter and the last sender report. The totals run on, while reset()
 * only moves the start of the report interval.
 */
#include "platform/rtsp/RTPReceptionStats.h"
#include <cmath>

uint64_t RTPReceptionStats::noteIncomingPacket(uint16_t seqNum, uint32_t rtpTimestamp, unsigned timestampFrequency,
                                               const struct timeval& arrival, unsigned packetSize) {
    uint64_t extSeq;
    if (!m_haveSeenInitialSequenceNumber) {
        m_haveSeenInitialSequenceNumber = true;
        // One cycle of head room, so that a packet just before the first one still counts.
        extSeq = 0x10000u + seqNum;
        m_baseExtSeqNumReceived = extSeq;
        m_highestExtSeqNumReceived = extSeq;
        // One below the first packet, so that highest minus last reset counts that packet in the
        // first interval.
        m_lastResetExtSeqNumReceived = extSeq - 1;
    } else {
        // The signed 16-bit distance picks the nearest cycle: after 0x1FFFF, number 2 gives +3 and
        // so 0x20002.
        int16_t delta = static_cast<int16_t>(seqNum - static_cast<uint16_t>(m_highestExtSeqNumReceived));
        extSeq = m_highestExtSeqNumReceived + static_cast<int64_t>(delta);
        if (extSeq > m_highestExtSeqNumReceived) m_highestExtSeqNumReceived = extSeq;
        else if (extSeq < m_baseExtSeqNumReceived) m_baseExtSeqNumReceived = extSeq;
    }
    ++m_numPacketsReceivedSinceLastReset;
    ++m_totNumPacketsReceived;
    m_totBytesReceived += packetSize;

    if (timestampFrequency != 0) {
        double arrivalUnits = (arrival.tv_sec + arrival.tv_usec / 1000000.0) * timestampFrequency;
        double transit = arrivalUnits - rtpTimestamp;
        if (m_haveTransit) {
            double d = transit - m_lastTransit;
            // The RTP timestamp wraps; so does the difference.
            d = std::fmod(d, 4294967296.0);
            // Folds into the nearer half of the cycle: 4294967290 becomes -6.
            if (d > 2147483648.0) d -= 4294967296.0;
            if (d < -2147483648.0) d += 4294967296.0;
            // Smoothed with gain 1/16: from 0, a difference of 160 gives 10.
            m_jitter += (std::fabs(d) - m_jitter) / 16.0;
        }
        m_lastTransit = transit;
        m_haveTransit = true;
    }
    return extSeq;
}

void RTPReceptionStats::noteIncomingSR(uint32_t ntpTimestampMSW, uint32_t ntpTimestampLSW,
                                       const struct timeval& arrival) {
    // Low half of the seconds and high half of the fraction: 0x12345678 and 0x9ABCDEF0 give
    // 0x56789ABC.
    m_lastReceivedSRNtpMiddle = (ntpTimestampMSW << 16) | (ntpTimestampLSW >> 16);
    m_lastReceivedSRTime = arrival;
}

void RTPReceptionStats::reset() {
    m_numPacketsReceivedSinceLastReset = 0;
    m_lastResetExtSeqNumReceived = m_highestExtSeqNumReceived;
}
