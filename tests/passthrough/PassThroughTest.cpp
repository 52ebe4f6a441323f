// The pass-through codec, its relay and sequences: a protocol-13 camera object on one pty pair
// with a far camera that the test plays, a device-side feed on a second pty pair with the test
// as the requester.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "../support/LogCapture.h"
#include "../support/LoopbackUdp.h"
#include "../support/PeerProcess.h"
#include "camera/Camera.h"
#include "camera/DeviceSideFeed.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageIds.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageCallback.h"
#include "comm/MessageFactory.h"
#include "comm/TransportSerial.h"
#include "core/Condition.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "passthrough/MessagePassThrough.h"
#include "passthrough/MessageSequencePassThrough.h"
#include "support/WorkerDrain.h"

namespace {

using Bytes = std::vector<uint8_t>;

using zrntest::DrainWorker;

class RelayCamera : public ZRN_Camera {
public:
    RelayCamera() : ZRN_Camera(8, 13) { SetCameraParameters(new ZRN_CameraParametersCorvane); }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

int OpenRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fd;
    termios t {};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// Reads until the line has been silent for quietMs (or nothing came within firstMs).
Bytes ReadUntilQuiet(int fd, int firstMs, int quietMs) {
    Bytes got;
    int wait = firstMs;
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        if (poll(&p, 1, wait) <= 0) return got;
        uint8_t b[4096];
        const ssize_t n = read(fd, b, sizeof(b));
        if (n <= 0) return got;
        got.insert(got.end(), b, b + n);
        wait = quietMs;
    }
}

// The far camera: records what reaches it and answers each burst with the reply it was given
// (none while silent).
class FarRawCamera {
public:
    explicit FarRawCamera(const std::string& path) : m_fd(OpenRaw(path)) {
        m_thread = std::thread([this] { Serve(); });
    }
    ~FarRawCamera() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }
    void SetReply(Bytes reply) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = std::move(reply);
    }
    void SetReplyDelay(int ms) { m_delayMs = ms; }
    // Each burst is answered with the given reply followed by the burst itself.
    void SetEcho(bool echo) { m_echo = echo; }
    std::vector<Bytes> Received() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void Serve() {
        while (!m_stop) {
            Bytes got = ReadUntilQuiet(m_fd, 50, 5);
            if (got.empty()) continue;
            Bytes reply;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_received.push_back(got);
                reply = m_reply;
            }
            if (m_echo) reply.insert(reply.end(), got.begin(), got.end());
            if (m_delayMs > 0) usleep(static_cast<useconds_t>(m_delayMs) * 1000);
            if (!reply.empty() && write(m_fd, reply.data(), reply.size()) < 0) return;
        }
    }
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_delayMs{0};
    std::atomic<bool> m_echo{false};
    std::mutex m_mutex;
    Bytes m_reply;
    std::vector<Bytes> m_received;
    std::thread m_thread;
};

class Completion : public ZRN_MessageCallback {
public:
    void OnProgress(uintptr_t, ZRN_Status status, int32_t phase, uint32_t, uint32_t percent) override {
        if (phase == 0 || percent != 100) return;
        m_status = status;
        m_done.Release(1);
    }
    bool Wait(uint32_t ms) { return m_done.Wait(ms) == ZRN_STATUS_OK; }
    std::atomic<ZRN_Status> m_status{ZRN_STATUS_INTERNAL_ERROR};
    ZRN_Semaphore m_done{0, 100};
};

// How the relay requests of the test's own device side are set: the feed of protocol 13 makes
// them raw with a reply expected, so the other paths are reached through a feed of a protocol
// number of the test's, plugged in as every device side is (its request id and a factory row).
std::atomic<int32_t> g_relayMode{ZRN_MessagePassThrough::ZRN_MODE_RAW};
std::atomic<bool> g_relayReplyExpected{true};
constexpr int32_t kSetRelayProtocol = 90;
constexpr uint32_t kSetRelayRequestId = 0x7F001;

