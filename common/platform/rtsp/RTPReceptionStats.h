#pragma once
#include <sys/time.h>
#include <cstdint>

// Reception statistics of one sender (SSRC) of an RTP stream (RFC 3550 appendix A).
class RTPReceptionStats {
public:
    explicit RTPReceptionStats(uint32_t ssrc) : m_ssrc(ssrc) {}

    // Counts a packet; returns its extended sequence number.
    uint64_t noteIncomingPacket(uint16_t seqNum, uint32_t rtpTimestamp, unsigned timestampFrequency,
                                const struct timeval& arrival, unsigned packetSize);
    // Keeps the middle 32 bits of a sender report's NTP time and its arrival, for receiver reports.
    void noteIncomingSR(uint32_t ntpTimestampMSW, uint32_t ntpTimestampLSW, const struct timeval& arrival);
    // Starts the interval of the next receiver report.
    void reset();

    uint32_t SSRC() const { return m_ssrc; }
    unsigned numPacketsReceivedSinceLastReset() const { return m_numPacketsReceivedSinceLastReset; }
    unsigned totNumPacketsReceived() const { return m_totNumPacketsReceived; }
    uint64_t totNumBytesReceived() const { return m_totBytesReceived; }
    // Extended sequence numbers: the first counted and the highest so far. The expected count is
    // highest - base + 1.
    unsigned baseExtSeqNumReceived() const { return static_cast<unsigned>(m_baseExtSeqNumReceived); }
    unsigned highestExtSeqNumReceived() const { return static_cast<unsigned>(m_highestExtSeqNumReceived); }
    unsigned lastResetExtSeqNumReceived() const { return static_cast<unsigned>(m_lastResetExtSeqNumReceived); }
    // Interarrival jitter in timestamp units.
    unsigned jitter() const { return static_cast<unsigned>(m_jitter); }
    uint32_t lastReceivedSR_NTPmiddle() const { return m_lastReceivedSRNtpMiddle; }
    const struct timeval& lastReceivedSR_time() const { return m_lastReceivedSRTime; }

private:
    uint32_t m_ssrc;
    bool m_haveSeenInitialSequenceNumber = false;
    unsigned m_numPacketsReceivedSinceLastReset = 0;
    unsigned m_totNumPacketsReceived = 0;
    uint64_t m_totBytesReceived = 0;
    uint64_t m_baseExtSeqNumReceived = 0;
    uint64_t m_highestExtSeqNumReceived = 0;
    uint64_t m_lastResetExtSeqNumReceived = 0;
    double m_jitter = 0.0;
    bool m_haveTransit = false;
    double m_lastTransit = 0.0;
    uint32_t m_lastReceivedSRNtpMiddle = 0;
    struct timeval m_lastReceivedSRTime {};
};
