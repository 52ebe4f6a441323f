#pragma once
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace javelintest {

// A Javelin camera on the far side of a serial link (one end of a pty pair), written from the
// protocol's frame format alone. A request is 0xFF, the length of what follows (6), the command
// type 0x07, the command, the 16-bit device address (high byte first), the data and a checksum
// that makes the bytes after 0xFF sum to 0 modulo 256. A reply is 0xFF, its length, the reply
// code (0x80 poll, 0x82 inquiry, 0x83 status, 0x84 alarm status), its data and the same kind of
// checksum; an ACK (0x06) or NAK (0x15) byte may come first.
//
// Commands it knows: 0x01 inquiry (model letters and version byte), 0x02 reset (data 0x40) or
// maintenance mode (0, 1), 0x03 status (flags: 0x08 auto iris off, 0x10 auto focus off, 0x40
// power on), 0x04 motion, 0x05 preset (bit 7 set: save; the save of preset 69, 0xC4, turns the
// block camera's pass-through on), 0x06 toggle (0x08 auto iris, 0x10 auto focus, 0x40 power).
// In pass-through only the block camera's disable frame 81 00 FF is taken. Every knob and every
// reading goes through its lock.
class FarCamera {
public:
    using Clock = std::chrono::steady_clock;
    struct Command {
        uint8_t type, command;
        uint16_t address;
        uint8_t data;
    };
    struct Toggle {
        uint8_t data;
        Clock::time_point time;
    };

    FarCamera() = default;
    ~FarCamera() { Stop(); }
    FarCamera(const FarCamera&) = delete;
    FarCamera& operator=(const FarCamera&) = delete;

    bool StartSerial(const std::string& path) {
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0) return false;
        termios t{};
        if (tcgetattr(m_fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_fd, TCSANOW, &t);
        }
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

    // ----- Knobs -----
    void SetAddress(uint16_t address) { Locked([&] { m_address = address; }); }
    void SetSilent(bool silent) { Locked([&] { m_silent = silent; }); }
    void SetAnswersInquiry(bool answers) { Locked([&] { m_answersInquiry = answers; }); }
    void SetModel(char letter0, char letter1, uint8_t versionByte) {
        Locked([&] { m_model = {static_cast<uint8_t>(letter0), static_cast<uint8_t>(letter1), versionByte}; });
    }
    void SetState(bool autoIris, bool autoFocus, bool power) {
        Locked([&] {
            m_autoIris = autoIris;
            m_autoFocus = autoFocus;
            m_power = power;
        });
    }
    // Status replies carry these flags as they stand, whatever the state.
    void SetStatusFlags(uint8_t flags) { Locked([&] { m_fixedFlags = flags; }); }
    // Every reply goes out after an ACK byte.
    void SetAckBeforeReplies(bool ack) { Locked([&] { m_ack = ack; }); }
    // The next reply goes out after a NAK byte.
    void SetNakBeforeNextReply() { Locked([&] { m_nak = true; }); }
    // The next reply goes out with its checksum off by one.
    void SetBadChecksumOnNextReply() { Locked([&] { m_badChecksum = true; }); }
    // The reply code of the commands that have no data to answer (0x80 or 0x84).
    void SetCommandReplyCode(uint8_t code) { Locked([&] { m_commandReply = code; }); }
    // Status requests are answered with the reply of a command (no status data).
    void SetStatusWithoutData(bool on) { Locked([&] { m_statusWithoutData = on; }); }
    // After a reset the camera is silent for this long.
    void SetRestartTime(std::chrono::milliseconds ms) { Locked([&] { m_restart = ms; }); }
    void SetPassThrough(bool on) { Locked([&] { m_passThrough = on; }); }
    // The disable frame is answered but leaves the camera in pass-through.
    void SetStuckInPassThrough(bool stuck) { Locked([&] { m_stuck = stuck; }); }
    // The reply to the next status request is held back until the next frame comes (the request
    // tried again after its time-out), and goes out just before that frame's reply: a camera that
    // answered too late.
    void SetNextStatusLate() { Locked([&] { m_statusLate = true; }); }

    // ----- Readings -----
    std::vector<std::vector<uint8_t>> Frames() { return Get(m_frames); }
    std::vector<Command> Commands() { return Get(m_commands); }
    std::vector<Toggle> Toggles() { return Get(m_toggles); }
    std::vector<uint8_t> Motions() { return Get(m_motions); }
    std::map<int, int> SavedPresets() { return Get(m_saved); }  // preset (0-based) to times saved
    int LastGotoPreset() { return Get(m_lastGoto); }
    int Resets() { return Get(m_resets); }
    int MaintenanceMode() { return Get(m_maintenance); }
    bool PassThrough() { return Get(m_passThrough); }
    bool Power() { return Get(m_power); }
    bool AutoIris() { return Get(m_autoIris); }
    bool AutoFocus() { return Get(m_autoFocus); }
    void ClearReadings() {
        Locked([&] {
            m_frames.clear();
            m_commands.clear();
            m_toggles.clear();
            m_motions.clear();
        });
    }
    bool WaitFrames(size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_frames.size() >= n; });
    }

