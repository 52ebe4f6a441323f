// A parent that runs its link messages off the Worker (as the camera object does): a message it
// starts goes onto the link on the starting thread, and the link's thread tells it of the answer
// itself, while the Worker has nothing pending; otherwise, and after a stop request, the Worker
// carries both as for every other parent. Real UDP peers on loopback.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "comm/TransportCallback.h"
#include "comm/TransportEthernet.h"
#include "core/Condition.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "TransportTestSupport.h"

using namespace linktest;

namespace {

// Where a completion ran.
enum class CompletedOn { kLink, kWorker, kOther };

// A camera whose messages skip the Worker. Records where each completion ran; a completion can
// be held at a gate (the test's stand-in for a long dispatch) to meet a stop of the link.
class OffWorkerCamera : public LinkCamera {
public:
    // The link stops before the gate and the records go.
    ~OffWorkerCamera() override {
        if (ZRN_Transport* t = m_params.GetTransport()) t->Stop();
    }
    bool RunsChildrenOffTheWorker() const override { return m_offWorker; }

    ZRN_Status OnChildDone(ZRN_Message* child) override {
        ZRN_Transport* t = m_params.GetTransport();
        const CompletedOn where = t && t->IsCurrentThread()            ? CompletedOn::kLink
                                  : ZRN_WorkerThread::IsWorkerThread() ? CompletedOn::kWorker
                                                                       : CompletedOn::kOther;
        {
            std::lock_guard<std::mutex> lock(m_whereMutex);
            m_where.push_back(where);
        }
        if (m_holdNext.exchange(false)) {
            m_held.Set();
            m_gate.Wait(30000);
        }
        return LinkCamera::OnChildDone(child);
    }
    std::vector<CompletedOn> Where() {
        std::lock_guard<std::mutex> lock(m_whereMutex);
        return m_where;
    }

    bool m_offWorker = true;
    std::atomic<bool> m_holdNext{false};
    ZRN_Condition m_held;
    ZRN_Condition m_gate;

private:
    std::mutex m_whereMutex;
    std::vector<CompletedOn> m_where;
};

// A task that keeps the Worker busy until the test opens its gate.
class BlockingTask : public ZRN_Task {
public:
    BlockingTask(ZRN_Condition& running, ZRN_Condition& gate) : m_running(running), m_gate(gate) {}
    ZRN_Status Run() override {
        m_running.Set();
        return m_gate.Wait(30000);
    }

private:
    ZRN_Condition& m_running;
    ZRN_Condition& m_gate;
};

// The thread that wrote each request's bytes.
class WritingThreads : public ZRN_TransportCallback {
public:
    void OnBytesSent(ZRN_Transport*, uint32_t) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_writers.push_back(std::this_thread::get_id());
    }
    void OnBytesReceived(ZRN_Transport*, uint32_t) override {}
    void OnMessageSent(ZRN_Transport*, uint32_t) override {}
    void OnResponseReceived(ZRN_Transport*, uint32_t) override {}
    void OnSendError(ZRN_Transport*, ZRN_Status) override {}
    void OnReceiveError(ZRN_Transport*, ZRN_Status) override {}
    std::vector<std::thread::id> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_writers, {});
    }

private:
    std::mutex m_mutex;
    std::vector<std::thread::id> m_writers;
};

// Links the camera to the responder and connects the link with one exchange; the link's thread
// is then back in its idle wait.
ZRN_TransportEthernet* ConnectOffWorker(OffWorkerCamera& camera, int port) {
    camera.m_params.SetResponseTimeout(5000);
    ZRN_TransportEthernet* t = camera.Link<ZRN_TransportEthernet>(LoopbackAddress(port));
    EXPECT_TRUE(ConnectWithOneExchange(camera));
    return t;
}

