#pragma once
// The far end of a link for fuzz targets that run the controller's real link code: a UDP socket or
// a TCP listener on 127.0.0.1 (a free port), or the master side of a pseudo terminal whose slave
// the link opens as its serial port. Every request that comes in is answered with the next reply
// of the script the target set (a request is what arrives until the line is quiet for a
// millisecond); when the script is used up, requests go unanswered. On a byte stream a reply may
// go out in pieces, a few milliseconds apart. Its own thread serves the link until the object
// goes.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class FuzzFarLink {
public:
    enum Kind { UDP, TCP, SERIAL };

    explicit FuzzFarLink(Kind kind) : m_kind(kind) {
        if (kind == SERIAL) {
            if (!OpenPseudoTerminal(m_fd, m_path)) return;
        } else {
            m_fd = socket(AF_INET, (kind == UDP ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
            sockaddr_in bound{};
            bound.sin_family = AF_INET;
            bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof(bound);
            if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 ||
                getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0 ||
                (kind == TCP && listen(m_fd, 4) != 0))
                return;
            m_port = ntohs(bound.sin_port);
        }
        m_thread = std::thread([this] { Serve(); });
    }
    ~FuzzFarLink() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_peer >= 0) close(m_peer);
        if (m_fd >= 0) close(m_fd);
    }
    FuzzFarLink(const FuzzFarLink&) = delete;
    FuzzFarLink& operator=(const FuzzFarLink&) = delete;

    // A raw pseudo terminal: its master, and the path of its slave, which only the link opens (so
    // that the link's exclusive open ends with its close).
    static bool OpenPseudoTerminal(int& master, std::string& path) {
        int slave = -1;
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return false;
        termios raw{};
        tcgetattr(master, &raw);
        cfmakeraw(&raw);
        tcsetattr(master, TCSANOW, &raw);
        close(slave);
        path = name;
        return true;
    }

    bool IsOpen() const { return m_thread.joinable(); }
    // "127.0.0.1:<port>" for the network links, the pseudo terminal's path for the serial one.
    std::wstring Address() const {
        const std::string text = m_kind == SERIAL ? m_path : "127.0.0.1:" + std::to_string(m_port);
        return std::wstring(text.begin(), text.end());
    }

    struct Reply {
        std::string bytes;
        uint32_t pieces = 1;  // on TCP and serial links: written in this many parts
    };

    // The replies to the next requests, in order; what was left of an earlier script goes.
    void SetScript(std::deque<Reply> replies) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies = std::move(replies);
        m_requests = 0;
    }
    bool ScriptUsedUp() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies.empty();
    }
    uint32_t GetRequestCount() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // Drops a TCP connection the link left open (a new one is taken when the link connects again).
    void Hangup() { m_hangup = true; }

private:
    void Serve() {
        uint8_t buffer[65536];
        sockaddr_in from{};
        bool pending = false;
        while (!m_stop) {
            if (m_hangup.exchange(false) && m_peer >= 0) {
                close(m_peer);
                m_peer = -1;
            }
            const int fd = m_kind == TCP ? (m_peer >= 0 ? m_peer : m_fd) : m_fd;
            pollfd ready{fd, POLLIN, 0};
            const int n = poll(&ready, 1, pending ? 1 : 5);
            if (n == 0 && pending) {
                pending = false;
                Answer(from);
                continue;
            }
            if (n <= 0 || !(ready.revents & (POLLIN | POLLHUP))) continue;
            if (m_kind == TCP && m_peer < 0) {
                m_peer = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                continue;
            }
            socklen_t length = sizeof(from);
            const ssize_t got = m_kind == UDP ? recvfrom(fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length)
                                              : read(fd, buffer, sizeof(buffer));
            if (got > 0) {
                pending = true;
                if (m_kind == UDP) {
                    pending = false;
                    Answer(from);
                }
            } else if (m_kind == TCP) {
                close(m_peer);
                m_peer = -1;
                pending = false;
            } else if (m_kind == SERIAL) {
                // No link holds the slave: the master reads nothing until one opens it again.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    void Answer(const sockaddr_in& to) {
        Reply reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_requests;
            if (m_replies.empty()) return;
            reply = std::move(m_replies.front());
            m_replies.pop_front();
        }
        const std::string& bytes = reply.bytes;
        if (bytes.empty()) return;
        if (m_kind == UDP) {
            sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
            return;
        }
        const int fd = m_kind == TCP ? m_peer : m_fd;
        const size_t pieces = reply.pieces == 0 ? 1 : reply.pieces;
        const size_t part = (bytes.size() + pieces - 1) / pieces;
        size_t sent = 0;
        while (fd >= 0 && sent < bytes.size()) {
            if (sent > 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
            const size_t end = std::min(bytes.size(), sent + part);
            while (sent < end) {
                // A link that went away ends the reply (no signal on a closed connection).
                const ssize_t n = m_kind == TCP ? send(fd, bytes.data() + sent, end - sent, MSG_NOSIGNAL)
                                                : write(fd, bytes.data() + sent, end - sent);
                if (n <= 0) return;
                sent += static_cast<size_t>(n);
            }
        }
    }

    Kind m_kind;
    int m_fd = -1;
    int m_peer = -1;
    int m_port = 0;
    std::string m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hangup{false};
    std::mutex m_mutex;
    std::deque<Reply> m_replies;
    uint32_t m_requests = 0;
    std::thread m_thread;
};
