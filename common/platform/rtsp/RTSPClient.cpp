/*
 * Runs the client side of an RTSP control connection over one non-blocking TCP socket, driven by
 * callbacks from the environment's task scheduler. The send methods fill a Request and pass it to
 * sendRequest, which either queues it until the connection is up or writes it at once and files it
 * under its CSeq. Bytes coming back go through readFromServer and parseBuffer, which hands
 * interleaved packets to the registered RTP and RTCP receivers and matches answers to their
 * requests. SETUP needs an initiated subsession, and PLAY, TEARDOWN and GET_PARAMETER need the
 * session ID that a SETUP answer brought. A handler may delete the client, so the loops that lead
 * to handlers watch a flag on their own stack, reached through m_destroyedFlag.
 */
#include "platform/rtsp/RTSPClient.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include "core/LogSite.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/MediaSubsessionIterator.h"
#include "platform/rtsp/RTCPInstance.h"
#include "platform/rtsp/RTPSource.h"
#include "platform/rtsp/RTSPURL.h"

ZRN_SOURCE_FILE();

namespace {

// Checked only while the blank line that ends the headers has not been found: more than this many
// bytes without it drops the connection.
constexpr size_t kMaxHeaderBlock = 65536;
// A Content-Length above 4 MiB counts as malformed, so a server cannot make the input buffer grow
// without bound by announcing a huge body.
constexpr size_t kMaxBody = 4 * 1024 * 1024;
// Room added to the input buffer for each recv. A read that brings less than this is taken as a
// sign that the socket has been drained.
constexpr size_t kReadChunk = 65536;

// Text for a log line: ASCII as it is, anything else (and control characters) as '?'.
std::wstring wide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (unsigned char c : text) out += static_cast<wchar_t>(c >= 0x20 && c < 0x7f ? c : '?');
    return out;
}

// The system's text for an error number (the GNU strerror_r may leave its buffer untouched and
// return a text of its own).
std::string systemText(int err) {
    char buffer[256];
    return strerror_r(err, buffer, sizeof buffer);
}

// Text that may go into a request line or header: printable, no blank where none may be.
bool isSafeHeaderText(const std::string& text, bool allowSpace) {
    // Refusing control characters keeps out CR and LF, which would end the line and let the rest
    // of the text pass as a header of its own. Bytes from 0x80 up are accepted, and so is empty
    // text.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
        if (c == ' ' && !allowSpace) return false;
    }
    return true;
}

std::string trim(const std::string& text) {
    // Only blanks and tabs are cut. Text made of nothing else has no first character to find and
    // gives an empty string.
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

std::string lower(std::string text) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, and char may be signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// to_chars ignores the locale, so the decimal separator stays a point whatever the program has
// set. 12.5 becomes "12.500".
std::string formatNpt(double seconds) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 3);
    return std::string(buffer, result.ptr);
}

// Writes six decimals and then strips what carries no information: 0.5 goes from "0.500000" to
// "0.5". For 10 the zeros are removed only as far as the point, "10.", and dropping the point
// leaves "10".
std::string formatScale(float scale) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, scale, std::chars_format::fixed, 6);
    std::string text(buffer, result.ptr);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

// The name has to be given in lower case, because parseBuffer stores header names that way. The
// pointer belongs to the Response and is nullptr when the header is absent.
const std::string* RTSPClient::Response::header(const char* name) const {
    auto it = headers.find(name);
    return it != headers.end() ? &it->second : nullptr;
}

// Returns nullptr with a result message for a tunnel port or an unusable URL. A failed allocation
// also gives nullptr, but sets no message.
RTSPClient* RTSPClient::createNew(UsageEnvironment& env, const char* rtspURL, int verbosityLevel,
                                  const char* applicationName, uint16_t tunnelOverHTTPPortNum, int socketNumToServer) {
    if (tunnelOverHTTPPortNum != 0) {
        env.setResultMsg("RTSP over HTTP tunnelling is not supported");
        ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
        return nullptr;
    }
    if (!RTSPURL(rtspURL).usable()) {
        env.setResultMsg("Invalid RTSP URL");
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return nullptr;
    }
    return new (std::nothrow)
        RTSPClient(env, rtspURL, verbosityLevel, applicationName, tunnelOverHTTPPortNum, socketNumToServer);
}

RTSPClient::RTSPClient(UsageEnvironment& env, const char* rtspURL, int, const char* applicationName, uint16_t,
                       int socketNumToServer)
    : Medium(env) {
    const RTSPURL url(rtspURL);
    m_validURL = url.usable();
    // With an unusable URL none of these are filled in, and m_validURL makes sendRequest turn down
    // every request.
    if (m_validURL) {
        // The URL as sent and logged never carries the credentials.
        m_host = url.host();
        m_port = url.port();
        m_url = url.requestURL();
        m_loggedURL = RTSPURL(m_url.c_str()).forLog();
        // Control paths are resolved against this base. It starts as the request URL and is
        // replaced when a DESCRIBE answer names a usable base of its own.
        m_baseURL = m_url;
        if (!url.username().empty() || !url.password().empty())
            m_urlAuthenticator.setUsernameAndPassword(url.username().c_str(), url.password().c_str());
    }
    // A name with control characters is passed over and m_userAgent keeps its earlier value;
    // writeRequest leaves the header out when that is empty.
    if (applicationName != nullptr && isSafeHeaderText(applicationName, true)) m_userAgent = applicationName;
    // An adopted socket belongs to the client from here on, and the destructor closes it. It is
    // made non-blocking because the send and receive loops stop on EAGAIN, and it counts as
    // connected, so openConnection is not used for it.
    if (socketNumToServer >= 0) {
        m_socket = socketNumToServer;
        int flags = fcntl(m_socket, F_GETFL, 0);
        fcntl(m_socket, F_SETFL, flags | O_NONBLOCK);
        m_connected = true;
        envir().taskScheduler().setBackgroundHandling(m_socket, TaskScheduler::SOCKET_READABLE, connectionHandler, this);
    }
}

RTSPClient::~RTSPClient() {
    // Tells a loop further up the stack that the object is gone before it touches another member.
    // Requests still open are freed without their handlers being called.
    if (m_destroyedFlag != nullptr) *m_destroyedFlag = true;
    // Both tasks carry a pointer to this client and would otherwise fire on freed memory.
    envir().taskScheduler().unscheduleDelayedTask(m_failureTask);
    envir().taskScheduler().unscheduleDelayedTask(m_keepAliveTask);
    // The receivers were given a pointer to this client and have to let go of it. They must not
    // call removeInterleavedReceiver from here, since that would erase the entry the loop stands
    // on.
    for (auto& [channel, source] : m_rtpReceivers) source->detachStreamSocket();
    for (auto& [channel, instance] : m_rtcpReceivers) instance->detachStreamSocket();
    if (m_socket >= 0) {
        envir().taskScheduler().disableBackgroundHandling(m_socket);
        ::close(m_socket);
    }
}

