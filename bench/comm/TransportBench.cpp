// One request and its answer through the UDP transport to a responder on loopback: from Queue
// on the transport to the parent's notification on the Worker. The path holds no fixed sleep or
// poll interval: the transport thread wakes on its queue, the answer wakes its wait for data,
// and the Worker wakes on the notify task.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <thread>
#include "BenchLink.h"
#include "comm/MessageFactory.h"
#include "comm/MessagePhysical.h"
#include "comm/ObjectPool.h"
#include "comm/TransportEthernet.h"

namespace {

constexpr int32_t kBenchProtocol = 15;
constexpr ZRN_eMessageId kBenchId = 0x52;

// Frames of four bytes: 0xA5, command, value, sum.
class EchoFrame : public ZRN_MessagePhysical {
public:
    static ZRN_ObjectPool<EchoFrame>& Pool() {
        static ZRN_ObjectPool<EchoFrame> pool(L"MsgBenchFrame");
        return pool;
    }
    static ZRN_Status Create(ZRN_eMessageId, ZRN_Message*& out) {
        EchoFrame* m = Pool().Get();
        out = m ? m : new EchoFrame;
        return ZRN_STATUS_OK;
    }
    ZRN_Status ReturnToPool() override {
        EchoFrame* self = this;
        return Pool().Return(self);
    }
    ZRN_Status GenerateRawSendBuffer() override {
        uint32_t value = 0;
        GetArgUint(0, value);
        ClearRawBuffer();
        const uint8_t frame[4] = {0xA5, static_cast<uint8_t>(GetMessageId()), static_cast<uint8_t>(value),
                                  static_cast<uint8_t>(0xA5 + GetMessageId() + value)};
        return WriteBytes(frame, sizeof(frame));
    }
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t*, uint32_t& count, uint32_t& needed, uint32_t& length) override {
        needed = count < 4 ? 4 - count : 0;
        length = count < 4 ? 0 : 4;
        return ZRN_STATUS_OK;
    }
    ZRN_Status ParseRawReadBufferForAResponse() override {
        const uint8_t* f = GetRawBuffer();
        if (GetByteCount() < 4 || f[0] != 0xA5) return ZRN_STATUS_COM_MESSAGE_BAD;
        return SetResultUint(f[2]);
    }
};

// Answers every frame at once, on its own thread.
class Responder {
public:
    Responder() {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t length = sizeof(a);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                struct pollfd p {m_socket, POLLIN, 0};
                if (poll(&p, 1, 100) != 1) continue;
                char buffer[64];
                sockaddr_in from {};
                socklen_t fromLength = sizeof(from);
                const ssize_t n = recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (n > 0) sendto(m_socket, buffer, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), fromLength);
            }
        });
    }
    ~Responder() {
        m_stop.store(true);
        m_thread.join();
        close(m_socket);
    }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_UdpRequestAndAnswer(benchmark::State& state) {
    static const bool registered = [] {
        const ZRN_MessageFactoryRow row = ZRN_MessageFactory::Create(
            kBenchProtocol, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MessageFactoryRow::ZRN_ANY_LAST, &EchoFrame::Create);
        return ZRN_MessageFactory::Register(&row, 1) == ZRN_STATUS_OK;
    }();
    (void)registered;

    Responder responder;
    ZRN_BenchLink owner(kBenchProtocol);
    ZRN_Address address;
    address.Parse(L"127.0.0.1:" + std::to_wstring(responder.Port()));
    owner.m_params.SetAddress(address);
    owner.m_params.SetResponseTimeout(1000);
    auto* transport = new ZRN_TransportEthernet;
    owner.m_params.SetTransport(transport);
    transport->Start();

    uint8_t value = 0;
    for (auto _ : state) {
        ZRN_Message* created = nullptr;
        CreateMessage1(&owner, kBenchId, ++value, created);
        auto* m = static_cast<ZRN_MessagePhysical*>(created);
        owner.AddChild(m);
        transport->Queue(m);
        if (owner.Wait() != ZRN_STATUS_OK || owner.LastStatus() != ZRN_STATUS_OK) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
    transport->Stop();
    // The Worker ends its last notification before the owner goes.
    ZRN_BenchLink::DrainWorker();
}
BENCHMARK(BM_UdpRequestAndAnswer)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
