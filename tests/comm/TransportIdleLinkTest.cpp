#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "comm/TransportCallback.h"
#include "comm/TransportEthernet.h"
#include "comm/TransportEthernetTcp.h"
#include "TransportTestSupport.h"

using namespace linktest;

namespace {

// A frame value the peers never answer.
constexpr uint8_t kUnanswered = 0xF0;

// A camera on loopback that takes four-byte frames one after another, keeps their values in the
// order they came, and answers each (but kUnanswered) with its value + 1 after a short pause. A
// frame that is already there when an answer is due came before the link had the answer: the
// peer counts it as an overlap.
class FramePeer {
public:
    virtual ~FramePeer() = default;
    virtual int Port() const = 0;
    std::vector<uint8_t> Values() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_values;
    }
    int Overlaps() const { return m_overlaps.load(); }

protected:
    // The answers to one frame; socket is where the peer reads its frames.
    std::vector<std::string> Answer(const std::string& frame, int socket) {
        if (frame.size() < 4) return {};
        const uint8_t value = static_cast<uint8_t>(frame[2]);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_values.push_back(value);
        }
        if (value == kUnanswered) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        struct pollfd p {socket, POLLIN, 0};
        if (poll(&p, 1, 0) == 1) m_overlaps.fetch_add(1);
        return {FrameCodec::Frame(static_cast<uint8_t>(frame[1]), static_cast<uint8_t>(value + 1))};
    }

private:
    std::mutex m_mutex;
    std::vector<uint8_t> m_values;
    std::atomic<int> m_overlaps{0};
};

class UdpFramePeer : public FramePeer {
public:
    UdpFramePeer()
        : m_responder([this](const std::string& frame, const sockaddr_in&) { return Answer(frame, m_socket.load()); }) {
        m_socket.store(m_responder.Socket());
    }
    int Port() const override { return m_responder.Port(); }

private:
    std::atomic<int> m_socket{-1};
    UdpResponder m_responder;
};

