// Round trips over UDP on loopback, measured by the requester: the Pelco-D device side answering
// a pan query, a plain echo thread answering the same bytes, and a pass-through relay whose
// camera is an echo on another UDP port (the relay's own time is the round trip less the 10 ms
// gap that ends the camera's reply). And SNMP Get answers per second: the NTCIP device side,
// started from a settings entry as the controller starts it for the camera it opens, beside
// snmpd serving the same objects, asked with the same datagram in the same run.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "camera/Camera.h"
#include "camera/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "comm/DeviceSideFeed.h"
#include "comm/MessageSequenceUnsupported.h"
#include "BenchPanLimits.h"
#include "comm/TransportEthernet.h"
#include "ntcip/MessageNtcip.h"
#include "passthrough/MessagePassThrough.h"
#include "pelcod/MessagePelcoD.h"

namespace {

class BenchCamera : public ZRN_Camera {
public:
    explicit BenchCamera(int32_t protocol) : ZRN_Camera(6, protocol) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

int BoundSocket(int& port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

int FreePort() {
    int port = 0;
    close(BoundSocket(port));
    return port;
}

// Answers every datagram with its own bytes.
class Echo {
public:
    Echo() : m_fd(BoundSocket(m_port)) {
        m_thread = std::thread([this] {
            uint8_t b[4096];
            while (!m_stop) {
                pollfd p {m_fd, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0) continue;
                sockaddr_in from {};
                socklen_t len = sizeof(from);
                const ssize_t n = recvfrom(m_fd, b, sizeof(b), 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n > 0) sendto(m_fd, b, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), len);
            }
        });
    }
    ~Echo() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    int Port() const { return m_port; }

private:
    int m_port = 0;
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void RoundTrips(benchmark::State& state, int port) {
    int ignored = 0;
    const int fd = BoundSocket(ignored);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    const uint8_t request[7] = {0xFF, 0x01, 0x00, 0x51, 0x00, 0x00, 0x52};
    uint8_t reply[4096];
    for (auto _ : state) {
        sendto(fd, request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(recv(fd, reply, sizeof(reply), 0));
    }
    close(fd);
}

void BM_PlainUdpEcho(benchmark::State& state) {
    Echo echo;
    RoundTrips(state, echo.Port());
}
BENCHMARK(BM_PlainUdpEcho)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PelcoDDeviceSideAnswer(benchmark::State& state) {
    ZRN_MessagePelcoD::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    auto camera = std::make_unique<BenchCamera>(3);
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = 3;
    entry.port = FreePort();
    {
        ZRN_DeviceSideFeed feed(camera.get(), entry);
        if (feed.Open() != ZRN_STATUS_OK) {
            state.SkipWithError("feed did not open");
            return;
        }
        RoundTrips(state, entry.port);
    }
    camera->Close();
}
BENCHMARK(BM_PelcoDDeviceSideAnswer)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PassThroughRelay(benchmark::State& state) {
    ZRN_MessagePassThrough::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    Echo far;
    auto camera = std::make_unique<BenchCamera>(13);
    ZRN_Address address;
    address.Parse(L"127.0.0.1:" + std::to_wstring(far.Port()));
    camera->GetCommParams()->SetResponseTimeout(1000);
    auto* transport = new ZRN_TransportEthernet;
    camera->SetAddressAndTransport(transport, address);
    transport->Start();
    camera->SetPassThroughCameraDefaults();
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = 13;
    entry.port = FreePort();
    {
        ZRN_DeviceSideFeed feed(camera.get(), entry);
        if (feed.Open() != ZRN_STATUS_OK) {
            state.SkipWithError("feed did not open");
            return;
        }
        RoundTrips(state, entry.port);
    }
    camera->Close();
    state.counters["gap_ms"] = 10;
}
BENCHMARK(BM_PassThroughRelay)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ----- SNMP Get answers per second

// Keeps a window of Gets outstanding (the benchmark's argument) and counts the answers: each
// iteration takes one answer and sends the next Get.
void GetAnswers(benchmark::State& state, uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    const std::vector<uint8_t> get = BenchPanLimitsGet();
    uint8_t answer[4096];
    int64_t outstanding = 0;
    for (; outstanding < state.range(0); ++outstanding) send(fd, get.data(), get.size(), 0);
    for (auto _ : state) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0 || recv(fd, answer, sizeof(answer), 0) <= 0) {
            state.SkipWithError("a Get was not answered");
            break;
        }
        send(fd, get.data(), get.size(), 0);
    }
    // The Gets still outstanding are answered before the socket goes.
    for (pollfd p {fd, POLLIN, 0}; outstanding > 0 && poll(&p, 1, 200) > 0; --outstanding)
        recv(fd, answer, sizeof(answer), 0);
    close(fd);
    state.SetItemsProcessed(state.iterations());
}

void BM_SnmpGetAnswersDeviceSide(benchmark::State& state) {
    ZRN_MessageNtcip::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    auto camera = std::make_unique<BenchCamera>(ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP);
    ZRN_Address link;
    link.Parse(L"127.0.0.1:161;1");
    camera->GetCommParams()->SetAddress(link);
    const uint16_t port = ZRN_BenchSnmpd::FreePort();
    const std::deque<std::wstring> entries = {L"protocol=4&camera=" + link.GetText() + L"&port=" +
                                              std::to_wstring(port)};
    if (ZRN_DeviceSideFeed::StartFeeds(camera.get(), entries) != ZRN_STATUS_OK || camera->GetResponderCount() != 1) {
        state.SkipWithError("the device side did not start");
        return;
    }
    GetAnswers(state, port);
    camera->Close();
}
BENCHMARK(BM_SnmpGetAnswersDeviceSide)->Arg(1)->Arg(16)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_SnmpGetAnswersSnmpd(benchmark::State& state) {
    ZRN_BenchSnmpd* agent = BenchPanLimitsAgent();
    if (!agent) {
        state.SkipWithError("snmpd did not start");
        return;
    }
    GetAnswers(state, agent->Port());
}
BENCHMARK(BM_SnmpGetAnswersSnmpd)->Arg(1)->Arg(16)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
