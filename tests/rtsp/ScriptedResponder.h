#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An RTSP server of our own on 127.0.0.1 for the answers the real server will not give: each request
// of the one client goes to a script that returns the bytes to answer with (none: no answer). Bytes
// may also be pushed at any time (interleaved RTP and RTCP). Runs on its own thread for at most 60 s.
class ScriptedResponder {
public:
    struct Request {
        std::string method;
        std::string url;
        std::map<std::string, std::string> headers;  // lower-case names
        unsigned cseq = 0;
        std::string Header(const char* name) const {
            auto it = headers.find(name);
            return it != headers.end() ? it->second : "";
        }
    };
    using Script = std::function<std::string(const Request& request, ScriptedResponder& responder)>;

    explicit ScriptedResponder(Script script);
    ~ScriptedResponder();
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    int Port() const { return m_port; }
    void Push(const std::string& bytes);
    void CloseConnection();
    std::vector<Request> Requests();

    // "RTSP/1.0 <code> <reason>" with the CSeq of the request, the extra header lines and a body.
    static std::string Answer(const Request& request, int code, const char* reason, const std::string& headers = "",
                              const std::string& body = "");
    // An interleaved frame.
    static std::string Interleaved(uint8_t channel, const std::string& data);

private:
    void Run();

    Script m_script;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<int> m_connection{-1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closeRequested{false};
    std::mutex m_mutex;
    std::string m_outgoing;
    std::vector<Request> m_requests;
    std::thread m_thread;
};
