// One pan read of an ONVIF camera: through the camera object, the message factory, the ONVIF
// codec and the TCP transport to an in-process responder on loopback (BM_PanReadThroughCamera),
// against the same request and answer bytes exchanged over a plain socket in the same run
// (BM_SameBytesOverPlainSocket). The difference is the time the software adds to a read.
// BM_PanReadRatio times both in the same iterations (target: at most 2x), then prints each side's
// thread sleeps and processor time per read. The camera's interface is asynchronous: a read is
// queued and its completion reported, so three threads wait once each per read where the plain
// socket has two: the caller for the completion, the link's thread for the answer (in its idle
// wait when the caller wrote the request, in its read when the thread wrote it) and the responder
// for the request. A trace of the switches per thread (perf, sched_switch with call stacks) shows
// nothing else worth a wake-up: no timer, Worker or wake-up descriptor per read; the link's
// thread waits on the link's lock in about one read in fifteen (the queueing thread, preempted by
// the responder within its send, still holds it when the answer comes) and the caller on the
// camera's lock in about one in a hundred. The plain socket's caller is mostly still running when
// the answer comes, so that side sleeps about once per exchange. That difference, more than the
// HTTP, SOAP and XML code, is what keeps the ratio near 2x here.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageIds.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageCallback.h"
#include "comm/MessageFactory.h"
#include "comm/TransportEthernetTcp.h"
#include "core/Semaphore.h"
#include "onvifcam/MessageOnvif.h"
#include "BenchRatio.h"

namespace {

const std::string kBody =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" "
    "xmlns:tptz=\"http://www.onvif.org/ver20/ptz/wsdl\" xmlns:tt=\"http://www.onvif.org/ver10/schema\"><env:Body>"
    "<tptz:GetStatusResponse><tptz:PTZStatus><tt:Position><tt:PanTilt x=\"0.25\" y=\"0\"/><tt:Zoom x=\"0.5\"/>"
    "</tt:Position><tt:MoveStatus><tt:PanTilt>IDLE</tt:PanTilt><tt:Zoom>IDLE</tt:Zoom></tt:MoveStatus>"
    "<tt:UtcTime>2026-01-01T00:00:00Z</tt:UtcTime></tptz:PTZStatus></tptz:GetStatusResponse></env:Body>"
    "</env:Envelope>";
const std::string kAnswer = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                            std::to_string(kBody.size()) + "\r\n\r\n" + kBody;

// Answers every HTTP request on its connections with kAnswer; remembers the last request.
class Responder {
public:
    Responder() {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        listen(m_listen, 8);
        socklen_t length = sizeof(a);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Accept(); });
    }
    ~Responder() {
        m_stop = true;
        shutdown(m_listen, SHUT_RDWR);
        close(m_listen);
        m_thread.join();
        for (std::thread& t : m_connections) t.join();
    }
    int Port() const { return m_port; }
    std::string LastRequest() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }

private:
    void Accept() {
        for (;;) {
            const int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0 || m_stop) {
                if (fd >= 0) close(fd);
                return;
            }
            m_connections.emplace_back([this, fd] { Serve(fd); });
        }
    }
    void Serve(int fd) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        std::string buffer;
        char chunk[8192];
        for (;;) {
            const size_t head = buffer.find("\r\n\r\n");
            if (head != std::string::npos) {
                size_t length = 0;
                const size_t at = buffer.find("Content-Length: ");
                if (at != std::string::npos && at < head) length = std::stoul(buffer.substr(at + 16));
                if (buffer.size() >= head + 4 + length) {
                    {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_last = buffer.substr(0, head + 4 + length);
                    }
                    buffer.erase(0, head + 4 + length);
                    if (send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL) < 0) break;
                    continue;
                }
            }
            const ssize_t n = recv(fd, chunk, sizeof(chunk), 0);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<size_t>(n));
        }
        close(fd);
    }

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::thread> m_connections;
    std::mutex m_mutex;
    std::string m_last;
};

class Completion : public ZRN_MessageCallback {
public:
    void OnProgress(uintptr_t, ZRN_Status status, int32_t phase, uint32_t, uint32_t percent) override {
        if (percent != 100 || phase == 0) return;
        m_status.store(status);
        m_done.Release(1);
    }
    bool Wait() { return m_done.Wait(10000) == ZRN_STATUS_OK; }
    ZRN_Status Status() const { return m_status.load(); }

private:
    std::atomic<ZRN_Status> m_status{ZRN_STATUS_INTERNAL_ERROR};
    ZRN_Semaphore m_done{0, 0x7FFFFFFF};
};

