#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdint>
#include <vector>

namespace zrntest {

// A UDP port on 127.0.0.1 that was free a moment ago.
inline uint16_t FreeLoopbackUdpPort() {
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

// Whether some process has bound the UDP port on 127.0.0.1 (so that it cannot be bound here).
inline bool IsLoopbackUdpPortBound(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0;
    close(fd);
    return taken;
}

// Sends one datagram from a socket of its own to 127.0.0.1:port and collects the datagrams that
// come back until none follows within quietMs (the first may take firstMs).
inline std::vector<std::vector<uint8_t>> LoopbackUdpAsk(uint16_t port, const std::vector<uint8_t>& request,
                                                        int firstMs, int quietMs) {
    std::vector<std::vector<uint8_t>> answers;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    pollfd p{fd, POLLIN, 0};
    for (int wait = firstMs; poll(&p, 1, wait) > 0; wait = quietMs) {
        uint8_t buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        answers.emplace_back(buffer, buffer + n);
    }
    close(fd);
    return answers;
}

}  // namespace zrntest
