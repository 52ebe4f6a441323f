#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>

namespace zrntest {

// A listener on another loopback address (127.0.0.2), any free port: where a URL names it only in
// its path, it must get no connection.
class OtherAddressListener {
public:
    OtherAddressListener() {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in other{};
        other.sin_family = AF_INET;
        other.sin_addr.s_addr = htonl(0x7F000002);
        socklen_t length = sizeof(other);
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&other), sizeof(other)) != 0 ||
            listen(m_socket, 8) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&other), &length) != 0)
            return;
        m_port = std::to_string(ntohs(other.sin_port));
    }
    ~OtherAddressListener() {
        if (m_socket >= 0) close(m_socket);
    }
    OtherAddressListener(const OtherAddressListener&) = delete;
    OtherAddressListener& operator=(const OtherAddressListener&) = delete;
    // "" when it does not listen.
    const std::string& Port() const { return m_port; }
    // A connection came (the kernel completes it whether or not it is accepted).
    bool Reached() const {
        pollfd waiting{m_socket, POLLIN, 0};
        return poll(&waiting, 1, 0) > 0;
    }

private:
    int m_socket = -1;
    std::string m_port;
};

}  // namespace zrntest
