#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include <thread>
#include "comm/TransportCallback.h"
#include "comm/TransportEthernet.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/LogEntry.h"
#include "core/TickTimer.h"
#include "core/WorkerThread.h"
#include "support/LogCapture.h"
#include "TransportTestSupport.h"

using namespace linktest;

namespace {

// A port on loopback that nobody listens on.
int ClosedUdpPort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    const int port = LocalPort(s);
    close(s);
    return port;
}

// Waits (up to 10 s of real time) for a log line that contains the text; its clock tick.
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

class TransportUdpPeer : public ::testing::Test {
protected:
    void TearDown() override { ZRN_Clock::Reset(); }

    // A link to the responder with the response time-out in clock milliseconds.
    // The time-out is long where no test of it is meant: an answer that a loaded machine delays
    // is not a try that timed out.
    ZRN_TransportEthernet* Link(int port, uint32_t timeoutMs = 5000) {
        m_camera.m_params.SetResponseTimeout(timeoutMs);
        return m_camera.Link<ZRN_TransportEthernet>(LoopbackAddress(port));
    }
    Outcome Exchange(uint8_t value, int32_t tries = 3) {
        m_camera.Start(m_camera.Send(value, tries));
        Outcome o;
        EXPECT_TRUE(m_camera.WaitDone(o));
        return o;
    }

    LogCapture m_log;
    LinkCamera m_camera;
};

TEST_F(TransportUdpPeer, AnsweredRequestCompletesWithTheResponseAndItsAddress) {
    UdpResponder responder(&UdpResponder::Increment);
    ZRN_TransportEthernet* t = Link(responder.Port());
    const Outcome o = Exchange(41);
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.valueStatus, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 42u);
    EXPECT_EQ(o.tries, 1);
    EXPECT_EQ(o.responseAddress, L"127.0.0.1:" + std::to_wstring(responder.Port()));
    EXPECT_EQ(responder.Received(), 1);
    EXPECT_TRUE(t->IsConnected());
    EXPECT_EQ(t->GetMessagesSent(), 1u);
    EXPECT_EQ(t->GetResponsesReceived(), 1u);
    EXPECT_EQ(m_log.Count(L"Transport - Opened socket to camera at 127.0.0.1:"), 1u);
}

TEST_F(TransportUdpPeer, SilentListenerGetsThreeSendsAndTheRequestTimesOut) {
    UdpResponder silent([](const std::string&, const sockaddr_in&) { return std::vector<std::string>{}; });
    Link(silent.Port(), 200);
    const Outcome o = Exchange(1);
    EXPECT_EQ(o.status, ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(o.tries, 3);
    EXPECT_EQ(silent.Received(), 3);
    EXPECT_EQ(m_log.Count(L"Resending Message.  "), 2u);
}

TEST_F(TransportUdpPeer, ClosedPortTimesOutAtOnceWithoutWaitingOutTheTimeOut) {
    // Three sends at 20 s each would take a minute; the unreachable port answers each at once.
    Link(ClosedUdpPort(), 20000);
    const ZRN_TickTimer timer;
    const Outcome o = Exchange(1);
    EXPECT_EQ(o.status, ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(o.tries, 3);
    EXPECT_LT(timer.ElapsedMilliseconds(), 10000u);
    EXPECT_EQ(m_log.Count(L"The remote device is not listening on the specified port"), 3u);
}

TEST_F(TransportUdpPeer, EmptyDatagramIsDataAndTheLinkStaysOpen) {
    UdpResponder responder([](const std::string& request, const sockaddr_in& from) {
        std::vector<std::string> out{std::string()};
        for (auto& d : UdpResponder::Increment(request, from)) out.push_back(d);
        return out;
    });
    ZRN_TransportEthernet* t = Link(responder.Port());
    const Outcome o = Exchange(9);
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 10u);
    EXPECT_EQ(o.tries, 1);
    EXPECT_TRUE(t->IsConnected());
    EXPECT_EQ(m_log.Count(L"gracefully closed"), 0u);
}

// A UDP socket on loopback bound to the given host address and any port.
int BoundUdpSocket(const char* host) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, host, &a.sin_addr);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    return s;
}