private:
    template <typename F>
    void Locked(F f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        f();
    }
    template <typename T>
    T Get(const T& value) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return value;
    }

    void Serve() {
        std::vector<uint8_t> held;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            uint8_t buffer[512];
            const ssize_t n = read(m_fd, buffer, sizeof(buffer));
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            held.insert(held.end(), buffer, buffer + n);
            TakeFrames(held);
        }
    }

    // Whole frames from what arrived; bytes that start no frame, and frames whose bytes do not
    // sum to zero, are dropped one byte at a time.
    void TakeFrames(std::vector<uint8_t>& held) {
        for (;;) {
            if (held.size() >= 3 && held[0] == 0x81 && held[1] == 0x00 && held[2] == 0xFF) {
                Record(std::vector<uint8_t>(held.begin(), held.begin() + 3));
                held.erase(held.begin(), held.begin() + 3);
                DisablePassThrough();
                continue;
            }
            if (held.empty()) return;
            if (held[0] != 0xFF) {
                if (held[0] == 0x81 && held.size() < 3) return;
                held.erase(held.begin());
                continue;
            }
            if (held.size() < 2) return;
            const size_t total = held[1] + 2u;
            if (held.size() < total) return;
            uint32_t sum = 0;
            for (size_t i = 1; i < total; ++i) sum += held[i];
            if (sum % 256 != 0) {
                held.erase(held.begin());
                continue;
            }
            std::vector<uint8_t> frame(held.begin(), held.begin() + static_cast<long>(total));
            held.erase(held.begin(), held.begin() + static_cast<long>(total));
            Record(frame);
            Handle(frame);
        }
    }

    void Record(const std::vector<uint8_t>& frame) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
        if (frame.size() == 8)
            m_commands.push_back({frame[2], frame[3], static_cast<uint16_t>(frame[4] << 8 | frame[5]), frame[6]});
        m_changed.notify_all();
    }

    bool Restarting() const { return Clock::now() < m_restartEnd; }

    void DisablePassThrough() {
        std::vector<uint8_t> reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_silent || Restarting()) return;
            if (!m_stuck) m_passThrough = false;
            reply = Reply(0x80, {static_cast<uint8_t>(m_address >> 8), static_cast<uint8_t>(m_address), 0});
        }
        Send(reply);
    }

    void Handle(const std::vector<uint8_t>& frame) {
        std::vector<uint8_t> reply;
        std::vector<uint8_t> late;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_silent || Restarting() || m_passThrough) return;
            if (frame.size() != 8 || frame[2] != 0x07) return;
            const uint16_t address = static_cast<uint16_t>(frame[4] << 8 | frame[5]);
            if (address != m_address) return;
            reply = Answer(frame[3], frame[6]);
            late.swap(m_heldReply);
            if (m_statusLate && frame[3] == 0x03) {
                m_statusLate = false;
                m_heldReply.swap(reply);
            }
        }
        if (!late.empty()) Send(late);
        if (!reply.empty()) Send(reply);
    }

    // A reply frame: start, length, code, data, checksum.
    static std::vector<uint8_t> Reply(uint8_t code, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> r = {0xFF, static_cast<uint8_t>(data.size() + 2), code};
        r.insert(r.end(), data.begin(), data.end());
        uint32_t sum = 0;
        for (size_t i = 1; i < r.size(); ++i) sum += r[i];
        r.push_back(static_cast<uint8_t>(0x100 - sum % 256));
        return r;
    }

    // Under the lock.
    std::vector<uint8_t> Answer(uint8_t command, uint8_t data) {
        const std::vector<uint8_t> none = {static_cast<uint8_t>(m_address >> 8), static_cast<uint8_t>(m_address), 0};
        switch (command) {
            case 0x01: {
                if (!m_answersInquiry) return {};
                std::vector<uint8_t> d(15, 0);
                d[0] = m_model[0];
                d[1] = m_model[1];
                d[6] = m_model[2];
                return Reply(0x82, d);
            }
            case 0x02:
                if (data == 0x40) {
                    ++m_resets;
                    m_restartEnd = Clock::now() + m_restart;  // answers, then restarts
                } else {
                    m_maintenance = data;
                }
                return Reply(m_commandReply, none);
            case 0x03: {
                if (m_statusWithoutData) return Reply(m_commandReply, none);
                uint8_t flags = 0;
                if (!m_autoIris) flags |= 0x08;
                if (!m_autoFocus) flags |= 0x10;
                if (m_power) flags |= 0x40;
                if (m_fixedFlags >= 0) flags = static_cast<uint8_t>(m_fixedFlags);
                return Reply(0x83, {0, 0, 0, 0, 0, flags});
            }
            case 0x04:
                m_motions.push_back(data);
                return Reply(m_commandReply, none);
            case 0x05:
                if (data & 0x80) {
                    ++m_saved[data & 0x7F];
                    if (data == 0xC4) m_passThrough = true;
                } else {
                    m_lastGoto = data;
                }
                return Reply(m_commandReply, none);
            case 0x06:
                m_toggles.push_back({data, Clock::now()});
                if (data & 0x08) m_autoIris = !m_autoIris;
                if (data & 0x10) m_autoFocus = !m_autoFocus;
                if (data & 0x40) m_power = !m_power;
                return Reply(m_commandReply, none);
            default:
                return {0x15};
        }
    }

    void Send(std::vector<uint8_t> reply) {
        std::vector<uint8_t> out;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_ack) out.push_back(0x06);
            if (m_nak) out.push_back(0x15);
            m_nak = false;
            if (m_badChecksum && reply.size() > 1) {
                reply.back() = static_cast<uint8_t>(reply.back() + 1);
                m_badChecksum = false;
            }
        }
        out.insert(out.end(), reply.begin(), reply.end());
        (void)!write(m_fd, out.data(), out.size());
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint16_t m_address = 1;
    bool m_silent = false;
    bool m_answersInquiry = true;
    std::vector<uint8_t> m_model = {'W', 's', 60};
    bool m_autoIris = true, m_autoFocus = true, m_power = true;
    int m_fixedFlags = -1;
    bool m_ack = false;
    bool m_nak = false;
    bool m_badChecksum = false;
    uint8_t m_commandReply = 0x80;
    bool m_statusWithoutData = false;
    std::chrono::milliseconds m_restart{0};
    Clock::time_point m_restartEnd{};
    bool m_passThrough = false;
    bool m_stuck = false;
    bool m_statusLate = false;
    std::vector<uint8_t> m_heldReply;
    int m_resets = 0;
    int m_maintenance = -1;
    int m_lastGoto = -1;
    std::map<int, int> m_saved;
    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<Command> m_commands;
    std::vector<Toggle> m_toggles;
    std::vector<uint8_t> m_motions;
};

}  // namespace javelintest
