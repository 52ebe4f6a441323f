/*
 * Exercises the serial transport over a pair of linked pseudo terminals: the transport opens one
 * end, and a responder thread in the test plays the camera on the other. Most of the tests send a
 * request through LinkCamera, wait for its Outcome, and then compare status, value, tries and
 * captured log lines; a few call the transport's own Open and ReadBytes directly. The pair must be
 * running before either end is opened. Responders count the frames they read, so a test can tell
 * that a request has reached the far end before it stops the transport or ends the pair.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include "comm/SerialLinkNames.h"
#include "comm/TransportCallback.h"
#include "comm/TransportSerial.h"
#include "core/Clock.h"
#include "core/LogEntry.h"
#include "core/TickTimer.h"
#include "platform/os/SerialPort.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"
#include "TransportTestSupport.h"

using namespace linktest;

namespace {

// Polls the log for an entry that contains the text, for 1000 rounds of 10 ms, so at least 10 s
// before it gives up with false. Each round starts again at entry 0, so a line written before the
// call is found too, and the earliest match supplies the tick. On failure the tick is left
// untouched.
bool WaitForLine(LogCapture& log, const std::wstring& part, uint32_t* tick = nullptr) {
    for (int i = 0; i < 1000; ++i) {
        const size_t n = log.Log().GetEntryCount();
        for (size_t k = 0; k < n; ++k) {
            ZRN_LogEntry e;
            // An entry that can't be fetched ends this round only; the next round asks for the
            // count again.
            if (log.Log().GetEntry(static_cast<int32_t>(k), e) != ZRN_STATUS_OK) break;
            if (e.m_text.find(part) != std::wstring::npos) {
                if (tick) *tick = e.m_tick.GetStart();
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The camera on the far end of the pair: reads 4-byte frames and answers each with value + 1.
class SerialResponder {
public:
    explicit SerialResponder(const std::string& path, bool answer = true) : m_answer(answer) {
        // O_NOCTTY keeps the pseudo terminal from becoming the controlling terminal of the test
        // process, and O_NONBLOCK keeps a read from hanging the thread when poll woke it without
        // data.
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: the thread uses the descriptor until it is joined, so closing it earlier
    // would pull it away from a running poll or read.
    ~SerialResponder() {
        m_stop.store(true);
        m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }
    int Frames() const { return m_frames.load(); }
    // Waits until the responder has read a whole frame; false when none came within 10 s.
    bool WaitForFrame() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_frames.load() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return m_frames.load() > 0;
    }

private:
    // Runs on the responder's thread. A poll waits at most 10 ms, so a stop request is noticed
    // soon, and 6000 rounds bound a silent run to about 60 s. If the open failed, poll ignores the
    // negative descriptor and times out, and the loop idles until it is stopped.
    void Serve() {
        std::string held;
        for (int i = 0; i < 6000 && !m_stop.load(); ++i) {
            struct pollfd p {m_fd, POLLIN, 0};
            if (poll(&p, 1, 10) != 1) continue;
            char buffer[256];
            const ssize_t n = read(m_fd, buffer, sizeof(buffer));
            if (n <= 0) continue;
            held.append(buffer, static_cast<size_t>(n));
            // A serial line is a byte stream, so a read may end inside a frame or hold several.
            // With 6 bytes held, one frame is taken and 2 bytes stay for the next read.
            while (held.size() >= 4) {
                const std::string frame = held.substr(0, 4);
                held.erase(0, 4);
                // Counted before the answer is written, and also when no answer is due, so a
                // silent responder still shows how often a request was sent.
                m_frames.fetch_add(1);
                if (!m_answer) continue;
                // Byte 1 of the request is passed back as it came and byte 2 is raised by one: a
                // request with value 20 is answered with 21. The cast wraps 255 to 0.
                const std::string answer = FrameCodec::Frame(static_cast<uint8_t>(frame[1]), static_cast<uint8_t>(frame[2] + 1));
                if (write(m_fd, answer.data(), answer.size()) < 0) return;
            }
        }
    }

    int m_fd = -1;
    bool m_answer;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_frames{0};
    std::thread m_thread;
};

// A far end that answers in order, one frame at a time: the answer to its first frame goes out
// late (after the delay, the frames that come meanwhile waiting on the line), or twice.
class InOrderResponder {
public:
    InOrderResponder(const std::string& path, int firstDelayMs, bool firstTwice)
        : m_firstDelayMs(firstDelayMs), m_firstTwice(firstTwice) {
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        m_thread = std::thread([this] { Serve(); });
    }
    ~InOrderResponder() {
        m_stop.store(true);
        m_thread.join();
        if (m_fd >= 0) close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }
    int Frames() const { return m_frames.load(); }

private:
    void Serve() {
        std::string held;
        // Unlike the loop of SerialResponder this one has no limit on its rounds; it ends when the
        // destructor sets the flag or a write fails.
        while (!m_stop.load()) {
            struct pollfd p {m_fd, POLLIN, 0};
            if (poll(&p, 1, 10) != 1) continue;
            char buffer[256];
            const ssize_t n = read(m_fd, buffer, sizeof(buffer));
            if (n <= 0) continue;
            held.append(buffer, static_cast<size_t>(n));
            while (held.size() >= 4) {
                const std::string frame = held.substr(0, 4);
                held.erase(0, 4);
                const bool first = m_frames.fetch_add(1) == 0;
                // Sleeping on the serving thread is what keeps the answers in order: frames that
                // arrive meanwhile are not read until the first answer is out.
                if (first && m_firstDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_firstDelayMs));
                std::string answer = FrameCodec::Frame(static_cast<uint8_t>(frame[1]), static_cast<uint8_t>(frame[2] + 1));
                // Both copies go out in one write of 8 bytes, so the second is on the line right
                // behind the first.
                if (first && m_firstTwice) answer += answer;
                if (write(m_fd, answer.data(), answer.size()) < 0) return;
            }
        }
    }

    int m_fd = -1;
    int m_firstDelayMs;
    bool m_firstTwice;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_frames{0};
    std::thread m_thread;
};

// Reads the port's settings on the transport's own thread, right after each frame went out.
class LineWatcher : public ZRN_TransportCallback {
public:
    // Takes a reference to the pointer, not its value, because the watcher is made before the
    // transport exists. The pointer must be set before the first frame goes out, since OnBytesSent
    // follows it.
    explicit LineWatcher(ZRN_TransportSerial*& transport) : m_transport(transport) {}
    void OnBytesSent(ZRN_Transport*, uint32_t) override {
        struct termios tio {};
        if (tcgetattr(m_transport->GetHandle(), &tio) == 0) {
            m_speed.store(cfgetospeed(&tio));
            m_twoStopBits.store((tio.c_cflag & CSTOPB) != 0);
        }
    }
    void OnBytesReceived(ZRN_Transport*, uint32_t) override {}
    void OnMessageSent(ZRN_Transport*, uint32_t) override {}
    void OnResponseReceived(ZRN_Transport*, uint32_t) override {}
    void OnSendError(ZRN_Transport*, ZRN_Status) override {}
    void OnReceiveError(ZRN_Transport*, ZRN_Status) override {}

    // Atomic because the transport's thread stores them while the test's thread reads them.
    std::atomic<speed_t> m_speed{0};
    std::atomic<bool> m_twoStopBits{false};

private:
    ZRN_TransportSerial*& m_transport;
};

// Builds an address with 8 data bits. The stop bits are a code, not a count: 1 is one stop bit, 3
// gives two, and 2 stands for one and a half, which Open refuses.
ZRN_Address SerialAddress(const std::wstring& path, int32_t baud, int32_t parity = 0, int32_t stopBits = 1) {
    ZRN_Address a;
    a.Parse(path);
    a.SetBaudRate(baud);
    a.SetByteSize(8);
    a.SetParity(parity);
    a.SetStopBits(stopBits);
    return a;
}

// Gives each test a fresh log, pty pair and camera. Members are destroyed in reverse order, so the
// camera goes first, while the pair and the log still exist.
class TransportSerialPeer : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_pair.Start()); }
    // The clock is shared by the whole process, so a scale set by one test would otherwise carry
    // over into the next.
    void TearDown() override { ZRN_Clock::Reset(); }

    // Sets the response time-out before the transport is linked, and returns the transport so that
    // a test can stop it or ask for its state.
    ZRN_TransportSerial* Link(int32_t baud, uint32_t timeoutMs = 1000) {
        m_camera.m_params.SetResponseTimeout(timeoutMs);
        return m_camera.Link<ZRN_TransportSerial>(SerialAddress(m_pair.WideA(), baud));
    }

    LogCapture m_log;
    SocatPtyPair m_pair;
    LinkCamera m_camera;
};

TEST_F(TransportSerialPeer, ResponderOnTheFarEndAnswers) {
    SerialResponder responder(m_pair.B());
    ASSERT_TRUE(responder.IsOpen());
    ZRN_TransportSerial* t = Link(9600);
    m_camera.Start(m_camera.Send(20));
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 21u);
    EXPECT_EQ(o.tries, 1);
    EXPECT_EQ(o.responseAddress, m_pair.WideA());
    EXPECT_TRUE(t->IsConnected());
    EXPECT_EQ(m_log.Count(L"Opened " + m_pair.WideA() + L" at 9600 baud to control the Camera"), 1u);
}

TEST_F(TransportSerialPeer, MessageAtAnotherBaudRateReopensThePortWithIt) {
    SerialResponder responder(m_pair.B());
    ZRN_TransportSerial* transport = nullptr;
    LineWatcher watcher(transport);
    m_camera.m_params.SetResponseTimeout(1000);
    // Set up by hand instead of through Link, because the watcher has to be registered before the
    // transport starts.
    transport = new ZRN_TransportSerial;
    ASSERT_EQ(transport->AddCallback(&watcher), ZRN_STATUS_OK);
    m_camera.m_params.SetAddress(SerialAddress(m_pair.WideA(), 4800));
    m_camera.m_params.SetTransport(transport);
    transport->Start();

    m_camera.Start(m_camera.Send(1));
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    ASSERT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(watcher.m_speed.load(), static_cast<speed_t>(B4800));
    EXPECT_FALSE(watcher.m_twoStopBits.load());

    FrameCodec* m = m_camera.Send(2);
    // The message carries its own address, which differs from the open port in speed and stop
    // bits. The transport must close the port and open it again with the new settings before it
    // sends.
    m->SetAddress(SerialAddress(m_pair.WideA(), 9600, 0, 3));
    m_camera.Start(m);
    ASSERT_TRUE(m_camera.WaitDone(o));
    ASSERT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 3u);
    EXPECT_EQ(watcher.m_speed.load(), static_cast<speed_t>(B9600));
    EXPECT_TRUE(watcher.m_twoStopBits.load());
    EXPECT_EQ(m_log.Count(L"Transport - Wrong address, disconnecting from camera"), 1u);
    EXPECT_EQ(m_log.Count(L"Disconnecting from Camera"), 1u);
    EXPECT_EQ(m_log.Count(L"at 9600 baud to control the Camera"), 1u);
}

// Drives the transport directly, with nothing writing at the far end. WaitForData reports ready
// even on a silent line, so the waiting is left to ReadBytes, which returns OK with a count of 0.
TEST_F(TransportSerialPeer, ReadOfASilentLineReturnsNothingAfterAboutOneHundredMilliseconds) {
    ZRN_TransportSerial t;
    ASSERT_EQ(t.Open(SerialAddress(m_pair.WideA(), 19200), nullptr), ZRN_STATUS_OK);
    bool ready = false;
    ASSERT_EQ(t.WaitForData(timeval{0, 5000000}, ready), ZRN_STATUS_OK);
    EXPECT_TRUE(ready);
    uint8_t buffer[64];
    // Goes in as the size of the buffer and comes back as the number of bytes read.
    uint32_t count = sizeof(buffer);
    ZRN_Address source;
    // Started after WaitForData, so it measures the read alone.
    const ZRN_TickTimer timer;
    EXPECT_EQ(t.ReadBytes(buffer, count, source), ZRN_STATUS_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_GE(timer.ElapsedMilliseconds(), 99u);
    EXPECT_EQ(t.Close(), ZRN_STATUS_OK);
}

// The far end reads but does not answer. Its count of 3 shows that the tries were really sent on
// the line, not just counted by the sender.
TEST_F(TransportSerialPeer, SilentCameraTimesOutAfterThreeSends) {
    SerialResponder silent(m_pair.B(), false);
    Link(9600, 300);
    m_camera.Start(m_camera.Send(5));
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(o.tries, 3);
    EXPECT_EQ(silent.Frames(), 3);
}

// Requests whose answers carry no mark of what they answer (paired by their order alone) on a
// far end that answers in order: the answer to the first request comes after its time-out, or
// twice. Neither the late answer nor the second copy is ever taken for the next request's: the
// line is drained until quiet before the first request goes again, and what the line holds is
// dropped before the next one goes out.
struct PairedByOrderCase {
    const char* name;
    int firstDelayMs;
    bool firstTwice;
    int32_t firstTries;
    const wchar_t* line;
};

class TransportSerialPairedPeer : public TransportSerialPeer, public ::testing::WithParamInterface<PairedByOrderCase> {};

// The values tell the answers apart: the first request, 1, is answered by 2 and the next, 10, by
// 11. A stale answer taken for the next request would show up as 2.
TEST_P(TransportSerialPairedPeer, NoAnswerIsTakenForTheNextRequests) {
    const PairedByOrderCase& c = GetParam();
    InOrderResponder far(m_pair.B(), c.firstDelayMs, c.firstTwice);
    ASSERT_TRUE(far.IsOpen());
    Link(9600, 1000);
    FrameCodec* first = m_camera.Send(1);
    first->m_pairedByOrder = true;
    m_camera.Start(first);
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(ZRN_STATUS_OK, o.status);
    EXPECT_EQ(2u, o.value);
    EXPECT_EQ(c.firstTries, o.tries);
    FrameCodec* next = m_camera.Send(10);
    next->m_pairedByOrder = true;
    m_camera.Start(next);
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(ZRN_STATUS_OK, o.status);
    EXPECT_EQ(11u, o.value);
    EXPECT_EQ(1, o.tries);
    EXPECT_EQ(1u, m_log.Count(c.line));
}

// In "Late" the time-out comes at 1000 ms and the answer at 1500 ms. The drain swallows it and
// waits for 1000 ms of quiet, so the request goes again at about 2500 ms and succeeds at try 2. In
// "Twice" the first 4 bytes complete the request at try 1, and the 4 of the second copy are
// dropped before the next request.
INSTANTIATE_TEST_SUITE_P(
    Answers, TransportSerialPairedPeer,
    ::testing::Values(
        PairedByOrderCase{"Late", 1500, false, 2, L"bytes after an unanswered request until the line was quiet for 1000 ms"},
        PairedByOrderCase{"Twice", 0, true, 1, L"Dropped 4 bytes that came before the request went out"}),
    [](const ::testing::TestParamInfo<PairedByOrderCase>& info) { return std::string(info.param.name); });

TEST_F(TransportSerialPeer, StopDuringAReadCompletesTheMessageWithShuttingDown) {
    SerialResponder silent(m_pair.B(), false);
    // The 20 s time-out is far longer than the test needs, so the message is still waiting for its
    // answer when Stop is called and can't end by a time-out first.
    ZRN_TransportSerial* t = Link(9600, 20000);
    m_camera.Start(m_camera.Send(5));
    // Stopping before the frame has arrived would test a stop during the open or the write, not
    // during the read.
    ASSERT_TRUE(silent.WaitForFrame());
    ASSERT_EQ(silent.Frames(), 1);
    ASSERT_EQ(t->Stop(), ZRN_STATUS_OK);
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    // Never success: no response came.
    EXPECT_EQ(o.status, ZRN_STATUS_SHUTTING_DOWN);
    EXPECT_FALSE(t->IsConnected());
}

// The pty pair ends while the port is open: the port hangs up. A message that waits for its
// answer then fails its read: the link lost, told as a port that cannot be opened, not a fault of
// the program, and the port is closed. The next message finds the port hung up before it goes
// out and opens it again, which fails, since the port is gone: told as a port that cannot be
// opened, with its likely cause.
struct LostPortCase {
    const char* name;
    bool whileReading;
    const wchar_t* failure;
    const wchar_t* likely;
};

class TransportSerialLostPeer : public TransportSerialPeer, public ::testing::WithParamInterface<LostPortCase> {};

TEST_P(TransportSerialLostPeer, EndsTheMessageAsALinkThatCannotBeOpened) {
    const LostPortCase& c = GetParam();
    // The far end stays silent in the reading case, so the message is still waiting when the pair
    // stops. In the other case it answers, so the first message completes and leaves the port open
    // and idle.
    SerialResponder far(m_pair.B(), !c.whileReading);
    ZRN_TransportSerial* t = Link(9600, 20000);
    m_camera.Start(m_camera.Send(5));
    Outcome o;
    if (c.whileReading) {
        ASSERT_TRUE(far.WaitForFrame());
        ASSERT_EQ(far.Frames(), 1);
        m_pair.Stop();
    } else {
        ASSERT_TRUE(m_camera.WaitDone(o));
        ASSERT_EQ(o.status, ZRN_STATUS_OK);
        m_pair.Stop();
        m_camera.Start(m_camera.Send(6));
    }
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_COM_OPEN_FAILED);
    // A lost port ends the message at its first try; it is not sent again.
    EXPECT_EQ(o.tries, 1);
    EXPECT_FALSE(t->IsConnected());
    EXPECT_EQ(m_log.Count(c.failure), 1u);
    EXPECT_EQ(m_log.Count(c.likely), 1u);
    EXPECT_EQ(m_log.Count(L"ZRN_STATUS_INTERNAL_ERROR at TransportSerial"), 0u);
}

// The two errors come from different calls: error 5 from reading a terminal whose other side is
// gone, error 2 from opening a path that no longer exists.
INSTANTIATE_TEST_SUITE_P(
    Ends, TransportSerialLostPeer,
    ::testing::Values(LostPortCase{"WhileReading", true, L"Serial message read failed with error 5 (Input/output error)",
                                   L"A likely cause is that the Serial port was removed or its other end closed."},
                      LostPortCase{"BeforeAWrite", false, L"failed with system error 2 (No such file or directory)",
                                   L"A likely cause is that the Serial port does not exist on your computer."}),
    [](const ::testing::TestParamInfo<LostPortCase>& info) { return std::string(info.param.name); });

// The far end of the pty pair ends while the port is idle and comes back under the same name (as
// an adapter plugged in again, or a terminal server's line restarted): the next request, of one
// try, finds the port hung up, opens it again and goes out on it, and is answered.
TEST_F(TransportSerialPeer, APortWhoseFarEndCameBackWhileIdleTakesTheNextRequest) {
    ZRN_TransportSerial* t = Link(9600, 2000);
    // Ten minutes, so that the idle time-out can't close the port first. A port closed that way
    // would be opened anew without the hang-up being noticed.
    t->SetIdleTimeout(600000);
    Outcome o;
    {
        // Lives only in this block, so its descriptor on the old pair is closed before the pair is
        // restarted. The second responder has to open the new one.
        SerialResponder far(m_pair.B());
        m_camera.Start(m_camera.Send(5));
        ASSERT_TRUE(m_camera.WaitDone(o));
        ASSERT_EQ(o.status, ZRN_STATUS_OK);
    }
    m_pair.Stop();
    ASSERT_TRUE(m_pair.Start());
    SerialResponder far(m_pair.B());
    ASSERT_TRUE(far.IsOpen());
    // With a single try allowed, a write into the dead port would fail the message, so success
    // shows that the port was opened again before the request went out.
    m_camera.Start(m_camera.Send(6, 1));
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 7u);
    EXPECT_EQ(o.tries, 1);
    EXPECT_EQ(m_log.Count(L"The serial port hung up while it was idle"), 1u);
    EXPECT_EQ(m_log.Count(L"at 9600 baud to control the Camera"), 2u);
}

TEST_F(TransportSerialPeer, IdlePortClosesAfterSixSeconds) {
    SerialResponder responder(m_pair.B());
    ZRN_TransportSerial* t = Link(9600);
    // Taken before the send, so the measured span covers the exchange as well as the idle time,
    // and 6000 is a lower bound.
    const uint32_t sent = ZRN_Clock::GetTickCount();
    m_camera.Start(m_camera.Send(1));
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    ASSERT_EQ(o.status, ZRN_STATUS_OK);
    // Changed only after the answer has arrived, so the exchange itself runs on the unscaled
    // clock.
    ZRN_Clock::SetScale(100);
    uint32_t closed = 0;
    ASSERT_TRUE(WaitForLine(m_log, L"Transport - Idle timeout, disconnecting from camera", &closed));
    // The unsigned difference stays right when the tick counter wraps. The signed cast makes a
    // tick before the start fail: a closing tick 100 below the start gives -100, where the
    // unsigned value 4294967196 would pass.
    EXPECT_GE(static_cast<int32_t>(closed - sent), 6000);
    // The line comes just before the link closes.
    for (int i = 0; i < 1000 && t->IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(t->IsConnected());
    EXPECT_EQ(m_log.Count(L"Disconnecting from Camera"), 1u);
}

// The holder keeps the port open until the end of the test, so the transport's Open meets a device
// that exists but is taken. The log must tell this apart from a missing port.
TEST_F(TransportSerialPeer, PortHeldByAnotherOpenerIsInUse) {
    ZRN_SerialPort holder;
    ASSERT_EQ(holder.Open(m_pair.WideA()), ZRN_STATUS_OK);
    ZRN_TransportSerial t;
    EXPECT_EQ(t.Open(SerialAddress(m_pair.WideA(), 9600), nullptr), ZRN_STATUS_COM_OPEN_FAILED);
    EXPECT_EQ(m_log.Count(L"A likely cause is that the Serial port is in use by another program."), 1u);
    EXPECT_EQ(m_log.Count(L"Can't open " + m_pair.WideA() + L" to control the Camera"), 1u);
    EXPECT_FALSE(t.IsConnected());
}

// Stop bit code 2 is refused as a bad parameter, not as a failed open, and the handle stays
// invalid.
TEST_F(TransportSerialPeer, OneAndAHalfStopBitsAreRefused) {
    ZRN_TransportSerial t;
    EXPECT_EQ(t.Open(SerialAddress(m_pair.WideA(), 9600, 0, 2), nullptr), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m_log.Count(L"1.5 stop bits are not supported by serial ports on this system"), 1u);
    EXPECT_EQ(m_log.Count(L"Can't open " + m_pair.WideA() + L" to control the Camera"), 1u);
    EXPECT_FALSE(t.IsConnected());
    EXPECT_EQ(t.GetHandle(), ZRN_SerialPort::INVALID_HANDLE);
}

TEST_F(TransportSerialPeer, ComNameOpensTheDevicePathOfTheSettingsMap) {
    SerialResponder responder(m_pair.B());
    // Maps COM7 to the near end of the pair, so a name with no device of its own leads to the same
    // line as in the other tests.
    ASSERT_EQ(ZRN_SerialLinkNames::Load(std::deque<std::wstring>{L"COM7=" + m_pair.WideA()}), ZRN_STATUS_OK);
    m_camera.m_params.SetResponseTimeout(1000);
    m_camera.Link<ZRN_TransportSerial>(SerialAddress(L"COM7", 9600));
    m_camera.Start(m_camera.Send(40));
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    // The names are loaded through a static call and not kept in the fixture, so an empty list is
    // loaded once the message is done.
    ZRN_SerialLinkNames::Load(std::deque<std::wstring>{});
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 41u);
    // The outcome and the log show the name that was asked for, not the device path behind it.
    EXPECT_EQ(o.responseAddress, L"COM7");
    EXPECT_EQ(m_log.Count(L"Opened COM7 at 9600 baud to control the Camera"), 1u);
}

}  // namespace

// No peer needed: the port does not exist.
TEST(TransportSerial, MissingPortFailsWithTheLikelyCause) {
    // Declared before the transport, so it captures from the start and is destroyed after it.
    LogCapture log;
    ZRN_TransportSerial t;
    ZRN_Address a = SerialAddress(L"COM9", 9600);
    EXPECT_EQ(t.Open(a, nullptr), ZRN_STATUS_COM_OPEN_FAILED);
    EXPECT_EQ(log.Count(L"Serial link COM9 has no device path in the settings"), 1u);
    EXPECT_EQ(log.Count(L"Opening COM9 failed with system error"), 1u);
    EXPECT_EQ(log.Count(L"A likely cause is that the Serial port does not exist on your computer."), 1u);
    EXPECT_EQ(log.Count(L"Can't open COM9 to control the Camera"), 1u);
}
