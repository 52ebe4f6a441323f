#pragma once
#include <sys/types.h>
#include <string>
#include <vector>

// A peer program started by a test: its standard input is a pipe that the peer watches (closing it
// asks the peer to end), its first line of output is read back, and it is ended, at the latest by
// SIGKILL, when the object goes.
class PipedPeerProcess {
public:
    PipedPeerProcess() = default;
    ~PipedPeerProcess();
    PipedPeerProcess(const PipedPeerProcess&) = delete;
    PipedPeerProcess& operator=(const PipedPeerProcess&) = delete;

    // Starts program with args (program included as args[0]); false when it cannot start.
    bool Start(const std::vector<std::string>& args);
    // The next line of the peer's output, waiting at most timeoutMs of real time; empty on time-out.
    std::string ReadLine(int timeoutMs);
    // Starts the RTSP server of tests/peers and returns its port (0 on failure).
    int StartRtspServer(const std::vector<std::string>& extraArgs, int lifetimeSeconds = 90);
    // A free TCP port on loopback below the system's range of outgoing ports, for a server that a
    // test stops and starts again there: while it is away, no outgoing connection (another test's,
    // or a client's reconnection connecting to itself) can be given it. 0 when none was found.
    static int FreeFixedPort();
    void Stop();

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    std::string m_pending;
};
