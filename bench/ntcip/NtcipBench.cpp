// NTCIP round trips. Over UDP: a Get of the pan limits through the codec, the transport thread
// and the Worker to snmpd on loopback, beside the same datagram (pre-encoded by the codec) sent
// over a plain socket to the same snmpd in the same run. Over HDLC: one exchange through the
// serial transport to a responder on the other end of a pseudo terminal, which has no baud
// timing, so the measured time is the software's own, to set beside the frames' wire time at
// 9600 baud. BM_NtcipGetRatio times the Get through the transport and over the plain socket in the
// same iterations (target: at most 2x).
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>
#include "BenchLink.h"
#include "BenchPanLimits.h"
#include "BenchRatio.h"
#include "BenchSerialLink.h"
#include "camera/Camera.h"
#include "camera/DeviceSideFeed.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/MessageFactory.h"
#include "comm/TransportEthernet.h"
#include "ntcip/MessageNtcip.h"
#include "ntcip/MessageNtcipHdlc.h"

namespace {

// One Get of the pan limits, queued on the link's transport and waited for.
ZRN_Status GetPanLimits(ZRN_BenchLink& link) {
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(&link, 35, created);
    if (st != ZRN_STATUS_OK) return st;
    auto* m = static_cast<ZRN_MessagePhysical*>(created);
    link.AddChild(m);
    link.m_params.GetTransport()->Queue(m);
    if (link.Wait() != ZRN_STATUS_OK) return ZRN_STATUS_TIME_OUT;
    return link.LastStatus();
}

// A plain UDP socket connected to the agent.
class PlainSocket {
public:
    explicit PlainSocket(uint16_t port) {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    ~PlainSocket() { close(m_fd); }
    // Sends the datagram and waits for an answer: its length, 0 when none came.
    ssize_t Exchange(const std::vector<uint8_t>& datagram, int waitMs) {
        send(m_fd, datagram.data(), datagram.size(), 0);
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0) return 0;
        uint8_t answer[4096];
        return recv(m_fd, answer, sizeof(answer), 0);
    }

private:
    int m_fd = -1;
};

// The codec on its own, as the transport thread runs it for every exchange: the Get of the pan
// limits built, and the agent's answer parsed and converted for the camera.
void BM_NtcipBuildAndParse(benchmark::State& state) {
    ZRN_MessageNtcip::RegisterFactoryRows();
    ZRN_MessageNtcip answer;
    answer.SetMessageId(ZRN_MessageNtcip::ZRN_MESSID_NTCIP_GET_RESPONSE);
    answer.SetSequenceNumber(1);
    answer.SetSequenceAssigned(true);
    answer.StartBindingsWithValue(11, 0, ZRN_Variant(int32_t{100}));
    answer.AddBindingInt(12, 0, 35900);
    answer.GenerateRawSendBuffer();
    const std::vector<uint8_t> reply(answer.GetRawBuffer(), answer.GetRawBuffer() + answer.GetByteCount());
    ZRN_MessageNtcip request;
    request.SetMessageId(35);
    for (auto _ : state) {
        request.ClearLogText();
        request.SetSequenceNumber(1);
        request.SetSequenceAssigned(true);
        request.ClearArgs();
        auto* response = new ZRN_MessageNtcip;
        response->SetMessageId(35);
        response->SetRawBuffer(reply.data(), static_cast<uint32_t>(reply.size()));
        if (request.GenerateRawSendBuffer() != ZRN_STATUS_OK || response->ParseRawReadBufferForAResponse() != ZRN_STATUS_OK) {
            state.SkipWithError("not built or not parsed");
            delete response;
            break;
        }
        request.AddChild(response);
        request.ValidateResponse();
        request.ReleaseChildren();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NtcipBuildAndParse)->Unit(benchmark::kMicrosecond);

// A link to the agent over a running UDP transport; stops the transport at the end.
class AgentLink {
public:
    explicit AgentLink(uint16_t port) : m_link(ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP, 6) {
        ZRN_MessageNtcip::RegisterFactoryRows();
        ZRN_Address address;
        address.Parse(L"127.0.0.1:" + std::to_wstring(port) + L";1");
        m_link.m_params.SetAddress(address);
        m_link.m_params.SetResponseTimeout(1000);
        m_transport = new ZRN_TransportEthernet;
        m_link.m_params.SetTransport(m_transport);
        m_transport->Start();
    }
    ~AgentLink() {
        m_transport->Stop();
        ZRN_BenchLink::DrainWorker();
    }
    bool Exchange() { return GetPanLimits(m_link) == ZRN_STATUS_OK; }

private:
    ZRN_BenchLink m_link;
    ZRN_TransportEthernet* m_transport = nullptr;
};

void BM_NtcipGetThroughTheTransport(benchmark::State& state) {
    ZRN_BenchSnmpd* agent = BenchPanLimitsAgent();
    if (!agent) {
        state.SkipWithError("snmpd did not start");
        return;
    }
    AgentLink link(agent->Port());
    for (auto _ : state) {
        if (!link.Exchange()) {
            state.SkipWithError("the Get was not answered");
            break;
        }
    }
}
BENCHMARK(BM_NtcipGetThroughTheTransport)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_NtcipGetOverAPlainSocket(benchmark::State& state) {
    ZRN_BenchSnmpd* agent = BenchPanLimitsAgent();
    if (!agent) {
        state.SkipWithError("snmpd did not start");
        return;
    }
    PlainSocket socket(agent->Port());
    const std::vector<uint8_t> datagram = BenchPanLimitsGet();
    for (auto _ : state) {
        if (socket.Exchange(datagram, 2000) <= 0) {
            state.SkipWithError("the Get was not answered");
            break;
        }
    }
}
BENCHMARK(BM_NtcipGetOverAPlainSocket)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The Get through the transport and over the plain socket, one after the other in each iteration.
void BM_NtcipGetRatio(benchmark::State& state) {
    ZRN_BenchSnmpd* agent = BenchPanLimitsAgent();
    if (!agent) {
        state.SkipWithError("snmpd did not start");
        return;
    }
    AgentLink link(agent->Port());
    PlainSocket socket(agent->Port());
    const std::vector<uint8_t> datagram = BenchPanLimitsGet();
    ZRN_BenchRatio(state, "transport", "plain_socket", 2.0, [&] { return link.Exchange(); },
                   [&] { return socket.Exchange(datagram, 2000) > 0; });
}
BENCHMARK(BM_NtcipGetRatio)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The controller's own device side serving the same Get from a camera object, asked with the same
// pre-encoded datagram over a plain socket: to read beside BM_NtcipGetOverAPlainSocket (snmpd).
class DeviceCamera : public ZRN_Camera {
public:
    DeviceCamera() : ZRN_Camera(6, ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

void BM_NtcipDeviceSideGetOverAPlainSocket(benchmark::State& state) {
    ZRN_MessageNtcip::RegisterFactoryRows();
    DeviceCamera camera;
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP;
    entry.port = ZRN_BenchSnmpd::FreePort();
    auto feed = std::make_unique<ZRN_DeviceSideFeed>(&camera, entry);
    if (feed->Open() != ZRN_STATUS_OK) {
        state.SkipWithError("the device side did not open");
        return;
    }
    PlainSocket socket(static_cast<uint16_t>(entry.port));
    const std::vector<uint8_t> datagram = BenchPanLimitsGet();
    for (auto _ : state) {
        if (socket.Exchange(datagram, 2000) <= 0) {
            state.SkipWithError("the Get was not answered");
            break;
        }
    }
    feed.reset();
    camera.Close();
    ZRN_BenchLink::DrainWorker();
}
BENCHMARK(BM_NtcipDeviceSideGetOverAPlainSocket)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Answers every request frame with a GetResponse frame of the same request-id, prepared
// beforehand for every id.
class HdlcAnswers {
public:
    HdlcAnswers() {
        for (uint32_t id = 1; id <= ZRN_MessageNtcip::MAX_REQUEST_ID; ++id) {
            ZRN_MessageNtcipHdlc answer;
            answer.SetMessageId(ZRN_MessageNtcip::ZRN_MESSID_NTCIP_HDLC_GET_RESPONSE);
            answer.SetSequenceNumber(id);
            answer.SetSequenceAssigned(true);
            ZRN_Address address;
            address.Parse(L"/dev/null");
            answer.SetResponseAddress(address);
            answer.StartBindingsWithValue(11, 0, ZRN_Variant(int32_t{100}));
            answer.AddBindingInt(12, 0, 35900);
            answer.GenerateRawSendBuffer();
            m_answers[id].assign(answer.GetRawBuffer(), answer.GetRawBuffer() + answer.GetByteCount());
        }
    }
    size_t RequestBytes() const { return m_requestBytes; }
    size_t AnswerBytes() const { return m_answers[1].size(); }

    void Answer(std::vector<uint8_t>& held, std::vector<uint8_t>& reply) {
        // A frame from its opening flag to its closing one.
        if (held.size() < 2 || held.front() != 0x7E || held.back() != 0x7E) {
            if (!held.empty() && held.front() != 0x7E) held.clear();
            return;
        }
        m_requestBytes = held.size();
        std::vector<uint8_t> plain;
        for (size_t i = 1; i + 1 < held.size(); ++i)
            plain.push_back(held[i] == 0x7D ? static_cast<uint8_t>(held[++i] ^ 0x20) : held[i]);
        held.clear();
        // 05 13 C1 30 len 02 01 00 04 06 <community> A0 len 02 n <request-id>
        if (plain.size() < 22) return;
        const uint32_t idLength = plain[19];
        const uint32_t id = idLength == 1 ? plain[20] : plain[21];
        if (id < 1 || id > ZRN_MessageNtcip::MAX_REQUEST_ID) return;
        reply = m_answers[id];
    }

private:
    std::vector<uint8_t> m_answers[ZRN_MessageNtcip::MAX_REQUEST_ID + 1];
    std::atomic<size_t> m_requestBytes{0};
};

void BM_NtcipHdlcExchangeOnASerialLine(benchmark::State& state) {
    ZRN_MessageNtcip::RegisterFactoryRows();
    HdlcAnswers answers;
    ZRN_BenchSerialLink serial(ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC, 6,
                               [&answers](std::vector<uint8_t>& held, std::vector<uint8_t>& reply) {
                                   answers.Answer(held, reply);
                               });
    if (!serial.Open(1)) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (GetPanLimits(serial.Context()) != ZRN_STATUS_OK) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
    // Request and answer frames.
    ZRN_BenchSerialLink::ReportShare(state, static_cast<double>(answers.RequestBytes() + answers.AnswerBytes()), start);
}
BENCHMARK(BM_NtcipHdlcExchangeOnASerialLine)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
