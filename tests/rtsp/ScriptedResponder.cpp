/*
 * Plays the server side of an RTSP connection from a script, on one background thread that runs a
 * poll loop. The loop accepts a client, collects its bytes, cuts them into requests and
 * interleaved frames, records each request and hands it to the script. Whatever the script returns
 * joins the same outgoing buffer that Push fills, and a later pass of the loop sends it. The mutex
 * guards that buffer and the request list, while closing and stopping are asked for through atomic
 * flags.
 */
#include "ScriptedResponder.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cctype>
#include <chrono>

// The port is left at zero in the address, so the kernel picks a free one and getsockname reads it
// back; m_port stays 0 if any of the three calls fails. The thread starts last because Run uses
// m_listen at once.
ScriptedResponder::ScriptedResponder(Script script) : m_script(std::move(script)) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_listen, 4) == 0 &&
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        m_port = ntohs(address.sin_port);
    }
    m_thread = std::thread([this] { Run(); });
}

// The join comes before the closes, so Run is no longer using either descriptor when they go.
ScriptedResponder::~ScriptedResponder() {
    m_stop = true;
    m_thread.join();
    if (m_connection >= 0) close(m_connection);
    close(m_listen);
}

void ScriptedResponder::Push(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_outgoing += bytes;
}

// Only sets a flag; Run closes the socket at the top of its next pass, before it sends. An answer
// returned by a script that also calls this is therefore not sent on that connection.
void ScriptedResponder::CloseConnection() {
    m_closeRequested = true;
}

std::vector<ScriptedResponder::Request> ScriptedResponder::Requests() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_requests;
}

// Each line in headers must bring its own "\r\n", since the blank line is added straight after
// them.
std::string ScriptedResponder::Answer(const Request& request, int code, const char* reason, const std::string& headers,
                                      const std::string& body) {
    std::string text = "RTSP/1.0 " + std::to_string(code) + " " + reason + "\r\nCSeq: " + std::to_string(request.cseq) +
                       "\r\n" + headers;
    if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

// The length goes out as two bytes, high byte first: 300 bytes of data give 0x01 0x2C. Data must
// stay within 65535 bytes to fit.
std::string ScriptedResponder::Interleaved(uint8_t channel, const std::string& data) {
    std::string frame = {'$', static_cast<char>(channel), static_cast<char>(data.size() >> 8),
                         static_cast<char>(data.size() & 0xFF)};
    return frame + data;
}

void ScriptedResponder::Run() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string in;
    while (!m_stop && std::chrono::steady_clock::now() < deadline) {
        if (m_closeRequested && m_connection >= 0) {
            close(m_connection.exchange(-1));
            m_closeRequested = false;
        }
        pollfd fds[1];
        int fd = m_connection >= 0 ? m_connection.load() : m_listen;
        fds[0] = pollfd{fd, POLLIN, 0};
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            // Writability is asked for only while bytes wait; otherwise poll would return at once
            // on an idle connection and the loop would spin.
            if (m_connection >= 0 && !m_outgoing.empty()) fds[0].events |= POLLOUT;
        }
        // The 20 ms timeout bounds how long a stop, a close request or newly pushed bytes go
        // unnoticed.
        if (poll(fds, 1, 20) < 0) break;
        if (m_connection < 0) {
            if (fds[0].revents & POLLIN) m_connection = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            continue;
        }
        if (fds[0].revents & POLLOUT) {
            std::lock_guard<std::mutex> guard(m_mutex);
            // The mutex is held here, so the send must not block. It may take only part of the
            // buffer, and the rest stays for the next pass.
            ssize_t sent = send(m_connection, m_outgoing.data(), m_outgoing.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) m_outgoing.erase(0, static_cast<size_t>(sent));
        }
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            ssize_t got = recv(m_connection, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0) {
                close(m_connection.exchange(-1));
                continue;
            }
            in.append(buffer, static_cast<size_t>(got));
        }
        // One read may bring several messages or part of one, so this takes all complete ones and
        // leaves a partial one in the buffer.
        for (;;) {
            if (!in.empty() && in[0] == '$') {  // the client's interleaved RTCP
                if (in.size() < 4) break;
                size_t length = (size_t(uint8_t(in[2])) << 8) | uint8_t(in[3]);
                if (in.size() < 4 + length) break;
                in.erase(0, 4 + length);
                continue;
            }
            size_t end = in.find("\r\n\r\n");
            if (end == std::string::npos) break;
            std::string block = in.substr(0, end);
            in.erase(0, end + 4);
            Request request;
            size_t lineEnd = block.find("\r\n");
            std::string first = block.substr(0, lineEnd);
            size_t space = first.find(' ');
            request.method = first.substr(0, space);
            request.url = first.substr(space + 1, first.rfind(' ') - space - 1);
            size_t position = lineEnd == std::string::npos ? block.size() : lineEnd + 2;
            while (position < block.size()) {
                size_t next = block.find("\r\n", position);
                if (next == std::string::npos) next = block.size();
                std::string line = block.substr(position, next - position);
                position = next + 2;
                size_t colon = line.find(':');
                if (colon == std::string::npos) continue;
                std::string name = line.substr(0, colon);
                for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value[0] == ' ') value.erase(0, 1);
                request.headers[name] = value;
            }
            request.cseq = static_cast<unsigned>(std::atoi(request.Header("cseq").c_str()));
            size_t bodyLength = static_cast<size_t>(std::atoi(request.Header("content-length").c_str()));
            if (bodyLength > 0) in.erase(0, std::min(bodyLength, in.size()));
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                m_requests.push_back(request);
            }
            // Called without the mutex, so the script may itself call Push or Requests, and the
            // latter already includes this request.
            std::string answer = m_script(request, *this);
            if (!answer.empty()) Push(answer);
        }
    }
}
