/*
 * Receives RTCP sender reports and BYEs and sends receiver reports, over a UDP socket or
 * interleaved in an RTSP connection. The scheduler drives both directions: a readable socket leads
 * to incomingPacket, which feeds the reception statistics of the source, and a timer leads to
 * sendReport, which reads them and resets each sender it reports. Until a destination or a stream
 * client is set, no report goes out. The destructor sends a last report with a BYE while the
 * transport is still attached.
 */
#include "platform/rtsp/RTCPInstance.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <new>
#include <random>
#include "core/LogSite.h"
#include "platform/rtsp/RTPSource.h"
#include "platform/rtsp/RTSPClient.h"

ZRN_SOURCE_FILE();

namespace {

enum : uint8_t { RTCP_SR = 200, RTCP_RR = 201, RTCP_SDES = 202, RTCP_BYE = 203 };

uint32_t read32(const uint8_t* p) {
    // The casts come before the shifts so that a first byte of 0x80 or more does not shift into
    // the sign bit of an int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

uint32_t randomSSRC() {
    std::random_device random;
    return random();
}

}  // namespace

RTCPInstance* RTCPInstance::createNew(UsageEnvironment& env, int rtcpSocket, unsigned totSessionBandwidthKbps,
                                      const char* cname, RTPSource* source) {
    return new (std::nothrow) RTCPInstance(env, rtcpSocket, totSessionBandwidthKbps, cname, source);
}

RTCPInstance::RTCPInstance(UsageEnvironment& env, int rtcpSocket, unsigned, const char* cname, RTPSource* source)
    : Medium(env), m_socket(rtcpSocket), m_cname(cname != nullptr ? cname : ""), m_source(source),
      m_ssrc(randomSSRC()) {
    // The length of an SDES item is a single byte, which sendReport fills from this size.
    if (m_cname.size() > 255) m_cname.resize(255);
    if (m_socket >= 0) {
        m_receiveBuffer.resize(2048);
        env.taskScheduler().turnOnBackgroundReadHandling(m_socket, incomingReadableHandler, this);
    }
    scheduleNextReport();
}

RTCPInstance::~RTCPInstance() {
    // The timer goes first, since a pending task would call into a deleted object.
    envir().taskScheduler().unscheduleDelayedTask(m_reportTask);
    // This must come before the client is released and the socket closed, as the BYE still needs
    // one of them.
    sendReport(true);
    if (m_streamClient != nullptr) m_streamClient->removeInterleavedReceiver(m_streamChannelId, this);
    if (m_socket >= 0) {
        // Handling stops before the close, because the system may give the same descriptor number
        // to another socket.
        envir().taskScheduler().disableBackgroundHandling(m_socket);
        ::close(m_socket);
    }
}

void RTCPInstance::setByeHandler(TaskFunc* handlerTask, void* clientData, bool handleActiveParticipantsOnly) {
    m_byeHandler = handlerTask;
    m_byeClientData = clientData;
    m_byeActiveOnly = handleActiveParticipantsOnly;
}

void RTCPInstance::setDestination(uint32_t address, uint16_t port) {
    m_destAddress = address;
    m_destPort = port;
    // The destination also filters what arrives: datagrams from other addresses are dropped, and 0
    // lets each sender through.
    m_serverAddress = address;
}

void RTCPInstance::setStreamSocket(RTSPClient* client, uint8_t channelId) {
    if (m_streamClient != nullptr) m_streamClient->removeInterleavedReceiver(m_streamChannelId, this);
    m_streamClient = client;
    m_streamChannelId = channelId;
    // UDP is no longer read from here on, but the socket stays open until destruction.
    if (m_socket >= 0) envir().taskScheduler().disableBackgroundHandling(m_socket);
    if (client != nullptr) client->setInterleavedReceiver(channelId, this);
}

void RTCPInstance::detachStreamSocket() {
    // The client is forgotten without being called, so the destructor does not call it either.
    // Later reports use UDP if a destination is set.
    m_streamClient = nullptr;
}

void RTCPInstance::incomingReadableHandler(void* clientData, int) {
    auto* self = static_cast<RTCPInstance*>(clientData);
    // The limit keeps a flood of datagrams from holding up the other tasks of the scheduler.
    for (int i = 0; i < 16; ++i) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t got = recvfrom(self->m_socket, self->m_receiveBuffer.data(), self->m_receiveBuffer.size(), 0,
                               reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) break;
        if (self->m_serverAddress != 0 && from.sin_addr.s_addr != self->m_serverAddress) continue;
        // The BYE handler may close this instance: nothing of it is used after a BYE.
        bool hadBye = self->m_byeHandler == nullptr;
        self->incomingPacket(self->m_receiveBuffer.data(), static_cast<size_t>(got), from.sin_addr.s_addr);
        if (!hadBye && self->m_byeHandler == nullptr) return;
    }
}

