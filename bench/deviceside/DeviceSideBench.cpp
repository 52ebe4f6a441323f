// Round trips over UDP on loopback, measured by the requester: the Pelco-D device side answering
// a pan query, a plain echo thread answering the same bytes, and a pass-through relay whose
// camera is an echo on another UDP port (the relay's own time is the round trip less the 10 ms
// gap that ends the camera's reply). And SNMP Get answers per second: the NTCIP device side,
// started from a settings entry as the controller starts it for the camera it opens, beside
// snmpd serving the same objects, asked with the same datagram in the same run; and the same
// answers from the built controller, started as a user starts it with a "DeviceSide" entry in
// its settings and connected over the session bus to a far Pelco-D camera.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "camera/Camera.h"
#include "camera/DeviceSideFeed.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "BenchPanLimits.h"
#include "comm/TransportEthernet.h"
#include "ntcip/MessageNtcip.h"
#include "passthrough/MessagePassThrough.h"
#include "pelcod/MessagePelcoD.h"
#include "pelcod/PelcoDFarCamera.h"
#include "platform/os/Profile.h"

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
    entry.port = ZRN_BenchSnmpd::FreePort();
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
    entry.port = ZRN_BenchSnmpd::FreePort();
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

// The built controller with one NTCIP device-side entry for a far Pelco-D camera, on a session
// bus and in settings folders of its own, connected to the camera over the bus (SelectDevice).
class StartedController {
public:
    ~StartedController() {
        if (m_program > 0) {
            kill(m_program, SIGTERM);
            waitpid(m_program, nullptr, 0);
        }
        if (m_bus > 0) {
            kill(m_bus, SIGTERM);
            waitpid(m_bus, nullptr, 0);
        }
        m_far.Stop();
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }

