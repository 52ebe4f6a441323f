#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>
#include "platform/rtsp/FramedSource.h"
#include "platform/rtsp/RTPReceptionStatsDB.h"
#include "platform/rtsp/TaskScheduler.h"

class RTSPClient;

// Base of the RTP depacketisers: receives RTP packets (from its datagram socket, or interleaved on
// the RTSP connection), counts them per sender, puts a small window back into sequence order and
// hands the packets in order to the payload format, which builds units in the reader's buffer.
// Presentation times are wall-clock times from the sender's RTCP reports; until the first report
// they are 0.
class RTPSource : public FramedSource {
public:
    // One received packet.
    struct Packet {
        std::vector<uint8_t> data;
        size_t payloadStart = 0;   // after the RTP header and its extensions
        size_t payloadEnd = 0;     // before the padding
        size_t offset = 0;         // how far the payload format has used the payload
        uint64_t extSeqNum = 0;
        uint32_t timestamp = 0;
        uint32_t ssrc = 0;
        bool marker = false;
        bool lossBefore = false;   // packets before this one were lost
        int64_t arrival = 0;       // scheduler microseconds
        const uint8_t* payload() const { return data.data() + payloadStart + offset; }
        size_t payloadSize() const { return payloadEnd - payloadStart - offset; }
    };

    // Handles one RTP packet as received (header included). fromAddress in network order (0: from
    // the RTSP connection). Exposed for the RTSP connection and for tests.
    void incomingPacket(const uint8_t* data, size_t length, uint32_t fromAddress = 0);

    // Packets come interleaved on the client's connection from now on; the datagram socket is no
    // longer read. The client calls detachStreamSocket when it goes first.
    void setStreamSocket(RTSPClient* client, uint8_t channelId);
    void detachStreamSocket();
    // Datagrams from other hosts are dropped once the server's address is known (network order).
    void setServerAddress(uint32_t address) { m_serverAddress = address; }
    // Packets of other senders are dropped once the sender announced in SETUP is known.
    void setExpectedSSRC(uint32_t ssrc) { m_expectedSSRC = ssrc; m_haveExpectedSSRC = true; }

    // A sender report: maps the RTP timestamp to the wall-clock time (NTP) of the sender.
    void noteSenderReport(uint32_t ssrc, uint32_t ntpMSW, uint32_t ntpLSW, uint32_t rtpTimestamp);
    bool hasBeenSynchronizedUsingRTCP() const { return m_synchronized; }
    // The wall-clock time of an RTP timestamp; 0 before the first sender report.
    struct timeval presentationTimeOf(uint32_t rtpTimestamp) const;

    RTPReceptionStatsDB& receptionStatsDB() { return m_receptionStatsDB; }
    uint8_t rtpPayloadFormat() const { return m_payloadFormat; }
    unsigned timestampFrequency() const { return m_timestampFrequency; }
    uint32_t lastReceivedSSRC() const { return m_lastReceivedSSRC; }
    bool curPacketMarkerBit() const { return m_curPacketMarkerBit; }
    // The RTP timestamp of the unit delivered last (valid in the reader's after-getting call).
    uint32_t curFrameRTPTimestamp() const { return m_frameTimestamp; }
    // The datagram socket of RTP, -1 when there is none.
    int socketNum() const { return m_socket; }
    // Units dropped because a packet of them was lost or malformed.
    unsigned numFramesDiscarded() const { return m_numFramesDiscarded; }
    // Microseconds a packet waits for a missing one before it is given up (default 100000).
    void setPacketReorderingThresholdTime(unsigned uSeconds) { m_reorderThreshold = uSeconds; }

protected:
    RTPSource(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat, unsigned rtpTimestampFrequency);
    ~RTPSource() override;

    // The payload format: uses the packet (from its offset on) while the reader waits. Returns true
    // when the packet is used up, false to be called again with the same packet (after a unit was
    // completed with payload left over).
    virtual bool consumePacket(Packet& packet) = 0;
    // The unit being built was dropped (loss or a new timestamp); reset the format's own state.
    virtual void onFrameDiscarded() {}
    // Packets before the next one were lost; the format may wait for the start of a unit.
    virtual void onPacketLoss() {}

    // Unit building for the payload format.
    void beginFrame(const Packet& packet);
    bool frameInProgress() const { return m_frameInProgress; }
    unsigned frameSizeSoFar() const { return m_frameSize + m_numTruncatedBytes; }
    void appendToFrame(const uint8_t* data, size_t length);
    void completeFrame();
    void discardFrame();

    void doGetNextFrame() override;
    void doStopGettingFrames() override;

private:
    static void incomingReadableHandler(void* clientData, int mask);
    static void reorderTimeoutHandler(void* clientData);
    void readDatagrams();
    void queueInOrder(Packet&& packet);
    void releaseReorderedPackets(bool force);
    void deliverPackets();
    void recycle(Packet& packet);

    int m_socket;
    uint8_t m_payloadFormat;
    unsigned m_timestampFrequency;
    RTSPClient* m_streamClient = nullptr;
    uint8_t m_streamChannelId = 0;
    uint32_t m_serverAddress = 0;
    uint32_t m_expectedSSRC = 0;
    bool m_haveExpectedSSRC = false;
    bool m_haveCurrentSSRC = false;
    uint32_t m_lastReceivedSSRC = 0;
    bool m_curPacketMarkerBit = false;

    RTPReceptionStatsDB m_receptionStatsDB;
    bool m_haveNextExpected = false;
    uint64_t m_nextExpectedExtSeq = 0;
    bool m_lossPending = false;
    std::map<uint64_t, Packet> m_reorder;
    std::deque<Packet> m_ready;
    std::vector<std::vector<uint8_t>> m_freeBuffers;
    TaskToken m_reorderTask = 0;
    unsigned m_reorderThreshold = 100000;
    std::vector<uint8_t> m_receiveBuffer;

    bool m_inDelivery = false;
    bool m_frameInProgress = false;
    uint32_t m_frameTimestamp = 0;
    unsigned m_numFramesDiscarded = 0;

    bool m_synchronized = false;
    double m_syncWallClock = 0.0;
    uint32_t m_syncTimestamp = 0;
};