void RTCPInstance::incomingPacket(const uint8_t* data, size_t length, uint32_t) {
    // A compound packet: a sequence of RTCP packets, each with its length in 32-bit words - 1.
    size_t offset = 0;
    while (offset + 4 <= length) {
        const uint8_t* p = data + offset;
        // The top two bits are the RTP version. After a wrong one the rest of the datagram is
        // dropped, as its lengths cannot be relied on.
        if ((p[0] >> 6) != 2) return;
        // A length field of 6 means 4 * (6 + 1) = 28 bytes, a sender report without report blocks.
        // The result is at least 4, so the walk always advances.
        size_t packetLength = 4 * ((size_t(p[2]) << 8 | p[3]) + 1);
        if (offset + packetLength > length) return;
        uint8_t type = p[1];
        unsigned count = p[0] & 0x1F;
        if (type == RTCP_SR && packetLength >= 28) {
            uint32_t ssrc = read32(p + 4);
            uint32_t ntpMSW = read32(p + 8);
            uint32_t ntpLSW = read32(p + 12);
            uint32_t rtpTimestamp = read32(p + 16);
            ++m_numSenderReports;
            if (m_source != nullptr) {
                struct timeval now {};
                gettimeofday(&now, nullptr);
                m_source->receptionStatsDB().stats(ssrc).noteIncomingSR(ntpMSW, ntpLSW, now);
                m_source->noteSenderReport(ssrc, ntpMSW, ntpLSW, rtpTimestamp);
            }
        } else if (type == RTCP_BYE) {
            // Without the active-only flag each BYE counts. With it, one of the listed SSRCs must
            // already be in the statistics.
            bool active = !m_byeActiveOnly;
            // The header's count can claim more SSRCs than the packet holds. With 8 bytes, i = 0
            // needs 8 and passes, while i = 1 needs 12 and ends the loop.
            for (unsigned i = 0; i < count && 4 + 4 * (i + 1) <= packetLength; ++i) {
                uint32_t ssrc = read32(p + 4 + 4 * i);
                if (m_source != nullptr && m_source->receptionStatsDB().lookup(ssrc) != nullptr) active = true;
            }
            if (active && m_byeHandler != nullptr) {
                TaskFunc* handler = m_byeHandler;
                m_byeHandler = nullptr;  // once
                ZRN_LOG(ZRN_LOG_DEV, L"RTSP - RTCP BYE received");
                handler(m_byeClientData);
                return;
            }
        }
        offset += packetLength;
    }
}

void RTCPInstance::scheduleNextReport() {
    // About every five seconds (RFC 3550 minimum), spread between 2.5 and 7.5 seconds.
    static thread_local std::minstd_rand random{std::random_device{}()};
    int64_t delay = 2500000 + static_cast<int64_t>(random() % 5000000);
    m_reportTask = envir().taskScheduler().scheduleDelayedTask(delay, reportTimerHandler, this);
}

void RTCPInstance::reportTimerHandler(void* clientData) {
    auto* self = static_cast<RTCPInstance*>(clientData);
    // This task has already fired, so its token no longer stands for a pending one.
    self->m_reportTask = 0;
    self->sendReport(false);
    self->scheduleNextReport();
}

