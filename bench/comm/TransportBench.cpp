// One request and its answer through the UDP transport to a responder on loopback: from Queue
// on the transport to the parent's notification. The path holds no fixed sleep or poll
// interval: the queueing thread writes the request on the idle link, the answer wakes the
// transport thread's idle wait, and that thread tells the parent, which runs its messages off
// the Worker as the camera object does. BM_UdpRequestAndAnswerRatio times the same exchange
// over a plain socket to the same responder in the same iterations (target: at most 2x).
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <thread>
#include "BenchLink.h"
#include "BenchRatio.h"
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

// The bench protocol's frames, registered once.
void RegisterEchoFrames() {
    static const bool registered = [] {
        const ZRN_MessageFactoryRow row = ZRN_MessageFactory::Create(
            kBenchProtocol, ZRN_MessageFactoryRow::ZRN_ANY_FIRST, ZRN_MessageFactoryRow::ZRN_ANY_LAST, &EchoFrame::Create);
        return ZRN_MessageFactory::Register(&row, 1) == ZRN_STATUS_OK;
    }();
    (void)registered;
}

// A link to the responder with its UDP transport running; stops the transport at the end.
class TransportLink {
public:
    explicit TransportLink(int port) : m_owner(kBenchProtocol) {
        RegisterEchoFrames();
        ZRN_Address address;
        address.Parse(L"127.0.0.1:" + std::to_wstring(port));
        m_owner.m_params.SetAddress(address);
        m_owner.m_params.SetResponseTimeout(1000);
        m_transport = new ZRN_TransportEthernet;
        m_owner.m_params.SetTransport(m_transport);
        m_transport->Start();
    }
    ~TransportLink() {
        m_transport->Stop();
        // The Worker ends its last notification before the owner goes.
        ZRN_BenchLink::DrainWorker();
    }
    // One frame queued and its answer waited for.
    bool Exchange() {
        ZRN_Message* created = nullptr;
        CreateMessage1(&m_owner, kBenchId, ++m_value, created);
        auto* m = static_cast<ZRN_MessagePhysical*>(created);
        m_owner.AddChild(m);
        m_transport->Queue(m);
        return m_owner.Wait() == ZRN_STATUS_OK && m_owner.LastStatus() == ZRN_STATUS_OK;
    }

private:
    ZRN_BenchLink m_owner;
    ZRN_TransportEthernet* m_transport = nullptr;
    uint8_t m_value = 0;
};

// The same frame over a plain UDP socket connected to the responder, its answer awaited in poll.
class PlainLink {
public:
    explicit PlainLink(int port) {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        connect(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    ~PlainLink() { close(m_socket); }
    bool Exchange() {
        ++m_value;
        const uint8_t frame[4] = {0xA5, kBenchId, m_value, static_cast<uint8_t>(0xA5 + kBenchId + m_value)};
        if (send(m_socket, frame, sizeof(frame), 0) != static_cast<ssize_t>(sizeof(frame))) return false;
        struct pollfd p {m_socket, POLLIN, 0};
        if (poll(&p, 1, 1000) != 1) return false;
        uint8_t answer[64];
        return recv(m_socket, answer, sizeof(answer), 0) == static_cast<ssize_t>(sizeof(frame)) && answer[2] == m_value;
    }

private:
    int m_socket = -1;
    uint8_t m_value = 0;
};

void BM_UdpRequestAndAnswer(benchmark::State& state) {
    Responder responder;
    TransportLink link(responder.Port());
    for (auto _ : state) {
        if (!link.Exchange()) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
}
BENCHMARK(BM_UdpRequestAndAnswer)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The transport's exchange and the plain socket's, one after the other in each iteration.
void BM_UdpRequestAndAnswerRatio(benchmark::State& state) {
    Responder responder;
    TransportLink link(responder.Port());
    PlainLink plain(responder.Port());
    ZRN_BenchRatio(state, "transport", "plain_socket", 2.0, [&] { return link.Exchange(); },
                   [&] { return plain.Exchange(); });
}
BENCHMARK(BM_UdpRequestAndAnswerRatio)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
