#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cohutest {

// A Cohu camera on the far side of a link, written from the protocol's frame format alone: a
// request is the start byte 0xF8, the camera's address, the command text and its data (ASCII),
// and a checksum byte 0x80 OR the low four bits of the exclusive-or of every byte from the
// address up to the checksum; the first byte from 0x80 to 0x8F after the address ends the frame.
// The camera acknowledges a command with 0x06 and refuses it with 0x15; it answers a query with
// 0x06 and a reply frame of the same layout. It knows a handful of commands by their text (the
// position and zoom queries, the status queries, preset names) and acknowledges any other. It
// serves a UDP socket on 127.0.0.1 or a serial device (one end of a pty pair); every knob and
// every reading goes through its lock.
class FarCamera {
public:
    FarCamera() = default;
    ~FarCamera() { Stop(); }
    FarCamera(const FarCamera&) = delete;
    FarCamera& operator=(const FarCamera&) = delete;

    // UDP on 127.0.0.1 at a port the system chooses.
    bool StartUdp() {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (m_fd < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return false;
        socklen_t len = sizeof(a);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_udp = true;
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    // A serial device in raw mode.
    bool StartSerial(const std::string& path) {
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0) return false;
        termios t{};
        if (tcgetattr(m_fd, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(m_fd, TCSANOW, &t);
        }
        m_udp = false;
        m_thread = std::thread([this] { Serve(); });
        return true;
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }
    uint16_t Port() const { return m_port; }

    // ----- Knobs -----
    void SetAddress(uint8_t address) { Locked([&] { m_address = address; }); }
    void SetSilent(bool silent) { Locked([&] { m_silent = silent; }); }
    // The next command is refused.
    void SetRefuseNext() { Locked([&] { m_refuseNext = true; }); }
    // Bytes sent in front of the next answer.
    void SetJunkBeforeNextAnswer(std::vector<uint8_t> junk) { Locked([&] { m_junk = std::move(junk); }); }
    // The next reply frame goes out with a checksum that is off by one.
    void SetBadChecksumOnNextReply() { Locked([&] { m_badChecksum = true; }); }
    // The next reply frame carries one more payload byte (with its own correct checksum).
    void SetLongerNextReply() { Locked([&] { m_longer = true; }); }
    // Position in tenths of a degree, as the camera reports it.
    void SetPanTilt(int pan, int tilt) { Locked([&] { m_pan = pan, m_tilt = tilt; }); }
    // The six characters of the zoom and focus reply that follow its "V".
    void SetZoomFocus(const std::string& six) { Locked([&] { m_zoomFocus = six; }); }
    // The five characters of the latch status that follow its "L".
    void SetLatchStatus(const std::string& five) { Locked([&] { m_latch = five; }); }
    // The 32 characters of the DSP status that follow its "cW".
    void SetDspStatus(const std::string& thirtyTwo) { Locked([&] { m_dsp = thirtyTwo; }); }
    // The 17 bytes of the camera data, sent as 34 hexadecimal digits.
    void SetCameraData(std::vector<uint8_t> block) { Locked([&] { m_cameraData = std::move(block); }); }
    // A preset's name (index from 0); the answer to a name query gives the index it was asked for,
    // or the index set here when one is given.
    void SetPresetName(int index, const std::string& name) { Locked([&] { m_names[index] = name; }); }
    void SetPresetNameAnswerIndex(int index) { Locked([&] { m_nameAnswerIndex = index; }); }

    // ----- Readings -----
    std::vector<std::vector<uint8_t>> Frames() { return Get(m_frames); }
    // The command text and data of each frame (between the address and the checksum).
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const auto& f : Frames()) out.emplace_back(f.begin() + 2, f.end() - 1);
        return out;
    }
    void ClearReadings() { Locked([&] { m_frames.clear(); }); }
    bool WaitFrames(size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_frames.size() >= n; });
    }

    // The checksum byte of a frame held in bytes [0, end).
    static uint8_t Checksum(const std::vector<uint8_t>& frame, size_t end) {
        uint8_t x = 0;
        for (size_t i = 1; i < end; ++i) x ^= frame[i];
        return static_cast<uint8_t>(0x80 | (x & 0x0F));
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
            ssize_t n;
            if (m_udp) {
                socklen_t len = sizeof(m_peer);
                n = recvfrom(m_fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&m_peer), &len);
            } else {
                n = read(m_fd, buffer, sizeof(buffer));
            }
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            held.insert(held.end(), buffer, buffer + n);
            TakeFrames(held);
        }
    }

    // Whole frames from what arrived: from a start byte to the first checksum-range byte after
    // the address. Bytes ahead of a start byte, and frames whose checksum is wrong, are dropped.
    void TakeFrames(std::vector<uint8_t>& held) {
        for (;;) {
            size_t start = 0;
            while (start < held.size() && held[start] != 0xF8) ++start;
            held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(start));
            if (held.size() < 3) return;
            size_t end = 2;
            while (end < held.size() && (held[end] < 0x80 || held[end] > 0x8F)) ++end;
            if (end >= held.size()) return;
            std::vector<uint8_t> frame(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(end) + 1);
            held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(end) + 1);
            if (Checksum(frame, frame.size() - 1) != frame.back()) continue;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_frames.push_back(frame);
                m_changed.notify_all();
            }
            Handle(frame);
        }
    }

    void Handle(const std::vector<uint8_t>& frame) {
        std::vector<uint8_t> answer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_silent) return;
            if (frame[1] != m_address && frame[1] != 0xFF) return;
            const std::string command(frame.begin() + 2, frame.end() - 1);
            if (m_refuseNext) {
                m_refuseNext = false;
                answer = {0x15};
            } else {
                answer = {0x06};
                const std::string body = Reply(command);
                if (!body.empty()) {
                    std::vector<uint8_t> reply = {0xF8, m_address};
                    reply.insert(reply.end(), body.begin(), body.end());
                    if (m_longer) reply.push_back('0');
                    reply.push_back(Checksum(reply, reply.size()));
                    if (m_badChecksum) reply.back() = static_cast<uint8_t>(0x80 | ((reply.back() + 1) & 0x0F));
                    m_longer = m_badChecksum = false;
                    answer.insert(answer.end(), reply.begin(), reply.end());
                }
            }
            answer.insert(answer.begin(), m_junk.begin(), m_junk.end());
            m_junk.clear();
        }
        Send(answer);
    }

    static std::string Digits(int value, int width) {
        char text[16];
        if (value < 0)
            std::snprintf(text, sizeof(text), "-%0*d", width - 1, -value);
        else
            std::snprintf(text, sizeof(text), "%0*d", width, value);
        return text;
    }

    // Under the lock: the body of the reply frame to a query, empty for a plain command.
    std::string Reply(const std::string& command) {
        if (command == "cPS") return "cP" + Digits(m_pan, 4) + Digits(m_tilt, 4);
        if (command == "L?") return "L" + m_latch;
        if (command == "V?") return "V" + m_zoomFocus;
        if (command == "cDS") return "cW" + m_dsp;
        if (command == "#WX?") {
            std::string hex = "WX";
            char pair[3];
            for (uint8_t b : m_cameraData) {
                std::snprintf(pair, sizeof(pair), "%02X", b);
                hex += pair;
            }
            return hex;
        }
        if (command.size() == 4 && command.compare(0, 3, "cdS") == 0) {
            // Preset codes: index + 16 up to 46, index + 49 from 47 on.
            const int code = static_cast<uint8_t>(command[3]);
            const int index = code >= 96 ? code - 49 : code - 16;
            const int answered = m_nameAnswerIndex >= 0 ? m_nameAnswerIndex : index;
            std::string name = m_names.count(index) ? m_names[index] : std::string();
            name.resize(24, ' ');
            return std::string("dP") + static_cast<char>(answered <= 46 ? answered + 16 : answered + 49) + name;
        }
        return {};
    }

    void Send(const std::vector<uint8_t>& out) {
        if (m_udp)
            sendto(m_fd, out.data(), out.size(), 0, reinterpret_cast<const sockaddr*>(&m_peer), sizeof(m_peer));
        else
            (void)!write(m_fd, out.data(), out.size());
    }

    int m_fd = -1;
    bool m_udp = true;
    uint16_t m_port = 0;
    sockaddr_in m_peer{};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint8_t m_address = 1;
    bool m_silent = false;
    bool m_refuseNext = false;
    bool m_badChecksum = false;
    bool m_longer = false;
    std::vector<uint8_t> m_junk;
    int m_pan = 0, m_tilt = 0;
    std::string m_zoomFocus = "000000";
    std::string m_latch = "00000";
    std::string m_dsp = std::string(32, '0');
    std::vector<uint8_t> m_cameraData = std::vector<uint8_t>(17, 0);
    std::map<int, std::string> m_names;
    int m_nameAnswerIndex = -1;
    std::vector<std::vector<uint8_t>> m_frames;
};

}  // namespace cohutest
