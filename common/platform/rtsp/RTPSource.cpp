/*
 * Takes RTP packets from a datagram socket or an RTSP connection through one entry,
 * incomingPacket(), which checks the header, counts the packet and sorts it by extended sequence
 * number. Packets in order go to m_ready, those after a gap wait in m_reorder until the gap
 * closes, the wait runs out or the window overflows. deliverPackets() then feeds m_ready to the
 * payload format while a reader waits, and the format builds units with beginFrame(),
 * appendToFrame() and completeFrame(). Sender reports set the pair of wall clock and RTP timestamp
 * from which completeFrame() derives presentation times.
 */
#include "platform/rtsp/RTPSource.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include "core/LogSite.h"
#include "platform/rtsp/BasicTaskScheduler.h"
#include "platform/rtsp/RTSPClient.h"

ZRN_SOURCE_FILE();

namespace {

constexpr size_t kMaxReorderedPackets = 64;
constexpr size_t kMaxReadyPackets = 8192;
constexpr int kMaxDatagramsPerWakeUp = 256;

// Used for both the arrival stamp and the waiting time, so only differences on the same clock
// matter and its origin does not.
int64_t schedulerNow(UsageEnvironment& env) {
    auto* scheduler = dynamic_cast<BasicTaskScheduler*>(&env.taskScheduler());
    if (scheduler != nullptr) return scheduler->nowMicroseconds();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

RTPSource::RTPSource(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat, unsigned rtpTimestampFrequency)
    : FramedSource(env), m_socket(rtpSocket), m_payloadFormat(rtpPayloadFormat),
      m_timestampFrequency(rtpTimestampFrequency) {
    if (m_socket >= 0) {
        // Large enough for the biggest UDP datagram, so recvfrom cuts nothing off.
        m_receiveBuffer.resize(65536);
        env.taskScheduler().turnOnBackgroundReadHandling(m_socket, incomingReadableHandler, this);
    }
}

RTPSource::~RTPSource() {
    // The timer and the read handler hold a plain pointer to this object, so both are withdrawn
    // here; the socket leaves the scheduler before its descriptor is closed.
    envir().taskScheduler().unscheduleDelayedTask(m_reorderTask);
    if (m_streamClient != nullptr) m_streamClient->removeInterleavedReceiver(m_streamChannelId, this);
    if (m_socket >= 0) {
        envir().taskScheduler().disableBackgroundHandling(m_socket);
        ::close(m_socket);
    }
}

// The old registration goes before the new one is made. The datagram socket is no longer watched
// but stays open until the destructor.
void RTPSource::setStreamSocket(RTSPClient* client, uint8_t channelId) {
    if (m_streamClient != nullptr) m_streamClient->removeInterleavedReceiver(m_streamChannelId, this);
    m_streamClient = client;
    m_streamChannelId = channelId;
    if (m_socket >= 0) envir().taskScheduler().disableBackgroundHandling(m_socket);
    if (client != nullptr) client->setInterleavedReceiver(channelId, this);
}

void RTPSource::detachStreamSocket() {
    // Only forgets the client, so the destructor will not call into one that is gone.
    m_streamClient = nullptr;
}

void RTPSource::incomingReadableHandler(void* clientData, int) {
    static_cast<RTPSource*>(clientData)->readDatagrams();
}

void RTPSource::readDatagrams() {
    // The bound gives other tasks of the scheduler a turn during a flood of datagrams.
    for (int i = 0; i < kMaxDatagramsPerWakeUp; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t got = recvfrom(m_socket, m_receiveBuffer.data(), m_receiveBuffer.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            // These errors are expected: nothing left to read, a signal, or an ICMP refusal of
            // something sent earlier on this socket.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNREFUSED) {
                ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
            }
            break;
        }
        if (m_serverAddress != 0 && from.sin_addr.s_addr != m_serverAddress) continue;
        incomingPacket(m_receiveBuffer.data(), static_cast<size_t>(got), from.sin_addr.s_addr);
        // Handling the packet can run the reader's code, which may have switched to interleaved
        // transport.
        if (m_socket < 0 || m_streamClient != nullptr) break;
    }
}

void RTPSource::incomingPacket(const uint8_t* data, size_t length, uint32_t) {
    // RTP header (RFC 3550 5.1): version 2, then the fixed 12 bytes, CSRCs and an optional extension.
    if (length < 12 || (data[0] >> 6) != 2) return;
    // The low four bits count CSRCs of 4 bytes each. With 2 CSRCs the header is 20 bytes; an
    // extension of 3 words makes it 20 + 4 + 12 = 36.
    size_t headerSize = 12 + 4u * (data[0] & 0x0F);
    if (length < headerSize) return;
    if (data[0] & 0x10) {
        if (length < headerSize + 4) return;
        size_t extensionWords = (size_t(data[headerSize + 2]) << 8) | data[headerSize + 3];
        headerSize += 4 + 4 * extensionWords;
        if (length < headerSize) return;
    }
    size_t end = length;
    if (data[0] & 0x20) {
        // The last byte counts the padding including itself, so 0 is invalid, and it may not reach
        // back into the header.
        size_t padding = data[length - 1];
        if (padding == 0 || padding > end - headerSize) return;
        end -= padding;
    }
    uint8_t payloadType = data[1] & 0x7F;
    if (payloadType != m_payloadFormat) return;
    uint16_t seq = static_cast<uint16_t>((data[2] << 8) | data[3]);
    uint32_t timestamp = (uint32_t(data[4]) << 24) | (uint32_t(data[5]) << 16) | (uint32_t(data[6]) << 8) | data[7];
    uint32_t ssrc = (uint32_t(data[8]) << 24) | (uint32_t(data[9]) << 16) | (uint32_t(data[10]) << 8) | data[11];
    if (m_haveExpectedSSRC && ssrc != m_expectedSSRC) return;
    if (m_haveCurrentSSRC && ssrc != m_lastReceivedSSRC) {
        // A new sender: its sequence numbers start afresh.
        for (auto& [ext, packet] : m_reorder) recycle(packet);
        m_reorder.clear();
        for (auto& packet : m_ready) recycle(packet);
        m_ready.clear();
        m_haveNextExpected = false;
        if (m_frameInProgress && !m_inDelivery) discardFrame();
    }
    m_haveCurrentSSRC = true;
    m_lastReceivedSSRC = ssrc;

    struct timeval arrival {};
    gettimeofday(&arrival, nullptr);
    // Counted before the check for late and duplicate packets, so those are part of the statistics
    // too.
    uint64_t extSeq = m_receptionStatsDB.stats(ssrc).noteIncomingPacket(seq, timestamp, m_timestampFrequency, arrival,
                                                                       static_cast<unsigned>(length));

    Packet packet;
    // A used buffer brings its capacity along, which saves an allocation for most packets.
    if (!m_freeBuffers.empty()) {
        packet.data = std::move(m_freeBuffers.back());
        m_freeBuffers.pop_back();
    }
    packet.data.assign(data, data + length);
    packet.payloadStart = headerSize;
    packet.payloadEnd = end;
    packet.extSeqNum = extSeq;
    packet.timestamp = timestamp;
    packet.ssrc = ssrc;
    packet.marker = (data[1] & 0x80) != 0;
    packet.arrival = schedulerNow(envir());

    // The first packet of a sender sets the start; one with a lower number that comes after it is
    // late.
    if (!m_haveNextExpected) {
        m_haveNextExpected = true;
        m_nextExpectedExtSeq = extSeq;
    }
    if (extSeq < m_nextExpectedExtSeq || m_reorder.count(extSeq) != 0) {
        recycle(packet);  // late or duplicate
        return;
    }
    if (extSeq == m_nextExpectedExtSeq) {
        queueInOrder(std::move(packet));
        releaseReorderedPackets(false);
    } else {
        m_reorder.emplace(extSeq, std::move(packet));
        // More than 64 waiting packets force the gap to be given up before its time.
        releaseReorderedPackets(m_reorder.size() > kMaxReorderedPackets);
    }
    // One timer serves the whole window; a nonzero token means it is already running.
    if (!m_reorder.empty() && m_reorderTask == 0) {
        m_reorderTask = envir().taskScheduler().scheduleDelayedTask(m_reorderThreshold, reorderTimeoutHandler, this);
    }
    deliverPackets();
}

// Expects packets in rising order and moves the expected number past this one. A pending loss is
// attached to the first packet queued after the gap.
void RTPSource::queueInOrder(Packet&& packet) {
    packet.lossBefore = m_lossPending;
    m_lossPending = false;
    m_nextExpectedExtSeq = packet.extSeqNum + 1;
    m_ready.push_back(std::move(packet));
    if (m_ready.size() > kMaxReadyPackets) {
        // The reader is not keeping up: the oldest packets go.
        recycle(m_ready.front());
        m_ready.pop_front();
        // The removed packet is a gap for the reader, so the new front carries the loss.
        m_ready.front().lossBefore = true;
    }
}

// With 10 expected and 12, 13 and 15 waiting, giving up on 11 and below releases 12 and 13; 15 is
// then judged by its own arrival time.
void RTPSource::releaseReorderedPackets(bool force) {
    for (;;) {
        while (!m_reorder.empty() && m_reorder.begin()->first == m_nextExpectedExtSeq) {
            Packet packet = std::move(m_reorder.begin()->second);
            m_reorder.erase(m_reorder.begin());
            queueInOrder(std::move(packet));
        }
        if (m_reorder.empty()) break;
        int64_t waited = schedulerNow(envir()) - m_reorder.begin()->second.arrival;
        if (!force && waited < static_cast<int64_t>(m_reorderThreshold)) break;
        // Give up on the missing packets before the oldest waiting one.
        m_lossPending = true;
        m_nextExpectedExtSeq = m_reorder.begin()->first;
        // Force lasts only while the window is still too full; otherwise the next gap gets its
        // normal wait.
        force = m_reorder.size() > kMaxReorderedPackets;
    }
}

void RTPSource::reorderTimeoutHandler(void* clientData) {
    auto* source = static_cast<RTPSource*>(clientData);
    // The task has fired, so its token is cleared first; otherwise incomingPacket() would start no
    // new timer.
    source->m_reorderTask = 0;
    source->releaseReorderedPackets(false);
    if (!source->m_reorder.empty()) {
        // Checks again after a quarter of the threshold (25001 microseconds by default), since the
        // remaining packets came later than the one that started the timer. The added 1 keeps the
        // delay above 0.
        source->m_reorderTask = source->envir().taskScheduler().scheduleDelayedTask(
            source->m_reorderThreshold / 4 + 1, reorderTimeoutHandler, source);
    }
    source->deliverPackets();
}

void RTPSource::recycle(Packet& packet) {
    // Keeps at most 256 spare buffers; beyond that the memory is released by the next line.
    if (m_freeBuffers.size() < 256) m_freeBuffers.push_back(std::move(packet.data));
    packet.data = {};
}

void RTPSource::doGetNextFrame() {
    m_frameSize = 0;
    m_numTruncatedBytes = 0;
    m_frameInProgress = false;
    // Inside a delivery the loop below goes on by itself.
    if (!m_inDelivery) deliverPackets();
}

void RTPSource::doStopGettingFrames() {
    m_frameInProgress = false;
    m_frameSize = 0;
    m_numTruncatedBytes = 0;
}

// The flag prevents recursion: a reader asking for the next unit from its after-getting call
// returns to this loop, which sees the new request and continues.
void RTPSource::deliverPackets() {
    if (m_inDelivery) return;
    m_inDelivery = true;
    while (isCurrentlyAwaitingData() && !m_ready.empty()) {
        Packet& packet = m_ready.front();
        if (packet.lossBefore) {
            // Cleared at once, because the same packet may come round again when consumePacket()
            // returns false, and the loss must be reported once.
            packet.lossBefore = false;
            if (m_frameInProgress) discardFrame();
            onPacketLoss();
        }
        // A unit has a single timestamp, so a change means the rest of the old unit did not come.
        if (m_frameInProgress && packet.timestamp != m_frameTimestamp) discardFrame();
        m_curPacketMarkerBit = packet.marker;
        bool usedUp = consumePacket(packet);
        if (usedUp) {
            recycle(packet);
            m_ready.pop_front();
        }
    }
    m_inDelivery = false;
}

void RTPSource::beginFrame(const Packet& packet) {
    m_frameInProgress = true;
    m_frameTimestamp = packet.timestamp;
    m_frameSize = 0;
    m_numTruncatedBytes = 0;
}

void RTPSource::appendToFrame(const uint8_t* data, size_t length) {
    // What does not fit is counted, not written: with 1000 bytes of space and 900 used, 300 more
    // copy 100 and add 200 to the truncated count.
    size_t room = m_maxSize > m_frameSize ? m_maxSize - m_frameSize : 0;
    size_t take = length < room ? length : room;
    if (take > 0) {
        std::memcpy(m_to + m_frameSize, data, take);
        m_frameSize += static_cast<unsigned>(take);
    }
    m_numTruncatedBytes += static_cast<unsigned>(length - take);
}

void RTPSource::completeFrame() {
    // The state is settled before afterGetting(), since the reader may ask for the next unit
    // inside that call.
    m_frameInProgress = false;
    m_presentationTime = presentationTimeOf(m_frameTimestamp);
    m_durationInMicroseconds = 0;
    afterGetting(this);
}

// The reader is not told and keeps waiting; the next unit is built from the start of the same
// buffer.
void RTPSource::discardFrame() {
    m_frameInProgress = false;
    m_frameSize = 0;
    m_numTruncatedBytes = 0;
    ++m_numFramesDiscarded;
    onFrameDiscarded();
}

void RTPSource::noteSenderReport(uint32_t ssrc, uint32_t ntpMSW, uint32_t ntpLSW, uint32_t rtpTimestamp) {
    // A report of another sender would tie these timestamps to a foreign clock.
    if (m_haveCurrentSSRC && ssrc != m_lastReceivedSSRC) return;
    if (m_haveExpectedSSRC && ssrc != m_expectedSSRC) return;
    // NTP counts from 1900; the wall clock of the system from 1970.
    constexpr double kNtpToUnix = 2208988800.0;
    // The low word is a binary fraction of a second: 0x80000000 adds 0.5.
    m_syncWallClock = (ntpMSW - kNtpToUnix) + ntpLSW / 4294967296.0;
    m_syncTimestamp = rtpTimestamp;
    m_synchronized = true;
}

struct timeval RTPSource::presentationTimeOf(uint32_t rtpTimestamp) const {
    struct timeval result {};
    if (!m_synchronized || m_timestampFrequency == 0) return result;
    // The signed 32-bit difference works across a wrap and for timestamps before the report: from
    // 4294967200 to 304 is 400 units, or 0.05 s at 8000 Hz.
    double seconds = m_syncWallClock +
                     static_cast<int32_t>(rtpTimestamp - m_syncTimestamp) / static_cast<double>(m_timestampFrequency);
    if (seconds < 0) return result;
    auto whole = static_cast<int64_t>(seconds);
    auto micro = static_cast<int64_t>((seconds - static_cast<double>(whole)) * 1000000.0 + 0.5);
    // Rounding can reach a full second, as 0.9999997 does, and tv_usec must stay below 1000000.
    if (micro >= 1000000) {
        ++whole;
        micro -= 1000000;
    }
    result.tv_sec = static_cast<time_t>(whole);
    result.tv_usec = static_cast<suseconds_t>(micro);
    return result;
}
