// The register codec on its own: requests built, their replies found in received bytes and
// parsed, as the transport thread does for every exchange. And one register read and its reply
// through the serial transport to a responder on the other end of a pseudo terminal: a pseudo
// terminal has no baud timing, so the measured round trip is the software's own time, which
// adds to the wire time of the 8 + 8 characters at 9600 baud.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include "camera/CameraParameters.h"
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageFactory.h"
#include "comm/MessageParent.h"
#include "comm/TransportSerial.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "hitachi/MessageHitachi454R.h"

namespace {

// A link of protocol 2, as the codec sees it.
class Link : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    ZRN_CameraCommParams* GetCommParams() override { return &m_params; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return ZRN_MessageHitachi454R::ZRN_PROTOCOL_HITACHI; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return 1; }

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

// One request built, its reply scanned for and parsed: a byte read or a word write.
void BM_HitachiRequestReplyPairs(benchmark::State& state) {
    ZRN_MessageHitachi454R request, reply;
    const bool word = state.range(0) != 0;
    const uint32_t id = word ? ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_WRITE_WORD
                             : ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_READ_BYTE;
    request.SetMessageId(id);
    reply.SetMessageId(id);
    request.AddArgUint(word ? 0xF71C : 0xF8A4);
    request.AddArgUint(word ? 0x1234 : 0);
    const char* answer = word ? ":wF71C1234" : ":RF8A4C1";
    const uint32_t answerLength = static_cast<uint32_t>(std::strlen(answer));
    uint8_t received[16];
    for (auto _ : state) {
        request.ClearLogText();
        if (request.GenerateRawSendBuffer() != ZRN_STATUS_OK) {
            state.SkipWithError("request not built");
            break;
        }
        std::memcpy(received, answer, answerLength);
        uint32_t count = answerLength, needed = 0, length = 0;
        request.ScanRawReadBufferForNextMessage(received, count, needed, length);
        reply.ClearLogText();
        reply.SetRawBuffer(received, length);
        if (needed != 0 || reply.ParseRawReadBufferForAResponse() != ZRN_STATUS_OK) {
            state.SkipWithError("reply not parsed");
            break;
        }
        benchmark::DoNotOptimize(reply.GetRawBuffer());
    }
    state.SetItemsProcessed(2 * state.iterations());
    state.SetLabel(word ? "word write and its echo" : "byte read and its value");
}
BENCHMARK(BM_HitachiRequestReplyPairs)->Arg(0)->Arg(1)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// Answers every byte read on the master side of a pseudo terminal with the value 0xC1.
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
        std::string held;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[64];
            const ssize_t n = read(m_master, buffer, sizeof(buffer));
            if (n <= 0) continue;
            held.append(buffer, static_cast<size_t>(n));
            for (;;) {
                const size_t colon = held.find(':');
                if (colon == std::string::npos) {
                    held.clear();
                    break;
                }
                held.erase(0, colon);
                if (held.size() < 8) break;
                std::string reply = held.substr(0, 6) + "C1";
                held.erase(0, 8);
                (void)!write(m_master, reply.data(), reply.size());
            }
        }
    }

    int m_master = -1, m_slave = -1;
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// One byte read and its reply through the serial transport thread and the Worker.
void BM_HitachiSerialRoundTrip(benchmark::State& state) {
    ZRN_MessageHitachi454R::RegisterFactoryRows();
    PtyCamera camera;
    if (!camera.Open()) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    Link link;
    ZRN_Address address;
    address.Parse(std::wstring(camera.Path().begin(), camera.Path().end()));
    address.SetBaudRate(9600);
    address.SetByteSize(8);
    address.SetParity(0);
    address.SetStopBits(0);
    link.m_params.SetAddress(address);
    link.m_params.SetResponseTimeout(1000);
    auto* transport = new ZRN_TransportSerial;
    link.m_params.SetTransport(transport);
    transport->Start();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZRN_Message* created = nullptr;
        CreateMessage2(&link, ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_READ_BYTE, 0xF8A4, 0, created);
        auto* m = static_cast<ZRN_MessagePhysical*>(created);
        link.AddChild(m);
        transport->Queue(m);
        if (link.Wait() != ZRN_STATUS_OK || link.m_last.load() != ZRN_STATUS_OK) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    // 8 request and 8 reply characters of 10 bits each at 9600 baud.
    const double wire = 16.0 * 10.0 * 1000.0 / 9600.0;
    const double software = state.iterations() ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
    state.counters["wire_ms"] = wire;
    state.counters["software_ms"] = software;
    state.counters["software_share"] = software / wire;
    transport->Stop();
    struct Marker : ZRN_Task {
        explicit Marker(ZRN_Semaphore& done) : m_done(done) {}
        ZRN_Status Run() override { return m_done.Release(1); }
        ZRN_Semaphore& m_done;
    };
    static ZRN_Semaphore* drained = new ZRN_Semaphore(0, 0x7FFFFFFF);
    ZRN_WorkerThread::Post(new Marker(*drained));
    drained->Wait(10000);
}
BENCHMARK(BM_HitachiSerialRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
