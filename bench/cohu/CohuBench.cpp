// The Cohu codec on its own: requests built, their answers found in received bytes and parsed, as
// the transport thread does for every exchange. And one request and its answer, or one whole
// message sequence (a model get, a tour get: sequences without waits of their own), through the
// serial transport to a responder on the other end of a pseudo terminal: a pseudo terminal has no
// baud timing, so the measured time is the software's own time, which adds to the wire time of
// the frames at 9600 baud.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "camera/CameraParameters.h"
#include "cohu/MessageCohu.h"
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageFactory.h"
#include "comm/MessageParent.h"
#include "comm/TransportSerial.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"

namespace {

// A link to one Cohu camera at address 1, as the codec sees it.
class Link : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    Link() {
        ZRN_Address address;
        address.Parse(L"127.0.0.1:55002;1");
        m_params.SetAddress(address);
    }
    ZRN_CameraCommParams* GetCommParams() override { return &m_params; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return ZRN_MessageCohu::ZRN_PROTOCOL_COHU; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return -1; }

    ZRN_Status OnChildDone(ZRN_Message* child) override {
        m_last.store(child->GetStatus());
        ChildDone(child);
        child->Release();
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }
    ZRN_Status Wait() { return m_done.Wait(10000); }

    ZRN_CameraCommParams m_params;
    std::atomic<ZRN_Status> m_last{ZRN_STATUS_OK};

private:
    ZRN_Semaphore m_done{0, 0x7FFFFFFF};
};

uint8_t Checksum(const std::vector<uint8_t>& frame) {
    uint8_t x = 0;
    for (size_t i = 1; i < frame.size(); ++i) x ^= frame[i];
    return static_cast<uint8_t>(0x80 | (x & 0x0F));
}

// The body of the reply frame to a command (empty: the acknowledgement alone).
std::string ReplyBody(const std::string& command) {
    if (command == "cPS") return "cP01230450";
    if (command == "A?") return "A001";
    if (command == "RS") return "RCV390P-H.264 5.2.10";
    if (command == "*Tp1") return "*TP1" + std::string(1, '\x15') + std::string(31, '\x10');
    if (command == "*Td1") return "*TD1" + std::string(1, '\x1A') + std::string(31, '\x10');
    return {};
}

// The acknowledgement, and for a query the reply frame after it.
std::vector<uint8_t> AnswerTo(const std::string& command) {
    const std::string body = ReplyBody(command);
    if (body.empty()) return {0x06};
    std::vector<uint8_t> reply = {0xF8, 0x01};
    for (char c : body) reply.push_back(static_cast<uint8_t>(c));
    reply.push_back(Checksum(reply));
    reply.insert(reply.begin(), 0x06);
    return reply;
}
std::vector<uint8_t> AnswerTo(bool query) { return AnswerTo(std::string(query ? "cPS" : "ZS")); }

// One request built, its answer scanned for and parsed: a zoom stop and its acknowledgement, or
// a pan/tilt query with the acknowledgement and its reply frame (two frames per pair).
void BM_CohuRequestReplyPairs(benchmark::State& state) {
    Link link;
    ZRN_MessageCohu request, reply;
    request.SetCamera(&link);
    reply.SetCamera(&link);
    const bool query = state.range(0) != 0;
    request.SetMessageId(query ? 33 : 70);
    const std::vector<uint8_t> answer = AnswerTo(query);
    uint8_t received[32];
    for (auto _ : state) {
        request.ClearLogText();
        request.SetMessageId(query ? 33 : 70);
        if (request.GenerateRawSendBuffer() != ZRN_STATUS_OK) {
            state.SkipWithError("request not built");
            break;
        }
        std::copy(answer.begin(), answer.end(), received);
        uint32_t count = static_cast<uint32_t>(answer.size()), needed = 0, length = 0;
        request.ScanRawReadBufferForNextMessage(received, count, needed, length);
        reply.ClearResults();
        reply.SetMessageId(request.GetMessageId());
        reply.SetRawBuffer(received, length);
        if (needed != 0 || reply.ParseRawReadBufferForAResponse() != ZRN_STATUS_OK) {
            state.SkipWithError("reply not parsed");
            break;
        }
        benchmark::DoNotOptimize(reply.GetRawBuffer());
    }
    state.SetItemsProcessed(2 * state.iterations());
    state.SetLabel(query ? "pan/tilt query and its reply" : "zoom stop and its acknowledgement");
}
BENCHMARK(BM_CohuRequestReplyPairs)->Arg(0)->Arg(1)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// Answers every Cohu request on the master side of a pseudo terminal: the queries of ReplyBody
// with their replies, any other command with the acknowledgement.
class PtyCamera {
public:
    bool Open() {
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) return false;
        termios t{};
        if (tcgetattr(m_master, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_master, TCSANOW, &t);
        }
        m_path = name;
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    ~PtyCamera() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_master >= 0) close(m_master);
        if (m_slave >= 0) close(m_slave);
    }
    const std::string& Path() const { return m_path; }

