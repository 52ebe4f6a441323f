// The Javelin codec on its own: requests built, their replies found in received bytes and
// parsed, as the transport thread does for every exchange. And one request and its reply through
// the serial transport to a responder on the other end of a pseudo terminal: a pseudo terminal
// has no baud timing, so the measured round trip is the software's own time, which adds to the
// wire time of the frames at 9600 baud.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageFactory.h"
#include "comm/MessageParent.h"
#include "comm/TransportSerial.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "javelin/MessageJavelin.h"

namespace {

// A link to one Javelin camera at address 1, as the codec sees it.
class Link : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    Link() {
        ZRN_Address address;
        address.Parse(L"127.0.0.1:55001;1");
        m_params.SetAddress(address);
    }
    ZRN_CameraCommParams* GetCommParams() override { return &m_params; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN; }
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

// One request built, its reply scanned for and parsed: a go-to preset with its poll reply, or a
// status request with its status reply (two frames per pair).
void BM_JavelinRequestReplyPairs(benchmark::State& state) {
    Link link;
    ZRN_MessageJavelin request, reply;
    request.SetCamera(&link);
    reply.SetCamera(&link);
    const bool status = state.range(0) != 0;
    request.SetMessageId(status ? 0x6802 : 129);
    request.AddArgUint(status ? 0x03 : 0);
    request.AddArgUint(0);
    reply.SetMessageId(request.GetMessageId());
    const uint8_t poll[] = {0xFF, 0x05, 0x80, 0x00, 0x01, 0x00, 0x7A};
    const uint8_t statusReply[] = {0xFF, 0x08, 0x83, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x2D};
    const uint8_t* answer = status ? statusReply : poll;
    const uint32_t answerLength = status ? sizeof(statusReply) : sizeof(poll);
    uint8_t received[16];
    for (auto _ : state) {
        request.ClearLogText();
        if (request.GenerateRawSendBuffer() != ZRN_STATUS_OK) {
            state.SkipWithError("request not built");
            break;
        }
        std::copy(answer, answer + answerLength, received);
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
    state.SetLabel(status ? "status request and status reply" : "go-to preset and poll reply");
}
BENCHMARK(BM_JavelinRequestReplyPairs)->Arg(0)->Arg(1)->Iterations(1000000)->Unit(benchmark::kNanosecond);

// Answers every 8-byte request on the master side of a pseudo terminal with a poll reply.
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
        uint8_t held[64];
        size_t count = 0;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = read(m_master, held + count, sizeof(held) - count);
            if (n <= 0) continue;
            count += static_cast<size_t>(n);
            while (count >= 8) {
                if (held[0] != 0xFF) {
                    std::copy(held + 1, held + count, held);
                    --count;
                    continue;
                }
                const uint8_t reply[7] = {0xFF, 0x05, 0x80, held[4], held[5], 0x00,
                                          static_cast<uint8_t>(0x100 - ((0x05 + 0x80 + held[4] + held[5]) & 0xFF))};
                (void)!write(m_master, reply, sizeof(reply));
                std::copy(held + 8, held + count, held);
                count -= 8;
            }
        }
    }

    int m_master = -1, m_slave = -1;
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// One go-to preset and its poll reply through the serial transport thread and the Worker.
void BM_JavelinSerialRoundTrip(benchmark::State& state) {
    ZRN_MessageJavelin::RegisterFactoryRows();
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
    address.SetDeviceId(1);
    link.m_params.SetAddress(address);
    link.m_params.SetResponseTimeout(1000);
    auto* transport = new ZRN_TransportSerial;
    link.m_params.SetTransport(transport);
    transport->Start();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ZRN_Message* created = nullptr;
        CreateMessage1(&link, 129, 0, created);
        auto* m = static_cast<ZRN_MessagePhysical*>(created);
        link.AddChild(m);
        transport->Queue(m);
        if (link.Wait() != ZRN_STATUS_OK || link.m_last.load() != ZRN_STATUS_OK) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    // 8 request and 7 reply bytes of 10 bits each at 9600 baud.
    state.counters["wire_ms"] = 15.0 * 10.0 * 1000.0 / 9600.0;
    state.counters["software_ms"] = state.iterations() ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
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
BENCHMARK(BM_JavelinSerialRoundTrip)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
