#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageFactory.h"
#include "comm/MessageParent.h"
#include "comm/MessagePhysical.h"
#include "comm/Transport.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"

namespace linktest {

// The protocol number under which the test codec registers (no product protocol uses it).
constexpr int32_t kFrameProtocol = 15;
constexpr ZRN_eMessageId kFrameId = 0x51;

// Fixed-length frames: 0xA5, command, value, checksum (sum of the three bytes). A frame shorter
// than the length (parsed after a gap time-out) reads as value 0x100 + its byte count.
class FrameCodec : public ZRN_MessagePhysical {
public:
    static constexpr uint8_t kStart = 0xA5;
    // A frame with this value is the camera's error answer.
    static constexpr uint8_t kCameraError = 0xEE;

    static ZRN_Status Create(ZRN_eMessageId, ZRN_Message*& out) {
        out = new FrameCodec;
        return ZRN_STATUS_OK;
    }
    static void Register() {
        static const bool once = [] {
            const ZRN_MessageFactoryRow row =
                ZRN_MessageFactory::Create(kFrameProtocol, ZRN_MessageFactoryRow::ZRN_ANY_FIRST,
                                           ZRN_MessageFactoryRow::ZRN_ANY_LAST, &FrameCodec::Create);
            return ZRN_MessageFactory::Register(&row, 1) == ZRN_STATUS_OK;
        }();
        (void)once;
    }
    static std::string Frame(uint8_t command, uint8_t value) {
        std::string f;
        f += static_cast<char>(kStart);
        f += static_cast<char>(command);
        f += static_cast<char>(value);
        f += static_cast<char>(static_cast<uint8_t>(kStart + command + value));
        return f;
    }

    // Frame length the request waits for (4; longer never completes).
    uint32_t m_frameLength = 4;
    // The scan answers "no frame finder".
    bool m_noFinder = false;
    // Answers are paired with their request by their order alone (IsAnswerPairedByOrder).
    bool m_pairedByOrder = false;

    bool IsAnswerPairedByOrder() const override { return m_pairedByOrder; }

    ZRN_Status GenerateRawSendBuffer() override {
        uint32_t value = 0;
        GetArgUint(0, value);
        ClearRawBuffer();
        const std::string f = Frame(static_cast<uint8_t>(GetMessageId()), static_cast<uint8_t>(value));
        return WriteBytes(f.data(), static_cast<uint32_t>(f.size()));
    }
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t* buffer, uint32_t& count, uint32_t& needed,
                                               uint32_t& frameLength) override {
        needed = 0;
        frameLength = 0;
        if (m_noFinder) return ZRN_STATUS_NOT_IMPLEMENTED;
        uint32_t skip = 0;
        while (skip < count && buffer[skip] != kStart) ++skip;
        if (skip) DiscardBytes(buffer, count, skip);
        if (count < m_frameLength) {
            needed = m_frameLength - count;
            return ZRN_STATUS_OK;
        }
        frameLength = m_frameLength;
        return ZRN_STATUS_OK;
    }
    ZRN_Status ParseRawReadBufferForAResponse() override {
        const uint8_t* f = GetRawBuffer();
        const uint32_t n = GetByteCount();
        if (n == 0 || f[0] != kStart) return ZRN_STATUS_COM_MESSAGE_BAD;
        if (n < 4) return SetResultUint(0x100 + n);
        if (static_cast<uint8_t>(f[0] + f[1] + f[2]) != f[3]) return ZRN_STATUS_COM_MESSAGE_BAD;
        if (f[2] == kCameraError) return ZRN_STATUS_COM_CAMERA_RETURNED_ERROR;
        return SetResultUint(f[2]);
    }
};

// What the camera learnt of one finished message.
struct Outcome {
    ZRN_Status status = ZRN_STATUS_OK;
    uint32_t value = 0;
    ZRN_Status valueStatus = ZRN_STATUS_OK;
    int32_t tries = 0;
    std::wstring responseAddress;
    uintptr_t message = 0;
};