class SetRelayRequest : public ZRN_MessagePassThrough {
public:
    SetRelayRequest() {
        SetMode(g_relayMode.load());
        SetReplyExpected(g_relayReplyExpected.load());
    }
    static ZRN_Status Create(ZRN_eMessageId, ZRN_Message*& out) {
        out = new (std::nothrow) SetRelayRequest;
        return out ? ZRN_STATUS_OK : ZRN_STATUS_MALLOC_FAILED;
    }
    static void Register() {
        static std::once_flag once;
        std::call_once(once, [] {
            const ZRN_MessageFactoryRow row = ZRN_MessageFactory::Create(
                ZRN_MessageFactoryRow::ZRN_DIRECT, kSetRelayRequestId, kSetRelayRequestId, &Create);
            ZRN_MessageFactory::Register(&row, 1);
            ZRN_DeviceSideFeed::RegisterProtocol(kSetRelayProtocol, kSetRelayRequestId, kSetRelayRequestId);
        });
    }
    // Relayed as a pass-through request: the camera side and the reply are the codec's own.
    ZRN_Status ProcessRequest() override {
        SetMessageId(ZRN_MESSID_PASS_THROUGH);
        return ZRN_MessagePassThrough::ProcessRequest();
    }
    // Never handed to the codec's pool.
    ZRN_Status ReturnToPool() override { return ZRN_STATUS_NOT_IMPLEMENTED; }
};

}  // namespace

class PassThroughPeer : public ::testing::Test {
protected:
    ~PassThroughPeer() override = default;
    void SetUp() override {
        ZRN_MessagePassThrough::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        ASSERT_TRUE(m_cameraLink.Start());
        m_far = std::make_unique<FarRawCamera>(m_cameraLink.B());
        m_camera = std::make_unique<RelayCamera>();
        ZRN_Address address;
        ASSERT_EQ(ZRN_STATUS_OK, address.Parse(m_cameraLink.WideA()));
        address.SetBaudRate(9600);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(0);
        m_camera->GetCommParams()->SetResponseTimeout(500);
        auto* transport = new ZRN_TransportSerial;
        ASSERT_EQ(ZRN_STATUS_OK, m_camera->SetAddressAndTransport(transport, address));
        transport->Start();
        ZRN_CameraParameters* p = m_camera->GetCameraParameters();
        p->m_modelToRead = false;
        p->m_defaultsToRead = false;
        ASSERT_EQ(ZRN_STATUS_OK, m_camera->SetPassThroughCameraDefaults());
    }
    void TearDown() override {
        m_feed.reset();
        if (m_camera) m_camera->Close();
        DrainWorker();
        m_camera.reset();
        DrainWorker();
        m_far.reset();
    }
    // A serial feed on the second pty pair; the test writes requests at its other end.
    void OpenFeed(int32_t protocol = 13) {
        ASSERT_TRUE(m_requesterLink.Start());
        ZRN_DeviceSideFeed::Entry entry;
        entry.protocol = protocol;
        entry.devicePath = m_requesterLink.WideA();
        entry.baudRate = 9600;
        m_feed = std::make_unique<ZRN_DeviceSideFeed>(m_camera.get(), entry);
        ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());
        m_requester = OpenRaw(m_requesterLink.B());
        ASSERT_GE(m_requester, 0);
    }
    Bytes Ask(const Bytes& request, int firstMs = 2000) {
        EXPECT_EQ(static_cast<ssize_t>(request.size()), write(m_requester, request.data(), request.size()));
        return ReadUntilQuiet(m_requester, firstMs, 50);
    }

    LogCapture m_log;
    SocatPtyPair m_cameraLink;
    SocatPtyPair m_requesterLink;
    std::unique_ptr<FarRawCamera> m_far;
    std::unique_ptr<RelayCamera> m_camera;
    std::unique_ptr<ZRN_DeviceSideFeed> m_feed;
    int m_requester = -1;
    // Completions outlive the camera: its close ends what it still holds.
    Completion first, second, third, last;
};

