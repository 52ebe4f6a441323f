/*
 * Runs a peer program as a child process joined to the test by two pipes, one to its standard
 * input and one from its standard output. Start forks and executes it, ReadLine collects its
 * output, and Stop closes the pipes before it signals and reaps the child. StartRtspServer builds
 * on the first two to learn the port the server announces.
 */
#include "PipedPeerProcess.h"
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

PipedPeerProcess::~PipedPeerProcess() {
    Stop();
}

bool PipedPeerProcess::Start(const std::vector<std::string>& args) {
    int in[2], out[2];
    // Close-on-exec keeps these ends out of other children; a stray copy of the write end would
    // stop the peer from ever seeing its input close. dup2 clears the flag on descriptors 0 and 1.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come, so the changed
        // parent id is checked here.
        if (getppid() != parent) _exit(127);
        dup2(in[0], 0);
        dup2(out[1], 1);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_stdin = in[1];
    m_stdout = out[0];
    return m_pid > 0;
}

std::string PipedPeerProcess::ReadLine(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        size_t newline = m_pending.find('\n');
        // One read may bring several lines or part of one; what follows the newline stays in
        // m_pending for the next call.
        if (newline != std::string::npos) {
            std::string line = m_pending.substr(0, newline);
            m_pending.erase(0, newline + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || m_stdout < 0) return {};
        pollfd fd{m_stdout, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[256];
        ssize_t got = read(m_stdout, buffer, sizeof buffer);
        if (got <= 0) return {};
        m_pending.append(buffer, static_cast<size_t>(got));
    }
}

int PipedPeerProcess::StartRtspServer(const std::vector<std::string>& extraArgs, int lifetimeSeconds) {
    std::vector<std::string> args = {"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/peers/rtsp_server.py",
                                     "--timeout", std::to_string(lifetimeSeconds)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    if (!Start(args)) return 0;
    // Python and GStreamer take their time to load on a busy machine; the line comes once it listens.
    std::string line = ReadLine(60000);
    // A time-out or early exit gives an empty line, which fails here too; "PORT 8554" gives 8554.
    if (line.compare(0, 5, "PORT ") != 0) return 0;
    return std::atoi(line.c_str() + 5);
}

void PipedPeerProcess::Stop() {
    if (m_stdin >= 0) close(m_stdin);
    if (m_stdout >= 0) close(m_stdout);
    m_stdin = m_stdout = -1;
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // 100 waits of 50 ms give the peer about 5 seconds to end before SIGKILL.
        for (int i = 0; i < 100; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

int PipedPeerProcess::FreeFixedPort() {
    static std::atomic<unsigned> next{static_cast<unsigned>(getpid()) * 7919u};
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Ports run from 20000 to 31999. Process id 1000 starts at 7919000 % 12000 = 11000, port
        // 31000, and the next try is 31007.
        const int port = 20000 + static_cast<int>(next.fetch_add(7) % 12000u);
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0) return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        if (free) return port;
    }
    return 0;
}