// Devices behind serial-to-network servers answer from another port of the camera's host: the
// answer is taken, and the response's address is the sender's.
TEST_F(TransportUdpPeer, AnswerFromAnotherPortOfTheCamerasHostIsTaken) {
    const int other = BoundUdpSocket("127.0.0.1");
    const int otherPort = LocalPort(other);
    {
        UdpResponder responder([other](const std::string& request, const sockaddr_in& from) {
            for (const std::string& d : UdpResponder::Increment(request, from))
                sendto(other, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof(from));
            return std::vector<std::string>{};
        });
        Link(responder.Port());
        const Outcome o = Exchange(5);
        EXPECT_EQ(o.status, ZRN_STATUS_OK);
        EXPECT_EQ(o.value, 6u);
        EXPECT_EQ(o.tries, 1);
        EXPECT_EQ(o.responseAddress, L"127.0.0.1:" + std::to_wstring(otherPort));
    }
    close(other);
}

// A datagram from another host is dropped with a log line, and the camera's answer still counts.
TEST_F(TransportUdpPeer, DatagramFromAnotherHostIsDroppedWithALogLine) {
    const int stranger = BoundUdpSocket("127.0.0.2");
    {
        UdpResponder responder([stranger](const std::string& request, const sockaddr_in& from) {
            // Another host answers first, with a valid frame.
            const std::string fake = FrameCodec::Frame(static_cast<uint8_t>(request[1]), 99);
            sendto(stranger, fake.data(), fake.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof(from));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return UdpResponder::Increment(request, from);
        });
        ZRN_TransportEthernet* t = Link(responder.Port());
        const Outcome o = Exchange(5);
        EXPECT_EQ(o.status, ZRN_STATUS_OK);
        EXPECT_EQ(o.value, 6u);
        EXPECT_EQ(o.tries, 1);
        EXPECT_EQ(o.responseAddress, L"127.0.0.1:" + std::to_wstring(responder.Port()));
        EXPECT_EQ(m_log.Count(L"Transport - Ignoring 4 bytes from 127.0.0.2:" + std::to_wstring(LocalPort(stranger)) +
                              L", which is not the camera at 127.0.0.1:" + std::to_wstring(responder.Port())),
                  1u);
        EXPECT_TRUE(t->IsConnected());
    }
    close(stranger);
}

TEST_F(TransportUdpPeer, BadFrameDropsOneByteAndReadingGoesOn) {
    UdpResponder responder([](const std::string& request, const sockaddr_in&) {
        std::string bad = FrameCodec::Frame(static_cast<uint8_t>(request[1]), 2);
        bad[3] = 0;  // wrong checksum
        return std::vector<std::string>{bad + FrameCodec::Frame(static_cast<uint8_t>(request[1]), 7)};
    });
    Link(responder.Port());
    const Outcome o = Exchange(1, 1);
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 7u);
    EXPECT_EQ(m_log.Count(L"Throwing away buffer of 1 characters.  \" A5\""), 1u);
}

TEST_F(TransportUdpPeer, GapTimeOutParsesAPartialFrame) {
    UdpResponder responder([](const std::string& request, const sockaddr_in&) {
        return std::vector<std::string>{FrameCodec::Frame(static_cast<uint8_t>(request[1]), 3).substr(0, 2)};
    });
    Link(responder.Port(), 5000);
    FrameCodec* m = m_camera.Send(1, 1);
    m->SetGapTimeout(50);
    m_camera.Start(m);
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 0x102u);
    EXPECT_EQ(m_log.Count(L"Transport - Processing 2 bytes because of gap timeout"), 1u);
}

TEST_F(TransportUdpPeer, OverflowThrowsAwayTheStoredBytesAndKeepsTheNewOnes) {
    UdpResponder responder([](const std::string&, const sockaddr_in&) {
        return std::vector<std::string>{std::string(1, '\xA5') + std::string(3999, '\x01'), std::string(1, '\xA5') + std::string(199, '\x02')};
    });
    Link(responder.Port(), 300);
    FrameCodec* m = m_camera.Send(1, 1);
    m->m_frameLength = 5000;  // never complete: the bytes stay held
    m_camera.Start(m);
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(m_log.Count(L"Input buffer overflow; throwing away 4000 stored bytes to process new message"), 1u);
    // The 200 new bytes stay until the time-out drops them.
    EXPECT_EQ(m_log.Count(L"Transport - Discarding 200 response bytes because of timeout"), 1u);
    EXPECT_EQ(m_log.Count(L"Throwing away buffer of 200 characters."), 1u);
}

TEST_F(TransportUdpPeer, SecondResponseThatNeverComesCompletesWithTheFirst) {
    UdpResponder responder(&UdpResponder::Increment);
    Link(responder.Port(), 200);
    FrameCodec* m = m_camera.Send(30);
    m->SetResponseCount(2);
    m_camera.Start(m);
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 31u);
    EXPECT_EQ(o.tries, 1);
    EXPECT_EQ(responder.Received(), 1);
}

