// A 64 KiB firmware transfer in 128-byte blocks to lrzsz's rx -c, the XMODEM-CRC receiver, on
// the far end of a socat pty pair: each block built by the framer, written by the serial
// transport thread, acknowledged by rx and its reply found and parsed, one after another as the
// variant camera's install sends them. A pseudo terminal has no baud timing, so the time per
// block is the software's own (ours and rx's); it adds to the block's wire time, 133 bytes of
// 10 bits at 115200 baud (11.5 ms). The target is under 10% of that wire time.
//
// rx empties its input right after it acknowledges a block: a block that reaches it before that
// (rx held off the processor in between) is lost and goes again after the response time-out. The
// mean time per block holds those waits; the median time per block and the count of blocks sent
// more than once show the software's own time apart from them.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageFactory.h"
#include "comm/MessageParent.h"
#include "comm/TransportSerial.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "zov/MessageTi.h"
#include "zov/MessageZov.h"
#include "zov/MessageZovBrenn.h"

namespace {

constexpr uint32_t kFileSize = 64 * 1024;
constexpr uint32_t kBlocks = kFileSize / ZRN_MessageZovBrenn::BLOCK_SIZE;

// A link of the serial-install protocol, as the framer sees it.
class Link : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    ZRN_CameraCommParams* GetCommParams() override { return &m_params; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return ZRN_MessageZovBrenn::ZRN_PROTOCOL_BRENN_SERIAL_INSTALL; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return 7; }

    ZRN_Status OnChildDone(ZRN_Message* child) override {
        m_last.store(child->GetStatus());
        m_tries.store(child->GetTries());
        uint32_t reply = 0;
        m_reply.store(child->GetResultUint(0, reply) == ZRN_STATUS_OK ? reply : 0xFFFFFFFFu);
        ChildDone(child);
        child->Release();
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }
    // Runs one message on the transport and waits for its end.
    ZRN_Status Run(ZRN_Message* m, ZRN_Transport* transport) {
        AddChild(m);
        transport->Queue(static_cast<ZRN_MessagePhysical*>(m));
        if (m_done.Wait(120000) != ZRN_STATUS_OK) return ZRN_STATUS_TIME_OUT;
        return m_last.load();
    }

    ZRN_CameraCommParams m_params;
    std::atomic<ZRN_Status> m_last{ZRN_STATUS_OK};
    std::atomic<uint32_t> m_reply{0};
    std::atomic<int32_t> m_tries{0};

private:
    ZRN_Semaphore m_done{0, 0x7FFFFFFF};
};

pid_t Spawn(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(300);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Reap(pid_t pid, bool kill) {
    if (pid <= 0) return;
    if (kill) ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

void BM_BrennTransferToXmodemReceiver(benchmark::State& state) {
    ZRN_MessageZov::RegisterFactoryRows();
    char pattern[] = "/tmp/zrn-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = pattern;
    Link link;
    auto* transport = new ZRN_TransportSerial;
    link.m_params.SetTransport(transport);
    link.m_params.SetResponseTimeout(1000);
    transport->Start();
    std::string block(ZRN_MessageZovBrenn::BLOCK_SIZE, '\0');
    double blocksSeconds = 0;
    int64_t transfers = 0;
    int64_t resent = 0;
    std::vector<double> blockMicroseconds;

    for (auto _ : state) {
        // A new pair of names each time: the transport reopens its link for a new name.
        const std::string a = dir + "/a" + std::to_string(transfers), b = dir + "/b" + std::to_string(transfers);
        const pid_t socat = Spawn({"socat", "pty,raw,echo=0,link=" + a, "pty,raw,echo=0,link=" + b});
        struct stat sa {}, sb {};
        for (int i = 0; i < 500 && (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        unlink((dir + "/received.bin").c_str());
        const pid_t rx = Spawn({"sh", "-c", "cd '" + dir + "' && exec rx -c received.bin < '" + b + "' > '" + b + "' 2>/dev/null"});
        ZRN_Address address;
        address.Parse(std::wstring(a.begin(), a.end()));
        address.SetBaudRate(115200);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(0);
        link.m_params.SetAddress(address);

        ZRN_Message* m = nullptr;
        ZRN_Status st = ZRN_MessageTi::CreateTextExchange(&link, ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_TEXT, "====", "C",
                                                         45, L"Start Download", m);
        if (st == ZRN_STATUS_OK) st = link.Run(m, transport);
        if (st != ZRN_STATUS_OK) {
            state.SkipWithError(("rx did not answer the handshake: " + std::to_string(st)).c_str());
            Reap(rx, true);
            Reap(socat, true);
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t n = 1; n <= kBlocks && st == ZRN_STATUS_OK; ++n) {
            const auto sent = std::chrono::steady_clock::now();
            for (uint32_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(n + i);
            st = CreateMessage(&link, ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_BLOCK, m);
            if (st != ZRN_STATUS_OK) break;
            m->AddArgUint(n & 0xFF);
            m->AddArgString(block);
            m->SetMaxTries(10);
            st = link.Run(m, transport);
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - sent;
            blockMicroseconds.push_back(took.count());
            if (link.m_tries.load() > 1) ++resent;
            if (st == ZRN_STATUS_OK && link.m_reply.load() != ZRN_MessageZovBrenn::BRENN_ACK) st = ZRN_STATUS_OPERATION_FAILED;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (st == ZRN_STATUS_OK) {
            blocksSeconds += elapsed.count();
            ++transfers;
            const std::string eot(1, '\x04'), ack(1, '\x06');
            if (ZRN_MessageTi::CreateTextExchange(&link, ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_TEXT, eot, ack, 1,
                                                  L"<EndOfTransmission>", m) == ZRN_STATUS_OK)
                link.Run(m, transport);
        }
        state.SetIterationTime(elapsed.count());
        Reap(rx, st != ZRN_STATUS_OK);
        Reap(socat, true);
        unlink(a.c_str());
        unlink(b.c_str());
        if (st != ZRN_STATUS_OK) {
            state.SkipWithError("a block was not acknowledged");
            break;
        }
    }
    const double wireUs = 133.0 * 10.0 * 1e6 / 115200.0;
    const double blockUs = transfers ? blocksSeconds * 1e6 / static_cast<double>(transfers * kBlocks) : 0;
    double medianUs = 0;
    if (!blockMicroseconds.empty()) {
        auto middle = blockMicroseconds.begin() + static_cast<std::ptrdiff_t>(blockMicroseconds.size() / 2);
        std::nth_element(blockMicroseconds.begin(), middle, blockMicroseconds.end());
        medianUs = *middle;
    }
    state.counters["block_us"] = blockUs;
    state.counters["wire_us"] = wireUs;
    state.counters["share_of_wire_percent"] = blockUs * 100.0 / wireUs;
    state.counters["median_block_us"] = medianUs;
    state.counters["median_share_of_wire_percent"] = medianUs * 100.0 / wireUs;
    state.counters["resent_blocks"] = static_cast<double>(resent);
    transport->Stop();
    struct Marker : ZRN_Task {
        explicit Marker(ZRN_Semaphore& done) : m_done(done) {}
        ZRN_Status Run() override { return m_done.Release(1); }
        ZRN_Semaphore& m_done;
    };
    static ZRN_Semaphore* drained = new ZRN_Semaphore(0, 0x7FFFFFFF);
    ZRN_WorkerThread::Post(new Marker(*drained));
    drained->Wait(10000);
    unlink((dir + "/received.bin").c_str());
    rmdir(dir.c_str());
}
BENCHMARK(BM_BrennTransferToXmodemReceiver)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
