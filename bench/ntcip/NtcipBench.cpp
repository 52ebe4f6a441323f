// NTCIP round trips. Over UDP: a Get of the pan limits through the codec, the transport thread
// and the Worker to snmpd on loopback, beside the same datagram (pre-encoded by the codec) sent
// over a plain socket to the same snmpd in the same run. Over HDLC: one exchange through the
// serial transport to a responder on the other end of a pseudo terminal, which has no baud
// timing, so the measured time is the software's own, to set beside the frames' wire time at
// 9600 baud.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageFactory.h"
#include "comm/MessageParent.h"
#include "comm/TransportEthernet.h"
#include "comm/TransportSerial.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "ntcip/MessageNtcip.h"
#include "ntcip/MessageNtcipHdlc.h"

namespace {

// A link to one NTCIP camera, as the codec sees it.
class Link : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    explicit Link(int32_t protocol) : m_protocol(protocol) {}
    ZRN_CameraCommParams* GetCommParams() override { return &m_params; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return m_protocol; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return 6; }

    ZRN_Status OnChildDone(ZRN_Message* child) override {
        m_last.store(child->GetStatus());
        ChildDone(child);
        child->Release();
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }
    // One Get of the pan limits, queued on the link's transport and waited for.
    ZRN_Status Exchange() {
        ZRN_Message* created = nullptr;
        ZRN_Status st = CreateMessage(this, 35, created);
        if (st != ZRN_STATUS_OK) return st;
        auto* m = static_cast<ZRN_MessagePhysical*>(created);
        AddChild(m);
        m_params.GetTransport()->Queue(m);
        if (m_done.Wait(10000) != ZRN_STATUS_OK) return ZRN_STATUS_TIME_OUT;
        return m_last.load();
    }
    void Start(ZRN_Transport* transport, const ZRN_Address& address) {
        m_params.SetAddress(address);
        m_params.SetResponseTimeout(1000);
        m_params.SetTransport(transport);
        transport->Start();
    }
    void Stop() {
        m_params.GetTransport()->Stop();
        struct Marker : ZRN_Task {
            explicit Marker(ZRN_Semaphore& done) : m_done(done) {}
            ZRN_Status Run() override { return m_done.Release(1); }
            ZRN_Semaphore& m_done;
        };
        static ZRN_Semaphore* drained = new ZRN_Semaphore(0, 0x7FFFFFFF);
        ZRN_WorkerThread::Post(new Marker(*drained));
        drained->Wait(10000);
    }

    ZRN_CameraCommParams m_params;
    std::atomic<ZRN_Status> m_last{ZRN_STATUS_OK};

private:
    int32_t m_protocol;
    ZRN_Semaphore m_done{0, 0x7FFFFFFF};
};

// snmpd serving the pan limits on 127.0.0.1, unprivileged, from its own configuration.
class Snmpd {
public:
    bool Start() {
        char folder[] = "/tmp/zrn-bench-XXXXXX";
        if (!mkdtemp(folder)) return false;
        m_folder = folder;
        chmod(folder, 0755);
        const std::string persist = m_folder + "/persist";
        mkdir(persist.c_str(), 0777);
        chmod(persist.c_str(), 0777);
        m_port = FreePort();
        const std::string conf = m_folder + "/snmpd.conf";
        std::ofstream(conf) << "agentAddress udp:127.0.0.1:" << m_port << "\nrwcommunity kobalt 127.0.0.1\n"
                            << "override .1.3.6.1.4.1.1206.4.2.7.1.2.0 integer 100\n"
                            << "override .1.3.6.1.4.1.1206.4.2.7.1.3.0 integer 35900\n"
                            << "[snmp] persistentDir " << persist << "\n";
        chmod(conf.c_str(), 0644);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid < 0) return false;
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
            alarm(300);
            setenv("MIBS", "", 1);
            if (getuid() == 0)
                execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "snmpd", "-f", "-C",
                       "-c", conf.c_str(), "-I", "-smux", "-Lo", static_cast<char*>(nullptr));
            else
                execlp("snmpd", "snmpd", "-f", "-C", "-c", conf.c_str(), "-I", "-smux", "-Lo", static_cast<char*>(nullptr));
            _exit(127);
        }
        return true;
    }
    ~Snmpd() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_folder.empty()) std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    uint16_t Port() const { return m_port; }

    static uint16_t FreePort() {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t n = sizeof(a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        close(fd);
        return ntohs(a.sin_port);
    }

private:
    std::string m_folder;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};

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

// The Get of the pan limits as the codec writes it (request-id 1).
std::vector<uint8_t> PanLimitsDatagram() {
    ZRN_MessageNtcip m;
    m.SetMessageId(35);
    m.SetSequenceNumber(1);
    m.SetSequenceAssigned(true);
    m.GenerateRawSendBuffer();
    return std::vector<uint8_t>(m.GetRawBuffer(), m.GetRawBuffer() + m.GetByteCount());
}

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

