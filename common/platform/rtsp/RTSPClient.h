#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "platform/rtsp/Authenticator.h"
#include "platform/rtsp/Medium.h"
#include "platform/rtsp/TaskScheduler.h"

class MediaSession;
class MediaSubsession;
class RTCPInstance;
class RTPSource;

// An RTSP 1.0 client (RFC 2326) on one TCP connection to the server. Each request is sent with a
// response handler that is called once, on the scheduler's thread, with
//   resultCode 0 for success, the RTSP status code for a refusal, or a negative errno for a failure of
//   the connection (-ECONNREFUSED, -ECONNRESET, -ETIMEDOUT, ...; -EPROTO for an answer that cannot be
//   read; -ENXIO for a server name that does not resolve), and
//   resultString: the SDP of DESCRIBE, the Public methods of OPTIONS, the body of PLAY or
//   GET_PARAMETER, the reason of a refusal or the text of a failure, or null. It belongs to the
//   client and is valid during the call only.
// A 401 answer is retried once with the challenge when the request has credentials. Redirections
// are not followed: the handler gets the 3xx code. A session with a time-out is kept alive.
class RTSPClient : public Medium {
public:
    using responseHandler = void(RTSPClient* rtspClient, int resultCode, const char* resultString);

    // verbosityLevel is accepted for compatibility and ignored: the client writes no console output.
    // Tunnelling over HTTP is not supported (a non-zero port gives null). socketNumToServer: an open
    // connection to use, or -1.
    static RTSPClient* createNew(UsageEnvironment& env, const char* rtspURL, int verbosityLevel = 0,
                                 const char* applicationName = nullptr, uint16_t tunnelOverHTTPPortNum = 0,
                                 int socketNumToServer = -1);

    // Each returns the request's CSeq, or 0 when it could not be sent at all (the handler is then
    // not called).
    unsigned sendOptionsCommand(responseHandler* handler, Authenticator* authenticator = nullptr);
    unsigned sendDescribeCommand(responseHandler* handler, Authenticator* authenticator = nullptr);
    unsigned sendSetupCommand(MediaSubsession& subsession, responseHandler* handler, bool streamOutgoing = false,
                              bool streamUsingTCP = false, bool forceMulticastOnUnspecified = false,
                              Authenticator* authenticator = nullptr);
    // end -1.0: to the end of the stream; scale 1.0: normal speed.
    unsigned sendPlayCommand(MediaSession& session, responseHandler* handler, double start = 0.0,
                             double end = -1.0, float scale = 1.0f, Authenticator* authenticator = nullptr);
    unsigned sendTeardownCommand(MediaSession& session, responseHandler* handler,
                                 Authenticator* authenticator = nullptr);
    // The keep-alive request (an empty parameter name asks for nothing but the session's life).
    unsigned sendGetParameterCommand(MediaSession& session, responseHandler* handler, const char* parameterName,
                                     Authenticator* authenticator = nullptr);

    // The URL as given, less any user name and password.
    const char* url() const { return m_url.c_str(); }
    // The session time-out of the SETUP answer in seconds (60 when the server named none).
    unsigned sessionTimeoutParameter() const { return m_sessionTimeout; }
    int socketNum() const { return m_socket; }
    void setUserAgentString(const char* userAgent);
    // The User-Agent sent with every request.
    const char* userAgent() const { return m_userAgent.c_str(); }

    // Splits "rtsp://[user[:password]@]host[:port][/path]" as RTSPURL reads it (user and password
    // with their %-escapes decoded). False for a URL the client cannot use. Port 554 by default.
    static bool parseRTSPURL(const char* url, std::string& username, std::string& password, std::string& host,
                             uint16_t& port, std::string& path);

    // Interleaved RTP and RTCP of the sources and RTCP instances (see RTPSource, RTCPInstance).
    void setInterleavedReceiver(uint8_t channelId, RTPSource* source);
    void setInterleavedReceiver(uint8_t channelId, RTCPInstance* instance);
    void removeInterleavedReceiver(uint8_t channelId, const void* receiver);
    bool sendInterleaved(uint8_t channelId, const uint8_t* data, size_t length);

protected:
    RTSPClient(UsageEnvironment& env, const char* rtspURL, int verbosityLevel, const char* applicationName,
               uint16_t tunnelOverHTTPPortNum, int socketNumToServer);
    ~RTSPClient() override;

private:
    struct Request {
        unsigned cseq = 0;
        std::string command;
        responseHandler* handler = nullptr;
        MediaSession* session = nullptr;
        MediaSubsession* subsession = nullptr;
        Authenticator* authenticator = nullptr;
        bool streamUsingTCP = false;
        bool forceMulticast = false;
        double start = 0.0;
        double end = -1.0;
        float scale = 1.0f;
        std::string parameterName;
        int authRetries = 0;
    };
    struct Response {
        int code = 0;
        std::string reason;
        std::multimap<std::string, std::string> headers;  // lower-case names
        std::string body;
        const std::string* header(const char* name) const;
    };

    unsigned sendRequest(std::unique_ptr<Request> request);
    bool writeRequest(Request& request);
    // Starts connecting to the server: 0, or the error (the result message tells it).
    int openConnection();
    void connectionFailed(int err, const char* text);
    void failRequest(std::unique_ptr<Request> request, int code, const char* text);
    void callHandler(Request& request, int code, const char* text);
    void handleResponse(Response& response);
    void handleSuccess(Request& request, Response& response);
    bool handleUnauthorized(std::unique_ptr<Request>& request, Response& response);
    void answerServerRequest(const std::string& headerBlock);
    void readFromServer();
    bool parseBuffer();
    void flushOutput();
    void scheduleKeepAlive();
    std::string sessionURL(const MediaSession& session) const;
    std::string subsessionURL(const MediaSubsession& subsession) const;
    const char* sessionIdOf(const MediaSession& session) const;

    static void connectionHandler(void* clientData, int mask);
    static void deferredFailureHandler(void* clientData);
    static void keepAliveHandler(void* clientData);

    std::string m_url;        // less the credentials
    std::string m_loggedURL;  // what log lines show of it: nothing before its last '@'
    std::string m_baseURL;    // for relative control paths
    std::string m_host;
    uint16_t m_port = 554;
    std::string m_userAgent;
    Authenticator m_urlAuthenticator;      // credentials of the URL, when it had any
    Authenticator m_currentAuthenticator;  // the latest credentials and challenge
    bool m_haveCurrentAuthenticator = false;
    bool m_validURL = false;
    int m_socket = -1;
    bool m_connected = false;
    bool m_connecting = false;
    unsigned m_nextCSeq = 1;
    std::deque<std::unique_ptr<Request>> m_awaitingConnection;
    std::map<unsigned, std::unique_ptr<Request>> m_awaitingResponse;
    std::deque<std::pair<std::unique_ptr<Request>, std::pair<int, std::string>>> m_failures;
    TaskToken m_failureTask = 0;
    std::string m_out;
    std::vector<uint8_t> m_in;
    size_t m_inStart = 0;
    std::string m_lastSessionId;
    unsigned m_sessionTimeout = 60;
    bool m_serverSupportsGetParameter = false;
    MediaSession* m_keepAliveSession = nullptr;
    TaskToken m_keepAliveTask = 0;
    uint8_t m_nextChannelId = 0;
    std::map<uint8_t, RTPSource*> m_rtpReceivers;
    std::map<uint8_t, RTCPInstance*> m_rtcpReceivers;
    int m_lastConnectionError = 0;
    int m_lastWriteError = 0;
    bool* m_destroyedFlag = nullptr;  // set by the destructor while a handler runs
};
