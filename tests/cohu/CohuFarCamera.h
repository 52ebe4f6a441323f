#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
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
// 0x06 and a reply frame of the same layout. Address 255 reaches every unit on the line.
//
// The camera keeps state: pan/tilt and zoom move towards their targets at set rates (and, when
// it is busy while moving, it takes no frame until it has arrived), presets remember positions,
// the latch bits toggle, tours are kept as their two blocks, a restart silences it for a while,
// pass-through makes it answer nothing until the block camera frame 81 00 FF, and a change to
// Pelco-D hands the line to whoever the test names. It keeps a temperature/pressure log and a
// real-time clock: "mL1" switches the log on, "mRTs" with twelve digits sets the clock and
// "mRTS" reads it, "mLSd" gives the first row of the log and "mL3" each next one, then the end
// marker "9999999999.9"; an empty log answers the empty marker "010101010111.1" at once. More units may share the line: they answer
// the address query and acknowledge any other command, and answers that several units give to
// one broadcast collide (their bytes interleave on the line).
//
// It serves a UDP socket on 127.0.0.1 or a serial device (one end of a pty pair); every knob and
// every reading goes through its lock.
class FarCamera {
public:
    using Clock = std::chrono::steady_clock;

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
    // More units on the line (their addresses).
    void SetOtherUnits(std::vector<uint8_t> addresses) { Locked([&] { m_otherUnits = std::move(addresses); }); }
    void SetSilent(bool silent) { Locked([&] { m_silent = silent; }); }
    // An answer that comes late: the next frame's answer is held back, the frames after it go
    // unanswered until skipped of them have come, and the held answer then goes out in front of
    // the answer to the frame after those, in one write (as a camera that was slow with one answer
    // sends it when it gets to it).
    void HoldNextAnswer(int skipped) {
        Locked([&] {
            m_holdNext = true;
            m_skipAfterHold = skipped;
        });
    }
    // The next command is refused.
    void SetRefuseNext() { Locked([&] { m_refuseNext = true; }); }
    // Bytes sent in front of the next answer.
    void SetJunkBeforeNextAnswer(std::vector<uint8_t> junk) { Locked([&] { m_junk = std::move(junk); }); }
    // Bytes sent right behind the next answer.
    void SetJunkAfterNextAnswer(std::vector<uint8_t> junk) { Locked([&] { m_junkAfter = std::move(junk); }); }
    // The next answer goes out in two writes (two datagrams on UDP), its first so many bytes and
    // 20 ms later the rest.
    void SetSplitNextAnswer(size_t firstBytes) { Locked([&] { m_splitAt = firstBytes; }); }
    // The next reply frame goes out with a checksum that is off by one.
    void SetBadChecksumOnNextReply() { Locked([&] { m_badChecksum = true; }); }
    // The next reply frame carries one more payload byte (with its own correct checksum).
    void SetLongerNextReply() { Locked([&] { m_longer = true; }); }
    // Commands that begin with one of these texts get no answer at all.
    void SetIgnored(std::vector<std::string> prefixes) { Locked([&] { m_ignored = std::move(prefixes); }); }
    // The next so many commands that begin with the text are carried out, but their answers are lost.
    void SetIgnoredTimes(const std::string& prefix, int times) { Locked([&] { m_ignoredTimes[prefix] = times; }); }
    // Position in tenths of a degree, as the camera reports it (where it is and where it goes).
    void SetPanTilt(int pan, int tilt) {
        Locked([&] {
            m_pan = m_panTarget = pan;
            m_tilt = m_tiltTarget = tilt;
        });
    }
    // The six characters of the zoom and focus reply that follow its "V" (three 4-bit digits
    // "0" to "?" each).
    void SetZoomFocus(const std::string& six) {
        Locked([&] {
            m_zoom = m_zoomTarget = Nibbles(six, 0);
            m_focus = Nibbles(six, 3);
        });
    }
    // How fast the camera moves: tenths of a degree and zoom steps (of 0 to 4095) per second;
    // 0 is at once.
    void SetMotionRates(double panTiltPerSecond, double zoomPerSecond) {
        Locked([&] {
            m_panTiltRate = panTiltPerSecond;
            m_zoomRate = zoomPerSecond;
        });
    }
    // While it moves the camera takes no frame; it answers them in their order once it stands.
    void SetBusyWhileMoving(bool busy) { Locked([&] { m_busyWhileMoving = busy; }); }
    // The five characters of the latch status that follow its "L".
    void SetLatchStatus(const std::string& five) { Locked([&] { m_latch = five; }); }
    // The 32 characters of the DSP status that follow its "cW".
    // The DSP status as given; until one is given, its home status (byte 16) tells the preset the
    // camera stands at ('I' for none), as a camera's does.
    void SetDspStatus(const std::string& thirtyTwo) {
        Locked([&] {
            m_dsp = thirtyTwo;
            m_dspGiven = true;
        });
    }
    // The 17 bytes of the camera data, sent as 34 hexadecimal digits.
    void SetCameraData(std::vector<uint8_t> block) { Locked([&] { m_cameraData = std::move(block); }); }
    // A preset's name (index from 0); the answer to a name query gives the index it was asked for,
    // or the index set here when one is given.
    void SetPresetName(int index, const std::string& name) { Locked([&] { m_names[index] = name; }); }
    void SetPresetNameAnswerIndex(int index) { Locked([&] { m_nameAnswerIndex = index; }); }
    // The text of the version reply (at most 25 characters).
    void SetModelText(const std::string& text) { Locked([&] { m_model = text; }); }
    // The text of the serial number reply (at most 7 characters; a shorter one goes unpadded).
    void SetSerialNumber(const std::string& text) { Locked([&] { m_serialNumber = text; }); }
    // The next answer to an address query addressed to this unit comes so late that it arrives
    // in place of the answer to the version query that follows.
    void SetLateAddressAnswer(bool late) { Locked([&] { m_lateAddress = late; }); }
    void SetPassThrough(bool on) { Locked([&] { m_passThrough = on; }); }
    // The block camera frame is acknowledged but leaves the camera in pass-through.
    void SetStuckInPassThrough(bool stuck) { Locked([&] { m_stuck = stuck; }); }
    // Image stabilization: mode 0 off or 1 on, frequency 0 (10 Hz) or 1 (5 Hz); other values
    // are sent as they are.
    void SetImageStabilization(int mode, int frequency) {
        Locked([&] {
            m_eisMode = mode;
            m_eisFrequency = frequency;
        });
    }
    // The tour replies name this tour (index from 0) whatever tour was asked for.
    void SetTourAnswerIndex(int tour) { Locked([&] { m_tourAnswerIndex = tour; }); }
    // A tour's two blocks of 32 characters.
    void SetTour(int tour, const std::string& presets, const std::string& dwells) {
        Locked([&] { m_tours[tour] = {presets, dwells}; });
    }
    // The rows of the temperature/pressure log (12 characters each as the camera sends them).
    void SetTemperatureLog(std::vector<std::string> rows) { Locked([&] { m_logRows = std::move(rows); }); }
    // After a reset or a settings reset the camera says nothing for this long.
    void SetRestartTime(std::chrono::milliseconds ms) { Locked([&] { m_restartTime = ms; }); }
    // After a settings reset the camera speaks Pelco-D.
    void SetFactoryProtocolPelcoD(bool pelcoD) { Locked([&] { m_factoryPelcoD = pelcoD; }); }
    // Called (on the camera's thread) when the camera starts to speak Pelco-D; from then on it
    // reads nothing more from the line.
    void SetPelcoDTakeover(std::function<void()> takeover) { Locked([&] { m_takeover = std::move(takeover); }); }

