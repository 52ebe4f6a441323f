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
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pelcodtest {

// A Pelco-D camera on the far side of a link, written from the protocol's frame format alone:
// a request is sync 0xFF, address, command 1, command 2, data 1, data 2 and the sum of bytes 2
// to 6 modulo 256. It answers a command with the general reply (0xFF, address, alarm, request
// checksum + alarm), a query with the extended answer (0xFF, address, 0x00, answer code, two
// data bytes, sum of bytes 2 to 6), the model query with 15 characters of model text (checksum
// of the request plus the sum of bytes 2 to 17) and keeps the state that the maker's extended
// commands change. It serves a UDP socket on 127.0.0.1 or a serial device (one end of a pty
// pair); every knob and every reading goes through its lock.
class FarCamera {
public:
    struct Request {
        uint8_t address, command1, command2, data1, data2;
        uint16_t Command() const { return static_cast<uint16_t>(command1 << 8 | command2); }
        uint16_t Data() const { return static_cast<uint16_t>(data1 << 8 | data2); }
    };
    struct PatternStep {
        int preset;  // 1-based, as sent
        int dwell;
    };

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
    // A reply that comes late: the next reply is held back, the requests after it go unanswered
    // until skipped of them have come, and the held reply then goes out in front of the reply to
    // the request after those, in one write (as a camera that was slow with one answer sends it
    // when it gets to it).
    void HoldNextReply(int skipped) {
        Locked([&] {
            m_holdNext = true;
            m_skipAfterHold = skipped;
        });
    }
    // A slow camera: the answers to the position queries (0x51, 0x53, 0x55, 0x61) wait while held,
    // as a camera's that works long on them, and go out in order once the test lets them go (the
    // requests stand in the journal meanwhile).
    void HoldQueryAnswers() { Locked([&] { m_holdQueries = true; }); }
    void ReleaseQueryAnswers() {
        Locked([&] {
            m_holdQueries = false;
            m_releaseQueries = true;
        });
    }
    size_t HeldQueryAnswers() { return Get(m_heldQueries).size(); }
    // The next n frames are lost on their way: the camera neither acts on nor answers them.
    void SetLoseNextFrames(size_t n) { Locked([&] { m_loseNext = n; }); }
    // The camera answers the first n frames it takes and none after them.
    void SetSilentAfterFrames(size_t n) { Locked([&] { m_silentAfter = n; }); }
    // Bytes sent in front of the next reply.
    void SetJunkBeforeNextReply(std::vector<uint8_t> junk) { Locked([&] { m_junk = std::move(junk); }); }
    // The next reply goes out with its last byte changed.
    void SetBadChecksumOnNextReply() { Locked([&] { m_badChecksum = true; }); }
    void SetModelText(const std::string& text) { Locked([&] { m_model = text; }); }
    void SetAnswersModelQuery(bool answers) { Locked([&] { m_answersModelQuery = answers; }); }
    // The model query is answered whatever address it was sent to (as a broadcast query).
    void SetAnswersQueryAtAnyAddress(bool answers) { Locked([&] { m_queryAnyAddress = answers; }); }
    void SetAnswersTiltQuery(bool answers) { Locked([&] { m_tiltAnswersLeft = answers ? -1 : 0; }); }
    // The camera answers the next n tilt position queries (0x53) and none after them (as one whose
    // tilt reading fails once the camera has been identified).
    void SetTiltQueryAnswersLeft(int n) { Locked([&] { m_tiltAnswersLeft = n; }); }
    // The pan and zoom position queries (0x51, 0x55) go unanswered while off; commands are answered.
    void SetAnswersPanQuery(bool answers) { Locked([&] { m_answersPanQuery = answers; }); }
    void SetAnswersZoomQuery(bool answers) { Locked([&] { m_answersZoomQuery = answers; }); }
    void SetConfiguration(uint8_t value) { Locked([&] { m_configuration = value; }); }
    void SetPan(int pan) { Locked([&] { m_pan = pan; }); }
    void SetTilt(int tilt) { Locked([&] { m_tilt = tilt; }); }
    // After a remote reset or a settings reset the camera is silent for this long.
    void SetRestartTime(std::chrono::milliseconds ms) { Locked([&] { m_restart = ms; }); }
    // While in pass-through the camera answers only the block camera's disable frame.
    void SetPassThrough(bool on) { Locked([&] { m_passThrough = on; }); }
    // The disable frame is answered but leaves the camera in pass-through.
    void SetStuckInPassThrough(bool stuck) { Locked([&] { m_stuck = stuck; }); }
    // The 17 bytes of the camera data answer.
    void SetCameraData(std::vector<uint8_t> block) { Locked([&] { m_cameraData = std::move(block); }); }

    // ----- Readings -----
    std::vector<std::vector<uint8_t>> Frames() { return Get(m_frames); }
    std::vector<Request> Requests() { return Get(m_requests); }
    std::map<int, int> Presets() { return Get(m_presets); }
    std::map<int, std::vector<PatternStep>> Patterns() { return Get(m_patterns); }
    std::map<int, char> Screen() { return Get(m_screen); }
    std::vector<std::pair<uint16_t, uint16_t>> Extended() { return Get(m_extended); }
    uint8_t Configuration() { return Get(m_configuration); }
    int Pan() { return Get(m_pan); }
    int Tilt() { return Get(m_tilt); }
    int Zoom() { return Get(m_zoom); }
    int LastPreset() { return Get(m_lastPreset); }
    int Resets() { return Get(m_resets); }
    bool PassThrough() { return Get(m_passThrough); }
    void ClearReadings() {
        Locked([&] {
            m_frames.clear();
            m_requests.clear();
            m_extended.clear();
        });
    }
    // Waits (up to the time) until the camera has taken n frames.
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
            std::vector<std::vector<uint8_t>> released;
            Locked([&] {
                if (!m_releaseQueries) return;
                m_releaseQueries = false;
                released.swap(m_heldQueries);
            });
            for (std::vector<uint8_t>& reply : released) Send(std::move(reply));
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

    // Finds whole frames in what arrived; bytes that start no frame are dropped one by one.
    void TakeFrames(std::vector<uint8_t>& held) {
        for (;;) {
            if (held.size() >= 3 && held[0] == 0x81 && held[1] == 0x00 && held[2] == 0xFF) {
                Record(std::vector<uint8_t>(held.begin(), held.begin() + 3));
                held.erase(held.begin(), held.begin() + 3);
                AnswerBlockCameraFrame();
                continue;
            }
            if (held.empty()) return;
            if (held[0] != 0xFF) {
                if (held[0] == 0x81 && held.size() < 3) return;
                held.erase(held.begin());
                continue;
            }
            if (held.size() < 7) return;
            const uint8_t sum = static_cast<uint8_t>(held[1] + held[2] + held[3] + held[4] + held[5]);
            if (sum != held[6]) {
                held.erase(held.begin());
                continue;
            }
            std::vector<uint8_t> frame(held.begin(), held.begin() + 7);
            held.erase(held.begin(), held.begin() + 7);
            Record(frame);
            Handle({frame[1], frame[2], frame[3], frame[4], frame[5]}, frame[6]);
        }
    }

    void Record(const std::vector<uint8_t>& frame) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
        if (frame.size() == 7) m_requests.push_back({frame[1], frame[2], frame[3], frame[4], frame[5]});
        m_changed.notify_all();
    }

    bool Restarting() {
        return std::chrono::steady_clock::now() < m_restartEnd;
    }

    void AnswerBlockCameraFrame() {
        std::vector<uint8_t> reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_silent || Restarting()) return;
            if (!m_stuck) m_passThrough = false;
            reply = {0xFF, m_address, 0x00, m_address};  // checked against the address
        }
        Send(reply);
    }

    void Handle(const Request& r, uint8_t requestChecksum) {
        std::vector<uint8_t> reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_silent || Restarting()) return;
            if (m_loseNext > 0) {
                --m_loseNext;
                return;
            }
            if (m_silentAfter != 0 && m_frames.size() > m_silentAfter) return;
            const bool configurationFrame = r.address == 254 && r.command1 == 0x00 && r.command2 == 0x0F;
            const bool anyAddressQuery = m_queryAnyAddress && r.command1 == 0x00 && r.command2 == 0x45 && r.Data() == 0;
            if (r.address != m_address && !configurationFrame && !anyAddressQuery) return;
            if (m_passThrough) return;
            reply = Answer(r, requestChecksum);
            const bool query = r.command1 == 0 && (r.command2 == 0x51 || r.command2 == 0x53 || r.command2 == 0x55 ||
                                                   r.command2 == 0x61);
            if (query && m_holdQueries && !reply.empty()) {
                m_heldQueries.push_back(std::move(reply));
                return;
            }
        }
        if (!reply.empty()) Send(reply);
    }

    std::vector<uint8_t> General(uint8_t requestChecksum) {
        return {0xFF, m_address, 0x00, requestChecksum};
    }
    std::vector<uint8_t> Extended(uint8_t code, int value) {
        const uint8_t d1 = static_cast<uint8_t>(value >> 8), d2 = static_cast<uint8_t>(value);
        return {0xFF, m_address, 0x00, code, d1, d2, static_cast<uint8_t>(m_address + code + d1 + d2)};
    }

    // Under the lock.
    std::vector<uint8_t> Answer(const Request& r, uint8_t requestChecksum) {
        if (r.command2 % 2 == 0) {  // a standard command: motion, lens, camera power
            m_lastMotion = r.Command() << 16 | r.Data();
            return General(requestChecksum);
        }
        m_extended.push_back({r.Command(), r.Data()});
        const int data = r.Data();
        switch (r.command2) {
            case 0x03:  // set preset
                m_presets[data] = m_pan;
                if (data == 69) m_passThrough = true;
                break;
            case 0x07:  // go to preset (a dwell in data 1 while recording)
                m_lastPreset = r.data2;
                if (m_recording >= 0) m_recorded.push_back({r.data2, r.data1});
                if (m_presets.count(r.data2)) m_pan = m_presets[r.data2];
                break;
            case 0x0F:
                if (r.address == 254) {
                    if (r.data1 == m_address) m_configuration = r.data2;
                } else {
                    ++m_resets;
                    m_restartEnd = std::chrono::steady_clock::now() + m_restart;
                }
                break;
            case 0x15:  // write a character on the screen
                m_screen[r.data1] = static_cast<char>(r.data2);
                break;
            case 0x1F:  // pattern start
                m_recording = data;
                m_recorded.clear();
                break;
            case 0x21:  // pattern stop
                if (m_recording >= 0) m_patterns[m_recording] = m_recorded;
                m_recording = -1;
                break;
            case 0x29:  // factory settings
                ++m_resets;
                m_restartEnd = std::chrono::steady_clock::now() + m_restart;
                break;
            case 0x45:
                if (data == 0x45) return Extended(0x47, m_configuration);
                if (!m_answersModelQuery) return {};
                {
                    std::vector<uint8_t> a = {0xFF, m_address};
                    for (size_t i = 0; i < 15; ++i) a.push_back(i < m_model.size() ? static_cast<uint8_t>(m_model[i]) : 0);
                    uint32_t sum = requestChecksum;
                    for (size_t i = 1; i < a.size(); ++i) sum += a[i];
                    a.push_back(static_cast<uint8_t>(sum));
                    return a;
                }
            case 0x4B: m_pan = data; break;
            case 0x4D: m_tilt = data; break;
            case 0x4F: m_zoom = data; break;
            case 0x51:
                if (!m_answersPanQuery) return {};
                return Extended(0x59, m_pan);
            case 0x53:
                if (m_tiltAnswersLeft == 0) return {};
                if (m_tiltAnswersLeft > 0) --m_tiltAnswersLeft;
                return Extended(0x5B, m_tilt);
            case 0x55:
                if (!m_answersZoomQuery) return {};
                return Extended(0x5D, m_zoom);
            case 0x61: return Extended(0x63, 100 + m_zoom * 2900 / 65535);
            case 0x81: return Extended(0x83, 3);     // video format 1080i/50
            case 0xA1: return Extended(0xB1, 1);     // white balance auto
            case 0xA3: return Extended(0xB3, 0x8040);  // red and blue gains
            case 0xA5: {                             // camera data
                std::vector<uint8_t> a = {0xFF, m_address};
                a.insert(a.end(), m_cameraData.begin(), m_cameraData.end());
                uint32_t sum = requestChecksum;
                for (size_t i = 1; i < a.size(); ++i) sum += a[i];
                a.push_back(static_cast<uint8_t>(sum));
                return a;
            }
            default:
                break;
        }
        return General(requestChecksum);
    }

    void Send(std::vector<uint8_t> reply) {
        std::vector<uint8_t> out;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            out = m_junk;
            m_junk.clear();
            if (m_badChecksum) {
                reply.back() = static_cast<uint8_t>(reply.back() + 0x5A);
                m_badChecksum = false;
            }
            if (m_holdNext) {
                m_holdNext = false;
                m_held = out;
                m_held.insert(m_held.end(), reply.begin(), reply.end());
                return;
            }
            if (!m_held.empty()) {
                if (m_skipAfterHold > 0) {
                    --m_skipAfterHold;
                    return;
                }
                out.insert(out.begin(), m_held.begin(), m_held.end());
                m_held.clear();
            }
        }
        out.insert(out.end(), reply.begin(), reply.end());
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
    bool m_holdNext = false;
    bool m_holdQueries = false;
    bool m_releaseQueries = false;
    std::vector<std::vector<uint8_t>> m_heldQueries;
    int m_skipAfterHold = 0;
    std::vector<uint8_t> m_held;
    size_t m_silentAfter = 0;
    size_t m_loseNext = 0;
    bool m_badChecksum = false;
    std::vector<uint8_t> m_junk;
    std::string m_model = "CV390P-H.264205";
    bool m_answersModelQuery = true;
    bool m_queryAnyAddress = false;
    int m_tiltAnswersLeft = -1;
    bool m_answersPanQuery = true;
    bool m_answersZoomQuery = true;
    uint8_t m_configuration = 0x83;
    int m_pan = 0, m_tilt = 0, m_zoom = 0;
    uint32_t m_lastMotion = 0;
    int m_lastPreset = -1;
    int m_resets = 0;
    bool m_passThrough = false;
    bool m_stuck = false;
    std::chrono::milliseconds m_restart{0};
    std::chrono::steady_clock::time_point m_restartEnd{};
    std::vector<uint8_t> m_cameraData = {0, 9, 0xC3, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x09, 0};
    std::map<int, int> m_presets;
    int m_recording = -1;
    std::vector<PatternStep> m_recorded;
    std::map<int, std::vector<PatternStep>> m_patterns;
    std::map<int, char> m_screen;
    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<Request> m_requests;
    std::vector<std::pair<uint16_t, uint16_t>> m_extended;
};

}  // namespace pelcodtest
