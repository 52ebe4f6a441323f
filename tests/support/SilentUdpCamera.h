#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// A camera that never answers: a UDP socket on 127.0.0.1 (a free port) that the test never reads,
// so a connection aimed at it stays pending. `port` is 0 when the socket could not be made.
class SilentUdpCamera {
public:
    SilentUdpCamera() {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(bound);
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
            return;
        port = ntohs(bound.sin_port);
    }
    ~SilentUdpCamera() {
        if (m_fd >= 0) close(m_fd);
    }
    SilentUdpCamera(const SilentUdpCamera&) = delete;
    SilentUdpCamera& operator=(const SilentUdpCamera&) = delete;

    // True once a datagram has come within the time; the camera never answers it.
    bool WaitDatagram(int milliseconds) {
        pollfd ready{m_fd, POLLIN, 0};
        return m_fd >= 0 && poll(&ready, 1, milliseconds) == 1 && (ready.revents & POLLIN);
    }

    int port = 0;

private:
    int m_fd = -1;
};