    // ----- Readings -----
    std::vector<std::vector<uint8_t>> Frames() { return Get(m_frames); }
    std::vector<Clock::time_point> FrameTimes() { return Get(m_frameTimes); }
    // The command text and data of each frame (between the address and the checksum); a frame
    // that is no Cohu frame as its bytes.
    std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const auto& f : Frames()) {
            if (f.size() >= 3 && f[0] == 0xF8)
                out.emplace_back(f.begin() + 2, f.end() - 1);
            else
                out.emplace_back(f.begin(), f.end());
        }
        return out;
    }
    // The address byte of each frame (0 for a frame that is no Cohu frame).
    std::vector<uint8_t> Addresses() {
        std::vector<uint8_t> out;
        for (const auto& f : Frames()) out.push_back(f.size() >= 3 && f[0] == 0xF8 ? f[1] : 0);
        return out;
    }
    void ClearReadings() {
        Locked([&] {
            m_frames.clear();
            m_frameTimes.clear();
        });
    }
    bool WaitFrames(size_t n, std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_frames.size() >= n; });
    }
    // Where the camera is (tenths of a degree) and its zoom (0 to 4095).
    int Pan() { return Rounded(Get(m_pan)); }
    int Tilt() { return Rounded(Get(m_tilt)); }
    int Zoom() { return Rounded(Get(m_zoom)); }
    std::string Latch() { return Get(m_latch); }
    bool PassThrough() { return Get(m_passThrough); }
    int Resets() { return Get(m_resets); }
    // The video format code last set (-1 none).
    int VideoFormatCode() { return Get(m_videoFormat); }
    // The two blocks of a tour (empty when never written).
    std::pair<std::string, std::string> Tour(int tour) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_tours.find(tour);
        return it == m_tours.end() ? std::pair<std::string, std::string>() : it->second;
    }
    bool SpeaksPelcoD() { return Get(m_speaksPelcoD); }
    // The twelve digits the clock was last set to (empty: never set); whether the log is on.
    std::string RealTimeClock() { return Get(m_clock); }
    bool LogOn() { return Get(m_logOn); }

    // The checksum byte of a frame held in bytes [0, end).
    static uint8_t Checksum(const std::vector<uint8_t>& frame, size_t end) {
        uint8_t x = 0;
        for (size_t i = 1; i < end; ++i) x ^= frame[i];
        return static_cast<uint8_t>(0x80 | (x & 0x0F));
    }