TEST_F(TransportUdpPeer, FailedResponseCompletesAtOnceEvenWhenMoreResponsesWereExpected) {
    UdpResponder responder([](const std::string& request, const sockaddr_in&) {
        return std::vector<std::string>{FrameCodec::Frame(static_cast<uint8_t>(request[1]), FrameCodec::kCameraError)};
    });
    Link(responder.Port(), 2000);
    FrameCodec* m = m_camera.Send(1);
    m->SetResponseCount(2);
    m_camera.Start(m);
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_COM_CAMERA_RETURNED_ERROR);
    EXPECT_EQ(o.tries, 1);
    EXPECT_EQ(responder.Received(), 1);
}

TEST_F(TransportUdpPeer, SendGapHoldsAcrossTransports) {
    std::mutex mutex;
    std::vector<uint32_t> ticks;
    UdpResponder responder([&](const std::string& request, const sockaddr_in& from) {
        std::lock_guard<std::mutex> lock(mutex);
        ticks.push_back(ZRN_Clock::GetTickCount());
        return UdpResponder::Increment(request, from);
    });
    LinkCamera other;
    m_camera.m_params.SetSendGap(150);
    other.m_params.SetSendGap(150);
    other.m_params.SetResponseTimeout(1000);
    Link(responder.Port(), 1000);
    other.Link<ZRN_TransportEthernet>(LoopbackAddress(responder.Port()));
    FrameCodec* a = m_camera.Send(1);
    FrameCodec* b = other.Send(2);
    m_camera.Start(a);
    other.Start(b);
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    ASSERT_TRUE(other.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(ticks.size(), 2u);
    // The second send waited for the gap after the first, whichever link made it. Without the gap
    // both arrive within a few milliseconds; the margin is for the responder's own wake-ups, which
    // a loaded machine delays unevenly.
    EXPECT_GE(static_cast<int32_t>(ticks[1] - ticks[0]), 100);
}

TEST_F(TransportUdpPeer, StopCompletesTheMessageInFlightAndEveryQueuedOneWithShuttingDown) {
    UdpResponder silent([](const std::string&, const sockaddr_in&) { return std::vector<std::string>{}; });
    ZRN_TransportEthernet* t = Link(silent.Port(), 20000);
    FrameCodec* first = m_camera.Send(1);
    first->Start(0);
    // The first is being read when the others are queued behind it.
    for (int i = 0; i < 200 && silent.Received() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(silent.Received(), 1);
    for (uint8_t v = 2; v <= 4; ++v) ASSERT_EQ(t->Queue(m_camera.Send(v)), ZRN_STATUS_OK);
    ASSERT_EQ(t->Stop(), ZRN_STATUS_OK);
    for (int i = 0; i < 4; ++i) {
        Outcome o;
        ASSERT_TRUE(m_camera.WaitDone(o));
        EXPECT_EQ(o.status, ZRN_STATUS_SHUTTING_DOWN) << i;
    }
    EXPECT_EQ(m_log.Count(L"being cancelled by parent"), 3u);
    EXPECT_FALSE(t->IsConnected());
    // Once stopped, a queued message completes at once.
    EXPECT_EQ(t->Queue(m_camera.Send(5)), ZRN_STATUS_SHUTTING_DOWN);
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_SHUTTING_DOWN);
}

// A camera that can end the link of a finished message in its completion, as a search ends a
// link that found nothing: it stops the link's transport there and deletes it. Records whether
// each completion ran on the Worker and what the stop answered.
class LinkEndingCamera : public LinkCamera {
public:
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        if (!ZRN_WorkerThread::IsWorkerThread()) m_offWorker.fetch_add(1);
        ZRN_Transport* t = m_params.GetTransport();
        if (m_endLink.load() && t) {
            m_params.SetTransport(nullptr);
            m_stopStatus.store(t->Stop());
            delete t;
        }
        return LinkCamera::OnChildDone(child);
    }

    std::atomic<bool> m_endLink{false};
    std::atomic<int> m_offWorker{0};
    std::atomic<ZRN_Status> m_stopStatus{ZRN_STATUS_INTERNAL_ERROR};
};

