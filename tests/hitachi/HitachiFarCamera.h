#pragma once
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace hitachitest {

// A block camera on the far side of a serial link, written from its register protocol alone:
// a request is a colon, a command letter (R read a byte, W write a byte, r read a word, w write a
// word), four hexadecimal digits of a register and two (byte) or four (word) hexadecimal digits
// of data, without checksum or terminator; the camera answers with the same form, carrying the
// value read or written. Its memory is a map of bytes (a word is the byte at its address and the
// next one, most significant first).
//
// It simulates the parts of the camera that the controller drives:
// - the lens: the zoom position (F714, word) moves while a zoom key is held in the key register
//   (FCBB: 99 tele, 9B wide, FE released) toward the tele limit (F71E) or the wide limit (F71C),
//   and stops there; bit 5 of the lens state (F751) is set while it moves. With the continuous
//   digital zoom on (FCCB = 1) the tele key goes on into the digital range once the optics are at
//   the tele limit, up to the digital maximum (FDF0, 256 - 256 / m for m times); the digital
//   magnification register (FC91) follows as 25600 / magnification - 1. The key A8 toggles auto
//   focus (bit 3 of FF0E set: auto focus off).
// - the command mailbox: a word written to F8B0 (0x0201 + n recalls preset n from its record at
//   0x1800 + 18 n, 0x0400 + n zooms to n times) sets the mailbox status (F8B2) to 2 done (or 1
//   error) after a number of reads that still answer 0.
// It serves one end of a pty pair on its own thread; every knob and reading goes through its lock.
class FarBlockCamera {
public:
    // Register addresses this camera knows by their meaning.
    enum : uint16_t {
        ZOOM_POSITION = 0xF714,
        WIDE_LIMIT = 0xF71C,
        TELE_LIMIT = 0xF71E,
        LENS_STATE = 0xF751,
        KEY = 0xFCBB,
        DIGITAL_ON = 0xFCCB,
        DIGITAL_MAGNIFICATION = 0xFC91,
        DIGITAL_MAXIMUM = 0xFDF0,
        FOCUS_MODE = 0xFF0E,
        MAILBOX = 0xF8B0,
        MAILBOX_STATUS = 0xF8B2,
        RESTART = 0xFCAC,
    };

    FarBlockCamera() {
        // An x23 camera at its wide end, auto focus on, presets not saved.
        SetByte(0xE1ED, 0x41);
        SetByte(0xE1EE, 0x01);
        SetWord(WIDE_LIMIT, 10000);
        SetWord(TELE_LIMIT, 2600);
        SetWord(ZOOM_POSITION, 10000);
        SetByte(KEY, 0xFE);
        SetByte(DIGITAL_MAXIMUM, 235);
        for (int preset = 0; preset < 64; ++preset) SetByte(static_cast<uint16_t>(0x1811 + 18 * preset), 0xFF);
        m_last = Clock::now();
    }
    ~FarBlockCamera() { Stop(); }
    FarBlockCamera(const FarBlockCamera&) = delete;
    FarBlockCamera& operator=(const FarBlockCamera&) = delete;

    // Serves a serial device (one end of a pty pair) in raw mode.
    bool Start(const std::string& path) {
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
    void SetByteRegister(uint16_t reg, uint8_t value) { Locked([&] { SetByte(reg, value); }); }
    void SetWordRegister(uint16_t reg, uint16_t value) { Locked([&] { SetWord(reg, value); }); }
    // The zoom keys hold the lens in motion and it never arrives.
    void SetLensStuck(bool stuck) { Locked([&] { m_stuck = stuck; }); }
    // Position units per millisecond.
    void SetLensSpeed(int speed) { Locked([&] { m_speed = speed; }); }
    // Reads of the mailbox status that still answer 0 after a command, and the status it ends in.
    void SetMailboxBusyReads(int reads) { Locked([&] { m_busyReads = reads; }); }
    void SetMailboxAnswer(uint8_t status) { Locked([&] { m_answer = status; }); }
    // FC91 reads this value (-1: the simulated one).
    void SetDigitalRegisterOverride(int value) { Locked([&] { m_digitalOverride = value; }); }
    // Text sent in front of the next reply.
    void SetJunkBeforeNextReply(std::string junk) { Locked([&] { m_junk = std::move(junk); }); }
    // Replies with lower-case hexadecimal digits.
    void SetLowerCaseReplies(bool lower) { Locked([&] { m_lowerCase = lower; }); }
    // The camera takes requests but answers none.
    void SetSilent(bool silent) { Locked([&] { m_silent = silent; }); }
    // A reply that comes late: the next request's reply is held back, the requests after it go
    // unanswered until skipped of them have come, and the held reply then goes out in front of the
    // reply to the request after those, in one write (as a camera that was slow with one answer
    // sends it when it gets to it).
    void HoldNextReply(int skipped) {
        Locked([&] {
            m_holdNext = true;
            m_skipAfterHold = skipped;
        });
    }

    // ----- Readings -----
    uint8_t Byte(uint16_t reg) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Advance();
        return ReadByteNow(reg);
    }
    uint16_t Word(uint16_t reg) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Advance();
        return ReadWordNow(reg);
    }
    // The magnification x100 of the digital zoom.
    int Digital() { return Get(m_digital); }
    std::vector<std::string> Requests() { return Get(m_requests); }
    // The values written to the key register, in order.
    std::vector<int> KeyWrites() { return Get(m_keyWrites); }
    // The number of reads of one register.
    int ReadCount(uint16_t reg) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_reads.find(reg);
        return it == m_reads.end() ? 0 : it->second;
    }
    int Restarts() { return Get(m_restarts); }
    void ClearReadings() {
        Locked([&] {
            m_requests.clear();
            m_keyWrites.clear();
            m_reads.clear();
        });
    }

