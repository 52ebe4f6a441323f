#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include "comm/TransportCallback.h"
#include "comm/TransportEthernetTcp.h"
#include "core/Clock.h"
#include "core/LogEntry.h"
#include "core/TickTimer.h"
#include "support/LogCapture.h"
#include "support/LoopbackConnections.h"
#include "support/PeerProcess.h"
#include "TransportTestSupport.h"

using namespace linktest;

namespace {

// The loopback address with the given port (0: a free one, chosen at bind).
sockaddr_in Loopback(int port = 0) {
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    return a;
}

// A TCP socket listening on a free loopback port.
int ListenOnLoopback(int backlog) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback();
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(s, backlog);
    return s;
}

// A loopback port that was free a moment ago.
int FreeTcpPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback();
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    const int port = LocalPort(s);
    close(s);
    return port;
}

bool CanConnect(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(port);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(s);
    return ok;
}

// A listener whose accept queue is full: further connections are never answered, so a connect
// to it stays in progress.
class FullListener {
public:
    FullListener() {
        m_socket = ListenOnLoopback(0);
        m_port = LocalPort(m_socket);
        sockaddr_in a = Loopback(m_port);
        for (int i = 0; i < 3; ++i) {
            int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(c, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            m_fillers.push_back(c);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~FullListener() {
        for (int c : m_fillers) close(c);
        close(m_socket);
    }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

bool WaitForLine(LogCapture& log, const std::wstring& part, uint32_t* tick = nullptr) {
    for (int i = 0; i < 1000; ++i) {
        const size_t n = log.Log().GetEntryCount();
        for (size_t k = 0; k < n; ++k) {
            ZRN_LogEntry e;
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

// Polls the condition until it holds, for at most 10 s.
bool WaitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 5000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return condition();
}

class SendErrors : public ZRN_TransportCallback {
public:
    void OnBytesSent(ZRN_Transport*, uint32_t) override {}
    void OnBytesReceived(ZRN_Transport*, uint32_t) override {}
    void OnMessageSent(ZRN_Transport*, uint32_t) override {}
    void OnResponseReceived(ZRN_Transport*, uint32_t) override {}
    void OnSendError(ZRN_Transport*, ZRN_Status status) override { m_last.store(status); }
    void OnReceiveError(ZRN_Transport*, ZRN_Status) override {}
    std::atomic<ZRN_Status> m_last{ZRN_STATUS_OK};
};

class TransportTcpPeer : public ::testing::Test {
protected:
    void TearDown() override { ZRN_Clock::Reset(); }

    ZRN_TransportEthernetTcp* Link(int port, uint32_t timeoutMs = 2000) {
        m_camera.m_params.SetResponseTimeout(timeoutMs);
        return m_camera.Link<ZRN_TransportEthernetTcp>(LoopbackAddress(port));
    }
    // socat as the camera: it echoes every frame, which answers the request with its own value.
    bool StartEchoPeer(int& port) {
        port = FreeTcpPort();
        if (!m_peer.Start({"socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork", "EXEC:cat"}))
            return false;
        for (int i = 0; i < 500; ++i) {
            if (CanConnect(port)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // The request goes to the peer on the port, which answers only on its second connection: the
    // answer comes at the second try, over the second connection.
    void ExpectAnsweredOnTheSecondConnection(int port, uint32_t value) {
        Link(port, 5000);
        m_camera.Start(m_camera.Send(value));
        Outcome o;
        ASSERT_TRUE(m_camera.WaitDone(o));
        EXPECT_EQ(o.status, ZRN_STATUS_OK);
        EXPECT_EQ(o.value, value);
        EXPECT_EQ(o.tries, 2);
        EXPECT_EQ(m_log.Count(L"Transport - Connected socket to camera at"), 2u);
    }

    LogCapture m_log;
    PeerProcess m_peer;
    LinkCamera m_camera;
};

TEST_F(TransportTcpPeer, AnsweringPeerCompletesTheRequestOnOneConnection) {
    int port = 0;
    ASSERT_TRUE(StartEchoPeer(port));
    ZRN_TransportEthernetTcp* t = Link(port);
    EXPECT_EQ(t->GetIdleTimeout(), 60000u);
    for (uint8_t v : {17, 18}) {
        m_camera.Start(m_camera.Send(v));
        Outcome o;
        ASSERT_TRUE(m_camera.WaitDone(o));
        EXPECT_EQ(o.status, ZRN_STATUS_OK);
        EXPECT_EQ(o.value, v);
        EXPECT_EQ(o.tries, 1);
        EXPECT_EQ(o.responseAddress, L"127.0.0.1:" + std::to_wstring(port));
    }
    EXPECT_TRUE(t->IsConnected());
    EXPECT_EQ(m_log.Count(L"Transport - Connected socket to camera at 127.0.0.1:" + std::to_wstring(port)), 1u);
}

// Nobody listens on the camera's port: the camera does not answer. Each try connects anew and is
// refused; the message ends as one that was never answered, and the callbacks hear of each
// refusal as a send that failed so.
TEST_F(TransportTcpPeer, RefusedConnectIsACameraThatDoesNotAnswer) {
    SendErrors errors;
    m_camera.m_params.SetResponseTimeout(2000);
    auto* t = new ZRN_TransportEthernetTcp;
    ASSERT_EQ(t->AddCallback(&errors), ZRN_STATUS_OK);
    m_camera.m_params.SetAddress(LoopbackAddress(FreeTcpPort()));
    m_camera.m_params.SetTransport(t);
    t->Start();
    m_camera.Start(m_camera.Send(1));
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(o.tries, 3);
    EXPECT_EQ(errors.m_last.load(), ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(m_log.Count(L"Socket connect failed"), 3u);
    EXPECT_EQ(m_log.Count(L"Transport - Failed to open socket to camera at 127.0.0.1:"), 3u);
    EXPECT_EQ(m_log.Count(L"ZRN_STATUS_SOCKET_OPEN_FAILED"), 0u);
    t->Stop();
}

TEST_F(TransportTcpPeer, CancelDuringConnectEndsWithinOneSlice) {
    FullListener listener;
    Link(listener.Port(), 60000);
    m_camera.Start(m_camera.Send(1));
    ASSERT_TRUE(WaitForLine(m_log, L"Transport - Connecting to Camera on"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const ZRN_TickTimer cancelled;
    m_camera.CancelChildren();
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    // Noticed at a slice of the connect wait (500 ms), not at the end of the 60 s that an
    // unnoticed cancel takes: how soon after the slice the completion is handed over is the
    // machine's, so the bound is half the connect wait.
    EXPECT_LT(cancelled.ElapsedMilliseconds(), 30000u);
    EXPECT_EQ(o.status, ZRN_STATUS_ABORT);
    EXPECT_EQ(m_log.Count(L"Socket connect aborted"), 1u);
}

TEST_F(TransportTcpPeer, ConnectThatIsNeverAnsweredTimesOutAndReportsASendError) {
    FullListener listener;
    SendErrors errors;
    m_camera.m_params.SetResponseTimeout(1000);
    m_camera.m_params.SetExtraTime(500);
    auto* t = new ZRN_TransportEthernetTcp;
    ASSERT_EQ(t->AddCallback(&errors), ZRN_STATUS_OK);
    EXPECT_EQ(t->AddCallback(&errors), ZRN_STATUS_INVALID_CALL);
    m_camera.m_params.SetAddress(LoopbackAddress(listener.Port()));
    m_camera.m_params.SetTransport(t);
    t->Start();
    const uint32_t start = ZRN_Clock::GetTickCount();
    m_camera.Start(m_camera.Send(1, 1));
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(errors.m_last.load(), ZRN_STATUS_TIME_OUT);
    uint32_t timedOut = 0;
    ASSERT_TRUE(WaitForLine(m_log, L"Socket connect timeout", &timedOut));
    EXPECT_GE(static_cast<int32_t>(timedOut - start), 1500);
    t->Stop();
}

TEST_F(TransportTcpPeer, IdleConnectionClosesAfterSixtySeconds) {
    int port = 0;
    ASSERT_TRUE(StartEchoPeer(port));
    ZRN_TransportEthernetTcp* t = Link(port);
    const uint32_t sent = ZRN_Clock::GetTickCount();
    m_camera.Start(m_camera.Send(3));
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    ASSERT_EQ(o.status, ZRN_STATUS_OK);
    ZRN_Clock::SetScale(1000);
    uint32_t closed = 0;
    ASSERT_TRUE(WaitForLine(m_log, L"Transport - Idle timeout, disconnecting from camera", &closed));
    EXPECT_GE(static_cast<int32_t>(closed - sent), 60000);
    // The line comes just before the link closes.
    for (int i = 0; i < 1000 && t->IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(t->IsConnected());
}

// A peer on loopback that takes two connections one after the other. The first echoes the
// frames it is told to, then reads one more frame without answering it when told to, and closes
// (with a zero linger time, a reset, when told to); the second reads one frame, echoes it and
// closes once the link has closed its side.
struct FirstConnection {
    int echoed = 0;
    bool takesUnanswered = true;
    bool reset = false;
};

class TwoConnectionPeer {
public:
    explicit TwoConnectionPeer(FirstConnection first) {
        m_listener = ListenOnLoopback(4);
        m_port = LocalPort(m_listener);
        m_thread = std::thread([this, first] { Serve(first); });
    }
    ~TwoConnectionPeer() {
        m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }
    bool FirstClosed() const { return m_firstClosed.load(); }

private:
    static bool ReadFrame(int c, char (&frame)[4]) {
        struct pollfd q {c, POLLIN, 0};
        return poll(&q, 1, 10000) == 1 && recv(c, frame, sizeof(frame), MSG_WAITALL) == 4;
    }
    void Serve(FirstConnection first) {
        for (int round = 0; round < 2; ++round) {
            struct pollfd p {m_listener, POLLIN, 0};
            if (poll(&p, 1, 10000) != 1) return;
            int c = accept(m_listener, nullptr, nullptr);
            char frame[4];
            if (round == 1) {
                if (ReadFrame(c, frame)) send(c, frame, sizeof(frame), MSG_NOSIGNAL);
                struct pollfd r {c, POLLIN, 0};
                poll(&r, 1, 10000);  // until the link closes its side
            } else {
                for (int n = 0; n < first.echoed && ReadFrame(c, frame); ++n) send(c, frame, sizeof(frame), MSG_NOSIGNAL);
                if (first.takesUnanswered) ReadFrame(c, frame);
                if (first.reset) {
                    const linger reset {1, 0};
                    setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
                }
            }
            close(c);
            if (round == 0) m_firstClosed.store(true);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_firstClosed{false};
    std::thread m_thread;
};

TEST_F(TransportTcpPeer, PeerThatClosesIsReconnectedForTheResend) {
    // A peer that takes one connection, reads the frame and closes without answering; the next
    // connection gets the echo.
    TwoConnectionPeer peer({});
    ExpectAnsweredOnTheSecondConnection(peer.Port(), 8);
    m_camera.m_params.GetTransport()->Stop();
}

// A peer that resets the connection instead of answering: the resend goes out on a new
// connection, not into the one that was reset (which would cost a try).
TEST_F(TransportTcpPeer, PeerThatResetsIsReconnectedForTheResend) {
    TwoConnectionPeer peer({0, true, true});
    ExpectAnsweredOnTheSecondConnection(peer.Port(), 9);
    EXPECT_EQ(m_log.Count(L"Socket send failed"), 0u);
    m_camera.m_params.GetTransport()->Stop();
}

// A connection made for the request that the peer closes without answering is a failure of that
// try: a request of one try fails by it, and is not sent again. The next request goes out on a
// new connection.
TEST_F(TransportTcpPeer, AConnectionMadeForTheRequestAndClosedFailsItsTry) {
    TwoConnectionPeer peer({});
    Link(peer.Port(), 5000);
    for (uint8_t v : {10, 11}) {
        m_camera.Start(m_camera.Send(v, 1));
        Outcome o;
        ASSERT_TRUE(m_camera.WaitDone(o));
        EXPECT_EQ(o.status, v == 10 ? ZRN_STATUS_TIME_OUT : ZRN_STATUS_OK) << int(v);
        EXPECT_EQ(o.tries, 1) << int(v);
    }
    EXPECT_EQ(m_log.Count(L"Transport - Connected socket to camera at"), 2u);
    EXPECT_EQ(m_log.Count(L"sending the request once more on a new connection"), 0u);
    m_camera.m_params.GetTransport()->Stop();
}

// A peer that answers and then closes its kept connection while the link is idle, with a close
// or a reset (cameras close idle connections as they please): the next request, of one try, goes
// out on a new connection and is answered; the closed connection costs it nothing. A peer that
// closes the kept connection as the request reaches it, before any byte of its answer, has not
// taken it either: the request goes out once more on a new connection, as a try not counted.
TEST_F(TransportTcpPeer, AKeptConnectionThePeerClosedGetsTheNextRequestOnANewConnection) {
    const struct {
        const char* name;
        FirstConnection first;
        bool closedWhileIdle;
        int tries;
    } cases[] = {
        {"closed while idle", {1, false, false}, true, 1},
        {"reset while idle", {1, false, true}, true, 1},
        {"closed as the request came", {1, true, false}, false, 2},
        {"reset as the request came", {1, true, true}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        TwoConnectionPeer peer(c.first);
        ZRN_TransportEthernetTcp* t = Link(peer.Port(), 5000);
        for (uint8_t v : {5, 6}) {
            m_camera.Start(m_camera.Send(v, 1));
            Outcome o;
            ASSERT_TRUE(m_camera.WaitDone(o));
            EXPECT_EQ(o.status, ZRN_STATUS_OK) << int(v);
            EXPECT_EQ(o.value, v);
            EXPECT_EQ(o.tries, v == 5 ? 1 : c.tries) << int(v);
            if (v == 5 && c.closedWhileIdle) {
                // The close has reached the link's end before the next request goes out.
                ASSERT_TRUE(WaitUntil([&] { return peer.FirstClosed(); }));
                ASSERT_TRUE(zrntest::WaitUntilNoConnectionEstablished(peer.Port()));
            }
        }
        EXPECT_EQ(m_log.Count(L"Transport - Connected socket to camera at"), 2u);
        EXPECT_EQ(m_log.Count(L"The camera closed the connection while it was idle"), c.closedWhileIdle ? 1u : 0u);
        EXPECT_EQ(m_log.Count(L"sending the request once more on a new connection"), c.closedWhileIdle ? 0u : 1u);
        EXPECT_EQ(m_log.Count(L"Socket send failed"), 0u);
        t->Stop();
        m_camera.m_params.SetTransport(nullptr);
        delete t;
    }
}

}  // namespace