// snmpd for the whole run, stopped at exit; ready once it answers the Get.
Snmpd* Agent() {
    static Snmpd agent;
    static const bool started = [] {
        if (!agent.Start()) return false;
        PlainSocket probe(agent.Port());
        const std::vector<uint8_t> datagram = PanLimitsDatagram();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (probe.Exchange(datagram, 100) > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }();
    return started ? &agent : nullptr;
}

void BM_NtcipGetThroughTheTransport(benchmark::State& state) {
    ZRN_MessageNtcip::RegisterFactoryRows();
    Snmpd* agent = Agent();
    if (!agent) {
        state.SkipWithError("snmpd did not start");
        return;
    }
    Link link(ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP);
    ZRN_Address address;
    address.Parse(L"127.0.0.1:" + std::to_wstring(agent->Port()) + L";1");
    link.Start(new ZRN_TransportEthernet, address);
    for (auto _ : state) {
        if (link.Exchange() != ZRN_STATUS_OK) {
            state.SkipWithError("the Get was not answered");
            break;
        }
    }
    link.Stop();
}
BENCHMARK(BM_NtcipGetThroughTheTransport)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_NtcipGetOverAPlainSocket(benchmark::State& state) {
    Snmpd* agent = Agent();
    if (!agent) {
        state.SkipWithError("snmpd did not start");
        return;
    }
    PlainSocket socket(agent->Port());
    const std::vector<uint8_t> datagram = PanLimitsDatagram();
    for (auto _ : state) {
        if (socket.Exchange(datagram, 2000) <= 0) {
            state.SkipWithError("the Get was not answered");
            break;
        }
    }
}
BENCHMARK(BM_NtcipGetOverAPlainSocket)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Answers every request frame on the master side of a pseudo terminal with a GetResponse frame
// of the same request-id, prepared beforehand for every id.
class PtyCamera {
public:
    bool Open() {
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
        char name[256] = {};
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) return false;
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
    size_t RequestBytes() const { return m_requestBytes; }
    size_t AnswerBytes() const { return m_answers[1].size(); }

private:
    void Serve() {
        std::vector<uint8_t> held;
        uint8_t chunk[4096];
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = read(m_master, chunk, sizeof(chunk));
            if (n <= 0) continue;
            held.insert(held.end(), chunk, chunk + n);
            // A frame from its opening flag to its closing one.
            if (held.size() < 2 || held.front() != 0x7E || held.back() != 0x7E) {
                if (!held.empty() && held.front() != 0x7E) held.clear();
                continue;
            }
            m_requestBytes = held.size();
            std::vector<uint8_t> plain;
            for (size_t i = 1; i + 1 < held.size(); ++i)
                plain.push_back(held[i] == 0x7D ? static_cast<uint8_t>(held[++i] ^ 0x20) : held[i]);
            held.clear();
            // 05 13 C1 30 len 02 01 00 04 06 <community> A0 len 02 n <request-id>
            if (plain.size() < 22) continue;
            const uint32_t idLength = plain[19];
            const uint32_t id = idLength == 1 ? plain[20] : plain[21];
            if (id < 1 || id > ZRN_MessageNtcip::MAX_REQUEST_ID) continue;
            (void)!write(m_master, m_answers[id].data(), m_answers[id].size());
        }
    }

    int m_master = -1, m_slave = -1;
    std::string m_path;
    std::vector<uint8_t> m_answers[ZRN_MessageNtcip::MAX_REQUEST_ID + 1];
    std::atomic<size_t> m_requestBytes{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_NtcipHdlcExchangeOnASerialLine(benchmark::State& state) {
    ZRN_MessageNtcip::RegisterFactoryRows();
    PtyCamera camera;
    if (!camera.Open()) {
        state.SkipWithError("no pseudo terminal");
        return;
    }
    Link link(ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC);
    ZRN_Address address;
    address.Parse(std::wstring(camera.Path().begin(), camera.Path().end()));
    address.SetBaudRate(9600);
    address.SetByteSize(8);
    address.SetParity(0);
    address.SetStopBits(0);
    address.SetDeviceId(1);
    link.Start(new ZRN_TransportSerial, address);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (link.Exchange() != ZRN_STATUS_OK) {
            state.SkipWithError("the request was not answered");
            break;
        }
    }
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    // Ten bits a byte at 9600 baud, request and answer frames.
    state.counters["wire_ms"] =
        static_cast<double>(camera.RequestBytes() + camera.AnswerBytes()) * 10.0 * 1000.0 / 9600.0;
    state.counters["software_ms"] = state.iterations() ? elapsed.count() / static_cast<double>(state.iterations()) : 0;
    link.Stop();
}
BENCHMARK(BM_NtcipHdlcExchangeOnASerialLine)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
