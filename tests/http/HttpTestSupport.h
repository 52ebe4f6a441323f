#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "comm/MessageFactory.h"
#include "comm/MessageParent.h"
#include "comm/TransportEthernetTcp.h"
#include "core/BufferRam.h"
#include "core/Condition.h"
#include "core/Semaphore.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "http/MessageHttp.h"
#include "support/PeerProcess.h"
#include "support/TempFolder.h"

namespace httptest {

inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool WaitForFile(const std::string& path, int ms = 10000) {
    for (int i = 0; i < ms / 10; ++i) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The bytes of a body buffer.
inline std::string BodyText(ZRN_Buffer* body) {
    if (!body) return std::string();
    uint32_t size = 0;
    body->GetReadableSize(size);
    std::string text(size, '\0');
    uint32_t n = size;
    if (size) body->ReadFromStart(text.data(), n, 0);
    text.resize(n);
    return text;
}

// A loopback port that was free a moment ago.
inline int FreeTcpPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t length = sizeof(a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    close(s);
    return ntohs(a.sin_port);
}

inline bool CanConnect(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    close(s);
    return ok;
}

// Sends bytes to a loopback port on a connection of its own, then closes it.
inline bool SendTo(int port, const std::string& bytes) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    ok = ok && send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    close(s);
    return ok;
}

// What one exchange through the link gave: the request's status and the parsed answer.
struct Answer {
    ZRN_Status status = ZRN_STATUS_INTERNAL_ERROR;
    bool parsed = false;
    int32_t statusCode = 0;
    int32_t version = -2;
    std::wstring reason;
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    std::string body;
    bool complete = false;
    bool close = false;

    std::wstring Header(const std::wstring& name) const {
        for (const auto& h : headers)
            if (HttpEqualsNoCase(h.first, name.c_str())) return h.second;
        return L"";
    }
};

// A camera as the TCP transport sees one: a root parent with a link to a loopback port, through
// which HTTP requests made by the message factory go and their answers come back.
class HttpLink : public ZRN_MessageParent, public ZRN_CameraContext {
public:
    explicit HttpLink(int port, uint32_t responseTimeoutMs = 10000) {
        ZRN_MessageHttp::RegisterFactoryRows();
        ZRN_Address address;
        address.Parse(L"127.0.0.1:" + std::to_wstring(port));
        m_params.SetAddress(address);
        m_params.SetResponseTimeout(responseTimeoutMs);
        m_transport = new ZRN_TransportEthernetTcp;
        m_params.SetTransport(m_transport);
        m_transport->Start();
    }
    ~HttpLink() override {
        m_transport->Stop();
        CancelChildren();
        WaitIdle(30000);
        DrainWorker();
        ReleaseChildren();
    }

    static void DrainWorker() {
        ZRN_Condition done;
        struct Signal : ZRN_Task {
            explicit Signal(ZRN_Condition& c) : m_c(c) {}
            ZRN_Status Run() override { return m_c.Set(); }
            ZRN_Condition& m_c;
        };
        ZRN_WorkerThread::Post(new Signal(done));
        done.Wait(60000);
    }

    // A request of the factory (id 0x9001), from its pool.
    ZRN_MessageHttp* NewRequest(int32_t method, const std::wstring& url) {
        ZRN_Message* m = nullptr;
        if (CreateMessage(this, ZRN_MessageHttp::ZRN_MESSID_HTTP_REQUEST, m) != ZRN_STATUS_OK) return nullptr;
        auto* request = static_cast<ZRN_MessageHttp*>(m);
        request->SetMethod(method);
        request->SetUrl(url);
        request->SetMaxTries(1);
        return request;
    }

    // Sends the request and waits for its end; the request is released afterwards.
    Answer Exchange(ZRN_MessageHttp* request) {
        AddChild(request);
        request->Start(0);
        Answer answer;
        if (m_done.Wait(60000) != ZRN_STATUS_OK) return answer;
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::move(m_last);
    }

    ZRN_CameraCommParams* GetCommParams() override { return &m_params; }
    ZRN_CameraParameters* GetCameraParameters() override { return nullptr; }
    int32_t GetProtocol() override { return 12; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return -1; }

    ZRN_Status OnChildDone(ZRN_Message* child) override {
        Answer a;
        a.status = child->GetOwnStatus();
        if (auto* response = dynamic_cast<ZRN_MessageHttp*>(child->GetFirstChild())) {
            a.parsed = true;
            a.statusCode = response->GetStatusCode();
            a.version = response->GetVersion();
            a.reason = response->GetReason();
            for (const ZRN_MessageHeaderHttp& h : response->GetHeaders()) a.headers.emplace_back(h.GetName(), h.GetValue());
            a.body = BodyText(response->GetBody());
            a.complete = response->IsComplete();
            a.close = response->GetConnectionClose();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_last = std::move(a);
        }
        ChildDone(child);
        child->Release();
        m_done.Release(1);
        return ZRN_STATUS_OK;
    }

