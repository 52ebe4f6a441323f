// The transport's failure paths: queuing after a stop request, a cancelled request at its
// time-out, a stop whose thread does not end, and the transport's own abort of its queue. Each
// case checks the status, the log line and what is left on the link.
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include "comm/TransportEthernet.h"
#include "core/Clock.h"
#include "core/Condition.h"
#include "support/LogCapture.h"
#include "TransportTestSupport.h"

using namespace linktest;

namespace {

// A request whose frame is built only once the test lets it: the link's thread waits inside it.
class HeldCodec : public FrameCodec {
public:
    ZRN_Status GenerateRawSendBuffer() override {
        Entered().Set();
        Gate().Wait(ZRN_INFINITE);
        return FrameCodec::GenerateRawSendBuffer();
    }
    // Both live as long as the process: the thread may still be inside when a test ends.
    static ZRN_Condition& Entered() {
        static ZRN_Condition* entered = new ZRN_Condition;
        return *entered;
    }
    static ZRN_Condition& Gate() {
        static ZRN_Condition* gate = new ZRN_Condition;
        return *gate;
    }
};

bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

class TransportFailurePeer : public ::testing::Test {
protected:
    void TearDown() override { ZRN_Clock::Reset(); }

    ZRN_TransportEthernet* Link(int port, uint32_t timeoutMs) {
        m_camera.m_params.SetResponseTimeout(timeoutMs);
        return m_camera.Link<ZRN_TransportEthernet>(LoopbackAddress(port));
    }
    HeldCodec* SendHeld(uint8_t value) {
        HeldCodec::Entered().Reset();
        HeldCodec::Gate().Reset();
        auto* m = new HeldCodec;
        m->SetRequest(&m_camera, kFrameId, 1, value);
        m->SetMaxTries(1);
        m_camera.AddChild(m);
        return m;
    }

    LogCapture m_log;
    LinkCamera m_camera;
};

TEST_F(TransportFailurePeer, AMessageQueuedAfterTheStopRequestCompletesAtOnceWithShuttingDown) {
    UdpResponder responder(&UdpResponder::Increment);
    ZRN_TransportEthernet* t = Link(responder.Port(), 300);
    ASSERT_EQ(t->SignalStop(), ZRN_STATUS_OK);
    EXPECT_EQ(t->Queue(m_camera.Send(1)), ZRN_STATUS_SHUTTING_DOWN);
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_SHUTTING_DOWN);
    EXPECT_EQ(o.tries, 0);
    // Nothing went out and nothing stays queued; the thread ends by itself.
    EXPECT_EQ(responder.Received(), 0);
    EXPECT_EQ(t->GetQueuedCount(), 0u);
    EXPECT_TRUE(WaitFor([&] { return m_log.Count(L"Thread Transport Exiting") == 1; }));
    EXPECT_FALSE(t->IsConnected());
}

TEST_F(TransportFailurePeer, ACancelledRequestIsNotResentAfterItsTimeOut) {
    UdpResponder silent([](const std::string&, const sockaddr_in&) { return std::vector<std::string>{}; });
    ZRN_TransportEthernet* t = Link(silent.Port(), 300);
    FrameCodec* m = m_camera.Send(1, 3);
    m_camera.Start(m);
    ASSERT_TRUE(WaitFor([&] { return silent.Received() == 1; }));
    m_camera.CancelChildren();
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(o.tries, 1);
    EXPECT_EQ(silent.Received(), 1);
    EXPECT_EQ(m_log.Count(L"Resending Message."), 0u);
    // The link stays open for the next request.
    EXPECT_TRUE(t->IsConnected());
    EXPECT_EQ(t->GetQueuedCount(), 0u);
}

TEST_F(TransportFailurePeer, AStopWhoseThreadDoesNotEndInTimeAnswersTimeOutAndLeavesTheLinkOpen) {
    UdpResponder responder(&UdpResponder::Increment);
    ZRN_TransportEthernet* t = Link(responder.Port(), 300);
    HeldCodec* held = SendHeld(1);
    m_camera.Start(held);
    ASSERT_EQ(HeldCodec::Entered().Wait(10000), ZRN_STATUS_OK);
    ASSERT_TRUE(t->IsConnected());
    // The 30 s of the stop's wait pass in a third of a second.
    ZRN_Clock::SetScale(100);
    const ZRN_TickTimer waited;
    EXPECT_EQ(t->Stop(), ZRN_STATUS_TIME_OUT);
    EXPECT_GE(waited.ElapsedMilliseconds(), 30000u);
    EXPECT_EQ(m_log.Count(L"ZRN_STATUS_TIME_OUT at Transport.cpp("), 1u);
    EXPECT_TRUE(t->IsConnected());
    ZRN_Clock::Reset();
    // Let go, the thread sends, finds the stop request instead of a reply and ends; a second stop
    // closes the link.
    HeldCodec::Gate().Set();
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_SHUTTING_DOWN);
    EXPECT_EQ(t->Stop(), ZRN_STATUS_OK);
    EXPECT_FALSE(t->IsConnected());
}

TEST_F(TransportFailurePeer, AbortQueuedCompletesEveryQueuedMessageWithAbortAndLeavesTheOneInFlight) {
    UdpResponder responder(&UdpResponder::Increment);
    ZRN_TransportEthernet* t = Link(responder.Port(), 300);
    HeldCodec* held = SendHeld(10);
    m_camera.Start(held);
    ASSERT_EQ(HeldCodec::Entered().Wait(10000), ZRN_STATUS_OK);
    for (uint8_t v = 20; v < 23; ++v) ASSERT_EQ(t->Queue(m_camera.Send(v)), ZRN_STATUS_OK);
    ASSERT_EQ(t->GetQueuedCount(), 3u);
    EXPECT_EQ(t->AbortQueued(), ZRN_STATUS_OK);
    EXPECT_EQ(t->GetQueuedCount(), 0u);
    for (int i = 0; i < 3; ++i) {
        Outcome o;
        ASSERT_TRUE(m_camera.WaitDone(o));
        EXPECT_EQ(o.status, ZRN_STATUS_ABORT) << i;
        EXPECT_EQ(o.tries, 0) << i;
    }
    // The abort itself logs nothing; each aborted message reports its status where its result is read.
    EXPECT_EQ(m_log.Count(L"ZRN_STATUS_ABORT at"), 3u);
    EXPECT_EQ(m_log.Count(L"ZRN_STATUS_ABORT at Message.cpp("), 3u);
    // The message in flight goes on and is answered; nothing else went out.
    HeldCodec::Gate().Set();
    Outcome o;
    ASSERT_TRUE(m_camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 11u);
    EXPECT_EQ(responder.Received(), 1);
    EXPECT_TRUE(t->IsConnected());
}

}  // namespace