// One connection at a time, each served until the link closes it.
class TcpFramePeer : public FramePeer {
public:
    TcpFramePeer() {
        m_listener = ListenOnLoopback();
        m_port = LocalPort(m_listener);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TcpFramePeer() override {
        m_stop.store(true);
        m_thread.join();
        close(m_listener);
    }
    int Port() const override { return m_port; }

private:
    void Serve() {
        // Never outlives its test: 60 s at most.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int c = -1;
        while (!m_stop.load() && std::chrono::steady_clock::now() < end) {
            if (c < 0) {
                struct pollfd p {m_listener, POLLIN, 0};
                if (poll(&p, 1, 10) == 1) c = accept(m_listener, nullptr, nullptr);
                continue;
            }
            struct pollfd p {c, POLLIN, 0};
            if (poll(&p, 1, 10) != 1) continue;
            char frame[4];
            if (recv(c, frame, sizeof(frame), MSG_WAITALL) != static_cast<ssize_t>(sizeof(frame))) {
                close(c);
                c = -1;
                continue;
            }
            for (const std::string& answer : Answer(std::string(frame, sizeof(frame)), c))
                send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        if (c >= 0) close(c);
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct LinkKind {
    const char* name;
    bool tcp;
};
const LinkKind kLinkKinds[] = {{"UDP", false}, {"TCP", true}};

std::unique_ptr<FramePeer> StartPeer(const LinkKind& kind) {
    if (kind.tcp) return std::make_unique<TcpFramePeer>();
    return std::make_unique<UdpFramePeer>();
}

// Links the camera to the peer and connects the link with one answered exchange (value 1); its
// thread is then back in its idle wait.
ZRN_Transport* ConnectedLink(LinkCamera& camera, const LinkKind& kind, int port) {
    camera.m_params.SetResponseTimeout(5000);
    const ZRN_Address address = LoopbackAddress(port);
    ZRN_Transport* t = kind.tcp ? static_cast<ZRN_Transport*>(camera.Link<ZRN_TransportEthernetTcp>(address))
                                : static_cast<ZRN_Transport*>(camera.Link<ZRN_TransportEthernet>(address));
    EXPECT_TRUE(ConnectWithOneExchange(camera));
    return t;
}

// A frame that waits in the link's queue (one that expects no answer is never written but by the
// link's thread) goes out before a request queued after it, although the link is idle and the
// request could go out at once.
TEST(TransportIdleLinkPeer, RequestQueuedBehindAWaitingFrameGoesOutAfterIt) {
    for (const LinkKind& kind : kLinkKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<FramePeer> peer = StartPeer(kind);
        LinkCamera camera;
        ConnectedLink(camera, kind, peer->Port());
        std::vector<uint8_t> expected = {1};
        for (uint8_t round = 0; round < 10; ++round) {
            FrameCodec* quiet = camera.Send(kUnanswered);
            quiet->SetResponseCount(0);
            camera.Start(quiet);
            camera.Start(camera.Send(static_cast<uint8_t>(40 + round)));
            std::vector<uint32_t> answers;
            for (int i = 0; i < 2; ++i) {
                Outcome o;
                ASSERT_TRUE(camera.WaitDone(o));
                EXPECT_EQ(o.status, ZRN_STATUS_OK);
                if (o.valueStatus == ZRN_STATUS_OK) answers.push_back(o.value);
            }
            EXPECT_EQ(answers, std::vector<uint32_t>{41u + round});
            expected.push_back(kUnanswered);
            expected.push_back(static_cast<uint8_t>(40 + round));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(peer->Values(), expected);
    }
}

// Requests queued at once by several threads on one idle link: each thread's requests go out in
// the order it queued them, one at a time (each after the one before has its answer), and each
// gets its own answer.
TEST(TransportIdleLinkPeer, RequestsFromSeveralThreadsGoOutInOrderOneAtATime) {
    constexpr int kThreads = 4;
    constexpr int kEach = 8;
    for (const LinkKind& kind : kLinkKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<FramePeer> peer = StartPeer(kind);
        LinkCamera camera;
        ZRN_Transport* t = ConnectedLink(camera, kind, peer->Port());
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int n = 0; n < kThreads; ++n) {
            threads.emplace_back([&, n] {
                while (!go.load()) std::this_thread::yield();
                for (int i = 0; i < kEach; ++i) t->Queue(camera.Send(static_cast<uint8_t>(16 * (n + 1) + i)));
            });
        }
        go.store(true);
        for (std::thread& thread : threads) thread.join();

        std::vector<uint32_t> answers;
        for (int i = 0; i < kThreads * kEach; ++i) {
            Outcome o;
            ASSERT_TRUE(camera.WaitDone(o));
            EXPECT_EQ(o.status, ZRN_STATUS_OK);
            EXPECT_EQ(o.tries, 1);
            answers.push_back(o.value);
        }
        std::sort(answers.begin(), answers.end());
        std::vector<uint32_t> expectedAnswers;
        for (int n = 0; n < kThreads; ++n)
            for (int i = 0; i < kEach; ++i) expectedAnswers.push_back(16u * (n + 1) + i + 1);
        EXPECT_EQ(answers, expectedAnswers);

        const std::vector<uint8_t> values = peer->Values();
        ASSERT_EQ(values.size(), 1u + kThreads * kEach);
        for (int n = 0; n < kThreads; ++n) {
            std::vector<int> order;
            for (uint8_t v : values)
                if (v / 16 == n + 1) order.push_back(v % 16);
            std::vector<int> queued;
            for (int i = 0; i < kEach; ++i) queued.push_back(i);
            EXPECT_EQ(order, queued) << "thread " << n;
        }
        EXPECT_EQ(peer->Overlaps(), 0);
    }
}

// A request of many raw buffers (as a large HTTP body goes out): byte k is k * 7 mod 251. The
// buffers are not a whole fraction of the socket's segments, so the socket may take part of one.
class BulkRequest : public FrameCodec {
public:
    static constexpr uint32_t kBuffers = 1024;
    static constexpr uint32_t kBufferBytes = 4000;
    static constexpr uint32_t kBytes = kBuffers * kBufferBytes;
    static uint8_t ByteAt(uint32_t k) { return static_cast<uint8_t>(k * 7u % 251u); }

    ZRN_Status GenerateRawSendBuffer() override {
        if (m_next == kBuffers) m_next = 0;
        uint8_t buffer[kBufferBytes];
        for (uint32_t i = 0; i < sizeof(buffer); ++i) buffer[i] = ByteAt(m_next * kBufferBytes + i);
        ++m_next;
        ClearRawBuffer();
        return WriteBytes(buffer, sizeof(buffer));
    }
    bool IsResponseComplete() override { return m_next == kBuffers; }

private:
    uint32_t m_next = kBuffers;
};

// A camera that answers the first frame by echo; once the next bytes come, it reads nothing for
// 300 ms (the link's socket fills up meanwhile), then reads a bulk request and answers value 0x42 when every byte of it came
// in order, 0x43 when not.
class SlowReadingPeer {
public:
    SlowReadingPeer() {
        // A small receive window, so that the link's socket fills up long before the request ends.
        m_listener = ListenOnLoopback(8192);
        m_port = LocalPort(m_listener);
        m_thread = std::thread([this] { Serve(); });
    }
    ~SlowReadingPeer() {
        m_thread.join();
        close(m_listener);
    }
    int Port() const { return m_port; }

private:
    void Serve() {
        struct pollfd p {m_listener, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) return;
        const int c = accept(m_listener, nullptr, nullptr);
        const timeval limit {20, 0};
        setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        char frame[4];
        if (recv(c, frame, sizeof(frame), MSG_WAITALL) == 4) send(c, frame, sizeof(frame), MSG_NOSIGNAL);
        struct pollfd first {c, POLLIN, 0};
        poll(&first, 1, 10000);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<uint8_t> bytes(BulkRequest::kBytes);
        const ssize_t n = recv(c, bytes.data(), bytes.size(), MSG_WAITALL);
        bool whole = n == static_cast<ssize_t>(bytes.size());
        for (uint32_t k = 0; whole && k < bytes.size(); ++k) whole = bytes[k] == BulkRequest::ByteAt(k);
        const std::string answer = FrameCodec::Frame(kFrameId, whole ? 0x42 : 0x43);
        send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        struct pollfd q {c, POLLIN, 0};
        poll(&q, 1, 10000);  // until the link closes its side
        close(c);
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// The bytes a link wrote, by whether its own thread wrote them.
class BytesByThread : public ZRN_TransportCallback {
public:
    void OnBytesSent(ZRN_Transport* t, uint32_t count) override {
        (t->IsCurrentThread() ? m_onLink : m_offLink).fetch_add(count);
    }
    void OnBytesReceived(ZRN_Transport*, uint32_t) override {}
    void OnMessageSent(ZRN_Transport*, uint32_t count) override { m_messages.fetch_add(count); }
    void OnResponseReceived(ZRN_Transport*, uint32_t) override {}
    void OnSendError(ZRN_Transport*, ZRN_Status) override {}
    void OnReceiveError(ZRN_Transport*, ZRN_Status) override {}

    std::atomic<uint32_t> m_onLink{0};
    std::atomic<uint32_t> m_offLink{0};
    std::atomic<uint32_t> m_messages{0};
};

// A request queued on an idle TCP link that the socket cannot take at once (the camera is not
// reading): the queueing thread writes what the socket takes and never waits for the camera; the
// link's thread writes the rest, and the camera gets every byte once, in order.
TEST(TransportIdleLinkPeer, TcpRequestThatTheSocketCannotTakeAtOnceArrivesWhole) {
    SlowReadingPeer peer;
    LinkCamera camera;
    ZRN_Transport* t = ConnectedLink(camera, kLinkKinds[1], peer.Port());
    BytesByThread bytes;
    t->SetPause(true);
    ASSERT_EQ(t->WaitForPaused(10000), ZRN_STATUS_OK);
    t->AddCallback(&bytes);
    t->SetPause(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));

    BulkRequest* request = new BulkRequest;
    request->SetRequest(&camera, kFrameId, 0);
    camera.AddChild(request);
    ASSERT_EQ(t->Queue(request), ZRN_STATUS_OK);
    Outcome o;
    ASSERT_TRUE(camera.WaitDone(o));
    EXPECT_EQ(o.status, ZRN_STATUS_OK);
    EXPECT_EQ(o.value, 0x42u);
    EXPECT_EQ(o.tries, 1);
    EXPECT_EQ(bytes.m_messages.load(), 1u);
    EXPECT_EQ(bytes.m_offLink.load() + bytes.m_onLink.load(), BulkRequest::kBytes);
    EXPECT_GT(bytes.m_offLink.load(), 0u) << "the queueing thread wrote nothing";
    EXPECT_GT(bytes.m_onLink.load(), 0u) << "the socket took the whole request at once";
    ASSERT_EQ(t->Stop(), ZRN_STATUS_OK);
}

}  // namespace