// The output strings and the port are filled in even when the result is false, so the caller has
// to look at the result before using them.
bool RTSPClient::parseRTSPURL(const char* url, std::string& username, std::string& password, std::string& host,
                              uint16_t& port, std::string& path) {
    const RTSPURL parsed(url);
    username = parsed.username();
    password = parsed.password();
    host = parsed.host();
    port = parsed.port();
    path = parsed.path();
    return parsed.usable();
}

void RTSPClient::setUserAgentString(const char* userAgent) {
    // Refused text leaves the earlier name in place. The new name counts from the next request
    // written, since writeRequest reads it each time.
    if (userAgent != nullptr && isSafeHeaderText(userAgent, true)) m_userAgent = userAgent;
}

// ---- requests -----------------------------------------------------------------------------------

unsigned RTSPClient::sendOptionsCommand(responseHandler* handler, Authenticator* authenticator) {
    auto request = std::make_unique<Request>();
    request->command = "OPTIONS";
    request->handler = handler;
    // Kept as a pointer, and a 401 answer stores the server's challenge in the object behind it,
    // so a caller's authenticator has to live until the request is finished.
    request->authenticator = authenticator;
    return sendRequest(std::move(request));
}

unsigned RTSPClient::sendDescribeCommand(responseHandler* handler, Authenticator* authenticator) {
    auto request = std::make_unique<Request>();
    request->command = "DESCRIBE";
    request->handler = handler;
    request->authenticator = authenticator;
    return sendRequest(std::move(request));
}

// The refusals in this method return 0 and never reach the handler. Once sendRequest has given out
// a CSeq, failures go to the handler instead.
unsigned RTSPClient::sendSetupCommand(MediaSubsession& subsession, responseHandler* handler, bool streamOutgoing,
                                      bool streamUsingTCP, bool forceMulticastOnUnspecified,
                                      Authenticator* authenticator) {
    if (streamOutgoing) {
        envir().setResultMsg("Sending a stream to the server is not supported");
        ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
        return 0;
    }
    // The answer's SSRC, server address and channel are applied to the RTP source, so it has to
    // exist before the request goes out.
    if (subsession.rtpSource() == nullptr) {
        envir().setResultMsg("The subsession has not been initiated");
        ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        return 0;
    }
    auto request = std::make_unique<Request>();
    request->command = "SETUP";
    request->handler = handler;
    // Subsession and session are held by plain pointers that writeRequest and handleSuccess
    // follow, so both must stay alive until the handler has run.
    request->subsession = &subsession;
    request->session = &subsession.parentSession();
    request->streamUsingTCP = streamUsingTCP;
    request->forceMulticast = forceMulticastOnUnspecified;
    request->authenticator = authenticator;
    return sendRequest(std::move(request));
}

// A negative start is sent as 0, and an end that is negative or not beyond the start leaves the
// range open; writeRequest applies both rules.
unsigned RTSPClient::sendPlayCommand(MediaSession& session, responseHandler* handler, double start, double end,
                                     float scale, Authenticator* authenticator) {
    auto request = std::make_unique<Request>();
    request->command = "PLAY";
    request->handler = handler;
    request->session = &session;
    request->start = start;
    request->end = end;
    request->scale = scale;
    request->authenticator = authenticator;
    return sendRequest(std::move(request));
}

unsigned RTSPClient::sendTeardownCommand(MediaSession& session, responseHandler* handler,
                                         Authenticator* authenticator) {
    auto request = std::make_unique<Request>();
    request->command = "TEARDOWN";
    request->handler = handler;
    request->session = &session;
    request->authenticator = authenticator;
    // Stopped when the request is sent, not when it is answered, so that no keep-alive follows the
    // TEARDOWN to the server. Only a later successful PLAY starts the timer again.
    envir().taskScheduler().unscheduleDelayedTask(m_keepAliveTask);
    return sendRequest(std::move(request));
}

unsigned RTSPClient::sendGetParameterCommand(MediaSession& session, responseHandler* handler,
                                             const char* parameterName, Authenticator* authenticator) {
    // A null name counts as an empty one, and writeRequest then sends the request without a body,
    // which is the form the keep-alive uses.
    std::string name = parameterName != nullptr ? parameterName : "";
    if (!isSafeHeaderText(name, true)) {
        envir().setResultMsg("Invalid parameter name");
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return 0;
    }
    auto request = std::make_unique<Request>();
    request->command = "GET_PARAMETER";
    request->handler = handler;
    request->session = &session;
    request->parameterName = name;
    request->authenticator = authenticator;
    return sendRequest(std::move(request));
}

// An absolute control URL is used as it stands, and an empty one or "*" means the base itself.
// Otherwise the control path is appended, with a slash put in when neither side has one: a base
// ending in "movie" and a control of "track1" give "movie/track1".
std::string RTSPClient::sessionURL(const MediaSession& session) const {
    const std::string control = session.controlPath();
    if (control.empty() || control == "*") return m_baseURL;
    if (strncasecmp(control.c_str(), "rtsp://", 7) == 0) return control;
    std::string url = m_baseURL;
    if (!url.empty() && url.back() != '/' && control.front() != '/') url += '/';
    return url + control;
}

std::string RTSPClient::subsessionURL(const MediaSubsession& subsession) const {
    std::string control = subsession.controlPath();
    if (strncasecmp(control.c_str(), "rtsp://", 7) == 0) return control;
    std::string base = sessionURL(subsession.parentSession());
    // This has to come before control.front() below, which may not be called on an empty string.
    if (control.empty() || control == "*") return base;
    if (!base.empty() && base.back() != '/' && control.front() != '/') base += '/';
    return base + control;
}

// Takes the first subsession that has an ID and falls back to the last ID received, which is empty
// before the first SETUP and after a TEARDOWN. The caller does not own the text; writeRequest
// copies it at once.
const char* RTSPClient::sessionIdOf(const MediaSession& session) const {
    MediaSubsessionIterator it(session);
    while (MediaSubsession* subsession = it.next())
        if (*subsession->sessionId() != 0) return subsession->sessionId();
    return m_lastSessionId.c_str();
}