private:
    using Frame = std::vector<uint8_t>;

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
    static int Rounded(double v) { return static_cast<int>(std::lround(v)); }
    static double Nibbles(const std::string& text, size_t at) {
        int v = 0;
        for (size_t i = at; i < at + 3 && i < text.size(); ++i) v = v * 16 + ((text[i] - '0') & 0x0F);
        return v;
    }
    static std::string NibbleText(int v) {
        std::string s;
        for (int shift : {8, 4, 0}) s += static_cast<char>('0' + ((v >> shift) & 0x0F));
        return s;
    }
    static std::string Digits(int value, int width) {
        char text[16];
        if (value < 0)
            std::snprintf(text, sizeof(text), "-%0*d", width - 1, -value);
        else
            std::snprintf(text, sizeof(text), "%0*d", width, value);
        return text;
    }
    static Frame CohuFrame(uint8_t address, const std::string& body) {
        Frame f = {0xF8, address};
        f.insert(f.end(), body.begin(), body.end());
        f.push_back(Checksum(f, f.size()));
        return f;
    }
    // Preset codes: index + 16 up to 46, index + 49 from 47 on.
    static int PresetIndexOf(int code) { return code >= 96 ? code - 49 : code - 16; }
    static char PresetCodeOf(int index) { return static_cast<char>(index <= 46 ? index + 16 : index + 49); }
    static bool IsPresetCode(int code) { return (code >= 16 && code <= 62) || (code >= 96 && code <= 112); }

    void Serve() {
        std::vector<uint8_t> held;
        while (!m_stop) {
            TakeOverIfDue();
            if (m_handedOver) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            AnswerPendingIfStanding();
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

    // Whole frames from what arrived: the block camera frame 81 00 FF, or a start byte to the
    // first checksum-range byte after the address. Other bytes, and frames whose checksum is
    // wrong, are dropped.
    void TakeFrames(std::vector<uint8_t>& held) {
        for (;;) {
            if (m_handedOver) return;
            size_t start = 0;
            while (start < held.size() && held[start] != 0xF8 && held[start] != 0x81) ++start;
            held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(start));
            if (held.empty()) return;
            if (held[0] == 0x81) {
                if (held.size() < 3) return;
                if (held[1] != 0x00 || held[2] != 0xFF) {
                    held.erase(held.begin());
                    continue;
                }
                const Frame frame(held.begin(), held.begin() + 3);
                held.erase(held.begin(), held.begin() + 3);
                Record(frame);
                Take(frame);
                continue;
            }
            if (held.size() < 3) return;
            size_t end = 2;
            while (end < held.size() && (held[end] < 0x80 || held[end] > 0x8F)) ++end;
            if (end >= held.size()) return;
            const Frame frame(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(end) + 1);
            held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(end) + 1);
            if (Checksum(frame, frame.size() - 1) != frame.back()) continue;
            Record(frame);
            Take(frame);
        }
    }

    void Record(const Frame& frame) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(frame);
        m_frameTimes.push_back(Clock::now());
        m_changed.notify_all();
    }

    // Under the lock: the axes moved on to now.
    void Move() {
        const Clock::time_point now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - m_moved).count();
        m_moved = now;
        auto toward = [&](double& value, double target, double rate) {
            if (rate <= 0) {
                value = target;
                return;
            }
            const double step = rate * seconds;
            if (std::fabs(target - value) <= step) value = target;
            else value += target > value ? step : -step;
        };
        toward(m_pan, m_panTarget, m_panTiltRate);
        toward(m_tilt, m_tiltTarget, m_panTiltRate);
        toward(m_zoom, m_zoomTarget, m_zoomRate);
    }
    bool Moving() const { return m_pan != m_panTarget || m_tilt != m_tiltTarget || m_zoom != m_zoomTarget; }
    bool Restarting() const { return Clock::now() < m_restartEnd; }

    void TakeOverIfDue() {
        std::function<void()> takeover;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_pelcoDAfterRestart || Restarting()) return;
            m_pelcoDAfterRestart = false;
            m_speaksPelcoD = true;
            takeover = m_takeover;
        }
        if (takeover) {
            takeover();
            m_handedOver = true;
        }
    }

    void AnswerPendingIfStanding() {
        std::vector<Frame> pending;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Move();
            if (Moving() || m_pending.empty()) return;
            pending.swap(m_pending);
        }
        for (const Frame& f : pending) Take(f);
    }

    // One frame that the line carried: the answers of the units it reaches.
    void Take(const Frame& frame) {
        std::vector<uint8_t> out;
        size_t splitAt = 0;
        std::function<void()> takeover;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Move();
            if (m_silent || Restarting() || m_speaksPelcoD || m_speaksPelcoP) return;
            if (m_busyWhileMoving && Moving()) {
                m_pending.push_back(frame);
                return;
            }
            std::vector<Frame> answers;
            if (frame[0] == 0x81) {
                // The block camera frame ends pass-through.
                if (!m_passThrough) return;
                if (!m_stuck) m_passThrough = false;
                answers.push_back({0x06});
            } else {
                const uint8_t address = frame[1];
                const std::string command(frame.begin() + 2, frame.end() - 1);
                if ((address == m_address || address == 0xFF) && !m_passThrough) {
                    Frame a = Answer(address == 0xFF, command, takeover);
                    if (!a.empty()) answers.push_back(a);
                }
                for (uint8_t unit : m_otherUnits) {
                    if (address != unit && address != 0xFF) continue;
                    Frame a = {0x06};
                    if (command == "A?") {
                        const Frame reply = CohuFrame(unit, "A" + Digits(unit, 3));
                        a.insert(a.end(), reply.begin(), reply.end());
                    }
                    answers.push_back(a);
                }
            }
            if (answers.empty()) return;
            // Several units at once: their bytes interleave on the line.
            size_t longest = 0;
            for (const Frame& a : answers) longest = std::max(longest, a.size());
            out = m_junk;
            m_junk.clear();
            for (size_t i = 0; i < longest; ++i)
                for (const Frame& a : answers)
                    if (i < a.size()) out.push_back(a[i]);
            out.insert(out.end(), m_junkAfter.begin(), m_junkAfter.end());
            m_junkAfter.clear();
            splitAt = std::min(m_splitAt, out.size());
            m_splitAt = 0;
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
                out.insert(out.begin(), m_held.begin(), m_held.end());
                m_held.clear();
            }
        }
        if (takeover) {
            takeover();
            m_handedOver = true;
        }
        if (splitAt == 0) {
            Send(out);
            return;
        }
        Send(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(splitAt)));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Send(std::vector<uint8_t>(out.begin() + static_cast<std::ptrdiff_t>(splitAt), out.end()));
    }

    // Under the lock: the main unit's answer to one command (empty: none).
    Frame Answer(bool broadcast, const std::string& command, std::function<void()>& takeover) {
        if (m_refuseNext) {
            m_refuseNext = false;
            return {0x15};
        }
        for (const std::string& p : m_ignored)
            if (command.compare(0, p.size(), p) == 0) return {};
        for (auto& [prefix, times] : m_ignoredTimes) {
            if (times <= 0 || command.compare(0, prefix.size(), prefix) != 0) continue;
            --times;
            Apply(command, takeover);
            return {};
        }
        if (m_lateAddress && command == "A?" && !broadcast) {
            m_lateAddressHeld = true;
            return {};
        }
        Frame answer = {0x06};
        std::string body;
        if (m_lateAddressHeld && command == "RS") {
            // The late answer and the version reply collide: only the late one comes through.
            m_lateAddressHeld = m_lateAddress = false;
            body = "A" + Digits(m_address, 3);
        } else {
            Apply(command, takeover);
            body = Reply(command);
        }
        if (body.empty()) return answer;
        Frame reply = CohuFrame(m_address, body);
        if (m_longer) {
            reply.back() = '0';
            reply.push_back(Checksum(reply, reply.size()));
        }
        if (m_badChecksum) reply.back() = static_cast<uint8_t>(0x80 | ((reply.back() + 1) & 0x0F));
        m_longer = m_badChecksum = false;
        answer.insert(answer.end(), reply.begin(), reply.end());
        return answer;
    }

    // Under the lock: what a command changes.
    void Apply(const std::string& c, std::function<void()>& takeover) {
        auto starts = [&](const char* p) { return c.compare(0, std::char_traits<char>::length(p), p) == 0; };
        if (c.size() == 10 && starts("cp")) {
            m_panTarget = std::atoi(c.substr(2, 4).c_str());
            m_tiltTarget = std::atoi(c.substr(6, 4).c_str());
        } else if (c.size() == 7 && starts("v")) {
            m_zoomTarget = Nibbles(c, 1);
            m_focus = Nibbles(c, 4);
        } else if (c.size() == 2 && (c[0] == 'P' || c[0] == 'H') && IsPresetCode(static_cast<uint8_t>(c[1]))) {
            const int index = PresetIndexOf(static_cast<uint8_t>(c[1]));
            if (c[0] == 'P') {
                m_presets[index] = {m_pan, m_tilt, m_zoom};
                m_atPreset = index;
            } else if (m_presets.count(index)) {
                m_panTarget = m_presets[index].pan;
                m_tiltTarget = m_presets[index].tilt;
                m_zoomTarget = m_presets[index].zoom;
                m_atPreset = index;
            }
        } else if (c == "LP") {
            m_latch[0] = static_cast<char>(m_latch[0] ^ 0x02);
        } else if (c == "L3") {
            m_latch[2] = static_cast<char>(m_latch[2] ^ 0x04);
        } else if (c == "LL") {
            m_latch[0] = static_cast<char>(m_latch[0] ^ 0x04);
        } else if (c.size() == 36 && (starts("*TP") || starts("*TD"))) {
            auto& tour = m_tours[c[3] - '1'];
            if (tour.first.empty()) tour = {std::string(32, '\x10'), std::string(32, '\x10')};
            (c[2] == 'P' ? tour.first : tour.second) = c.substr(4, 32);
        } else if (c.size() == 5 && starts("*TS")) {
            m_tourRunning[c[3] - '1'] = c[4] == '1';
        } else if (c.size() == 3 && starts("cE") && c[2] >= '0' && c[2] <= '9') {
            m_eisMode = c[2] - '0';
        } else if (c.size() == 4 && starts("cEF") && c[3] >= '0' && c[3] <= '9') {
            m_eisFrequency = c[3] - '0';
        } else if (c.size() == 5 && starts("#WV") && c[3] != '?') {
            m_videoFormat = std::stoi(c.substr(3, 2), nullptr, 16);
        } else if (c == "Pu") {
            m_passThrough = true;
        } else if (c.size() == 3 && starts("cP") && c[2] != 'S' && c[2] != 's') {
            if (c[2] == '2') {
                m_speaksPelcoD = true;
                takeover = m_takeover;
            } else if (c[2] == '<') {
                m_speaksPelcoP = true;
            }
        } else if (c == "mL1") {
            m_logOn = true;
        } else if (c.size() == 16 && starts("mRTs")) {
            m_clock = c.substr(4);
        } else if (c == "mLSd") {
            m_logNext = 0;
        } else if (c == "rs" || c == "#WRSD") {
            ++m_resets;
            m_restartEnd = Clock::now() + m_restartTime;
            if (c == "#WRSD" && m_factoryPelcoD) m_pelcoDAfterRestart = true;
        }
    }

    // Under the lock: the body of the reply frame to a query, empty for a plain command.
    std::string Reply(const std::string& c) {
        auto starts = [&](const char* p) { return c.compare(0, std::char_traits<char>::length(p), p) == 0; };
        if (c == "A?") return "A" + Digits(m_address, 3);
        if (c == "RS") return "R" + m_model.substr(0, 25);
        if (c == "cPS") return "cP" + Digits(Rounded(m_pan), 4) + Digits(Rounded(m_tilt), 4);
        if (c == "L?") return "L" + m_latch;
        if (c == "V?") return "V" + NibbleText(Rounded(m_zoom)) + NibbleText(Rounded(m_focus));
        if (c == "H?") return std::string("H") + (m_atPreset >= 0 ? PresetCodeOf(m_atPreset) : 'I');
        if (c == "cDS") {
            std::string dsp = m_dsp;
            if (!m_dspGiven) dsp[16] = m_atPreset >= 0 ? PresetCodeOf(m_atPreset) : 'I';
            return "cW" + dsp;
        }
        if (c == "cES") return "cE" + std::to_string(m_eisMode);
        if (c == "cEFS") return "cEF" + std::to_string(m_eisFrequency);
        if (c == "cEPS") return "cEP0";
        if (c == "#WV?") return m_videoFormat < 0 ? "#WV01" : "#WV" + Hex(m_videoFormat, 2);
        if (c == "#WE?") return "#WE1";
        if (c == "#WG?") return "#WG20";
        if (c == "#WN?") return "#WN20";
        if (c == "ciS") return "ci800";
        if (c == "cWG") return "cWG8080";
        if (c == "cGS") return "cG(";
        if (c == "cWSDS") return "cWSD6";
        if (c == "cWSNS") return "cWSN6";
        if (c == "cWLS") return "cWL0";
        if (c == "mPS") return "mP12.3";
        if (c == "mTS") return "mT25";
        if (c == "mSs") return "mS" + m_serialNumber.substr(0, 7);
        if (c == "mL1") return "mL000000000001";
        if (c == "mRTS") return "mRT" + (m_clock.empty() ? std::string(12, '0') : m_clock);
        if (c == "mLSd" || c == "mL3") {
            if (m_logRows.empty()) return "mL010101010111.1";
            if (m_logNext < m_logRows.size()) return "mL" + m_logRows[m_logNext++];
            return "mL9999999999.9";
        }
        if (c == "#WX?") {
            std::string hex = "WX";
            for (uint8_t b : m_cameraData) hex += Hex(b, 2);
            return hex;
        }
        if (c.size() == 4 && (starts("*Tp") || starts("*Td"))) {
            const int tour = c[3] - '1';
            const int answered = m_tourAnswerIndex >= 0 ? m_tourAnswerIndex : tour;
            auto it = m_tours.find(tour);
            std::string block(32, '\x10');
            if (it != m_tours.end()) block = c[2] == 'p' ? it->second.first : it->second.second;
            return std::string(c[2] == 'p' ? "*TP" : "*TD") + static_cast<char>('1' + answered) + block;
        }
        if (c.size() == 5 && starts("cdS1")) {
            std::string text = "ID Line " + std::to_string(c[4] - '0');
            text.resize(24, ' ');
            return "dL" + c.substr(4, 1) + text;
        }
        if (c.size() == 4 && starts("cdS")) {
            const int index = PresetIndexOf(static_cast<uint8_t>(c[3]));
            const int answered = m_nameAnswerIndex >= 0 ? m_nameAnswerIndex : index;
            std::string name = m_names.count(index) ? m_names[index] : std::string();
            name.resize(24, ' ');
            return std::string("dP") + PresetCodeOf(answered) + name;
        }
        return {};
    }

    static std::string Hex(int value, int width) {
        char text[16];
        std::snprintf(text, sizeof(text), "%0*X", width, value);
        return text;
    }

    void Send(const std::vector<uint8_t>& out) {
        if (out.empty()) return;
        if (m_udp)
            sendto(m_fd, out.data(), out.size(), 0, reinterpret_cast<const sockaddr*>(&m_peer), sizeof(m_peer));
        else
            (void)!write(m_fd, out.data(), out.size());
    }

    struct Preset {
        double pan, tilt, zoom;
    };

    int m_fd = -1;
    bool m_udp = true;
    uint16_t m_port = 0;
    sockaddr_in m_peer{};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_handedOver{false};
    std::thread m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint8_t m_address = 1;
    std::vector<uint8_t> m_otherUnits;
    bool m_silent = false;
    bool m_holdNext = false;
    int m_skipAfterHold = 0;
    std::vector<uint8_t> m_held;
    bool m_refuseNext = false;
    bool m_badChecksum = false;
    bool m_longer = false;
    std::vector<uint8_t> m_junk;
    std::vector<uint8_t> m_junkAfter;
    size_t m_splitAt = 0;
    std::vector<std::string> m_ignored;
    std::map<std::string, int> m_ignoredTimes;
    double m_pan = 0, m_tilt = 0, m_panTarget = 0, m_tiltTarget = 0;
    double m_zoom = 0, m_zoomTarget = 0, m_focus = 0;
    double m_panTiltRate = 0, m_zoomRate = 0;
    Clock::time_point m_moved = Clock::now();
    bool m_busyWhileMoving = false;
    std::vector<Frame> m_pending;
    std::map<int, Preset> m_presets;
    int m_atPreset = -1;
    std::string m_latch = "00000";
    std::string m_dsp = std::string(32, '0');
    bool m_dspGiven = false;
    std::vector<uint8_t> m_cameraData = std::vector<uint8_t>(17, 0);
    std::map<int, std::string> m_names;
    int m_nameAnswerIndex = -1;
    std::string m_model = "CV390P-H.264 5.2.10";
    std::string m_serialNumber = "0001234";
    bool m_lateAddress = false;
    bool m_lateAddressHeld = false;
    bool m_passThrough = false;
    bool m_stuck = false;
    int m_eisMode = 0, m_eisFrequency = 0;
    int m_videoFormat = -1;
    std::map<int, std::pair<std::string, std::string>> m_tours;
    std::map<int, bool> m_tourRunning;
    int m_tourAnswerIndex = -1;
    int m_resets = 0;
    std::chrono::milliseconds m_restartTime{0};
    Clock::time_point m_restartEnd{};
    bool m_factoryPelcoD = false;
    bool m_pelcoDAfterRestart = false;
    bool m_speaksPelcoD = false;
    bool m_speaksPelcoP = false;
    std::function<void()> m_takeover;
    std::vector<std::string> m_logRows;
    size_t m_logNext = 0;
    bool m_logOn = false;
    std::string m_clock;
    std::vector<std::vector<uint8_t>> m_frames;
    std::vector<Clock::time_point> m_frameTimes;
};

}  // namespace cohutest
