/*
 * Opens a pseudo terminal pair and lets one thread carry bytes between its master side and the
 * answer function until destruction.
 */
#include "BenchPtyResponder.h"
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

bool ZRN_BenchPtyResponder::Open() {
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) return false;
    termios t{};
    if (tcgetattr(m_master, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m_master, TCSANOW, &t);
    }
    m_path = name;
    m_thread = std::thread([this] { Serve(); });
    return true;
}

ZRN_BenchPtyResponder::~ZRN_BenchPtyResponder() {
    // The thread uses m_master, so it must be joined before the descriptors close; its 50 ms poll
    // limit lets it notice the flag when idle.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_master >= 0) close(m_master);
    if (m_slave >= 0) close(m_slave);
}

void ZRN_BenchPtyResponder::Serve() {
    std::vector<uint8_t> held, reply;
    uint8_t chunk[4096];
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t n = read(m_master, chunk, sizeof(chunk));
        if (n <= 0) continue;
        // A request may arrive split over several reads, so bytes not yet consumed stay in held
        // for the next call.
        held.insert(held.end(), chunk, chunk + n);
        reply.clear();
        m_answer(held, reply);
        if (!reply.empty()) (void)!write(m_master, reply.data(), reply.size());
    }
}