void RTCPInstance::sendReport(bool bye) {
    // The statistics are not reset on this path, so the first report sent covers the time before
    // it as well.
    if (m_streamClient == nullptr && (m_socket < 0 || m_destPort == 0)) return;
    std::vector<uint8_t> out;
    // Receiver report with one block per sender heard since the last report.
    std::vector<RTPReceptionStats*> senders;
    if (m_source != nullptr) {
        RTPReceptionStatsDB::Iterator it(m_source->receptionStatsDB());
        while (RTPReceptionStats* stats = it.next(false)) {
            // The count field of the header has five bits, hence at most 31 blocks. Senders left
            // out are not reset below, and their counts carry over to a later report.
            if (senders.size() < 31) senders.push_back(stats);
        }
    }
    out.push_back(uint8_t(0x80 | senders.size()));
    out.push_back(RTCP_RR);
    out.push_back(0);
    // The length is in words minus one: two words of header and SSRC plus six per block. With 31
    // blocks it is 187, so the high byte above stays 0.
    out.push_back(uint8_t(1 + 6 * senders.size()));
    put32(out, m_ssrc);
    struct timeval now {};
    gettimeofday(&now, nullptr);
    for (RTPReceptionStats* stats : senders) {
        put32(out, stats->SSRC());
        uint64_t expectedInterval = stats->highestExtSeqNumReceived() - stats->lastResetExtSeqNumReceived();
        uint64_t receivedInterval = stats->numPacketsReceivedSinceLastReset();
        uint8_t fraction = 0;
        // Duplicates can push the received count past the expected one, and the fraction then
        // stays 0. With 100 expected and 75 received it is (25 << 8) / 100 = 64, a quarter of 256.
        if (expectedInterval > receivedInterval && expectedInterval != 0)
            fraction = uint8_t(((expectedInterval - receivedInterval) << 8) / expectedInterval);
        // Both ends count, hence the 1: numbers 100 to 109 are 10 packets.
        int64_t expected = int64_t(stats->highestExtSeqNumReceived()) - stats->baseExtSeqNumReceived() + 1;
        int64_t lost = expected - stats->totNumPacketsReceived();
        // The field is a signed 24-bit number. Duplicates can make the loss negative, and the mask
        // below then packs -1 as 0xFFFFFF.
        if (lost > 0x7FFFFF) lost = 0x7FFFFF;
        if (lost < -0x800000) lost = -0x800000;
        put32(out, (uint32_t(fraction) << 24) | (uint32_t(lost) & 0xFFFFFF));
        // One cycle of 65536 is taken off, so 0x10005 goes out as 5.
        put32(out, stats->highestExtSeqNumReceived() - 0x10000u);
        put32(out, stats->jitter());
        put32(out, stats->lastReceivedSR_NTPmiddle());
        uint32_t delay = 0;
        const struct timeval& srTime = stats->lastReceivedSR_time();
        if (srTime.tv_sec != 0) {
            double seconds = (now.tv_sec - srTime.tv_sec) + (now.tv_usec - srTime.tv_usec) / 1000000.0;
            // The unit is 1/65536 second, so 2.5 seconds give 163840. The delay stays 0 when no
            // sender report has come or the clock was set back.
            if (seconds > 0) delay = uint32_t(seconds * 65536.0);
        }
        put32(out, delay);
        // This begins the sender's next interval, so it must follow the reads above.
        stats->reset();
    }
    // SDES with the CNAME, padded to a word.
    size_t sdesStart = out.size();
    out.push_back(0x81);
    out.push_back(RTCP_SDES);
    out.push_back(0);
    out.push_back(0);
    put32(out, m_ssrc);
    out.push_back(1);
    out.push_back(uint8_t(m_cname.size()));
    out.insert(out.end(), m_cname.begin(), m_cname.end());
    // At least one zero is needed to end the item list, even on a word boundary. A CNAME of 10
    // characters makes 20 bytes, which grow to 24 and give a length field of 5.
    do out.push_back(0); while ((out.size() - sdesStart) % 4 != 0);
    size_t sdesWords = (out.size() - sdesStart) / 4 - 1;
    out[sdesStart + 2] = uint8_t(sdesWords >> 8);
    out[sdesStart + 3] = uint8_t(sdesWords);
    if (bye) {
        // The count is one SSRC, and the length field of 1 stands for two words.
        out.push_back(0x81);
        out.push_back(RTCP_BYE);
        out.push_back(0);
        out.push_back(1);
        put32(out, m_ssrc);
    }
    send(out);
}

void RTCPInstance::send(const std::vector<uint8_t>& packet) {
    // A stream client takes precedence even when a UDP destination is set.
    if (m_streamClient != nullptr) {
        m_streamClient->sendInterleaved(m_streamChannelId, packet.data(), packet.size());
        return;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = m_destAddress;
    to.sin_port = htons(m_destPort);
    // A full send buffer or a closed port at the server is not logged. The report is not sent
    // again; the timer brings the next one.
    if (sendto(m_socket, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0 &&
        errno != EAGAIN && errno != ECONNREFUSED) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_DEV);
    }
}