unsigned RTSPClient::sendRequest(std::unique_ptr<Request> request) {
    if (!m_validURL) {
        envir().setResultMsg("Invalid RTSP URL");
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return 0;
    }
    // Credentials from the URL stand in when the caller gave none. The pointer leads to a member,
    // so it stays good for as long as the client exists.
    if (request->authenticator == nullptr && m_urlAuthenticator.hasCredentials())
        request->authenticator = &m_urlAuthenticator;
    request->cseq = m_nextCSeq++;
    // Copied out because the request itself is moved away on each of the paths below.
    unsigned cseq = request->cseq;
    if (!m_connected) {
        // While a connection attempt is under way, further requests just join the queue, and
        // connectionHandler writes them in the order they came.
        if (!m_connecting) {
            int err = openConnection();
            if (err != 0) {
                failRequest(std::move(request), -err, envir().getResultMsg());
                return cseq;
            }
        }
        m_awaitingConnection.push_back(std::move(request));
        return cseq;
    }
    // The code reported when writeRequest refuses a request for its content, where there is no
    // errno. If the connection breaks during the write, writeRequest puts the real error here.
    m_lastWriteError = EPROTO;
    if (!writeRequest(*request)) {
        failRequest(std::move(request), -m_lastWriteError, envir().getResultMsg());
        return cseq;
    }
    // Filed only after the write has succeeded. Had it been in the map earlier, a connection lost
    // during the write would fail it once in connectionFailed and a second time here.
    m_awaitingResponse[cseq] = std::move(request);
    return cseq;
}

// Builds the text afresh from the Request's fields, so a retry after a 401 picks up its new CSeq
// and Authorization. True means the text was accepted for sending, and part of it may still wait
// in m_out; false means the content was refused or the connection broke.
bool RTSPClient::writeRequest(Request& request) {
    std::string url;
    std::string extra;
    if (request.command == "OPTIONS" || request.command == "DESCRIBE") {
        url = m_url;
        if (request.command == "DESCRIBE") extra += "Accept: application/sdp\r\n";
    } else if (request.command == "SETUP") {
        url = subsessionURL(*request.subsession);
        MediaSubsession& subsession = *request.subsession;
        uint32_t connection = subsession.connectionEndpointAddress();
        // Multicast addresses have 1110 as their top four bits. In host order 0xE0000001 shifted
        // right by 28 gives 14, while 0x0A000001 gives 0.
        bool multicast = (ntohl(connection) >> 28) == 14;
        if (request.streamUsingTCP) {
            // Only a proposal: m_nextChannelId moves on when the answer arrives, so a SETUP
            // repeated after a 401 asks for the same pair. With the next channel at 2, the header
            // reads "interleaved=2-3".
            subsession.rtpChannelId = m_nextChannelId;
            subsession.rtcpChannelId = static_cast<uint8_t>(m_nextChannelId + 1);
            extra += "Transport: RTP/AVP/TCP;unicast;interleaved=" + std::to_string(subsession.rtpChannelId) + "-" +
                     std::to_string(subsession.rtcpChannelId) + "\r\n";
        } else if (multicast || (request.forceMulticast && connection == 0)) {
            // The second port is the one for RTCP, one above the RTP port, so a client port of
            // 5000 gives "5000-5001".
            extra += "Transport: RTP/AVP;multicast;port=" + std::to_string(subsession.clientPortNum()) + "-" +
                     std::to_string(subsession.clientPortNum() + 1) + "\r\n";
        } else {
            extra += "Transport: RTP/AVP;unicast;client_port=" + std::to_string(subsession.clientPortNum()) + "-" +
                     std::to_string(subsession.clientPortNum() + 1) + "\r\n";
        }
        // Naming the session puts this stream into the one that an earlier SETUP opened. The first
        // SETUP has no ID to send.
        if (!m_lastSessionId.empty()) extra += "Session: " + m_lastSessionId + "\r\n";
    } else {
        url = sessionURL(*request.session);
        const char* sessionId = sessionIdOf(*request.session);
        // These commands act on an existing session, so they are refused here until a SETUP answer
        // has supplied an ID.
        if (*sessionId == 0) {
            envir().setResultMsg("No RTSP session is currently in progress");
            ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
            return false;
        }
        extra += std::string("Session: ") + sessionId + "\r\n";
        if (request.command == "PLAY") {
            if (request.scale != 1.0f) extra += "Scale: " + formatScale(request.scale) + "\r\n";
            // A start of 5 and an end of 10 give "npt=5.000-10.000"; with both at -1 the result is
            // "npt=0.000-", which has no end and plays to the end of the stream.
            extra += "Range: npt=" + formatNpt(request.start < 0 ? 0.0 : request.start) + "-";
            if (request.end >= 0 && request.end > request.start) extra += formatNpt(request.end);
            extra += "\r\n";
        }
    }
    // The URL may contain a control path taken from the session description. A blank or line break
    // in it would split the request line, so the check comes after the URL has been put together.
    if (!isSafeHeaderText(url, false)) {
        envir().setResultMsg("The control URL of the session description cannot be sent");
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return false;
    }
    std::string body;
    if (request.command == "GET_PARAMETER" && !request.parameterName.empty()) {
        body = request.parameterName + "\r\n";
        // The length includes the line end, so a name of 8 characters gives 10.
        extra += "Content-Type: text/parameters\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    }
    std::string authorization;
    if (request.authenticator != nullptr) {
        // A Digest response covers the method and the URL, so both must be exactly what goes into
        // the request line below. An empty result leaves the header out.
        authorization = request.authenticator->createAuthorizationHeader(request.command.c_str(), url.c_str());
    }
    std::string text = request.command + " " + url + " RTSP/1.0\r\nCSeq: " + std::to_string(request.cseq) + "\r\n";
    if (!authorization.empty()) text += "Authorization: " + authorization + "\r\n";
    if (!m_userAgent.empty()) text += "User-Agent: " + m_userAgent + "\r\n";
    text += extra + "\r\n" + body;
    // The header is derived from the password, so its buffer is overwritten before it goes back to
    // the heap. Unlike a plain memset, explicit_bzero is not optimised away.
    explicit_bzero(authorization.data(), authorization.size());
    ZRN_LOG(ZRN_LOG_DEV, L"RTSP - Sending %S %S (CSeq %u)", wide(request.command).c_str(),
            wide(RTSPURL(url.c_str()).forLog()).c_str(), request.cseq);
    m_out += text;
    explicit_bzero(text.data(), text.size());
    flushOutput();
    // flushOutput returns nothing; a failed send shows only in m_connected, which connectionFailed
    // has cleared after storing the error.
    if (!m_connected) {
        m_lastWriteError = m_lastConnectionError;
        return false;
    }
    return true;
}

// Returns 0 with the connection attempt started, or a positive errno value with the result message
// set. The name lookup blocks the calling thread until it ends; the connect does not.
int RTSPClient::openConnection() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    int resolved = getaddrinfo(m_host.c_str(), nullptr, &hints, &found);
    if (resolved != 0 || found == nullptr) {
        // Saved at once, before another call can change it. It matters only for EAI_SYSTEM, as the
        // other lookup errors have their own numbers and texts.
        int err = errno;
        std::string reason = resolved == EAI_SYSTEM ? systemText(err) : gai_strerror(resolved);
        if (found != nullptr) freeaddrinfo(found);
        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - The server's name '%S' cannot be resolved (%S) at URL '%S'",
                wide(m_host).c_str(), wide(reason).c_str(), wide(m_loggedURL).c_str());
        envir().setResultMsg(("The server's name '" + m_host + "' cannot be resolved: " + reason).c_str());
        ZRN_FAIL(ZRN_STATUS_NOT_FOUND);
        // Lookup errors are not errno values, and callers negate what they get as an errno, so one
        // fixed value stands for them all.
        return ENXIO;
    }
    // The hints ask for IPv4 only, which makes the cast valid. The first address is the one used,
    // and it is copied before the list is freed.
    sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(m_port);

    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        int err = errno;
        envir().setResultErrMsg("Unable to create a socket: ", err);
        ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
        return err;
    }
    int one = 1;
    // Requests and interleaved packets are often small; without this the system could hold them
    // back to gather more data.
    setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // EINPROGRESS is the usual result on a non-blocking socket. A connect that succeeds at once
    // takes the same way on, through the writable event.
    if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 && errno != EINPROGRESS) {
        // close may change errno, so the value is taken first.
        int err = errno;
        ::close(m_socket);
        m_socket = -1;
        std::string reason = systemText(err);
        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - Connection to the server failed (%S) at URL '%S'", wide(reason).c_str(),
                wide(m_loggedURL).c_str());
        envir().setResultMsg(("Connection to the server failed: " + reason).c_str());
        return err;
    }
    m_connecting = true;
    envir().taskScheduler().setBackgroundHandling(m_socket, TaskScheduler::SOCKET_WRITABLE | TaskScheduler::SOCKET_EXCEPTION,
                                                  connectionHandler, this);
    return 0;
}