TEST_F(PassThroughPeer, RawBytesGoBothWaysUnchanged) {
    OpenFeed();
    const Bytes request = {0x01, 0x00, 0xFF, 0x81, 0x7E, 0x00};
    const Bytes reply = {0x90, 0x41, 0xFF, 0x00, 0x12};
    m_far->SetReply(reply);
    EXPECT_EQ(reply, Ask(request));
    ASSERT_EQ(1u, m_far->Received().size());
    EXPECT_EQ(request, m_far->Received()[0]);
    // The next request is relayed the same way.
    EXPECT_EQ(reply, Ask({0x42}));
    EXPECT_EQ(2u, m_far->Received().size());
    close(m_requester);
}

TEST_F(PassThroughPeer, SilentCameraLeavesTheRequesterWithoutBytes) {
    OpenFeed();
    EXPECT_TRUE(Ask({0x10, 0x20}, 1500).empty());
    for (int i = 0; i < 200 && m_feed->GetOpenCount() > 0; ++i) usleep(10000);
    EXPECT_EQ(0u, m_feed->GetOpenCount());
    EXPECT_GE(m_log.Count(L"No answer to send: ZRN_STATUS_TIME_OUT"), 1u);
    close(m_requester);
}

TEST_F(PassThroughPeer, ClosingWhileARelayWaitsEndsCleanly) {
    OpenFeed();
    const Bytes request = {0x55, 0x66};
    ASSERT_EQ(2, write(m_requester, request.data(), request.size()));
    for (int i = 0; i < 200 && m_far->Received().empty(); ++i) usleep(5000);
    ASSERT_EQ(1u, m_far->Received().size());
    EXPECT_EQ(1u, m_feed->GetOpenCount());
    // The feed goes first, as when the camera closes; the relay then ends on a link without it.
    m_feed.reset();
    m_camera->Close();
    DrainWorker();
    m_camera.reset();
    close(m_requester);
}

// Requesters that send at the same moment on UDP: their requests reach the camera one after
// another, whole, and each requester gets the answer to its own request.
TEST_F(PassThroughPeer, OverlappingRequestsFromSeveralRequesters) {
    const uint16_t port = zrntest::FreeLoopbackUdpPort();
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = ZRN_MessagePassThrough::ZRN_PROTOCOL_PASS_THROUGH;
    entry.port = port;
    m_feed = std::make_unique<ZRN_DeviceSideFeed>(m_camera.get(), entry);
    ASSERT_EQ(ZRN_STATUS_OK, m_feed->Open());
    m_far->SetReply({0x90});
    m_far->SetEcho(true);
    constexpr int kRequesters = 6;
    std::vector<Bytes> answers(kRequesters);
    std::atomic<int> ready{0};
    std::vector<std::thread> requesters;
    for (int i = 0; i < kRequesters; ++i) {
        requesters.emplace_back([&, i] {
            const std::vector<uint8_t> request = {static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>(0x20 + i)};
            ++ready;
            while (ready.load() < kRequesters) std::this_thread::yield();
            for (const Bytes& answer : zrntest::LoopbackUdpAsk(port, request, 5000, 100))
                answers[i].insert(answers[i].end(), answer.begin(), answer.end());
        });
    }
    for (std::thread& t : requesters) t.join();
    for (int i = 0; i < kRequesters; ++i)
        EXPECT_EQ((Bytes{0x90, static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>(0x20 + i)}), answers[i]) << i;
    EXPECT_EQ(static_cast<size_t>(kRequesters), m_far->Received().size());
    EXPECT_EQ(0u, m_log.Count(L"No answer to send"));
}