// Adds the recorder to the running link while its thread is paused, then lets it idle again.
void AttachWriters(ZRN_Transport* t, WritingThreads& writers) {
    t->SetPause(true);
    ASSERT_EQ(t->WaitForPaused(10000), ZRN_STATUS_OK);
    t->AddCallback(&writers);
    t->SetPause(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

// Where a started request is written and where its answer reaches the parent: on the starting
// thread and on the link's thread for a parent that runs its messages off the Worker, through the
// Worker for any other parent. The answer is the same either way.
TEST(TransportOffWorkerPeer, StartAndCompletionSkipTheWorkerOnlyForSuchAParent) {
    struct Case {
        const char* name;
        bool offWorker;
        bool writtenByStarter;
        CompletedOn completedOn;
    };
    const Case cases[] = {
        {"parent off the Worker", true, true, CompletedOn::kLink},
        {"other parent", false, false, CompletedOn::kWorker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UdpResponder responder(&UdpResponder::Increment);
        OffWorkerCamera camera;
        camera.m_offWorker = c.offWorker;
        ZRN_TransportEthernet* t = ConnectOffWorker(camera, responder.Port());
        WritingThreads writers;
        AttachWriters(t, writers);
        camera.Start(camera.Send(40));
        Outcome o;
        ASSERT_TRUE(camera.WaitDone(o));
        EXPECT_EQ(o.status, ZRN_STATUS_OK);
        EXPECT_EQ(o.value, 41u);
        EXPECT_EQ(o.tries, 1);
        const std::vector<std::thread::id> written = writers.Take();
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0] == std::this_thread::get_id(), c.writtenByStarter);
        EXPECT_EQ(camera.Where().back(), c.completedOn);
        ASSERT_EQ(t->Stop(), ZRN_STATUS_OK);
    }
}

// While the Worker is busy, a parent's messages take the Worker as every other parent's: one
// started then waits for its run there, and the answer of one already on the link waits there
// to be reported, behind what was posted before it.
TEST(TransportOffWorkerPeer, ABusyWorkerCarriesStartsAndCompletionsInTheirOrder) {
    UdpResponder responder(&UdpResponder::Increment);
    OffWorkerCamera camera;
    ZRN_TransportEthernet* t = ConnectOffWorker(camera, responder.Port());
    WritingThreads writers;
    AttachWriters(t, writers);
    ZRN_Condition running, gate;
    ZRN_WorkerThread::Post(new BlockingTask(running, gate));
    ASSERT_EQ(running.Wait(10000), ZRN_STATUS_OK);

    camera.Start(camera.Send(50));
    const uint32_t answers = t->GetResponsesReceived();
    ASSERT_EQ(t->Queue(camera.Send(60)), ZRN_STATUS_OK);
    for (int i = 0; i < 1000 && t->GetResponsesReceived() == answers; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(t->GetResponsesReceived(), answers + 1) << "the queued request was not answered";
    // Neither reached the parent, and the started one is not on the link yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(camera.Where().size(), 1u);
    EXPECT_EQ(writers.Take().size(), 1u);
    gate.Set();

    // The queued one's report was posted behind the started one's run.
    Outcome queued, started;
    ASSERT_TRUE(camera.WaitDone(queued));
    ASSERT_TRUE(camera.WaitDone(started));
    EXPECT_EQ(queued.value, 61u);
    EXPECT_EQ(started.value, 51u);
    const std::vector<CompletedOn> where = camera.Where();
    ASSERT_EQ(where.size(), 3u);
    EXPECT_EQ(where[1], CompletedOn::kWorker);
    const std::vector<std::thread::id> written = writers.Take();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NE(written[0], std::this_thread::get_id());
    ASSERT_EQ(t->Stop(), ZRN_STATUS_OK);
}

// Several threads start requests on one parent at once: every request gets its own answer, each
// thread's requests reach the peer and their reports reach the parent in the order the thread
// started them, and the link's thread delivers the reports while the Worker is idle.
TEST(TransportOffWorkerPeer, ReportsOfRequestsFromSeveralThreadsKeepEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 16;
    std::mutex peerMutex;
    std::vector<uint8_t> received;
    UdpResponder responder([&](const std::string& request, const sockaddr_in& from) {
        if (request.size() >= 4) {
            std::lock_guard<std::mutex> lock(peerMutex);
            received.push_back(static_cast<uint8_t>(request[2]));
        }
        return UdpResponder::Increment(request, from);
    });
    OffWorkerCamera camera;
    ConnectOffWorker(camera, responder.Port());
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int n = 0; n < kThreads; ++n) {
        threads.emplace_back([&, n] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) camera.Start(camera.Send(static_cast<uint8_t>(32 * (n + 1) + i)));
        });
    }
    go.store(true);
    for (std::thread& thread : threads) thread.join();

    std::map<int, std::vector<int>> reported;
    for (int i = 0; i < kThreads * kEach; ++i) {
        Outcome o;
        ASSERT_TRUE(camera.WaitDone(o));
        EXPECT_EQ(o.status, ZRN_STATUS_OK);
        EXPECT_EQ(o.tries, 1);
        const int request = static_cast<int>(o.value) - 1;
        reported[request / 32].push_back(request % 32);
    }
    std::vector<int> inOrder;
    for (int i = 0; i < kEach; ++i) inOrder.push_back(i);
    std::map<int, std::vector<int>> sent;
    {
        std::lock_guard<std::mutex> lock(peerMutex);
        ASSERT_EQ(received.size(), 1u + kThreads * kEach);
        for (size_t k = 1; k < received.size(); ++k) sent[received[k] / 32].push_back(received[k] % 32);
    }
    for (int n = 1; n <= kThreads; ++n) {
        EXPECT_EQ(sent[n], inOrder) << "thread " << n;
        EXPECT_EQ(reported[n], inOrder) << "thread " << n;
    }
    const std::vector<CompletedOn> where = camera.Where();
    EXPECT_GT(std::count(where.begin(), where.end(), CompletedOn::kLink), 0);
    EXPECT_EQ(std::count(where.begin(), where.end(), CompletedOn::kOther), 0);
}