// Serves both phases of the socket: while m_connecting is set, an event means the attempt has
// ended, and afterwards events mean data to write or read.
void RTSPClient::connectionHandler(void* clientData, int mask) {
    auto* self = static_cast<RTSPClient*>(clientData);
    if (self->m_connecting) {
        int err = 0;
        socklen_t length = sizeof err;
        // A socket also becomes writable when the attempt failed, so SO_ERROR has to be asked for
        // the real result.
        if (getsockopt(self->m_socket, SOL_SOCKET, SO_ERROR, &err, &length) < 0) err = errno;
        if (err != 0) {
            self->connectionFailed(err, "Connection to the server failed");
            return;
        }
        self->m_connecting = false;
        self->m_connected = true;
        // Interest in writing is dropped here, because an idle connected socket is nearly always
        // writable and would keep the event loop spinning.
        self->envir().taskScheduler().setBackgroundHandling(self->m_socket, TaskScheduler::SOCKET_READABLE,
                                                            connectionHandler, self);
        while (!self->m_awaitingConnection.empty()) {
            // Taken off the queue before it is written. If the write breaks the connection,
            // connectionFailed fails the requests still queued, and this one is failed below, so
            // each is reported once.
            std::unique_ptr<Request> request = std::move(self->m_awaitingConnection.front());
            self->m_awaitingConnection.pop_front();
            self->m_lastWriteError = EPROTO;
            if (!self->writeRequest(*request)) {
                self->failRequest(std::move(request), -self->m_lastWriteError, self->envir().getResultMsg());
                continue;
            }
            unsigned cseq = request->cseq;
            self->m_awaitingResponse[cseq] = std::move(request);
        }
        return;
    }
    if (mask & TaskScheduler::SOCKET_WRITABLE) self->flushOutput();
    // If the flush above lost the connection, the loop in readFromServer finds m_connected cleared
    // and reads nothing.
    if (mask & (TaskScheduler::SOCKET_READABLE | TaskScheduler::SOCKET_EXCEPTION)) self->readFromServer();
}

// Sends what the socket takes now and leaves the rest in m_out for the next writable event. A
// failed send ends the connection, so callers have to look at m_connected afterwards.
void RTSPClient::flushOutput() {
    if (!m_connected) return;
    while (!m_out.empty()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which by default ends the process.
        ssize_t sent = send(m_socket, m_out.data(), m_out.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            connectionFailed(errno, "Sending to the server failed");
            return;
        }
        // The sent bytes may include an Authorization header, so they are overwritten before the
        // rest moves down.
        explicit_bzero(m_out.data(), static_cast<size_t>(sent));
        m_out.erase(0, static_cast<size_t>(sent));
    }
    // Writable events are asked for only while something is left to send.
    int conditions = TaskScheduler::SOCKET_READABLE | (m_out.empty() ? 0 : TaskScheduler::SOCKET_WRITABLE);
    envir().taskScheduler().setBackgroundHandling(m_socket, conditions, connectionHandler, this);
}

// Ends the connection and fails all open requests with -err. The URL stays valid and m_connected
// is false, so the next request opens a new connection.
void RTSPClient::connectionFailed(int err, const char* text) {
    std::string reason = systemText(err);
    std::string message = std::string(text) + ": " + reason;
    ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - %S (%S) at URL '%S'", wide(text).c_str(), wide(reason).c_str(),
            wide(m_loggedURL).c_str());
    if (m_socket >= 0) {
        // Must come before the close, since the system may give the same descriptor number to
        // another socket right afterwards.
        envir().taskScheduler().disableBackgroundHandling(m_socket);
        ::close(m_socket);
    }
    m_socket = -1;
    m_connected = false;
    m_connecting = false;
    m_lastConnectionError = err;
    // Half-sent requests and half-received messages mean nothing on a new connection, so both
    // buffers start empty.
    m_out.clear();
    m_in.clear();
    m_inStart = 0;
    envir().taskScheduler().unscheduleDelayedTask(m_keepAliveTask);
    envir().setResultMsg(message.c_str());
    while (!m_awaitingConnection.empty()) {
        failRequest(std::move(m_awaitingConnection.front()), -err, message.c_str());
        m_awaitingConnection.pop_front();
    }
    // failRequest only queues the failures, so no handler can run and change this map while the
    // loop goes through it.
    for (auto& [cseq, request] : m_awaitingResponse) failRequest(std::move(request), -err, message.c_str());
    m_awaitingResponse.clear();
    // Interleaved streams end with the connection.
    std::vector<RTPSource*> sources;
    // The loop below works on a copy, so a source that unregisters itself during handleClosure
    // cannot upset the iteration over m_rtpReceivers.
    for (auto& [channel, source] : m_rtpReceivers) sources.push_back(source);
    for (RTPSource* source : sources) source->handleClosure();
}