// A camera as the transport sees one: a root parent with the link's communication parameters
// (which own the transport) that records every finished message and releases it.
class LinkCamera : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    LinkCamera() { FrameCodec::Register(); }
    ~LinkCamera() override {
        // The transport stops first and completes what it holds; the camera then waits until
        // every finished message has come back through the Worker.
        if (ZRN_Transport* t = m_params.GetTransport()) t->Stop();
        CancelChildren();
        WaitIdle(30000);
        DrainWorker();
        ReleaseChildren();
    }

    // Returns once every task posted to the Worker so far has run to its end.
    static void DrainWorker() {
        struct Marker : ZRN_Task {
            ZRN_Status Run() override { return Done().Release(1); }
        };
        ZRN_WorkerThread::Post(new Marker);
        Done().Wait(30000);
    }

    // Gives the link a transport (owned by the communication parameters) and starts it.
    template <typename T>
    T* Link(const ZRN_Address& address) {
        T* t = new T;
        m_params.SetAddress(address);
        m_params.SetTransport(t);
        t->Start();
        return t;
    }

    ZRN_CameraCommParams* GetCommParams() override { return &m_params; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return kFrameProtocol; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return -1; }

    ZRN_Status OnChildDone(ZRN_Message* child) override {
        Outcome o;
        o.status = child->GetStatus();
        o.valueStatus = child->GetResultUint(0, o.value);
        o.tries = child->GetTries();
        o.responseAddress = child->GetResponseAddress().GetText();
        o.message = reinterpret_cast<uintptr_t>(child);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_outcomes.push_back(o);
        }
        ChildDone(child);
        child->Release();
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }

    // A frame request for the value, adopted and started (Worker, then the transport).
    FrameCodec* Send(uint8_t value, int32_t maxTries = 3) {
        FrameCodec* m = new FrameCodec;
        m->SetRequest(this, kFrameId, 1, value);
        m->SetMaxTries(maxTries);
        AddChild(m);
        return m;
    }
    void Start(ZRN_Message* m) { m->Start(0); }

    // Waits for the next finished message (up to 30 s).
    bool WaitDone(Outcome& out) {
        if (m_done.Wait(30000) != ZRN_STATUS_OK) return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        out = m_outcomes[m_taken++];
        return true;
    }

    ZRN_CameraCommParams m_params;

private:
    // Lives as long as the process, so a wake-up never meets a destroyed semaphore.
    static ZRN_Semaphore& Done() {
        static ZRN_Semaphore* done = new ZRN_Semaphore(0, 0x7FFFFFFF);
        return *done;
    }

    std::mutex m_mutex;
    std::vector<Outcome> m_outcomes;
    size_t m_taken = 0;
    ZRN_Semaphore m_done{0, 0x7FFFFFFF};
};

// One exchange (value 1) that connects the camera's link; afterwards the link's thread is back in
// its idle wait. True when it was answered.
inline bool ConnectWithOneExchange(LinkCamera& camera) {
    camera.Start(camera.Send(1));
    Outcome o;
    const bool done = camera.WaitDone(o);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return done && o.status == ZRN_STATUS_OK;
}

inline int LocalPort(int socket) {
    sockaddr_in local {};
    socklen_t length = sizeof(local);
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

// A TCP socket listening on 127.0.0.1 at a port of the system's choice (LocalPort tells which);
// a receiveWindow above 0 sets the receive buffer its connections start with.
inline int ListenOnLoopback(int receiveWindow = 0) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (receiveWindow > 0) setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveWindow, sizeof(receiveWindow));
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(listener, 4);
    return listener;
}

inline ZRN_Address LoopbackAddress(int port) {
    ZRN_Address a;
    a.Parse(L"127.0.0.1:" + std::to_wstring(port));
    return a;
}

// A UDP endpoint on loopback served by its own thread. The answer function gets each datagram
// and the sender and answers with the datagrams to send back (none: silent).
class UdpResponder {
public:
    using Answer = std::function<std::vector<std::string>(const std::string& request, const sockaddr_in& from)>;

    explicit UdpResponder(Answer answer) : m_answer(std::move(answer)) {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        m_port = LocalPort(m_socket);
        m_thread = std::thread([this] { Serve(); });
    }
    ~UdpResponder() {
        m_stop.store(true);
        m_thread.join();
        close(m_socket);
    }
    int Port() const { return m_port; }
    int Received() const { return m_received.load(); }
    int Socket() const { return m_socket; }

    // Answers every request with the frame of value + 1.
    static std::vector<std::string> Increment(const std::string& request, const sockaddr_in&) {
        if (request.size() < 4) return {};
        return {FrameCodec::Frame(static_cast<uint8_t>(request[1]), static_cast<uint8_t>(request[2] + 1))};
    }

private:
    void Serve() {
        // Never outlives its test: 60 s at most.
        for (int i = 0; i < 6000 && !m_stop.load(); ++i) {
            struct pollfd p {m_socket, POLLIN, 0};
            if (poll(&p, 1, 10) != 1) continue;
            char buffer[8192];
            sockaddr_in from {};
            socklen_t length = sizeof(from);
            const ssize_t n = recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n < 0) continue;
            m_received.fetch_add(1);
            for (const std::string& d : m_answer(std::string(buffer, static_cast<size_t>(n)), from))
                sendto(m_socket, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof(from));
        }
    }

    Answer m_answer;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_received{0};
    std::thread m_thread;
};

}  // namespace linktest
