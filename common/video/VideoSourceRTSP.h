#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include "core/TickTimer.h"
#include "platform/rtsp/TaskScheduler.h"
#include "video/VideoSource.h"

class Authenticator;
class MediaSession;
class MediaSubsession;
class ZRN_MemorySink;
class ZRN_RTSPClient;
class ZRN_TaskScheduler;
class ZRN_UsageEnvironment;

// The pipeline source of a camera's live stream over RTSP and RTP. It runs the streaming client's
// event loop in slices on its own thread, hands every received sample to the decoder, watches the
// connection and the flow of samples, and reconnects by itself after a failed or timed-out
// connection, a session the server closed, or a stream that stopped. It tells the user through
// status texts and its owner through the video-state callback. Its last error is set by a failed
// or timed-out attempt and by a lost stream, and kept through the reconnections until a sample
// comes again. A stream is lost when no picture came for 4 s, or for three times the longest of
// the last gaps between its pictures when that is longer (a stream that keeps sending at its own
// slow pace is alive, also when one of its pictures was lost on the way). One whose pace is not
// known yet (before its second picture), and every stream at the latest, is lost when twice the
// connection's time-out passed without a picture, which also reconnects. A refused login is tried
// again after a minute, or at once when the source is started anew.
//
// Credentials travel only as the source's user and password: user information in the URL is taken
// out of it (as the client reads it, with its %-escapes decoded), and neither ever reaches a log
// line or a status text. Every line of a failure, a refusal or a reconnection names the URL.
class ZRN_VideoSourceRTSP : public ZRN_VideoSource {
public:
    explicit ZRN_VideoSourceRTSP(uintptr_t identity);
    ~ZRN_VideoSourceRTSP() override;

    ZRN_Status Reset() override;
    ZRN_Status OnThreadStarted() override;
    ZRN_Status Process() override;
    // Drops the sink's frames; that happens on the source's thread, inside its next slice.
    ZRN_Status FlushQueue() override;
    ZRN_Status OnStateChange(int32_t newState) override;
    // Pausing completes only when the stream plays (the PLAY answer moves the source to paused).
    ZRN_Status CompleteState(int32_t command) override;

    // Starts a connection (OPTIONS); the handshake goes on as the thread runs the event loop. A
    // password given is the digest hash of user, realm and password: it answers Digest, and a
    // server that asks for Basic is refused (status 250, "RTSP Basic authentication refused..."),
    // since Basic would send the hash in the clear. A password in the URL is the password itself,
    // for Digest and Basic alike. Buffer size 0: 64 KiB samples. A URL the client cannot use
    // (no host, a port outside 1 to 65535, an IPv6 address, ...) gives status 200 and a log line
    // that says why; the source then stays failed with that status, and a start makes no attempt.
    ZRN_Status Connect(const char* url, const char* user, const char* password, uint32_t receiveBufferSize,
                       int32_t timeoutSeconds, bool streamOverTcp);
    void CloseSession(bool sendTeardown);
    void FreeSession();

    // The URL without user information, as it is logged.
    std::string GetUrl();
    uint64_t GetSamplesDelivered();

    // The response handlers, on the source's thread inside an event-loop slice.
    void OnOptionsResponse(int resultCode, const char* resultString);
    void OnDescribeResponse(int resultCode, const char* resultString);
    void OnSetupResponse(int resultCode, const char* resultString);
    void OnPlayResponse(int resultCode, const char* resultString);
    void OnTeardownResponse(int resultCode, const char* resultString);
    // The server left with an RTCP BYE.
    void OnBye();

    // For the memory sink: the sample format, and a larger sample size after truncation.
    ZRN_VideoFormatInfo GetSampleFormat();
    void SetSampleBufferSize(int32_t size);

    // The lock that guards the streaming client's process-wide receiving interface.
    static ZRN_CriticalSection& GetProcessLock();

private:
    ZRN_Status ConnectStored();
    // After a refused login: frees the session, and true while the minute runs; once it is over,
    // starts the next attempt (true as well). False when no refused login holds the source back.
    bool HoldBackAfterRefusedLogin();
    // The end of every failing handler: last error, video state 0 unless reconnecting (and, for
    // DESCRIBE, unless the stream was not found), the error report.
    void HandlerFailed(ZRN_Status status, bool notifyState);
    // A command that the client refused to authenticate with Basic: its status text, true.
    bool RefusedBasic(int resultCode);
    // The status of a failed command. A refused login (401) is logged at Error level, without the
    // password, and holds the next attempt back for a minute; any other refusal of the server (4xx,
    // 5xx) is logged at Error level with the URL and the server's answer.
    ZRN_Status FailureStatus(int resultCode, const wchar_t* command, const char* resultString);
    void RunSlice();
    // How long the stream may go without a picture before it counts as lost (its status text, its
    // last error, and the decoder told the format again at its next picture), from its pace.
    uint64_t LostAfterMs() const;
    static void FlushTask(void* clientData);
    bool IsStopping();

    ZRN_UsageEnvironment* m_environment = nullptr;
    ZRN_TaskScheduler* m_scheduler = nullptr;
    ZRN_RTSPClient* m_client = nullptr;
    Authenticator* m_authenticator = nullptr;
    MediaSession* m_session = nullptr;
    MediaSubsession* m_subsession = nullptr;
    ZRN_MemorySink* m_sink = nullptr;
    bool m_closedByServer = false;
    bool m_reconnecting = false;
    TaskToken m_stopTask = 0;
    TaskToken m_flushTask = 0;
    ZRN_TickTimer m_connectTimer;
    ZRN_TickTimer m_frameTimer;
    // The last gaps between two pictures of the stream on one connection, in clock milliseconds
    // (a ring, newest at m_nextPictureGap - 1), and whether the current connection brought one.
    static constexpr size_t kPictureGaps = 8;
    uint32_t m_pictureGaps[kPictureGaps] = {};
    size_t m_pictureGapCount = 0;
    size_t m_nextPictureGap = 0;
    bool m_pictureOnConnection = false;
    EventLoopWatchVariable m_watch{0};
    std::atomic<bool> m_teardownAnswered{true};
    uint64_t m_samplesDelivered = 0;
    // The URL given less its user information (GetUrl), the URL the client is handed (its server,
    // port and path, as the same reading gives them) and what log lines show of it.
    std::string m_url;
    std::string m_requestUrl;
    std::wstring m_loggedUrl;
    std::string m_user;
    std::string m_password;
    bool m_passwordIsHash = false;  // the password is the digest hash (HA1), never sent with Basic
    uint32_t m_receiveBufferSize = 0;
    int32_t m_timeoutSeconds = 0;
    bool m_streamOverTcp = false;
    bool m_stoppedAfterFailure = false;
    // The current connection attempt failed: the next step reconnects. The last error itself stays
    // through the reconnections, until a sample comes again.
    bool m_attemptFailed = false;
    // The client cannot use the stored URL: the source reports that and makes no attempt.
    bool m_urlRefused = false;
    // Why the client cannot use the URL given (empty when it can), in words without its user
    // information.
    std::wstring m_urlReason;
    // The server refused the login: the next attempt waits a minute (a camera may lock the
    // account after a few refusals), or a new start of the source.
    bool m_loginRefused = false;
    ZRN_TickTimer m_loginRefusedTimer;
};