    // Ready once the feed answers a Get; false (and why) when it does not within 60 s. With the
    // diagnostic log the log stays on while connected: every request and answer is logged.
    bool Start(uint16_t port, bool diagnosticLog, std::string& why) {
        m_folder = (std::filesystem::temp_directory_path() / "zrn-deviceside-bench-XXXXXX").string();
        if (!mkdtemp(m_folder.data())) return Fail(why, "no folder");
        if (!m_far.StartUdp()) return Fail(why, "the far camera did not start");
        const std::wstring camera = L"127.0.0.1:" + std::to_wstring(m_far.Port());
        if (!WriteProfile(L"protocol=4&camera=" + camera + L"&port=" + std::to_wstring(port), diagnosticLog))
            return Fail(why, "the settings were not written");
        if (!StartBus()) return Fail(why, "no session bus");
        if (!Spawn()) return Fail(why, "the controller did not start");
        bool up = false;
        for (int i = 0; i < 600 && !up; ++i) {
            up = Call("ActivateWindow int32:0");
            if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!up) return Fail(why, "the controller did not come up on the bus");
        const std::string link(camera.begin(), camera.end());
        if (!Call("SelectDevice int32:3 int32:0 string:Ethernet string:" + link))
            return Fail(why, "SelectDevice failed");
        const std::vector<uint8_t> get = BenchPanLimitsGet();
        for (int i = 0; i < 600; ++i)
            if (Answers(port, get)) return true;
        return Fail(why, "the device side did not answer");
    }

private:
    static bool Fail(std::string& why, const char* text) {
        why = text;
        return false;
    }
    bool WriteProfile(const std::wstring& entry, bool diagnosticLog) {
        const std::string config = m_folder + "/config";
        const char* before = getenv("XDG_CONFIG_HOME");
        const std::string kept = before ? before : "";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        std::wstring path;
        ZRN_Status st = ZRN_Profile::GetProfilePath(L"ZOV", L"ZOV Quorrel 2.7", path);
        if (before) setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (st != ZRN_STATUS_OK) return false;
        ZRN_Profile file;
        st = file.OpenFile(path);
        // The layout question of the first start answered; the device side on for the camera.
        if (st == ZRN_STATUS_OK) st = file.WriteInt(L"Settings", L"ShowDefaultUISelector", 0);
        if (st == ZRN_STATUS_OK) st = file.WriteInt(L"Settings", L"DeviceSideCount", 1);
        if (st == ZRN_STATUS_OK) st = file.WriteString(L"Settings", L"DeviceSide0", entry);
        if (st == ZRN_STATUS_OK && diagnosticLog) st = file.WriteInt(L"Settings", L"LogEnableDiagnosticLog", 1);
        if (st == ZRN_STATUS_OK) st = file.Flush();
        return st == ZRN_STATUS_OK;
    }
    // The bus daemon and the controller run under a time-out, so that neither outlives a run that
    // was interrupted.
    bool StartBus() {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return false;
        char timeout[] = "timeout", seconds[] = "900", daemon[] = "dbus-daemon", session[] = "--session",
             nofork[] = "--nofork", nopidfile[] = "--nopidfile", print[] = "--print-address=1";
        char* argv[] = {timeout, seconds, daemon, session, nofork, nopidfile, print, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawnp(&m_bus, timeout, &actions, nullptr, argv, environ) != 0) m_bus = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The address is the first line the daemon prints.
        char c = 0;
        while (m_bus > 0 && read(out[0], &c, 1) == 1 && c != '\n') m_address += c;
        close(out[0]);
        return !m_address.empty() && m_bus > 0;
    }
    bool Spawn() {
        std::vector<std::string> variables;
        for (char** v = environ; *v; ++v) {
            const std::string entry = *v;
            const std::string name = entry.substr(0, entry.find('='));
            if (name.rfind("XDG_", 0) != 0 && name != "QT_QPA_PLATFORM" && name != "DBUS_SESSION_BUS_ADDRESS")
                variables.push_back(entry);
        }
        for (const char* folder : {"config", "data", "cache"}) {
            std::string upper = folder;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            variables.push_back("XDG_" + upper + "_HOME=" + m_folder + "/" + folder);
        }
        variables.push_back("DBUS_SESSION_BUS_ADDRESS=" + m_address);
        variables.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> env;
        for (std::string& v : variables) env.push_back(v.data());
        env.push_back(nullptr);
        char timeout[] = "timeout", seconds[] = "900", program[] = ZRN_QUORREL_PROGRAM;
        char* argv[] = {timeout, seconds, program, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_program, timeout, &actions, nullptr, argv, env.data()) != 0) m_program = -1;
        posix_spawn_file_actions_destroy(&actions);
        return m_program > 0;
    }
    // A method of the controller's bus object, called with dbus-send.
    bool Call(const std::string& methodAndArguments) const {
        const std::string command = "timeout 30 dbus-send --bus=" + m_address +
                                    " --print-reply --dest=ZOV.Quorrel.v27 /ZOV/Quorrel ZOV.IQuorrel." +
                                    methodAndArguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
    static bool Answers(uint16_t port, const std::vector<uint8_t>& get) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        sendto(fd, get.data(), get.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        pollfd p {fd, POLLIN, 0};
        const bool answered = poll(&p, 1, 100) > 0;
        close(fd);
        return answered;
    }

    pelcodtest::FarCamera m_far;
    std::string m_folder, m_address;
    pid_t m_bus = -1, m_program = -1;
};

// Gets answered by the started controller, one controller per setting of its diagnostic log,
// started at its first run and kept for the repetitions.
template <bool DiagnosticLog>
void GetAnswersStartedController(benchmark::State& state) {
    static StartedController controller;
    static const uint16_t port = ZRN_BenchSnmpd::FreePort();
    static std::string why;
    static const bool started = controller.Start(port, DiagnosticLog, why);
    if (!started) {
        state.SkipWithError(why.c_str());
        return;
    }
    GetAnswers(state, port);
}

// The log settings of a first start: while a camera is connected the log is suspended (the
// diagnostic log is off), so that the requests are not logged.
void BM_SnmpGetAnswersStartedController(benchmark::State& state) { GetAnswersStartedController<false>(state); }
BENCHMARK(BM_SnmpGetAnswersStartedController)->Arg(1)->Arg(16)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// The diagnostic log on ("LogEnableDiagnosticLog"), with the default categories: each Get logs
// the request and the answer parsed and the answer's bytes, to the log file and the Log panel.
void BM_SnmpGetAnswersStartedControllerDiagnosticLog(benchmark::State& state) {
    GetAnswersStartedController<true>(state);
}
BENCHMARK(BM_SnmpGetAnswersStartedControllerDiagnosticLog)
    ->Arg(1)
    ->Arg(16)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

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