    ZRN_TransportEthernetTcp* Transport() { return m_transport; }

private:
    ZRN_CameraCommParams m_params;
    ZRN_TransportEthernetTcp* m_transport = nullptr;
    std::mutex m_mutex;
    Answer m_last;
    ZRN_Semaphore m_done{0, 1000};
};

// lighttpd on loopback with a configuration of the test's own: a document folder, a CGI script
// that answers with the MD5 and length of the body it got, and a path behind HTTP digest
// authentication (realm "Camera") with the given user file lines.
class Lighttpd {
public:
    bool Start(const std::string& htdigestLines) {
        const std::string dir = m_folder.Path();
        mkdir((dir + "/www").c_str(), 0755);
        std::ofstream(dir + "/www/index.txt") << "hello";
        std::ofstream(dir + "/www/config.xml") << "<config/>";
        std::ofstream(dir + "/www/echo.cgi") << "#!/bin/sh\nprintf 'Content-Type: text/plain\\r\\n\\r\\n'\n"
                                                "head -c \"${CONTENT_LENGTH:-0}\" | md5sum | cut -d' ' -f1\n"
                                                "printf '%s\\n' \"${CONTENT_LENGTH:-0}\"\n";
        std::ofstream(dir + "/htdigest") << htdigestLines;
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = FreeTcpPort();
            std::ofstream conf(dir + "/lighttpd.conf");
            conf << "server.document-root = \"" << dir << "/www\"\n"
                 << "server.bind = \"127.0.0.1\"\n"
                 << "server.port = " << m_port << "\n"
                 << "server.errorlog = \"" << dir << "/error.log\"\n"
                 << "server.modules = (\"mod_auth\", \"mod_authn_file\", \"mod_cgi\")\n"
                 << "mimetype.assign = (\".xml\" => \"application/xml\", \".txt\" => \"text/plain\", "
                    "\".bin\" => \"application/octet-stream\")\n"
                 << "cgi.assign = (\".cgi\" => \"/bin/sh\")\n"
                 << "auth.backend = \"htdigest\"\n"
                 << "auth.backend.htdigest.userfile = \"" << dir << "/htdigest\"\n"
                 << "auth.require = ( \"/config.xml\" => ( \"method\" => \"digest\", \"realm\" => \"Camera\", "
                    "\"require\" => \"valid-user\" ) )\n";
            conf.close();
            m_process.Stop();
            if (!m_process.Start({"lighttpd", "-D", "-f", dir + "/lighttpd.conf"}, 300)) return false;
            for (int i = 0; i < 300; ++i) {
                if (CanConnect(m_port)) return true;
                if (!m_process.IsRunning()) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return false;
    }
    // A file of the given size in the document folder.
    void AddFile(const std::string& name, const std::string& bytes) {
        std::ofstream(m_folder.Path() + "/www/" + name, std::ios::binary) << bytes;
    }
    int Port() const { return m_port; }
    std::wstring Url(const std::string& path) const {
        return L"http://127.0.0.1:" + std::to_wstring(m_port) + Wide(path);
    }

private:
    TempFolder m_folder;
    PeerProcess m_process;
    int m_port = 0;
};

// tests/peers/http_responder.py on loopback, with the folder where it keeps what it received.
class PythonResponder {
public:
    bool Start() {
        const std::string portFile = m_folder.Path() + "/port";
        if (!m_process.Start({"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/peers/http_responder.py",
                              portFile, m_folder.Path()},
                             300))
            return false;
        if (!WaitForFile(portFile)) return false;
        std::ifstream(portFile) >> m_port;
        return m_port > 0;
    }
    int Port() const { return m_port; }
    std::string Captured(int n) const { return ReadFile(m_folder.Path() + "/request-" + std::to_string(n) + ".bin"); }
    std::string CapturePath(const std::string& name) const { return m_folder.Path() + "/" + name; }
    bool WaitForCapture(int n) const {
        return WaitForFile(m_folder.Path() + "/request-" + std::to_string(n) + ".bin");
    }
    // The connection (counting from 1) that the n-th request came on; 0 when it did not come.
    int ConnectionOf(int n) const {
        std::istringstream lines(ReadFile(m_folder.Path() + "/connections.txt"));
        for (int request = 0, connection = 0; lines >> request >> connection;)
            if (request == n) return connection;
        return 0;
    }

private:
    TempFolder m_folder;
    PeerProcess m_process;
    int m_port = 0;
};

}  // namespace httptest