class BenchCamera : public ZRN_Camera {
public:
    BenchCamera() : ZRN_Camera(6, ZRN_MessageOnvif::ZRN_PROTOCOL_ONVIF) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// The camera opened on a TCP transport to the responder, every setting read, so that it sends
// nothing on its own; closed at the end.
class CameraSide {
public:
    explicit CameraSide(int port) {
        ZRN_MessageOnvif::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        ZRN_Address address;
        address.Parse(L"127.0.0.1:" + std::to_wstring(port));
        m_camera.GetCommParams()->SetResponseTimeout(5000);
        auto* transport = new ZRN_TransportEthernetTcp;
        m_camera.SetAddressAndTransport(transport, address);
        m_camera.GetCommParams()->SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(port) + L"/onvif/ptz");
        transport->Start();
        ZRN_CameraParameters* p = m_camera.GetCameraParameters();
        p->m_modelToRead = false;
        p->m_defaultsToRead = false;
        p->m_modelType = m_camera.GetModelType();
        m_camera.GetDeviceProperties()->SetLoaded(1);
        m_camera.ResetState(ZRN_STATUS_OK);
        m_camera.ProcessPending();
    }
    ~CameraSide() { m_camera.Close(); }
    // One pan read queued on the camera and waited for; the failure's text, empty on success.
    std::string PanRead() {
        ZRN_Message* message = nullptr;
        if (CreateMessage(&m_camera, ZRN_MESSID_PAN_GET, message) != ZRN_STATUS_OK) return "no pan read";
        message->SetCallback(&m_completion, 0, 0, 0, false);
        m_camera.QueueMessage(message);
        if (!m_completion.Wait() || m_completion.Status() != ZRN_STATUS_OK)
            return "the pan read failed: " + std::to_string(m_completion.Status());
        return {};
    }

private:
    BenchCamera m_camera;
    Completion m_completion;
};

// The bytes of a pan read as the codec writes them, sent over a plain TCP connection to the
// responder, and the answer's bytes read.
class PlainSide {
public:
    explicit PlainSide(int port) {
        {
            BenchCamera camera;
            camera.GetCommParams()->SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(port) + L"/onvif/ptz");
            ZRN_Message* m = nullptr;
            ZRN_MessageOnvif::Create(ZRN_MESSID_PAN_GET, m);
            auto* onvif = static_cast<ZRN_MessageOnvif*>(m);
            onvif->SetCamera(&camera);
            onvif->SetMessageId(ZRN_MESSID_PAN_GET);
            do {
                if (onvif->GenerateRawSendBuffer() != ZRN_STATUS_OK) break;
                m_request.append(reinterpret_cast<const char*>(onvif->GetRawBuffer()), onvif->GetByteCount());
            } while (!onvif->IsComplete());
            onvif->Release();
        }
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        m_connected = connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    ~PlainSide() { close(m_fd); }
    bool Connected() const { return m_connected; }
    bool Exchange() {
        if (send(m_fd, m_request.data(), m_request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(m_request.size()))
            return false;
        size_t got = 0;
        while (got < kAnswer.size()) {
            const ssize_t n = recv(m_fd, m_buffer, sizeof(m_buffer), 0);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }

private:
    std::string m_request;
    int m_fd = -1;
    bool m_connected = false;
    char m_buffer[8192];
};

void BM_PanReadThroughCamera(benchmark::State& state) {
    Responder responder;
    CameraSide camera(responder.Port());
    for (auto _ : state) {
        const std::string failure = camera.PanRead();
        if (!failure.empty()) {
            state.SkipWithError(failure.c_str());
            break;
        }
    }
}

void BM_SameBytesOverPlainSocket(benchmark::State& state) {
    Responder responder;
    PlainSide plain(responder.Port());
    if (!plain.Connected()) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        if (!plain.Exchange()) {
            state.SkipWithError("no answer");
            break;
        }
    }
}

// Both in each iteration, one after the other, to the same responder.
void BM_PanReadRatio(benchmark::State& state) {
    Responder responder;
    CameraSide camera(responder.Port());
    PlainSide plain(responder.Port());
    if (!plain.Connected()) {
        state.SkipWithError("no connection");
        return;
    }
    ZRN_BenchRatio(state, "camera", "plain_socket", 2.0, [&] { return camera.PanRead().empty(); },
                   [&] { return plain.Exchange(); });
}

}  // namespace

BENCHMARK(BM_PanReadThroughCamera)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SameBytesOverPlainSocket)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PanReadRatio)->Repetitions(5)->Unit(benchmark::kMicrosecond)->UseRealTime();