// A finished message reaches its parent on the Worker, never on the thread of the link that read
// its answer, so that the parent may end that link in its completion: whether the request went
// out through the Worker or was queued straight on the link by another thread (which writes it
// itself while the link is idle).
TEST_F(TransportUdpPeer, CompletionRunsOnTheWorkerWhereItMayEndItsOwnLink) {
    for (const bool throughWorker : {true, false}) {
        SCOPED_TRACE(throughWorker ? "started through the Worker" : "queued on the link by the test");
        UdpResponder responder(&UdpResponder::Increment);
        LinkEndingCamera camera;
        camera.m_params.SetResponseTimeout(2000);
        ZRN_TransportEthernet* t = camera.Link<ZRN_TransportEthernet>(LoopbackAddress(responder.Port()));
        Outcome o;
        // The first exchange connects the link; the second one's completion ends it.
        for (const uint8_t value : {uint8_t{10}, uint8_t{20}}) {
            camera.m_endLink.store(value == 20);
            FrameCodec* m = camera.Send(value);
            if (throughWorker)
                camera.Start(m);
            else
                ASSERT_EQ(t->Queue(m), ZRN_STATUS_OK);
            ASSERT_TRUE(camera.WaitDone(o));
            EXPECT_EQ(o.status, ZRN_STATUS_OK);
            EXPECT_EQ(o.value, value + 1u);
        }
        EXPECT_EQ(camera.m_offWorker.load(), 0);
        EXPECT_EQ(camera.m_stopStatus.load(), ZRN_STATUS_OK);
        EXPECT_EQ(camera.m_params.GetTransport(), nullptr);
    }
}

// Records a link's traffic reports in order, with whether each ran on the transport's thread.
// The first write made off that thread can be held for a while, so that the answer arrives while
// the write is still going on.
class TrafficRecorder : public ZRN_TransportCallback {
public:
    void OnBytesSent(ZRN_Transport* t, uint32_t) override { Add(t, "bytes sent"); }
    void OnBytesReceived(ZRN_Transport* t, uint32_t) override { Add(t, "bytes received"); }
    void OnMessageSent(ZRN_Transport* t, uint32_t) override {
        Add(t, "message sent");
        if (!t->IsCurrentThread() && m_holdOffThreadWrite.exchange(false)) {
            // The peer has the request; its answer has time to come back before the write ends.
            for (int i = 0; i < 500 && m_responder->Received() < m_heldAfter; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Add(t, "write done");
    }
    void OnResponseReceived(ZRN_Transport* t, uint32_t) override { Add(t, "response received"); }
    void OnSendError(ZRN_Transport* t, ZRN_Status) override { Add(t, "send error"); }
    void OnReceiveError(ZRN_Transport* t, ZRN_Status) override { Add(t, "receive error"); }

    // Adds the recorder to a running link while its thread is paused, as the controller does.
    void Attach(ZRN_Transport* t) {
        t->SetPause(true);
        ASSERT_EQ(t->WaitForPaused(10000), ZRN_STATUS_OK);
        t->AddCallback(this);
        t->SetPause(false);
    }
    void HoldNextOffThreadWrite(const UdpResponder* responder) {
        m_responder = responder;
        m_heldAfter = responder->Received() + 1;
        m_holdOffThreadWrite.store(true);
    }
    // The reports since the last call, and whether each ran on the transport's thread.
    std::vector<std::pair<std::string, bool>> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_events, {});
    }

private:
    void Add(ZRN_Transport* t, const char* what) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.emplace_back(what, t->IsCurrentThread());
    }

    std::mutex m_mutex;
    std::vector<std::pair<std::string, bool>> m_events;
    std::atomic<bool> m_holdOffThreadWrite{false};
    const UdpResponder* m_responder = nullptr;
    int m_heldAfter = 0;
};

std::vector<std::string> Names(const std::vector<std::pair<std::string, bool>>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.first);
    return names;
}

// Waits long enough for a link's thread to be back in its idle wait after an exchange.
void LetTheLinkIdle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

