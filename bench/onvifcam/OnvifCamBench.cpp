// One pan read of an ONVIF camera: through the camera object, the message factory, the ONVIF
// codec and the TCP transport to an in-process responder on loopback (BM_PanReadThroughCamera),
// against the same request and answer bytes exchanged over a plain socket in the same run
// (BM_SameBytesOverPlainSocket). The difference is the time the software adds to a read.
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
#include "camera/CameraParametersCorvane.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageIds.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageCallback.h"
#include "comm/MessageFactory.h"
#include "comm/MessageSequenceUnsupported.h"
#include "comm/TransportEthernetTcp.h"
#include "core/Semaphore.h"
#include "onvifcam/MessageOnvif.h"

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

void BM_PanReadThroughCamera(benchmark::State& state) {
    ZRN_MessageOnvif::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    Responder responder;
    BenchCamera camera;
    ZRN_Address address;
    address.Parse(L"127.0.0.1:" + std::to_wstring(responder.Port()));
    camera.GetCommParams()->SetResponseTimeout(5000);
    auto* transport = new ZRN_TransportEthernetTcp;
    camera.SetAddressAndTransport(transport, address);
    camera.GetCommParams()->SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(responder.Port()) + L"/onvif/ptz");
    transport->Start();
    // The camera as it is once opened: every setting read, so that it sends nothing on its own.
    ZRN_CameraParameters* p = camera.GetCameraParameters();
    p->m_modelToRead = false;
    p->m_defaultsToRead = false;
    p->m_modelType = camera.GetModelType();
    camera.GetDeviceProperties()->SetLoaded(1);
    camera.ResetState(ZRN_STATUS_OK);
    camera.ProcessPending();
    Completion completion;
    for (auto _ : state) {
        ZRN_Message* message = nullptr;
        if (CreateMessage(&camera, ZRN_MESSID_PAN_GET, message) != ZRN_STATUS_OK) {
            state.SkipWithError("no pan read");
            break;
        }
        message->SetCallback(&completion, 0, 0, 0, false);
        camera.QueueMessage(message);
        if (!completion.Wait() || completion.Status() != ZRN_STATUS_OK) {
            state.SkipWithError(("the pan read failed: " + std::to_string(completion.Status())).c_str());
            break;
        }
    }
    camera.Close();
}

void BM_SameBytesOverPlainSocket(benchmark::State& state) {
    Responder responder;
    // The bytes of a pan read as the codec writes them.
    std::string request;
    {
        BenchCamera camera;
        camera.GetCommParams()->SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(responder.Port()) +
                                                 L"/onvif/ptz");
        ZRN_Message* m = nullptr;
        ZRN_MessageOnvif::Create(ZRN_MESSID_PAN_GET, m);
        auto* onvif = static_cast<ZRN_MessageOnvif*>(m);
        onvif->SetCamera(&camera);
        onvif->SetMessageId(ZRN_MESSID_PAN_GET);
        do {
            if (onvif->GenerateRawSendBuffer() != ZRN_STATUS_OK) break;
            request.append(reinterpret_cast<const char*>(onvif->GetRawBuffer()), onvif->GetByteCount());
        } while (!onvif->IsComplete());
        onvif->Release();
    }
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(responder.Port()));
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        state.SkipWithError("no connection");
        close(fd);
        return;
    }
    char buffer[8192];
    for (auto _ : state) {
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        size_t got = 0;
        while (got < kAnswer.size()) {
            const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(got);
    }
    close(fd);
}

}  // namespace

BENCHMARK(BM_PanReadThroughCamera)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SameBytesOverPlainSocket)->Unit(benchmark::kMicrosecond)->UseRealTime();