void RTSPClient::failRequest(std::unique_ptr<Request> request, int code, const char* text) {
    // Failures reach their handlers from the event loop, never from inside the call that sent them.
    m_failures.emplace_back(std::move(request), std::make_pair(code, std::string(text != nullptr ? text : "")));
    // One task serves all the failures queued so far, and a token of 0 means none is pending.
    if (m_failureTask == 0) m_failureTask = envir().taskScheduler().scheduleDelayedTask(0, deferredFailureHandler, this);
}

void RTSPClient::deferredFailureHandler(void* clientData) {
    auto* self = static_cast<RTSPClient*>(clientData);
    // Cleared first, so that a failure added by a handler can schedule a task again. This loop
    // takes such failures too, and the extra task then finds the queue empty.
    self->m_failureTask = 0;
    while (!self->m_failures.empty()) {
        // Moved out of the queue before the call, because the handler may delete the client and
        // m_failures with it while the request and its text are still in use.
        auto failure = std::move(self->m_failures.front());
        self->m_failures.pop_front();
        bool destroyed = false;
        self->m_destroyedFlag = &destroyed;
        self->callHandler(*failure.first, failure.second.first, failure.second.second.c_str());
        // Nothing may be touched through self any more, not even to reset m_destroyedFlag.
        if (destroyed) return;
        self->m_destroyedFlag = nullptr;
    }
}

// The code is 0 for success, the RTSP status when the server refused, or a negative errno for a
// local failure. The text may be null and is good only during the call. The handler may delete the
// client, so nothing here uses a member after it.
void RTSPClient::callHandler(Request& request, int code, const char* text) {
    if (code != 0) {
        ZRN_LOG(ZRN_LOG_DEV, L"RTSP - %S answered %d at URL '%S'", wide(request.command).c_str(), code,
                wide(m_loggedURL).c_str());
    }
    if (request.handler != nullptr) request.handler(this, code, text);
}

// ---- responses ----------------------------------------------------------------------------------

void RTSPClient::readFromServer() {
    bool destroyed = false;
    m_destroyedFlag = &destroyed;
    // At most 16 reads, 1 MiB, in one go, so that a fast sender cannot keep other tasks from
    // running. m_connected is tested each time because parsing may have dropped the connection.
    for (int i = 0; i < 16 && m_connected; ++i) {
        // When everything has been consumed, starting over keeps the buffer from growing with each
        // read.
        if (m_inStart > 0 && m_inStart == m_in.size()) {
            m_in.clear();
            m_inStart = 0;
        }
        size_t used = m_in.size();
        // The buffer is lengthened for recv to write into and then cut back to what really
        // arrived, so parseBuffer never sees the padding.
        m_in.resize(used + kReadChunk);
        ssize_t got = recv(m_socket, m_in.data() + used, kReadChunk, 0);
        if (got <= 0) {
            m_in.resize(used);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
            // A result of 0 is an orderly close by the server and sets no errno, so ECONNRESET is
            // reported for it.
            connectionFailed(got == 0 ? ECONNRESET : errno,
                             got == 0 ? "The server closed the connection" : "Receiving from the server failed");
            if (destroyed) return;
            break;
        }
        m_in.resize(used + static_cast<size_t>(got));
        if (!parseBuffer()) {
            // The flag lies on this stack and can still be read, whereas the members cannot once
            // the client is gone.
            if (destroyed) return;
            break;
        }
        if (destroyed) return;
        if (static_cast<size_t>(got) < kReadChunk) break;
    }
    m_destroyedFlag = nullptr;
    // Keep the unread rest at the front.
    if (m_inStart > 0) {
        // Done once per event rather than once per message: parseBuffer only advances m_inStart,
        // which saves moving the data after each small packet.
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(m_inStart));
        m_inStart = 0;
    }
}

// Handles every whole message in the buffer; false when the connection was dropped or the
// client is gone.
bool RTSPClient::parseBuffer() {
    // Copied to a local variable because the member disappears with the client. The flag must be
    // set on entry, as readFromServer does.
    bool* destroyed = m_destroyedFlag;
    while (m_connected && m_inStart < m_in.size()) {
        const uint8_t* data = m_in.data() + m_inStart;
        size_t available = m_in.size() - m_inStart;
        // Line ends between messages carry no meaning and are skipped.
        if (data[0] == '\r' || data[0] == '\n') {
            ++m_inStart;
            continue;
        }
        if (data[0] == '$') {  // interleaved: '$', channel, 16-bit length, data
            // Returning true without moving m_inStart leaves the packet in place, and it is looked
            // at again from its first byte when more data has come.
            if (available < 4) return true;
            uint8_t channel = data[1];
            // The high byte comes first: 0x05 0xDC is 5 * 256 + 220 = 1500, and the next message
            // then begins 1504 bytes further on.
            size_t length = (size_t(data[2]) << 8) | data[3];
            if (available < 4 + length) return true;
            // Advanced before the packet is delivered: if the receiver's work drops the
            // connection, connectionFailed sets m_inStart to 0, and adding to it afterwards would
            // point past the emptied buffer.
            m_inStart += 4 + length;
            auto rtp = m_rtpReceivers.find(channel);
            if (rtp != m_rtpReceivers.end()) {
                rtp->second->incomingPacket(data + 4, length, 0);
            } else {
                auto rtcp = m_rtcpReceivers.find(channel);
                // A packet on a channel with no receiver is dropped, since its bytes have been
                // consumed already.
                if (rtcp != m_rtcpReceivers.end()) rtcp->second->incomingPacket(data + 4, length, 0);
            }
            if (*destroyed) return false;
            continue;
        }
        const char* text = reinterpret_cast<const char*>(data);
        const char* endOfHeaders = nullptr;
        // Written as i + 3 < available because available - 3 would wrap round to a huge number for
        // fewer than three bytes.
        for (size_t i = 0; i + 3 < available; ++i) {
            if (text[i] == '\r' && text[i + 1] == '\n' && text[i + 2] == '\r' && text[i + 3] == '\n') {
                endOfHeaders = text + i;
                break;
            }
        }
        if (endOfHeaders == nullptr) {
            if (available > kMaxHeaderBlock) {
                connectionFailed(EPROTO, "The server's answer is malformed");
                return false;
            }
            return true;
        }
        std::string headerBlock(text, endOfHeaders);
        size_t headerLength = static_cast<size_t>(endOfHeaders - text) + 4;
        Response response;
        size_t lineStart = 0;
        bool first = true;
        // A message that does not start with "RTSP/" is taken as a request from the server.
        bool isResponse = headerBlock.compare(0, 5, "RTSP/") == 0;
        bool malformed = false;
        while (lineStart <= headerBlock.size()) {
            size_t lineEnd = headerBlock.find("\r\n", lineStart);
            // The last header line has no line end inside the block, so it runs to the end of the
            // text; lineStart then lies beyond it and the loop stops.
            if (lineEnd == std::string::npos) lineEnd = headerBlock.size();
            std::string line = headerBlock.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            if (first) {
                first = false;
                if (isResponse) {
                    // "RTSP/1.0 <code> <reason>"
                    size_t space = line.find(' ');
                    if (space == std::string::npos) { malformed = true; break; }
                    unsigned code = 0;
                    auto result = std::from_chars(line.data() + space + 1, line.data() + line.size(), code);
                    // For "RTSP/1.0 200 OK" the blank is at index 8, the number read is 200 and
                    // the rest is trimmed to "OK". Codes that do not have three digits make the
                    // answer malformed.
                    if (result.ec != std::errc() || code < 100 || code > 999) { malformed = true; break; }
                    response.code = static_cast<int>(code);
                    response.reason = trim(std::string(result.ptr, static_cast<const char*>(line.data() + line.size())));
                }
                continue;
            }
            size_t colon = line.find(':');
            // A line without a colon is passed over and does not spoil the answer. The split is at
            // the first colon, so values that contain colons, such as URLs, stay whole.
            if (colon == std::string::npos) continue;
            response.headers.emplace(lower(trim(line.substr(0, colon))), trim(line.substr(colon + 1)));
        }
        // Without a Content-Length header the message has no body.
        size_t contentLength = 0;
        if (const std::string* value = response.header("content-length")) {
            auto result = std::from_chars(value->data(), value->data() + value->size(), contentLength);
            if (result.ec != std::errc() || contentLength > kMaxBody) malformed = true;
        }
        if (malformed) {
            connectionFailed(EPROTO, "The server's answer is malformed");
            return false;
        }
        // Part of the body is still on its way. m_inStart has not moved, so the headers are parsed
        // again on the next read.
        if (available < headerLength + contentLength) return true;
        response.body.assign(text + headerLength, contentLength);
        // The message counts as consumed before it is handled, for the same reason as with
        // interleaved packets. What follows works on copies, not on the buffer.
        m_inStart += headerLength + contentLength;
        if (isResponse) {
            handleResponse(response);
        } else {
            answerServerRequest(headerBlock);
        }
        if (*destroyed) return false;
    }
    return m_connected;
}