private:
    void Serve() {
        std::vector<uint8_t> held;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            uint8_t buffer[64];
            const ssize_t n = read(m_master, buffer, sizeof(buffer));
            if (n <= 0) continue;
            held.insert(held.end(), buffer, buffer + n);
            for (;;) {
                while (!held.empty() && held[0] != 0xF8) held.erase(held.begin());
                size_t end = 2;
                while (end < held.size() && (held[end] < 0x80 || held[end] > 0x8F)) ++end;
                if (end >= held.size()) break;
                const std::string command(held.begin() + 2, held.begin() + static_cast<std::ptrdiff_t>(end));
                held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(end) + 1);
                const std::vector<uint8_t> answer = AnswerTo(command);
                (void)!write(m_master, answer.data(), answer.size());
            }
        }
    }

    int m_master = -1, m_slave = -1;
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The link of a Link context to the pty camera: a serial transport at 9600 baud.
class SerialLink {
public:
    bool Open() {
        ZRN_MessageCohu::RegisterFactoryRows();
        if (!m_camera.Open()) return false;
        ZRN_Address address;
        address.Parse(std::wstring(m_camera.Path().begin(), m_camera.Path().end()));
        address.SetBaudRate(9600);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(0);
        address.SetDeviceId(1);
        m_link.m_params.SetAddress(address);
        m_link.m_params.SetResponseTimeout(1000);
        m_transport = new ZRN_TransportSerial;
        m_link.m_params.SetTransport(m_transport);
        m_transport->Start();
        return true;
    }
    ~SerialLink() {
        if (m_transport) m_transport->Stop();
        struct Marker : ZRN_Task {
            explicit Marker(ZRN_Semaphore& done) : m_done(done) {}
            ZRN_Status Run() override { return m_done.Release(1); }
            ZRN_Semaphore& m_done;
        };
        static ZRN_Semaphore* drained = new ZRN_Semaphore(0, 0x7FFFFFFF);
        ZRN_WorkerThread::Post(new Marker(*drained));
        drained->Wait(10000);
    }
    Link& Context() { return m_link; }
    ZRN_TransportSerial& Transport() { return *m_transport; }

private:
    PtyCamera m_camera;
    Link m_link;
    ZRN_TransportSerial* m_transport = nullptr;
};

// Bytes of 10 bits each at 9600 baud.
double WireMilliseconds(double bytes) { return bytes * 10.0 * 1000.0 / 9600.0; }

// One request and its answer through the serial transport thread and the Worker.
void BM_CohuSerialRoundTrip(benchmark::State& state) {
    const bool query = state.range(0) != 0;
    SerialLink serial;
    if (!serial.Open()) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    Link& link = serial.Context();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZRN_Message* created = nullptr;
        CreateMessage(&link, query ? 33 : 70, created);
        auto* m = static_cast<ZRN_MessagePhysical*>(created);
        link.AddChild(m);
        serial.Transport().Queue(m);
        if (link.Wait() != ZRN_STATUS_OK || link.m_last.load() != ZRN_STATUS_OK) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    // Request and answer: 6 and 14 bytes for the query, 5 and 1 for the zoom stop.
    state.counters["wire_ms"] = WireMilliseconds(query ? 6.0 + 14.0 : 5.0 + 1.0);
    state.counters["software_ms"] = state.iterations() ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
    state.SetLabel(query ? "pan/tilt query" : "zoom stop");
}
BENCHMARK(BM_CohuSerialRoundTrip)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One whole sequence through the Worker and the serial transport thread: the model get ("A?" and
// "RS" with their replies) or the tour get ("*Tp" and "*Td" with their 36-byte blocks).
void BM_CohuSequenceOnPty(benchmark::State& state) {
    const uint32_t id = static_cast<uint32_t>(state.range(0));
    SerialLink serial;
    if (!serial.Open()) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    Link& link = serial.Context();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZRN_Message* m = nullptr;
        if (CreateMessage(&link, id, m) != ZRN_STATUS_OK) {
            state.SkipWithError("no sequence");
            break;
        }
        if (id == 145) m->AddArgUint(0);
        link.AddChild(m);
        m->Start(0);
        if (link.Wait() != ZRN_STATUS_OK || link.m_last.load() != ZRN_STATUS_OK) {
            state.SkipWithError("the sequence failed");
            break;
        }
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    // Model get: "A?" (5 bytes) and its answer (1 + 7), "RS" (5) and its answer (1 + 23). Tour
    // get: twice a request of 7 bytes and its answer of 1 + 39.
    const double wire = WireMilliseconds(id == 16 ? 5.0 + 8.0 + 5.0 + 24.0 : 2 * (7.0 + 40.0));
    const double software = state.iterations() ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
    state.counters["wire_ms"] = wire;
    state.counters["software_ms"] = software;
    state.counters["software_share"] = wire > 0 ? software / wire : 0;  // target: under 0.1
    state.SetLabel(id == 16 ? "model get" : "tour get");
}
BENCHMARK(BM_CohuSequenceOnPty)->Arg(16)->Arg(145)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
