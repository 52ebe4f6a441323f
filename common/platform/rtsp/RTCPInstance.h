#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "platform/rtsp/Medium.h"
#include "platform/rtsp/TaskScheduler.h"

class RTPSource;
class RTSPClient;

// RTCP of a receiving RTP source (RFC 3550): takes the sender's reports (which synchronise the
// source's presentation times) and its BYE, and sends receiver reports every few seconds and a BYE
// when closed.
class RTCPInstance : public Medium {
public:
    // rtcpSocket: the datagram socket of RTCP (owned from now on), or -1 when RTCP is interleaved.
    static RTCPInstance* createNew(UsageEnvironment& env, int rtcpSocket, unsigned totSessionBandwidthKbps,
                                   const char* cname, RTPSource* source);

    // Called once when a sender leaves with BYE; with handleActiveParticipantsOnly, only a BYE from a
    // sender heard on RTP counts.
    void setByeHandler(TaskFunc* handlerTask, void* clientData, bool handleActiveParticipantsOnly = true);

    // Destination of the reports (network order address, host order port).
    void setDestination(uint32_t address, uint16_t port);
    void setStreamSocket(RTSPClient* client, uint8_t channelId);
    void detachStreamSocket();
    // The source is going: no more reports about it.
    void detachSource() { m_source = nullptr; }

    // Handles one compound RTCP packet as received. Exposed for the RTSP connection and for tests.
    void incomingPacket(const uint8_t* data, size_t length, uint32_t fromAddress = 0);

    int socketNum() const { return m_socket; }
    unsigned numSenderReportsReceived() const { return m_numSenderReports; }

protected:
    RTCPInstance(UsageEnvironment& env, int rtcpSocket, unsigned totSessionBandwidthKbps, const char* cname,
                 RTPSource* source);
    ~RTCPInstance() override;

private:
    static void incomingReadableHandler(void* clientData, int mask);
    static void reportTimerHandler(void* clientData);
    void scheduleNextReport();
    void sendReport(bool bye);
    void send(const std::vector<uint8_t>& packet);

    int m_socket;
    std::string m_cname;
    RTPSource* m_source;
    uint32_t m_ssrc;
    uint32_t m_destAddress = 0;
    uint16_t m_destPort = 0;
    uint32_t m_serverAddress = 0;
    RTSPClient* m_streamClient = nullptr;
    uint8_t m_streamChannelId = 0;
    TaskFunc* m_byeHandler = nullptr;
    void* m_byeClientData = nullptr;
    bool m_byeActiveOnly = true;
    TaskToken m_reportTask = 0;
    unsigned m_numSenderReports = 0;
    std::vector<uint8_t> m_receiveBuffer;
};