void RTSPClient::answerServerRequest(const std::string& headerBlock) {
    // The server asks something of the client (such as REDIRECT or ANNOUNCE): not supported.
    std::string method = headerBlock.substr(0, headerBlock.find(' '));
    // The method comes from the server and goes into the log, so an overlong or unprintable one is
    // replaced.
    if (!isSafeHeaderText(method, false) || method.size() > 32) method = "?";
    ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - The server at '%S' sent a %S request, which is not supported",
            wide(m_loggedURL).c_str(), wide(method).c_str());
    unsigned cseq = 0;
    // Lowering the case keeps the length, so the position found also fits the original block. The
    // 7 added below skips the line end and "cseq:", 2 + 5 characters.
    size_t position = lower(headerBlock).find("\r\ncseq:");
    if (position != std::string::npos) {
        const char* p = headerBlock.c_str() + position + 7;
        while (*p == ' ') ++p;
        std::from_chars(p, headerBlock.c_str() + headerBlock.size(), cseq);
    }
    // The CSeq is sent back so that the server can match the refusal to its request; it is 0 when
    // none could be read.
    m_out += "RTSP/1.0 501 Not Implemented\r\nCSeq: " + std::to_string(cseq) + "\r\n\r\n";
    flushOutput();
}

void RTSPClient::handleResponse(Response& response) {
    std::unique_ptr<Request> request;
    auto it = m_awaitingResponse.end();
    if (const std::string* cseqText = response.header("cseq")) {
        unsigned cseq = 0;
        std::from_chars(cseqText->data(), cseqText->data() + cseqText->size(), cseq);
        it = m_awaitingResponse.find(cseq);
    } else if (!m_awaitingResponse.empty()) {
        it = m_awaitingResponse.begin();  // no CSeq: the oldest request
    }
    if (it == m_awaitingResponse.end()) {
        ZRN_LOG(ZRN_LOG_DEV, L"RTSP - An answer to no open request was ignored");
        return;
    }
    // Taken out of the map before any handler runs, so that a connection lost in the meantime
    // cannot report it again and a handler can send new requests freely.
    request = std::move(it->second);
    m_awaitingResponse.erase(it);

    // True means the request has been resent or its failure reported. On false it is still held
    // here, and the 401 goes on to the handler as an ordinary refusal.
    if (response.code == 401 && handleUnauthorized(request, response)) return;
    if (response.code >= 200 && response.code < 300) {
        // Credentials that worked are copied for the keep-alive, because the caller's object may
        // not live that long. The second test avoids copying the object onto itself when a
        // keep-alive is answered.
        if (request->authenticator != nullptr && request->authenticator != &m_currentAuthenticator) {
            m_currentAuthenticator = *request->authenticator;
            m_haveCurrentAuthenticator = true;
        }
        handleSuccess(*request, response);
        return;
    }
    if (response.code >= 300 && response.code < 400) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - The server at '%S' redirects %S elsewhere (%d); redirections are not followed",
                wide(m_loggedURL).c_str(), wide(request->command).c_str(), response.code);
        callHandler(*request, response.code, "Redirection to another location is not followed");
        return;
    }
    // Whatever is left, 1xx codes included, ends the request with its status as the code.
    callHandler(*request, response.code, response.reason.c_str());
}