TEST_F(PassThroughPeer, SupersedingAbortsTheCamerasQueue) {
    auto make = [&](Completion& c, bool supersedes) {
        ZRN_Message* m = nullptr;
        EXPECT_EQ(ZRN_STATUS_OK, CreateMessage(m_camera.get(), 0x30001, m));
        auto* p = static_cast<ZRN_MessagePassThrough*>(m);
        p->WriteBytes("\x01\x02", 2);
        p->SetMaxTries(1);
        p->SetGapTimeout(12);
        p->SetSupersedesQueue(supersedes);
        p->SetCallback(&c, 0, 0, 0, false);
        return p;
    };
    m_far->SetReply({0x90, 0xFF});
    m_far->SetReplyDelay(300);
    m_camera->QueueMessage(make(first, false));  // waits for the slow camera
    for (int i = 0; i < 200 && m_far->Received().empty(); ++i) usleep(5000);
    m_camera->QueueMessage(make(second, false));
    m_camera->QueueMessage(make(third, false));
    m_camera->QueueMessage(make(last, true));
    ASSERT_TRUE(second.Wait(5000));
    ASSERT_TRUE(third.Wait(5000));
    EXPECT_EQ(ZRN_STATUS_ABORT, second.m_status.load());
    EXPECT_EQ(ZRN_STATUS_ABORT, third.m_status.load());
    EXPECT_TRUE(first.Wait(5000));
    EXPECT_TRUE(last.Wait(5000));
}

TEST_F(PassThroughPeer, ModelAndDefaultsWithoutTrafficOtherOperationsNotImplemented) {
    Completion model, defaults, other;
    ZRN_Message* m = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(m_camera.get(), ZRN_MESSID_MODEL_GET, m));
    m->SetCallback(&model, 0, 0, 0, false);
    m_camera->QueueMessage(m);
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(m_camera.get(), ZRN_MESSID_DEFAULTS_GET, m));
    m->SetCallback(&defaults, 0, 0, 0, false);
    m_camera->QueueMessage(m);
    ASSERT_EQ(ZRN_STATUS_OK, CreateMessage(m_camera.get(), ZRN_MESSID_MAX_AGC_GET, m));
    m->SetCallback(&other, 0, 0, 0, false);
    m_camera->QueueMessage(m);
    ASSERT_TRUE(model.Wait(5000));
    ASSERT_TRUE(defaults.Wait(5000));
    ASSERT_TRUE(other.Wait(5000));
    EXPECT_EQ(ZRN_STATUS_OK, model.m_status.load());
    EXPECT_EQ(ZRN_STATUS_OK, defaults.m_status.load());
    EXPECT_EQ(ZRN_STATUS_NOT_IMPLEMENTED, other.m_status.load());
    DrainWorker();
    EXPECT_EQ(L"Generic Camera", m_camera->GetDeviceText());
    EXPECT_TRUE(m_far->Received().empty());
    EXPECT_EQ(0, m_camera->CountPendingStates());
}