// A request queued on an idle, connected link is written by the thread that queues it; the link's
// thread takes over from there. The wire, the tries, the time-outs and the reports stay those of
// a request the link's thread writes: an answered one completes at once, a silent peer gets three
// sends each waited out in full, whether the time-out ends within the thread's idle wait (short)
// or after it (long).
TEST_F(TransportUdpPeer, RequestQueuedOnAnIdleLinkKeepsItsTriesAndTimeOuts) {
    struct Case {
        const char* name;
        bool answered;
        uint32_t timeoutMs;
    };
    const Case cases[] = {{"answered", true, 1000}, {"silent, short time-out", false, 40},
                          {"silent, long time-out", false, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> requests{0};
        std::mutex mutex;
        std::vector<std::string> datagrams;
        UdpResponder responder([&](const std::string& request, const sockaddr_in& from) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                datagrams.push_back(request);
            }
            // The first request connects the link; the case decides about the second.
            if (requests.fetch_add(1) == 0 || c.answered) return UdpResponder::Increment(request, from);
            return std::vector<std::string>{};
        });
        TrafficRecorder traffic;
        LinkCamera camera;
        // The first request is answered: a loaded machine may take longer than the case's short
        // time-out to deliver that answer, and the request would go out again.
        camera.m_params.SetResponseTimeout(1000);
        ZRN_TransportEthernet* t = camera.Link<ZRN_TransportEthernet>(LoopbackAddress(responder.Port()));
        traffic.Attach(t);
        camera.Start(camera.Send(1));
        Outcome first;
        ASSERT_TRUE(camera.WaitDone(first));
        ASSERT_EQ(first.status, ZRN_STATUS_OK);
        camera.m_params.SetResponseTimeout(c.timeoutMs);
        const size_t resends = m_log.Count(L"Resending Message.  ");
        const auto onThread = traffic.Take();
        LetTheLinkIdle();

        const uint32_t started = ZRN_Clock::GetTickCount();
        camera.Start(camera.Send(7));
        Outcome o;
        ASSERT_TRUE(camera.WaitDone(o));
        const uint32_t elapsed = ZRN_Clock::GetTickCount() - started;
        const auto events = traffic.Take();
        ASSERT_FALSE(events.empty());
        EXPECT_FALSE(events.front().second) << "the first write ran on the link's thread";
        if (c.answered) {
            EXPECT_EQ(o.status, ZRN_STATUS_OK);
            EXPECT_EQ(o.value, 8u);
            EXPECT_EQ(o.tries, 1);
            EXPECT_EQ(responder.Received(), 2);
            // The same reports in the same order as the exchange the link's thread wrote.
            EXPECT_EQ(Names(events), Names(onThread));
        } else {
            EXPECT_EQ(o.status, ZRN_STATUS_TIME_OUT);
            EXPECT_EQ(o.tries, 3);
            EXPECT_EQ(responder.Received(), 4);
            EXPECT_EQ(m_log.Count(L"Resending Message.  ") - resends, 2u);
            // Each of the three sends waited its whole time-out.
            EXPECT_GE(elapsed, 3 * c.timeoutMs);
        }
        std::lock_guard<std::mutex> lock(mutex);
        ASSERT_GE(datagrams.size(), 2u);
        for (size_t i = 1; i < datagrams.size(); ++i) EXPECT_EQ(datagrams[i], FrameCodec::Frame(kFrameId, 7)) << i;
    }
}

// An answer that comes back while the queueing thread is still writing (its reports still
// running) is read only after the write has ended, and completes the request.
TEST_F(TransportUdpPeer, AnswerArrivingWhileTheRequestIsWrittenIsReadAfterTheWrite) {
    UdpResponder responder(&UdpResponder::Increment);
    ZRN_TransportEthernet* t = Link(responder.Port(), 1000);
    TrafficRecorder traffic;
    traffic.Attach(t);
    ASSERT_EQ(Exchange(1).status, ZRN_STATUS_OK);
    traffic.Take();
    LetTheLinkIdle();
    traffic.HoldNextOffThreadWrite(&responder);
    const Outcome o = Exchange(20);
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 21u);
    EXPECT_EQ(o.tries, 1);
    EXPECT_EQ(responder.Received(), 2);
    const std::vector<std::pair<std::string, bool>> expected = {{"bytes sent", false},
                                                                {"message sent", false},
                                                                {"write done", false},
                                                                {"bytes received", true},
                                                                {"response received", true}};
    EXPECT_EQ(traffic.Take(), expected);
    ASSERT_EQ(t->Stop(), ZRN_STATUS_OK);
}

TEST_F(TransportUdpPeer, IdleLinkClosesAfterSixSeconds) {
    UdpResponder responder(&UdpResponder::Increment);
    ZRN_TransportEthernet* t = Link(responder.Port());
    const uint32_t sent = ZRN_Clock::GetTickCount();
    ASSERT_EQ(Exchange(1).status, ZRN_STATUS_OK);
    ZRN_Clock::SetScale(100);
    uint32_t closed = 0;
    ASSERT_TRUE(WaitForLine(m_log, L"Transport - Idle timeout, disconnecting from camera", &closed));
    EXPECT_GE(static_cast<int32_t>(closed - sent), 6000);
    // The line comes just before the link closes.
    for (int i = 0; i < 1000 && t->IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(t->IsConnected());
}

}  // namespace
