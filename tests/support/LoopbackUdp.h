#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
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

// Whether some process has bound the UDP port on 127.0.0.1 or on every address (so that it cannot
// be bound here). Read from the kernel's table, not by binding the port: a probe that binds would
// take the port from under a peer that binds it at that moment.
inline bool IsLoopbackUdpPortBound(uint16_t port) {
    char loopback[16], any[16];
    std::snprintf(loopback, sizeof(loopback), "0100007F:%04X", port);
    std::snprintf(any, sizeof(any), "00000000:%04X", port);
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // the heading
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local;
            fields >> slot >> local;
            if (local == loopback || local == any) return true;
            // An IPv6 socket on every address takes the IPv4 port too.
            if (local.size() > 5 && local.compare(0, 32, "00000000000000000000000000000000") == 0 &&
                local.compare(local.size() - 5, 5, any + 8) == 0)
                return true;
        }
    }
    return false;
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
