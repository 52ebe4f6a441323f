/*
 * Runs snmpd as a child process for benchmarks to query. Start writes a configuration into a
 * scratch folder, forks, and repeats the caller's probe until something answers, its one sign of
 * readiness. The process id and folder are kept as members, so the destructor also clears up after
 * a Start that failed half way.
 */
#include "BenchSnmpd.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include "support/LoopbackUdp.h"

namespace {

// Sends the datagram to 127.0.0.1:port and waits for any answer.
bool Answers(uint16_t port, const std::vector<uint8_t>& datagram, int waitMs) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    pollfd p{fd, POLLIN, 0};
    // Arrival alone counts: the reply is neither read nor checked.
    const bool answered = poll(&p, 1, waitMs) > 0;
    close(fd);
    return answered;
}

}  // namespace

uint16_t ZRN_BenchSnmpd::FreePort() { return zrntest::FreeLoopbackUdpPort(); }

bool ZRN_BenchSnmpd::Start(const std::vector<std::string>& overrides, const std::vector<uint8_t>& probe) {
    char folder[] = "/tmp/zrn-bench-snmpd-XXXXXX";
    if (!mkdtemp(folder)) return false;
    m_folder = folder;
    // mkdtemp gives mode 0700, which would shut out snmpd when it runs as nobody.
    chmod(folder, 0755);
    const std::string persist = m_folder + "/persist";
    mkdir(persist.c_str(), 0777);
    // The umask cuts the mode given to mkdir, so it is set again here.
    chmod(persist.c_str(), 0777);
    m_port = FreePort();
    const std::string conf = m_folder + "/snmpd.conf";
    {
        std::ofstream out(conf);
        out << "agentAddress udp:127.0.0.1:" << m_port << "\nrwcommunity kobalt 127.0.0.1\n";
        for (const std::string& line : overrides) out << "override " << line << "\n";
        out << "[snmp] persistentDir " << persist << "\n";
    }
    chmod(conf.c_str(), 0644);
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid < 0) return false;
    if (m_pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Had the parent died before prctl took effect, no signal would come; a changed parent id
        // reveals that.
        if (getppid() != parent) _exit(127);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 1);
        dup2(devnull, 2);
        alarm(600);
        setenv("MIBS", "", 1);
        if (getuid() == 0)
            execlp("setpriv", "setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "snmpd", "-f", "-C", "-c",
                   conf.c_str(), "-I", "-smux", "-Lo", static_cast<char*>(nullptr));
        else
            execlp("snmpd", "snmpd", "-f", "-C", "-c", conf.c_str(), "-I", "-smux", "-Lo", static_cast<char*>(nullptr));
        // Reached only when exec failed; _exit skips the exit handlers copied from the parent,
        // which just sees its probes go unanswered.
        _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A silent try takes about 120 ms (100 waiting, 20 asleep), so 10 s allow some 83 tries.
    while (std::chrono::steady_clock::now() < until) {
        if (Answers(m_port, probe, 100)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

ZRN_BenchSnmpd::~ZRN_BenchSnmpd() {
    if (m_pid > 0) {
        // Killed and reaped first, so that snmpd no longer writes to the folder being removed.
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    std::error_code ignored;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
}