private:
    using Clock = std::chrono::steady_clock;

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

    // ----- Memory (under the lock) -----
    void SetByte(uint16_t reg, uint8_t value) { m_memory[reg] = value; }
    void SetWord(uint16_t reg, uint16_t value) {
        m_memory[reg] = static_cast<uint8_t>(value >> 8);
        m_memory[static_cast<uint16_t>(reg + 1)] = static_cast<uint8_t>(value);
    }
    uint8_t Memory(uint16_t reg) const {
        auto it = m_memory.find(reg);
        return it == m_memory.end() ? 0 : it->second;
    }
    uint8_t ReadByteNow(uint16_t reg) const {
        if (reg == LENS_STATE) return m_moving ? 0x20 : 0x00;
        if (reg == DIGITAL_MAGNIFICATION) {
            if (m_digitalOverride >= 0) return static_cast<uint8_t>(m_digitalOverride);
            const int value = 25600 / m_digital - 1;
            return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
        }
        return Memory(reg);
    }
    uint16_t ReadWordNow(uint16_t reg) const {
        return static_cast<uint16_t>(Memory(reg) << 8 | Memory(static_cast<uint16_t>(reg + 1)));
    }
    int DigitalMaximum() const {
        const int byte = Memory(DIGITAL_MAXIMUM);
        return 25600 / (256 - byte);
    }

    // ----- The lens (under the lock) -----
    // Moves the lens for the time since the last call.
    void Advance() {
        const Clock::time_point now = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(now - m_last).count();
        m_last = now;
        const uint8_t key = Memory(KEY);
        const bool tele = key == 0x99, wide = key == 0x9B;
        if (!tele && !wide) {
            m_moving = false;
            return;
        }
        if (m_stuck) {
            m_moving = true;
            return;
        }
        m_travel += ms * m_speed;
        const int steps = static_cast<int>(m_travel);
        m_travel -= steps;
        int position = ReadWordNow(ZOOM_POSITION);
        const int wideLimit = ReadWordNow(WIDE_LIMIT), teleLimit = ReadWordNow(TELE_LIMIT);
        const int maximum = Memory(DIGITAL_ON) ? DigitalMaximum() : 100;
        bool moving = false;
        if (tele) {
            position = Toward(position, teleLimit, steps, moving);
            if (!moving && m_digital < maximum) {
                m_digital = std::min(maximum, m_digital + steps / 4 + 1);
                moving = m_digital < maximum;
            }
        } else if (m_digital > 100) {
            m_digital = std::max(100, m_digital - steps / 4 - 1);
            moving = true;
        } else {
            position = Toward(position, wideLimit, steps, moving);
        }
        SetWord(ZOOM_POSITION, static_cast<uint16_t>(position));
        m_moving = moving;
    }
    static int Toward(int position, int limit, int steps, bool& moving) {
        if (position == limit) {
            moving = false;
            return position;
        }
        const int next = position < limit ? std::min(limit, position + steps) : std::max(limit, position - steps);
        moving = next != limit;
        return next;
    }

    // A write of the camera's own registers.
    void Written(uint16_t reg, int value, bool word) {
        if (reg == KEY) {
            m_keyWrites.push_back(value);
            if (value == 0xA8) {
                SetByte(FOCUS_MODE, static_cast<uint8_t>(Memory(FOCUS_MODE) ^ 0x08));
                SetByte(KEY, 0xFE);
            }
            m_last = Clock::now();
            Advance();
        } else if (reg == DIGITAL_ON && value == 0) {
            m_digital = 100;
        } else if (reg == DIGITAL_MAXIMUM) {
            m_digital = std::min(m_digital, DigitalMaximum());
        } else if (reg == RESTART) {
            ++m_restarts;
        } else if (reg == MAILBOX && word && value != 0) {
            Command(value);
        }
    }
    // A command of the mailbox.
    void Command(int command) {
        if (command >= 0x0201 && command < 0x0201 + 64) {
            const uint16_t record = static_cast<uint16_t>(0x1800 + 18 * (command - 0x0201));
            const uint16_t words[] = {0xF710, ZOOM_POSITION, 0xF718, 0xF71A, 0xF7BE, 0xF7C2, 0xF7C4};
            for (int i = 0; i < 7; ++i) SetWord(words[i], ReadWordNow(static_cast<uint16_t>(record + 2 * i)));
            SetWord(0xFC6E, ReadWordNow(static_cast<uint16_t>(record + 14)));
            SetByte(0xF895, Memory(static_cast<uint16_t>(record + 16)));
        } else if (command > 0x0400 && command <= 0x0400 + 23) {
            const int wideLimit = ReadWordNow(WIDE_LIMIT), teleLimit = ReadWordNow(TELE_LIMIT);
            SetWord(ZOOM_POSITION, static_cast<uint16_t>(wideLimit + (teleLimit - wideLimit) * (command - 0x0401) / 22));
        }
        m_pending = true;
        m_busyLeft = m_busyReads;
        SetByte(MAILBOX_STATUS, 0);
    }

    // ----- The link -----
    void Serve() {
        std::string held;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(m_fd, buffer, sizeof(buffer));
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            held.append(buffer, static_cast<size_t>(n));
            TakeRequests(held);
        }
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }
    static int Hex(const std::string& text, size_t at, size_t digits) {
        int value = 0;
        for (size_t i = 0; i < digits; ++i) {
            const int d = HexDigit(text[at + i]);
            if (d < 0) return -1;
            value = value * 16 + d;
        }
        return value;
    }

    // Whole requests off the front of what arrived; what starts none is dropped.
    void TakeRequests(std::string& held) {
        for (;;) {
            const size_t colon = held.find(':');
            if (colon == std::string::npos) {
                held.clear();
                return;
            }
            held.erase(0, colon);
            if (held.size() < 2) return;
            const char letter = held[1];
            size_t length = 0;
            if (letter == 'R' || letter == 'W') length = 8;
            if (letter == 'r' || letter == 'w') length = 10;
            if (length == 0) {
                held.erase(0, 1);
                continue;
            }
            if (held.size() < length) return;
            const std::string request = held.substr(0, length);
            held.erase(0, length);
            const int reg = Hex(request, 2, 4);
            const int data = Hex(request, 6, length - 6);
            if (reg < 0 || data < 0) continue;
            Answer(request, letter, static_cast<uint16_t>(reg), data);
        }
    }

    void Answer(const std::string& request, char letter, uint16_t reg, int data) {
        std::string out;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
            Advance();
            int value = data;
            const bool word = letter == 'r' || letter == 'w';
            if (letter == 'R' || letter == 'r') {
                ++m_reads[reg];
                if (reg == MAILBOX_STATUS && m_pending) {
                    if (m_busyLeft > 0) {
                        --m_busyLeft;
                    } else {
                        m_pending = false;
                        SetByte(MAILBOX_STATUS, m_answer);
                    }
                }
                value = word ? ReadWordNow(reg) : ReadByteNow(reg);
            } else if (word) {
                SetWord(reg, static_cast<uint16_t>(data));
                Written(reg, data, true);
            } else {
                SetByte(reg, static_cast<uint8_t>(data));
                Written(reg, data, false);
            }
            if (m_silent) return;
            char text[16];
            if (word)
                std::snprintf(text, sizeof(text), m_lowerCase ? ":%c%04x%04x" : ":%c%04X%04X", letter, reg, value);
            else
                std::snprintf(text, sizeof(text), m_lowerCase ? ":%c%04x%02x" : ":%c%04X%02X", letter, reg, value);
            out = m_junk + text;
            m_junk.clear();
            if (m_holdNext) {
                m_holdNext = false;
                m_held = out;
                return;
            }
            if (!m_held.empty()) {
                if (m_skipAfterHold > 0) {
                    --m_skipAfterHold;
                    return;
                }
                out = m_held + out;
                m_held.clear();
            }
        }
        (void)!write(m_fd, out.data(), out.size());
    }

    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    std::mutex m_mutex;
    std::map<uint16_t, uint8_t> m_memory;
    Clock::time_point m_last;
    double m_travel = 0;
    int m_speed = 20;
    bool m_stuck = false;
    bool m_moving = false;
    int m_digital = 100;
    int m_digitalOverride = -1;
    bool m_pending = false;
    int m_busyReads = 0;
    int m_busyLeft = 0;
    uint8_t m_answer = 2;
    std::string m_junk;
    bool m_lowerCase = false;
    bool m_silent = false;
    bool m_holdNext = false;
    int m_skipAfterHold = 0;
    std::string m_held;
    int m_restarts = 0;
    std::vector<std::string> m_requests;
    std::vector<int> m_keyWrites;
    std::map<uint16_t, int> m_reads;
};

}  // namespace hitachitest