// Relay requests set to block-camera framing, to no reply, and 81 00 FF that turns the camera's
// pass-through off once its reply has gone out (or, without a reply, once it was sent).
TEST_F(PassThroughPeer, BlockCameraNoReplyAndDisableAfterReply) {
    SetRelayRequest::Register();
    OpenFeed(kSetRelayProtocol);
    const int32_t block = ZRN_MessagePassThrough::ZRN_MODE_BLOCK_CAMERA, raw = ZRN_MessagePassThrough::ZRN_MODE_RAW;
    struct Row {
        int32_t mode;
        bool replyExpected;
        Bytes request, reaches, farReply, answer;
        bool disables;
    };
    const Bytes turnOff = {0x81, 0x00, 0xFF};
    const Row rows[] = {
        // Block-camera framing: a request runs from 81 to FF; what comes before it is no request.
        {block, true, {0x81, 0x01, 0x04, 0x07, 0x02, 0xFF}, {0x81, 0x01, 0x04, 0x07, 0x02, 0xFF},
         {0x90, 0x41, 0xFF}, {0x90, 0x41, 0xFF}, false},
        {block, true, turnOff, turnOff, {0x90, 0x42, 0xFF}, {0x90, 0x42, 0xFF}, true},
        // No reply: the request reaches the camera, the requester gets nothing.
        {raw, false, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30}, {0x90, 0x43, 0xFF}, {}, false},
        {block, false, turnOff, turnOff, {0x90, 0x44, 0xFF}, {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.request) + (row.replyExpected ? " reply" : " no reply"));
        g_relayMode = row.mode;
        g_relayReplyExpected = row.replyExpected;
        // The camera's pass-through as the user switched it on.
        ASSERT_EQ(ZRN_STATUS_OK, m_camera->SetPassThrough(true));
        for (int i = 0; i < 600 && (m_camera->CountPendingStates() > 0 || m_camera->IsBusy()); ++i) usleep(5000);
        ASSERT_EQ(1, m_camera->GetWriteValueOf(ZRN_MESSID_PASS_THROUGH_SET));
        const size_t before = m_far->Received().size();
        m_far->SetReply(row.farReply);
        m_log.Clear();
        // A block-camera reply reaches the requester about two seconds after its request here.
        EXPECT_EQ(row.answer, Ask(row.request, row.answer.empty() ? 600 : 5000));
        for (int i = 0; i < 1000 && m_far->Received().size() == before; ++i) usleep(5000);
        ASSERT_EQ(before + 1, m_far->Received().size());
        EXPECT_EQ(row.reaches, m_far->Received().back());
        for (int i = 0; i < 200 && (m_feed->GetOpenCount() > 0 || m_camera->GetChildCount() > 0); ++i) usleep(5000);
        EXPECT_EQ(0u, m_feed->GetOpenCount());
        DrainWorker();
        EXPECT_EQ(row.disables ? 0 : 1, m_camera->GetWriteValueOf(ZRN_MESSID_PASS_THROUGH_SET));
        EXPECT_EQ(row.disables ? 1u : 0u, m_log.Count(L"Disabling pass-through via external control"));
    }
    g_relayMode = raw;
    g_relayReplyExpected = true;
    close(m_requester);
}

// The frame counts of both sides, in raw and block-camera mode.
TEST(PassThroughCodec, FrameCounts) {
    struct Row {
        int32_t mode;
        bool reply;
        Bytes in;
        uint32_t needed, length, left;
    };
    const Row rows[] = {
        {0, false, {0x01, 0x02, 0x03}, 1, 3, 3},
        {1, false, {0x00, 0x81, 0x01, 0x04, 0x07, 0x02, 0xFF}, 0, 6, 6},
        {1, false, {0x81, 0x01}, 1, 0, 2},
        {1, false, {0x81}, 2, 0, 1},
        {1, false, {0x81, 0x01, 0x04}, 1, 3, 3},
        {1, false, {0x10, 0x20}, 0, 2, 2},
        {1, true, {0x90, 0x41, 0xFF}, 0, 3, 3},
        {1, true, {0x88, 0x30, 0x01, 0xFF}, 0, 4, 4},
        {1, true, {0x81, 0x01, 0xFF}, 0, 3, 3},
    };
    for (const Row& row : rows) {
        ZRN_MessagePassThrough m;
        m.SetMode(row.mode);
        Bytes buffer = row.in;
        uint32_t count = static_cast<uint32_t>(buffer.size()), needed = 99, length = 99;
        if (row.reply)
            m.CalculateMinBytesToReadForResponse(buffer.data(), count, needed, length);
        else
            m.CalculateMinBytesToReadForNextMessage(buffer.data(), count, needed, length);
        EXPECT_EQ(row.needed, needed);
        EXPECT_EQ(row.length, length);
        EXPECT_EQ(row.left, count);
    }
    // 81 is no reply start: nothing is taken as a frame start.
    ZRN_Address serial;
    serial.Parse(L"/dev/ttyS0");
    serial.SetBaudRate(9600);
    EXPECT_EQ(12u, ZRN_MessagePassThrough::CharacterGapOf(serial));
    serial.SetBaudRate(8);
    EXPECT_EQ(10u, ZRN_MessagePassThrough::CharacterGapOf(serial));
    ZRN_Address udp;
    udp.Parse(L"127.0.0.1:4000");
    EXPECT_EQ(10u, ZRN_MessagePassThrough::CharacterGapOf(udp));
    ZRN_Message* out = nullptr;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ZRN_MessageSequencePassThrough::Create(18, out));
}
