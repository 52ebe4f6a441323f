#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// A helper process that a test starts on loopback: it gets its own time-out (an alarm that
// survives exec), dies with the test process (parent-death signal), and is killed when the
// object goes. Its output goes to /dev/null.
class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess() { Stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool Start(const std::vector<std::string>& args, unsigned timeoutSeconds = 120) {
        if (args.empty()) return false;
        // Made before the fork: the child must not allocate (another thread may hold the
        // allocator's lock at the moment of the fork).
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        pid_t pid = fork();
        if (pid < 0) return false;
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            setpgid(0, 0);
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            alarm(timeoutSeconds);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        m_pid = pid;
        return true;
    }

    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    // Whether the process still runs; once it ended, its wait status goes to *status (when given).
    bool IsRunning(int* status = nullptr) {
        if (m_pid <= 0) return false;
        int ended = 0;
        if (waitpid(m_pid, &ended, WNOHANG) == m_pid) {
            m_pid = -1;
            if (status) *status = ended;
            return false;
        }
        return true;
    }

    pid_t GetPid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// Two pseudo terminals joined by socat, reached through two links in a private folder.
class SocatPtyPair {
public:
    SocatPtyPair() {
        char tmpl[] = "/tmp/zrn-pty-XXXXXX";
        if (mkdtemp(tmpl)) m_dir = tmpl;
    }
    ~SocatPtyPair() {
        m_process.Stop();
        if (!m_dir.empty()) {
            unlink(m_a.c_str());
            unlink(m_b.c_str());
            rmdir(m_dir.c_str());
        }
    }

    // Starts socat and waits (up to 5 s) until both links exist.
    bool Start() {
        if (m_dir.empty()) return false;
        m_a = m_dir + "/a";
        m_b = m_dir + "/b";
        if (!m_process.Start({"socat", "pty,raw,echo=0,link=" + m_a, "pty,raw,echo=0,link=" + m_b})) return false;
        for (int i = 0; i < 500; ++i) {
            struct stat sa {}, sb {};
            if (stat(m_a.c_str(), &sa) == 0 && stat(m_b.c_str(), &sb) == 0) return true;
            if (!m_process.IsRunning()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Ends socat. It is killed, so it cannot remove its links: they go here, so that a pair started
    // again is waited for under the same names, and nothing opens a number another pair took since.
    void Stop() {
        m_process.Stop();
        if (!m_a.empty()) unlink(m_a.c_str());
        if (!m_b.empty()) unlink(m_b.c_str());
    }

    const std::string& A() const { return m_a; }
    const std::string& B() const { return m_b; }
    std::wstring WideA() const { return std::wstring(m_a.begin(), m_a.end()); }
    std::wstring WideB() const { return std::wstring(m_b.begin(), m_b.end()); }

private:
    PeerProcess m_process;
    std::string m_dir, m_a, m_b;
};