// A stop that comes while the link's thread is inside a completion waits for it: the answered
// request completes, the request queued behind it completes through the Worker with the shutdown
// status, in that order, and a request queued after the stop is refused with that status.
TEST(TransportOffWorkerPeer, StopDuringACompletionOnTheLinksThreadEndsEveryRequestInOrder) {
    UdpResponder responder(&UdpResponder::Increment);
    OffWorkerCamera camera;
    ZRN_TransportEthernet* t = ConnectOffWorker(camera, responder.Port());
    camera.m_holdNext.store(true);
    camera.Start(camera.Send(10));
    ASSERT_EQ(camera.m_held.Wait(10000), ZRN_STATUS_OK);
    ASSERT_EQ(t->Queue(camera.Send(20)), ZRN_STATUS_OK);

    std::atomic<ZRN_Status> stopped{ZRN_STATUS_INTERNAL_ERROR};
    std::thread stopper([&] { stopped.store(t->Stop()); });
    for (int i = 0; i < 1000 && !t->IsStopRequested(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(t->IsStopRequested());
    camera.m_gate.Set();
    stopper.join();
    EXPECT_EQ(stopped.load(), ZRN_STATUS_OK);

    Outcome first, second;
    ASSERT_TRUE(camera.WaitDone(first));
    ASSERT_TRUE(camera.WaitDone(second));
    EXPECT_EQ(first.status, ZRN_STATUS_OK);
    EXPECT_EQ(first.value, 11u);
    EXPECT_EQ(second.status, ZRN_STATUS_SHUTTING_DOWN);
    const std::vector<CompletedOn> where = camera.Where();
    ASSERT_EQ(where.size(), 3u);
    EXPECT_EQ(where[1], CompletedOn::kLink);
    EXPECT_EQ(where[2], CompletedOn::kWorker);
    EXPECT_EQ(t->Queue(camera.Send(30)), ZRN_STATUS_SHUTTING_DOWN);
    Outcome refused;
    ASSERT_TRUE(camera.WaitDone(refused));
    EXPECT_EQ(refused.status, ZRN_STATUS_SHUTTING_DOWN);
}

// Threads that queue while the link stops: every request completes exactly once, answered or with
// the shutdown status, also one queued while the stopping thread empties its queue.
TEST(TransportOffWorkerPeer, EveryRequestQueuedWhileTheLinkStopsCompletes) {
    constexpr int kThreads = 6;
    constexpr int kEach = 40;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        UdpResponder responder(&UdpResponder::Increment);
        for (const bool offWorker : {true, false}) {
            OffWorkerCamera camera;
            camera.m_offWorker = offWorker;
            ZRN_TransportEthernet* t = ConnectOffWorker(camera, responder.Port());
            std::atomic<int> started{0};
            std::vector<std::thread> threads;
            for (int n = 0; n < kThreads; ++n) {
                threads.emplace_back([&, n] {
                    for (int i = 0; i < kEach; ++i) {
                        t->Queue(camera.Send(static_cast<uint8_t>(n * kEach + i)));
                        started.fetch_add(1);
                    }
                });
            }
            while (started.load() < kThreads * kEach / 4) std::this_thread::yield();
            EXPECT_EQ(t->Stop(), ZRN_STATUS_OK);
            for (std::thread& thread : threads) thread.join();
            int answered = 0, shut = 0;
            for (int i = 0; i < kThreads * kEach; ++i) {
                Outcome o;
                ASSERT_TRUE(camera.WaitDone(o)) << "request " << i << " never completed";
                if (o.status == ZRN_STATUS_OK) ++answered;
                if (o.status == ZRN_STATUS_SHUTTING_DOWN) ++shut;
            }
            EXPECT_EQ(answered + shut, kThreads * kEach);
            EXPECT_GT(shut, 0);
        }
    }
}

}  // namespace