bool RTSPClient::handleUnauthorized(std::unique_ptr<Request>& request, Response& response) {
    Authenticator* authenticator = request->authenticator;
    // Without a user name or password there is nothing to answer a challenge with.
    if (authenticator == nullptr || !authenticator->hasCredentials()) return false;
    // Both are noted now because takeChallenge replaces them, and they decide below whether the
    // challenge is a new one.
    std::string oldNonce = authenticator->nonce();
    bool hadChallenge = authenticator->hasChallenge();
    // Digest is preferred to Basic when the server offers both.
    bool taken = false;
    bool basic = false;
    auto range = response.headers.equal_range("www-authenticate");
    for (auto it = range.first; it != range.second && !taken; ++it)
        if (strncasecmp(it->second.c_str(), "Digest", 6) == 0) taken = authenticator->takeChallenge(it->second.c_str());
    // This pass does nothing when a Digest challenge has been taken above.
    for (auto it = range.first; it != range.second && !taken; ++it) {
        if (strncasecmp(it->second.c_str(), "Basic", 5) != 0) continue;
        basic = true;
        // Basic sends the password itself; a password known only as its digest hash is as good as
        // the password wherever that hash is valid, so it never goes out in the clear (a Digest
        // challenge taken before stays, as ever).
        if (authenticator->passwordIsMD5() && !authenticator->isDigest()) continue;
        taken = authenticator->takeChallenge(it->second.c_str());
    }
    if (!taken && basic && authenticator->passwordIsMD5() && !authenticator->isDigest()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - The server at '%S' asks for Basic authentication for %S; the password is known "
                               L"only as its digest hash, which is not sent in the clear",
                wide(m_loggedURL).c_str(), wide(request->command).c_str());
        callHandler(*request, -EACCES, "Basic authentication refused: only the password's digest hash is known");
        return true;
    }
    if (!taken) return false;
    // One more try with a new challenge; a second refusal of the same one is final.
    bool newChallenge = !hadChallenge || authenticator->stale() || oldNonce != authenticator->nonce();
    // The first 401 leads to a retry. A second one does so only if the challenge was new or the
    // old nonce had gone stale, and a third is final, so a request goes out three times at most.
    if (request->authRetries >= 2 || (request->authRetries >= 1 && !newChallenge)) return false;
    ++request->authRetries;
    // The retry is a request of its own to the server and needs its own number. The CSeq that the
    // caller got from the send method no longer names it.
    request->cseq = m_nextCSeq++;
    m_lastWriteError = EPROTO;
    if (!writeRequest(*request)) {
        failRequest(std::move(request), -m_lastWriteError, envir().getResultMsg());
        return true;
    }
    unsigned cseq = request->cseq;
    m_awaitingResponse[cseq] = std::move(request);
    return true;
}

void RTSPClient::handleSuccess(Request& request, Response& response) {
    const std::string& command = request.command;
    if (command == "OPTIONS") {
        const std::string* methods = response.header("public");
        // Decides what keepAliveHandler sends; without a Public header the keep-alive uses
        // OPTIONS.
        m_serverSupportsGetParameter = methods != nullptr && methods->find("GET_PARAMETER") != std::string::npos;
        callHandler(request, 0, methods != nullptr ? methods->c_str() : "");
        return;
    }
    if (command == "DESCRIBE") {
        const std::string* base = response.header("content-base");
        // Content-Base takes precedence over Content-Location. If the chosen value is not a usable
        // URL, the base stays as it was.
        if (base == nullptr) base = response.header("content-location");
        if (base != nullptr) {
            const RTSPURL parsed(base->c_str());
            if (parsed.usable()) m_baseURL = parsed.requestURL();
        }
        callHandler(request, 0, response.body.c_str());
        return;
    }
    if (command == "SETUP") {
        MediaSubsession& subsession = *request.subsession;
        const std::string* session = response.header("session");
        if (session != nullptr) {
            // "12345;timeout=60" gives the ID "12345" and, further down, a timeout of 60 seconds.
            // The ID goes into the headers of later requests, hence the check on its length and
            // characters.
            std::string id = trim(session->substr(0, session->find(';')));
            if (id.empty() || id.size() > 256 || !isSafeHeaderText(id, false)) {
                callHandler(request, -EPROTO, "The server's Session header is malformed");
                return;
            }
            size_t timeoutAt = session->find("timeout=");
            if (timeoutAt != std::string::npos) {
                unsigned timeout = 0;
                const char* p = session->c_str() + timeoutAt + 8;
                auto result = std::from_chars(p, session->c_str() + session->size(), timeout);
                // A timeout that is 0 or unreadable keeps the earlier value; 0 would make the
                // keep-alive interval 0 as well.
                if (result.ec == std::errc() && timeout > 0) m_sessionTimeout = timeout;
            }
            subsession.setSessionId(id);
            m_lastSessionId = id;
        } else if (m_lastSessionId.empty()) {
            callHandler(request, -EPROTO, "The server's SETUP answer has no Session header");
            return;
        } else {
            // The answer to a further SETUP may leave the header out, and the stream then belongs
            // to the session already open.
            subsession.setSessionId(m_lastSessionId);
        }
        // Transport: the server's ports or the interleaved channels, its address, the sender's SSRC.
        const std::string* transport = response.header("transport");
        std::string params = transport != nullptr ? *transport : "";
        uint16_t serverRtcpPort = 0;
        bool interleaved = false;
        // The channels proposed in the request stand unless the answer names others.
        unsigned channelA = subsession.rtpChannelId, channelB = subsession.rtcpChannelId;
        uint32_t source = 0;
        bool haveSSRC = false;
        uint32_t ssrc = 0;
        size_t start = 0;
        while (start <= params.size()) {
            size_t end = params.find(';', start);
            if (end == std::string::npos) end = params.size();
            std::string param = trim(params.substr(start, end - start));
            start = end + 1;
            unsigned a = 0, b = 0;
            if (std::sscanf(param.c_str(), "server_port=%u-%u", &a, &b) == 2 && b <= 65535) {
                subsession.serverPortNum = static_cast<uint16_t>(a);
                serverRtcpPort = static_cast<uint16_t>(b);
            } else if (std::sscanf(param.c_str(), "server_port=%u", &a) == 1 && a < 65535) {
                subsession.serverPortNum = static_cast<uint16_t>(a);
                // With a single port, RTCP is taken to be the next one up, so 6000 gives 6001. The
                // test above excludes 65535, whose successor does not fit into 16 bits.
                serverRtcpPort = static_cast<uint16_t>(a + 1);
            } else if (std::sscanf(param.c_str(), "interleaved=%u-%u", &a, &b) == 2 && a < 256 && b < 256) {
                interleaved = true;
                channelA = a;
                channelB = b;
            } else if (param.compare(0, 7, "source=") == 0) {
                in_addr address{};
                // Only a numeric IPv4 address is accepted; anything else leaves source at 0, and
                // the peer's address is used below.
                if (inet_pton(AF_INET, param.c_str() + 7, &address) == 1) source = address.s_addr;
            } else if (param.compare(0, 5, "ssrc=") == 0) {
                // The SSRC is written in hexadecimal without a prefix, hence base 16.
                auto result = std::from_chars(param.data() + 5, param.data() + param.size(), ssrc, 16);
                haveSSRC = result.ec == std::errc();
            }
        }
        RTPSource* rtpSource = subsession.rtpSource();
        RTCPInstance* rtcp = subsession.rtcpInstance();
        if (haveSSRC && rtpSource != nullptr) rtpSource->setExpectedSSRC(ssrc);
        // The server's choice counts too: if it answers with interleaved channels, the stream runs
        // over this connection even when UDP was asked for.
        if (request.streamUsingTCP || interleaved) {
            subsession.rtpChannelId = static_cast<uint8_t>(channelA);
            subsession.rtcpChannelId = static_cast<uint8_t>(channelB);
            // Continues after the higher of the two channels, so a stream on 0 and 1 lets the next
            // SETUP propose 2 and 3.
            m_nextChannelId = static_cast<uint8_t>(std::max(channelA, channelB) + 1);
            if (rtpSource != nullptr) rtpSource->setStreamSocket(this, subsession.rtpChannelId);
            if (rtcp != nullptr) rtcp->setStreamSocket(this, subsession.rtcpChannelId);
        } else {
            // With no address in the answer, the media is taken to come from the host at the other
            // end of the control connection.
            if (source == 0) {
                sockaddr_in peer{};
                socklen_t length = sizeof peer;
                if (getpeername(m_socket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) source = peer.sin_addr.s_addr;
            }
            bool multicast = (ntohl(subsession.connectionEndpointAddress()) >> 28) == 14;
            // For multicast the source is not tied to the server's address. RTCP reports get a
            // destination only when the answer gave a port.
            if (rtpSource != nullptr && !multicast) rtpSource->setServerAddress(source);
            if (rtcp != nullptr && serverRtcpPort != 0) rtcp->setDestination(source, serverRtcpPort);
        }
        callHandler(request, 0, nullptr);
        return;
    }
    if (command == "PLAY") {
        MediaSession& session = *request.session;
        if (const std::string* range = response.header("range")) {
            // The end of -1 means open. "npt=5.000-10.000" gives 5 and 10, while "npt=0.000-" has
            // nothing to read after the dash and keeps -1.
            double startTime = 0, endTime = -1;
            const char* p = std::strstr(range->c_str(), "npt=");
            if (p != nullptr) {
                p += 4;
                const char* end = range->c_str() + range->size();
                auto result = std::from_chars(p, end, startTime);
                if (result.ec == std::errc() && result.ptr < end && *result.ptr == '-') {
                    auto second = std::from_chars(result.ptr + 1, end, endTime);
                    if (second.ec != std::errc()) endTime = -1;
                }
                session.setPlayRange(startTime, endTime);
            }
        }
        if (const std::string* scale = response.header("scale")) {
            float value = 1.0f;
            if (std::from_chars(scale->data(), scale->data() + scale->size(), value).ec == std::errc()) session.setScale(value);
        }
        scheduleKeepAlive();
        // A plain pointer that keepAliveHandler follows, so the session must stay alive for as
        // long as the timer can fire.
        m_keepAliveSession = &session;
        callHandler(request, 0, response.body.empty() ? nullptr : response.body.c_str());
        return;
    }
    if (command == "TEARDOWN") {
        envir().taskScheduler().unscheduleDelayedTask(m_keepAliveTask);
        // All traces of the session go before the handler is called, since it may delete the
        // session or the client. With the IDs empty, the next SETUP asks for a new session.
        m_keepAliveSession = nullptr;
        MediaSubsessionIterator it(*request.session);
        while (MediaSubsession* subsession = it.next()) subsession->setSessionId("");
        m_lastSessionId.clear();
        callHandler(request, 0, nullptr);
        return;
    }
    callHandler(request, 0, response.body.empty() ? nullptr : response.body.c_str());
}

// ---- keep-alive and interleaving ----------------------------------------------------------------

void RTSPClient::scheduleKeepAlive() {
    // Half the session timeout in microseconds, so that one request arrives well before the server
    // gives up: 60 seconds give 30,000,000. The cast comes first because the product would
    // overflow 32 bits for timeouts above 4294 seconds.
    int64_t interval = static_cast<int64_t>(m_sessionTimeout) * 1000000 / 2;
    envir().taskScheduler().rescheduleDelayedTask(m_keepAliveTask, interval, keepAliveHandler, this);
}

void RTSPClient::keepAliveHandler(void* clientData) {
    auto* self = static_cast<RTSPClient*>(clientData);
    self->m_keepAliveTask = 0;
    // Returning here schedules nothing further, so the keep-alive ends once the session is gone.
    if (self->m_keepAliveSession == nullptr || self->m_lastSessionId.empty()) return;
    // With no authenticator that has worked so far, sendRequest falls back on the credentials from
    // the URL.
    Authenticator* authenticator = self->m_haveCurrentAuthenticator ? &self->m_currentAuthenticator : nullptr;
    if (self->m_serverSupportsGetParameter) {
        // No handler is given, so the answer is used only for the client's own bookkeeping.
        self->sendGetParameterCommand(*self->m_keepAliveSession, nullptr, "", authenticator);
    } else {
        self->sendOptionsCommand(nullptr, authenticator);
    }
    self->scheduleKeepAlive();
}

// The map does not own the receiver, which has to be removed before it is deleted. A second
// registration for the same channel replaces the first.
void RTSPClient::setInterleavedReceiver(uint8_t channelId, RTPSource* source) {
    m_rtpReceivers[channelId] = source;
}

void RTSPClient::setInterleavedReceiver(uint8_t channelId, RTCPInstance* instance) {
    m_rtcpReceivers[channelId] = instance;
}

// The pointer is compared so that a receiver whose channel has passed to another does not remove
// its successor. Both maps are searched because the type of the receiver is not known here.
void RTSPClient::removeInterleavedReceiver(uint8_t channelId, const void* receiver) {
    auto rtp = m_rtpReceivers.find(channelId);
    if (rtp != m_rtpReceivers.end() && rtp->second == receiver) m_rtpReceivers.erase(rtp);
    auto rtcp = m_rtcpReceivers.find(channelId);
    if (rtcp != m_rtcpReceivers.end() && rtcp->second == receiver) m_rtcpReceivers.erase(rtcp);
}

// True says only that the packet was queued; a connection lost while sending shows up through
// connectionFailed.
bool RTSPClient::sendInterleaved(uint8_t channelId, const uint8_t* data, size_t length) {
    if (!m_connected || length > 65535) return false;
    // The length field has 16 bits, high byte first, hence the limit above: 300 is sent as 0x01
    // 0x2C.
    char header[4] = {'$', static_cast<char>(channelId), static_cast<char>(length >> 8), static_cast<char>(length)};
    // Header and data go into m_out before anything is sent, so no other message can come between
    // them on the connection.
    m_out.append(header, 4);
    m_out.append(reinterpret_cast<const char*>(data), length);
    flushOutput();
    return true;
}
