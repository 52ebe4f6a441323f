/*
 * Receives a live RTSP stream and hands its samples to the pipeline's outputs. Connect stores the
 * request and ConnectStored sends OPTIONS; each good answer then sends the next request, from
 * DESCRIBE over SETUP to PLAY. The answers are handled inside event-loop slices, which Process
 * runs on the source's thread and CloseSession runs while it waits for TEARDOWN. After its slice
 * Process delivers at most one sample, or looks for a lost stream and reconnects. The session
 * objects, flags and timers are shared under m_lock, which nested calls take again. A new attempt
 * needs the old session freed first.
 */
#include "video/VideoSourceRTSP.h"
#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include "core/Base64.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "platform/os/NetworkAdapters.h"
#include "platform/rtsp/Authenticator.h"
#include "platform/rtsp/MediaSession.h"
#include "platform/rtsp/MediaSubsession.h"
#include "platform/rtsp/RTCPInstance.h"
#include "platform/rtsp/RTPSource.h"
#include "platform/rtsp/RTSPURL.h"
#include "platform/rtsp/SocketHelper.h"
#include "video/MemorySink.h"
#include "video/PixelFormat.h"
#include "video/RTSPClient.h"
#include "video/TaskScheduler.h"
#include "video/UsageEnvironment.h"
#include "video/VideoFrame.h"
#include "video/VideoStatistics.h"

ZRN_SOURCE_FILE();

namespace {

// The pause before a new attempt. Process waits it twice after a failed request and once after a
// connection time-out, so a refused connection is tried again after about 2 s.
constexpr uint32_t kReconnectPauseMs = 1000;
// A refused login is tried again at most once a minute: cameras lock an account after a few
// refusals.
constexpr uint64_t kLoginRetryMs = 60000;
// The rest after a pass without a sample, which limits an idle source to about 20 passes a second.
constexpr uint32_t kIdleSleepMs = 50;
constexpr uint32_t kRefusedUrlWaitMs = 1000;
// The lowest threshold for a lost stream; LostAfterMs raises it for a stream with a slow pace.
constexpr uint64_t kStreamLostMs = 4000;
// In bytes. It stands in for a receive buffer size of 0, both as the sample size in the format and
// as the least size of the socket's buffer.
constexpr uint32_t kDefaultReceiveBuffer = 65536;
const char* const kApplicationName = "ZOV Quorrel";

std::wstring Wide(const char* text) { return ZRN_Utf8ToWide(text ? text : ""); }

// A name the user typed, for a log line: control characters become '?'.
std::wstring Printable(const std::string& text) {
    // The text is converted before it is cleaned, so the test sees whole characters and not the
    // bytes of a UTF-8 sequence. A line feed in a server's text cannot begin a log line of its
    // own.
    std::wstring out = Wide(text.c_str());
    for (wchar_t& c : out)
        if (c < 0x20 || c == 0x7f) c = L'?';
    return out;
}

void Wipe(std::string& secret) {
    // clear() alone sets the length to 0 and may leave the old characters in the buffer, so they
    // are overwritten first.
    if (!secret.empty()) std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// The server's answer to a refused request, for a log line: at most 120 characters.
std::wstring Answer(const char* text) {
    std::wstring out = Printable(text ? text : "");
    // 117 characters and three dots make 120, so a text of 121 characters loses its last four.
    if (out.size() > 120) out = out.substr(0, 117) + L"...";
    return out;
}

// Turns pairs of hex digits into bytes: "0A1f" gives 10 and 31. A single digit left at the end is
// ignored. Another character ends the reading with false, and the bytes before it stay in out, so
// the caller has to look at the result. The text must not be null.
bool HexToBytes(const char* text, std::vector<uint8_t>& out) {
    out.clear();
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; text[i] && text[i + 1]; i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

// A task without work of its own: that it is due is enough to end the event loop's wait on its
// sockets.
void NoOperation(void*) {}

void ByeHandler(void* clientData) { static_cast<ZRN_VideoSourceRTSP*>(clientData)->OnBye(); }

}  // namespace

// One lock for all the sources of the process, because ReceivingInterfaceAddr is a global that
// each of them sets before it opens sockets. The static is built at the first call, and the
// language lets one thread do so while others wait.
ZRN_CriticalSection& ZRN_VideoSourceRTSP::GetProcessLock() {
    static ZRN_CriticalSection lock;
    return lock;
}

ZRN_VideoSourceRTSP::ZRN_VideoSourceRTSP(uintptr_t identity) : ZRN_VideoSource(identity) {}

ZRN_VideoSourceRTSP::~ZRN_VideoSourceRTSP() {
    // A source deleted while its thread runs stops the thread before the session goes.
    m_watch.store(1);
    StopThreadNow();
    ZRN_VideoComponent::Reset();
    {
        ZRN_Lock lock(m_lock);
        // No TEARDOWN here: waiting for its answer could hold the deletion up for nearly the whole
        // time-out.
        CloseSession(false);
        FreeSession();
    }
    Wipe(m_password);
    Wipe(m_user);
}

ZRN_Status ZRN_VideoSourceRTSP::Reset() {
    ZRN_VideoComponent::Reset();
    ZRN_Lock lock(m_lock);
    CloseSession(false);
    FreeSession();
    return ZRN_STATUS_OK;
}

// The URL without its user information, which Connect takes out before it stores it.
std::string ZRN_VideoSourceRTSP::GetUrl() {
    ZRN_Lock lock(m_lock);
    return m_url;
}

uint64_t ZRN_VideoSourceRTSP::GetSamplesDelivered() {
    ZRN_Lock lock(m_lock);
    return m_samplesDelivered;
}

ZRN_VideoFormatInfo ZRN_VideoSourceRTSP::GetSampleFormat() {
    ZRN_Lock lock(m_lock);
    return m_outputFormat.m_info;
}

void ZRN_VideoSourceRTSP::SetSampleBufferSize(int32_t size) {
    ZRN_Lock lock(m_lock);
    // The sample type is passed back unchanged, so the codec learnt from DESCRIBE survives a
    // change of the size.
    m_outputFormat.m_info.SetCompressed(m_outputFormat.m_info.m_sampleType, size);
}

bool ZRN_VideoSourceRTSP::IsStopping() {
    ZRN_Lock lock(m_lock);
    return m_state == ZRN_STATE_STOPPING;
}

ZRN_Status ZRN_VideoSourceRTSP::Connect(const char* url, const char* user, const char* password,
                                        uint32_t receiveBufferSize, int32_t timeoutSeconds, bool streamOverTcp) {
    ZRN_Lock lock(m_lock);
    m_closedByServer = false;
    // The client's own reading of the URL: its user information (the last '@' before the host ends
    // it, whatever the password holds) is taken out of the URL that is stored, the client is handed
    // the server, port and path of that reading and no text to read again, and a log line shows
    // nothing before the URL's last '@'.
    const RTSPURL parsed(url);
    m_url = parsed.withoutCredentials();
    m_requestUrl = parsed.usable() ? parsed.requestURL() : std::string();
    m_loggedUrl = Printable(parsed.forLog());
    m_urlReason = ZRN_Utf8ToWide(parsed.reason());
    Wipe(m_user);
    Wipe(m_password);
    // User and password are chosen apart: a user given without a password is paired with the
    // password in the URL.
    m_user = user && *user ? user : parsed.username();
    // A password given apart is the stored digest hash of the camera's user; one in the URL is
    // the password itself.
    m_passwordIsHash = password && *password;
    m_password = m_passwordIsHash ? password : parsed.password();
    m_receiveBufferSize = receiveBufferSize;
    m_timeoutSeconds = timeoutSeconds;
    m_streamOverTcp = streamOverTcp;
    // Another stream: its pace is learnt anew.
    m_pictureGapCount = 0;
    // The ring has to fill from its first slot again, since LostAfterMs reads the slots from 0 up
    // to the count. With the old index it would read gaps of the stream before.
    m_nextPictureGap = 0;
    return ConnectStored();
}

// Starts one attempt from the stored values, for Connect, for a thread that starts without a
// session and for each reconnect. It returns once OPTIONS is on its way; the answer handlers do
// the rest. The pointers are overwritten without being freed, so a session that exists has to go
// through FreeSession first. The learnt picture gaps stay, because a reconnect is to the same
// stream.
ZRN_Status ZRN_VideoSourceRTSP::ConnectStored() {
    ZRN_Lock lock(m_lock);
    m_attemptFailed = false;
    // A URL the client cannot use stays so until another is given: it is the source's failure,
    // and no attempt is made.
    m_urlRefused = !m_urlReason.empty();
    if (m_urlRefused) {
        m_lastError = ZRN_STATUS_INVALID_PARAMETER;
        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - Cannot connect to video stream at URL '%S': %S", m_loggedUrl.c_str(),
                m_urlReason.c_str());
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_scheduler = ZRN_TaskScheduler::createNew(10000);
    if (!m_scheduler) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    m_environment = ZRN_UsageEnvironment::createNew(*m_scheduler);
    if (!m_environment) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Without a password there is no authenticator, even when a user name is known, and the
    // requests go out with null in its place.
    if (!m_password.empty()) {
        m_authenticator = new (std::nothrow) Authenticator(m_user.c_str(), m_password.c_str(), m_passwordIsHash);
        if (!m_authenticator) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    m_client = ZRN_RTSPClient::createNew(*m_environment, m_requestUrl.c_str(), 0, kApplicationName, 0, -1, this);
    if (!m_client) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    {
        ZRN_Lock processLock(GetProcessLock());
        // Another source may have left the address of one adapter in this global for its own
        // stream. Zero leaves the choice of the adapter to the system, and the process lock keeps
        // the value until the command has been issued.
        ReceivingInterfaceAddr.store(0);
        m_client->sendOptionsCommand(ZRN_RTSPClient::OnOptions, m_authenticator);
    }
    // Measures the wait for a session: Process gives the attempt up when this reaches the time-out
    // and DESCRIBE has not produced one.
    m_connectTimer.Start();
    // A stream that has not begun is not a lost one.
    m_frameTimer.Start();
    // The first picture of a connection then records no gap, since that time would measure the
    // connecting and not the stream's pace.
    m_pictureOnConnection = false;
    return ZRN_STATUS_OK;
}

// Uses the connection that Connect has begun, if there is one. After a stop, which frees the
// session, the stored request is sent again from here, on the source's own thread. A refused URL
// is not tried; Process reports it. The base is called after a failed attempt too, so the thread
// still counts as started and Process can try again.
ZRN_Status ZRN_VideoSourceRTSP::OnThreadStarted() {
    ZRN_Status st = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        if (!m_environment && !m_urlRefused) {
            st = ConnectStored();
            if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
        }
    }
    ZRN_VideoComponent::OnThreadStarted();
    return st;
}

// A PAUSE command counts as complete at once: the source enters the paused state later, when the
// server has answered PLAY.
ZRN_Status ZRN_VideoSourceRTSP::CompleteState(int32_t command) {
    if (command == ZRN_COMMAND_PAUSE) return ZRN_STATUS_OK;
    ZRN_Status st = ZRN_VideoComponent::CompleteState(command);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Works in two passes. The first starts or stops the thread and does not hold m_lock meanwhile,
// because the thread takes that lock in Process and could not finish its pass. The second changes
// the session under the lock; for a stop it runs after StopThread, so the source's thread no
// longer uses what is freed.
ZRN_Status ZRN_VideoSourceRTSP::OnStateChange(int32_t newState) {
    switch (newState) {
    case ZRN_STATE_STOPPING:
        RequestThreadStop();
        break;
    case ZRN_STATE_STOPPED: {
        RequestThreadStop();
        StopThread();
        bool afterFailure;
        {
            ZRN_Lock lock(m_lock);
            afterFailure = m_stoppedAfterFailure;
        }
        // After a failure its text stays on the scene, since it tells the user more than that the
        // video has stopped.
        if (!afterFailure) SetStatusText(L"Live Video Stopped", false, 0);
        ZRN_Lock lock(m_lock);
        m_hasStatusElement = false;
        break;
    }
    case ZRN_STATE_PREPARING: {
        {
            ZRN_Lock lock(m_lock);
            m_stoppedAfterFailure = false;
        }
        SetStatusText(L"Live Video Starting ...", false, 0);
        ZRN_Status st = StartThread();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        ZRN_Lock lock(m_lock);
        // The time-out counts from the start, so time that passed between Connect and the start
        // does not use it up.
        m_connectTimer.Start();
        break;
    }
    case ZRN_STATE_PAUSED:
        WaitForThreadStarted();
        break;
    default:
        break;
    }
    ZRN_Lock lock(m_lock);
    switch (newState) {
    case ZRN_STATE_STOPPING:
        // A stop asked for again while the source is stopping schedules no second task, so
        // m_stopTask stays the one that FreeSession has to take back.
        if (m_state != ZRN_STATE_STOPPING) {
            ZRN_LOG(ZRN_LOG_DEV, L"VideoSource - Stopping RTSP Video Source");
            m_watch.store(1);
            // Wakes a loop that waits on its sockets, so that it sees the watch flag at once.
            if (m_scheduler) m_stopTask = m_scheduler->scheduleDelayedTask(0, NoOperation, nullptr);
        }
        break;
    case ZRN_STATE_STOPPED:
        DrainQueue();
        // A server that has said BYE has ended the session itself, so it gets no TEARDOWN and
        // there is no answer to wait for.
        CloseSession(!m_closedByServer);
        FreeSession();
        // Neither the error nor the refused login goes into the next start, which therefore tries
        // at once and does not wait out the minute.
        m_lastError = ZRN_STATUS_OK;
        m_attemptFailed = false;
        m_loginRefused = false;
        break;
    case ZRN_STATE_PREPARING:
        // After a completed stop these pointers are null, and OnThreadStarted makes the connection
        // anew.
        if (m_sink && m_client && m_session && m_subsession && m_subsession->readSource()) {
            // A session that survived: read again and ask for the stream again.
            m_sink->Start(*m_subsession->readSource());
            m_client->sendPlayCommand(*m_session, ZRN_RTSPClient::OnPlay, 0.0, -1.0, 1.0f, m_authenticator);
        }
        break;
    default:
        break;
    }
    return ZRN_STATUS_OK;
}

// Runs the event loop until m_watch is set, by a handler or by a stop for example. While the flag
// is still set no slice starts, so it has to be cleared before the stream can go on: Process does
// so when a sample is ready, and FreeSession when the session goes.
void ZRN_VideoSourceRTSP::RunSlice() {
    ZRN_TaskScheduler* scheduler;
    {
        ZRN_Lock lock(m_lock);
        if (m_watch.load() != 0 || !m_environment) return;
        scheduler = m_scheduler;
    }
    // Handlers and the sink run inside the slice, on this thread, and take the lock themselves.
    scheduler->doEventLoop(&m_watch);
}

// Returns true as long as a refused login keeps the source waiting, and Process then skips the
// rest of its pass. The first call finds the environment, frees the connection and starts the
// timer; later calls find it null and just compare the time. Once 60000 ms have passed the call
// connects again. The test of m_attemptFailed makes it wait until HandlerFailed has recorded the
// failure.
bool ZRN_VideoSourceRTSP::HoldBackAfterRefusedLogin() {
    ZRN_Lock lock(m_lock);
    if (!m_loginRefused || !m_attemptFailed || m_state == ZRN_STATE_STOPPING) return false;
    if (m_environment) {
        // The connection goes, and the minute starts.
        FreeSession();
        m_loginRefusedTimer.Start();
    }
    if (m_loginRefusedTimer.ElapsedMilliseconds() < kLoginRetryMs) return true;
    ZRN_LOG(ZRN_LOG_INFO, L"RTSP - Reconnecting to video stream at URL '%S'", m_loggedUrl.c_str());
    m_loginRefused = false;
    m_reconnecting = true;
    // FailureStatus has set the state to stopped. OnSetupResponse starts the sink and sends PLAY
    // in the preparing state alone, so without this line the new attempt would end after SETUP.
    m_state = ZRN_STATE_PREPARING;
    ConnectStored();
    return true;
}

// One pass of the source's thread: a slice of the event loop, then one step with its results under
// m_lock. What goes to the outputs is kept in local variables and sent after the lock is released,
// so a slow output does not hold up callers that need this source's lock.
ZRN_Status ZRN_VideoSourceRTSP::Process() {
    RunSlice();
    if (HoldBackAfterRefusedLogin()) {
        WaitForStop(kIdleSleepMs);
        return ZRN_STATUS_OK;
    }
    ZRN_VideoFrame* delivered = nullptr;
    bool propagate = false;
    bool idle = false;
    {
        ZRN_Lock lock(m_lock);
        if (m_state == ZRN_STATE_STOPPING) return ZRN_STATUS_OK;
        if (m_urlRefused) {
            // The pipeline's start forgets the last error: the URL's stays until the source stops.
            m_lastError = ZRN_STATUS_INVALID_PARAMETER;
            lock.Unlock();
            WaitForStop(kRefusedUrlWaitMs);
            return ZRN_STATUS_OK;
        }
        // The samples that came before the server left go out first.
        if (m_closedByServer && !(m_sink && m_sink->GetReadySize() != 0)) CloseSession(false);
        const uint64_t timeoutMs = m_timeoutSeconds > 0 ? uint64_t(m_timeoutSeconds) * 1000 : 0;
        // No session means that OPTIONS or DESCRIBE is still unanswered, or that a request failed
        // and closed it. While nothing has failed and the time-out is not reached the pass ends
        // here, and the next slice waits on for the answer.
        if (!m_session) {
            bool timedOut = false;
            if (m_connectTimer.ElapsedMilliseconds() >= timeoutMs) {
                m_lastError = ZRN_STATUS_VIDEO_NOT_AVAILABLE;
                m_attemptFailed = true;
                SetStatusText(L"RTSP Connection timeout", true, 0);
                ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - Connection timeout at URL '%S'", m_loggedUrl.c_str());
                NotifyError(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
                timedOut = true;
            }
            if (!m_attemptFailed) return ZRN_STATUS_OK;
            // A stop during the pause ends the pass before anything is built anew. The test of
            // HasThread lets a call of Process without the source's thread go on and reconnect.
            if (WaitForStop(kReconnectPauseMs) && HasThread()) return ZRN_STATUS_OK;
            SetStatusText(L"RTSP Connection failed; reconnecting ...", true, 0);
            if (!timedOut && WaitForStop(kReconnectPauseMs) && HasThread()) return ZRN_STATUS_OK;
            ZRN_LOG(ZRN_LOG_INFO, L"RTSP - Reconnecting to video stream at URL '%S'", m_loggedUrl.c_str());
            m_reconnecting = true;
            FreeSession();
            m_state = ZRN_STATE_PREPARING;
            ConnectStored();
            return ZRN_STATUS_OK;
        }
        // CloseSession clears the subsession and leaves the session, so this is where a stream
        // ended by BYE arrives, as does a DESCRIBE answer that named no stream. What is left is
        // freed, and the attempt starts over after one pause.
        if (!m_subsession) {
            SetStatusText(L"RTSP Server session closed; reconnecting ...", false, 0);
            ZRN_LOG(ZRN_LOG_INFO, L"RTSP - Server session closed at URL '%S'; reconnecting",
                    m_loggedUrl.c_str());
            NotifyError(ZRN_STATUS_TIME_OUT);
            if (WaitForStop(kReconnectPauseMs) && HasThread()) return ZRN_STATUS_OK;
            m_reconnecting = true;
            FreeSession();
            m_state = ZRN_STATE_PREPARING;
            ConnectStored();
            return ZRN_STATUS_OK;
        }
        if (m_sink && m_sink->GetReadySize() != 0) {
            // After a gap that counted as a lost stream the decoder hears the stream's format
            // again; a slow stream's pictures keep their decoder.
            const uint64_t gap = m_frameTimer.ElapsedMilliseconds();
            // The gap is compared before it joins the ring below. Once in it, the threshold would
            // be at least three times this very gap, and no gap could count as lost.
            if (gap >= LostAfterMs()) propagate = true;
            // RunSlice starts nothing while the flag is set, so it is cleared for the next pass.
            m_watch.store(0);
            m_reconnecting = false;
            NotifyData(static_cast<int32_t>(m_sink->GetReadySize()));
            if (m_sink->GetTruncated() == 0) {
                delivered = m_sink->TakeCompletedFrame();
                if (delivered) {
                    // The stream's own pace: the gaps between its pictures on this connection.
                    if (m_pictureOnConnection) {
                        // The index wraps round and the count stops at kPictureGaps, so a full
                        // ring loses its oldest gap. A gap too long for 32 bits is stored as the
                        // largest value.
                        m_pictureGaps[m_nextPictureGap] = static_cast<uint32_t>(std::min<uint64_t>(gap, UINT32_MAX));
                        m_nextPictureGap = (m_nextPictureGap + 1) % kPictureGaps;
                        m_pictureGapCount = std::min(m_pictureGapCount + 1, kPictureGaps);
                    }
                    m_pictureOnConnection = true;
                    m_frameTimer.Start();
                    // The stream plays (again): whatever failed before is over.
                    m_lastError = ZRN_STATUS_OK;
                    ZRN_VideoStatistics::CountSourceFrame();
                    ++m_samplesDelivered;
                }
            } else if (ZRN_VideoFrame* cut = m_sink->TakeCompletedFrame()) {
                // A truncated sample is reported once and never reaches the decoder.
                cut->Release();
            }
        } else {
            // These are the states in which pictures can be expected: PLAY's answer moves the
            // source to paused, and there it delivers. A source that counts as stopped after a
            // refused login is not watched.
            if (m_state == ZRN_STATE_PREPARING || m_state == ZRN_STATE_PAUSED) {
                const uint64_t missed = m_frameTimer.ElapsedMilliseconds();
                const int seconds = static_cast<int>(missed / 1000);
                // There are two limits. With a time-out of 10 s and gaps of 40 ms the stream is
                // shown as lost from 4 s on and the session is given up after more than 20 s.
                // Without a learnt pace the first limit is out of reach, and the stream counts as
                // lost when it is given up.
                const bool reconnect = missed > 2 * timeoutMs;
                const bool lost = reconnect || missed >= LostAfterMs();
                // An error already recorded stays, so one outage is logged once; a delivered
                // picture clears the error and arms this again.
                if (lost && m_lastError == ZRN_STATUS_OK) {
                    // No picture for longer than the stream's pace allows: the last one is no
                    // longer live.
                    ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - No video for %d seconds at URL '%S'", seconds,
                            m_loggedUrl.c_str());
                    m_lastError = ZRN_STATUS_TIME_OUT;
                }
                if (reconnect) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - Missed %d seconds of video at URL '%S'; reconnecting", seconds,
                            m_loggedUrl.c_str());
                    SetStatusText(L"RTSP - Video stream lost for " + std::to_wstring(seconds) + L" seconds; reconnecting ...",
                                  true, 0);
                    NotifyError(ZRN_STATUS_TIME_OUT);
                    m_reconnecting = true;
                    // The server has not ended this session and may still be sending, so it gets a
                    // TEARDOWN before the connection goes.
                    CloseSession(true);
                    FreeSession();
                    m_state = ZRN_STATE_PREPARING;
                    // ConnectStored restarts this timer at its end and may return before that, so
                    // it is restarted here as well.
                    m_frameTimer.Start();
                    ConnectStored();
                } else if (lost) {
                    SetStatusText(L"RTSP - Video stream lost for " + std::to_wstring(seconds) + L" seconds", true, 0);
                }
            }
            idle = true;
        }
    }
    // The format goes out before the sample, so a decoder hears of it before the picture that
    // follows the gap.
    if (propagate) PropagateFormat(this);
    if (delivered) {
        SendFrameToOutputs(delivered);
        delivered->Release();
    }
    if (idle) WaitForStop(kIdleSleepMs);
    return ZRN_STATUS_OK;
}

// The time without a picture after which the stream counts as lost, taken from the longest gap in
// the ring. The caller holds m_lock, under which the ring is written.
uint64_t ZRN_VideoSourceRTSP::LostAfterMs() const {
    // A stream that has not shown its pace yet (its first picture may come a whole gap after
    // PLAY) is lost only when the connection's time-out gives it up.
    if (m_pictureGapCount == 0) return UINT64_MAX;
    // One picture lost on the way does not make a slow stream lost.
    uint64_t pace = 0;
    for (size_t i = 0; i < m_pictureGapCount; ++i) pace = std::max<uint64_t>(pace, m_pictureGaps[i]);
    // Gaps of up to 40 ms give 120 ms, so the 4000 ms apply; a picture every 5 s gives 15000 ms.
    return std::max<uint64_t>(kStreamLostMs, 3 * pace);
}

// Ends the reception: it stops the sink, tells the server on request and waits for its answer,
// then closes the sink and forgets the subsession. Session, client and event loop stay, because
// the wait needs them and Process knows a closed session by its missing subsession. FreeSession
// releases them afterwards.
void ZRN_VideoSourceRTSP::CloseSession(bool sendTeardown) {
    ZRN_Lock lock(m_lock);
    if (m_sink) m_sink->stopPlaying();
    if (m_client && m_session && m_subsession) {
        if (sendTeardown && m_scheduler) {
            ZRN_TickTimer timer;
            ZRN_LOG(ZRN_LOG_DEV, L"RTSP - Sending TEARDOWN");
            m_teardownAnswered.store(false);
            // A result of 0 means that no request went out, so no answer will come and the loop
            // below must not wait for one.
            if (m_client->sendTeardownCommand(*m_session, ZRN_RTSPClient::OnTeardown, m_authenticator) == 0)
                m_teardownAnswered.store(true);
            // The wait ends a second before the time-out: 10 s give 9000 ms. The sum is signed, so
            // a time-out of 0 gives -1000 and ends the wait at once, where an unsigned value would
            // be huge.
            const int64_t limit = int64_t(m_timeoutSeconds) * 1000 - 1000;
            while (!m_teardownAnswered.load()) {
                if (int64_t(timer.ElapsedMilliseconds()) > limit) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - Timeout waiting for response to TEARDOWN command at URL '%S'",
                            m_loggedUrl.c_str());
                    break;
                }
                // The flag may still be set by the stop or by an earlier handler, and the event
                // loop returns at once while it is. The handlers of this slice run on the calling
                // thread, which already holds m_lock.
                m_watch.store(0);
                m_scheduler->doEventLoop(&m_watch);
            }
        } else {
            m_teardownAnswered.store(true);
        }
        // An answer handled while the TEARDOWN waited (a SETUP that failed) may have closed the
        // session already.
        if (m_subsession) m_subsession->sink = nullptr;
        m_subsession = nullptr;
    }
    if (m_sink) {
        Medium::close(m_sink);
        m_sink = nullptr;
    }
}

// Takes the connection apart from its users down to its base: sink, session and client first, then
// the tasks still scheduled, and the environment and scheduler last, because closing the others
// needs both. The pointers are set to null on the way, so a second call finds nothing to free.
void ZRN_VideoSourceRTSP::FreeSession() {
    ZRN_Lock lock(m_lock);
    if (m_sink) {
        m_sink->stopPlaying();
        Medium::close(m_sink);
        m_sink = nullptr;
    }
    m_subsession = nullptr;
    Medium::close(m_session);
    m_session = nullptr;
    Medium::close(m_client);
    m_client = nullptr;
    if (m_scheduler && m_stopTask) m_scheduler->unscheduleDelayedTask(m_stopTask);
    m_stopTask = 0;
    // A task left in place would point to this source. The zero matters too: FlushQueue schedules
    // nothing while m_flushTask is set, so the next session could not be flushed.
    if (m_scheduler && m_flushTask) m_scheduler->unscheduleDelayedTask(m_flushTask);
    m_flushTask = 0;
    if (m_environment) m_environment->reclaim();
    m_environment = nullptr;
    delete m_scheduler;
    m_scheduler = nullptr;
    delete m_authenticator;
    m_authenticator = nullptr;
    // A flag left set by the stop or by a refused login would keep RunSlice from running the next
    // session at all.
    m_watch.store(0);
    m_teardownAnswered.store(true);
}

// Requests made before the next slice share one task, since a second is not scheduled while
// m_flushTask is set. Without a sink there are no frames to drop.
ZRN_Status ZRN_VideoSourceRTSP::FlushQueue() {
    ZRN_Lock lock(m_lock);
    // The sink and the depacketiser belong to the event loop: the frames are dropped on the
    // source's thread, inside its next slice, between two units.
    if (m_scheduler && m_sink && m_flushTask == 0) m_flushTask = m_scheduler->scheduleDelayedTask(0, FlushTask, this);
    return ZRN_STATUS_OK;
}

void ZRN_VideoSourceRTSP::FlushTask(void* clientData) {
    auto* self = static_cast<ZRN_VideoSourceRTSP*>(clientData);
    ZRN_Lock lock(self->m_lock);
    // Cleared first, so a later FlushQueue can schedule again. The sink is tested because
    // CloseSession may have closed it since the task was scheduled, and it leaves the task in
    // place.
    self->m_flushTask = 0;
    if (self->m_sink) self->m_sink->DropFrames();
}

// The common end of a failed request. It records the error and sets m_attemptFailed, by which
// Process knows that it has to connect again. In a first attempt the video state is reported as
// well and the failure's text is kept for a later stop; during a reconnect just the error is
// reported, so repeated attempts do not repeat the state. The callbacks run after the lock taken
// here is released.
void ZRN_VideoSourceRTSP::HandlerFailed(ZRN_Status status, bool notifyState) {
    bool reconnecting;
    {
        ZRN_Lock lock(m_lock);
        m_lastError = status;
        m_attemptFailed = true;
        reconnecting = m_reconnecting;
        if (!reconnecting && notifyState) m_stoppedAfterFailure = true;
    }
    if (!reconnecting && notifyState) NotifyVideoState(0);
    NotifyError(status);
}

// Turns a result code into a status; the caller holds m_lock, as state and flags change here.
// Negative codes are local errors with the sign turned, positive ones the server's answers. A 404
// is logged with the server's words and gives "not available", -ECONNREFUSED gives the same
// without that log line, and 401 starts the minute's wait. -EACCES counts as a failed
// authentication too, but without that wait.
ZRN_Status ZRN_VideoSourceRTSP::FailureStatus(int resultCode, const wchar_t* command, const char* resultString) {
    if (resultCode == -EACCES) return ZRN_STATUS_AUTHENTICATION_FAILED;
    if (resultCode >= 400 && resultCode != 401) {
        // The server answered and refused: what it said is the reason the user needs.
        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - The server at '%S' refused the stream (%s answered %d %S)",
                m_loggedUrl.c_str(), command, resultCode, Answer(resultString).c_str());
        return ZRN_STATUS_VIDEO_NOT_AVAILABLE;
    }
    if (resultCode != 401) return ZRN_STATUS_VIDEO_NOT_AVAILABLE;
    // The client has answered the server's challenge with what it was given: the login is refused.
    // Until the next attempt the source counts as stopped, so that a new start (Play All) tries at
    // once; its last error stays meanwhile. The event-loop slice ends, so that the connection goes.
    m_loginRefused = true;
    m_state = ZRN_STATE_STOPPED;
    m_watch.store(1);
    if (m_user.empty() && m_password.empty())
        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - The server at '%S' asks for a login, and none was given (%s answered 401); "
                               L"trying again in a minute",
                m_loggedUrl.c_str(), command);
    else
        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - The server at '%S' refused the login of user '%S' (%s answered 401); trying "
                               L"again in a minute",
                m_loggedUrl.c_str(), Printable(m_user).c_str(), command);
    return ZRN_STATUS_AUTHENTICATION_FAILED;
}

bool ZRN_VideoSourceRTSP::RefusedBasic(int resultCode) {
    if (resultCode != -EACCES) return false;
    // The client would not send the password's hash with Basic (logged where it refused).
    SetStatusText(L"RTSP Basic authentication refused: the password's hash is not sent in the clear", true, 0);
    return true;
}

// A good answer sends DESCRIBE and returns at once, so everything after that is the handling of a
// failure.
void ZRN_VideoSourceRTSP::OnOptionsResponse(int resultCode, const char* resultString) {
    ZRN_Status status = ZRN_STATUS_VIDEO_NOT_AVAILABLE;
    {
        ZRN_Lock lock(m_lock);
        m_stoppedAfterFailure = false;
        if (resultCode == 0) {
            ZRN_LOG(ZRN_LOG_DEV, L"RTSP - OPTIONS Response: %S", Wide(resultString).c_str());
            if (m_client) m_client->sendDescribeCommand(ZRN_RTSPClient::OnDescribe, m_authenticator);
            return;
        }
        m_stoppedAfterFailure = true;
        if (!RefusedBasic(resultCode)) {
            const int code = resultCode < 0 ? -resultCode : resultCode;
            // These three errors mean that no connection came about, so the text says that the
            // server was not found. On Linux -ECONNREFUSED is -111, which shows as "RTSP Server
            // not found during OPTIONS (111)".
            const bool notFound = resultCode == -ECONNREFUSED || resultCode == -ENOTCONN || resultCode == -ENXIO;
            const std::wstring text = std::wstring(notFound ? L"RTSP Server not found during OPTIONS ("
                                                            : L"RTSP Server error during OPTIONS (") +
                                      std::to_wstring(code) + L")";
            SetStatusText(text, true, 0);
        }
        status = FailureStatus(resultCode, L"OPTIONS", resultString);
        // The client's text of a failed connection names its cause (a name that does not resolve).
        std::wstring reason;
        // Just a local error that came without a text is looked up in the system's messages, which
        // are numbered with positive values.
        if (resultCode < 0 && !(resultString && *resultString)) GetSystemErrorText(-resultCode, reason);
        else reason = Wide(resultString);
        ZRN_LOG(ZRN_LOG_DEV, L"RTSP - OPTIONS Failed: %d (%S) at URL '%S'", resultCode, reason.c_str(),
                m_loggedUrl.c_str());
    }
    HandlerFailed(ZRN_FAIL(status), true);
}

// Builds the session from the server's description and sends SETUP. Each step runs while status is
// still good, so the first failure skips the rest and reaches the clean-up at the end. The objects
// made on the way are members, and Process judges the attempt by which of them are left.
void ZRN_VideoSourceRTSP::OnDescribeResponse(int resultCode, const char* resultString) {
    ZRN_Status status = ZRN_STATUS_OK;
    bool notifyState = true;
    {
        ZRN_Lock lock(m_lock);
        m_stoppedAfterFailure = false;
        if (resultCode != 0) {
            if (!RefusedBasic(resultCode))
                SetStatusText(std::wstring(resultCode == 404 ? L"RTSP Stream not found during DESCRIBE ("
                                                             : L"RTSP Error during DESCRIBE (") +
                                  std::to_wstring(resultCode) + L")",
                              true, 0);
            ZRN_LOG(ZRN_LOG_DEV, L"RTSP - DESCRIBE Failed: %d at URL '%S'", resultCode, m_loggedUrl.c_str());
            status = ZRN_FAIL(FailureStatus(resultCode, L"DESCRIBE", resultString));
            // A missing stream is reported as an error without a change of the video state.
            // HandlerFailed then leaves m_stoppedAfterFailure false, and a later stop replaces the
            // failure's text with "Live Video Stopped".
            notifyState = resultCode != 404;
        }
        if (status == ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_DEV, L"RTSP - DESCRIBE Response: %S", Wide(resultString).c_str());
            m_session = m_environment ? MediaSession::createNew(*m_environment, resultString) : nullptr;
            if (!m_session) status = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        }
        if (status == ZRN_STATUS_OK) {
            // The session stays without a subsession: the next step treats it as closed.
            m_subsession = m_session->subsession(0);
            if (!m_subsession) status = ZRN_FAIL(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
        }
        int32_t sampleType = 0;
        if (status == ZRN_STATUS_OK) {
            const std::string codec = m_subsession->codecName();
            if (codec == "MP4V-ES") sampleType = ZRN_SAMPLE_MPEG4;
            else if (codec == "H264") sampleType = ZRN_SAMPLE_H264;
            else if (codec == "JPEG") sampleType = ZRN_SAMPLE_MJPEG;
            if (sampleType == 0) {
                // With both pointers null the clean-up at the end has nothing to do, and the next
                // pass of Process takes the path without a session and tries again.
                Medium::close(m_session);
                m_session = nullptr;
                m_subsession = nullptr;
                SetStatusText(L"RTSP Unsupported Payload Format: " + Wide(codec.c_str()), true, 0);
                ZRN_LOG(ZRN_LOG_ERROR, L"VideoSource - Unsupported Payload Format: %S at URL '%S'",
                        Wide(codec.c_str()).c_str(), m_loggedUrl.c_str());
                status = ZRN_FAIL(ZRN_STATUS_VIDEO_INVALID_FORMAT);
            } else {
                ZRN_LOG(ZRN_LOG_DEV, L"RTSP - Payload Format: %S", Wide(codec.c_str()).c_str());
            }
        }
        if (status == ZRN_STATUS_OK) {
            // The codec configuration goes with the stream's format.
            m_outputFormat.ClearExtraData();
            // The H.264 start code. The parameter sets come in the description without one, and in
            // a byte stream a decoder finds the beginning of each set by it.
            static const uint8_t kStartCode[3] = {0, 0, 1};
            if (sampleType == ZRN_SAMPLE_H264) {
                const std::string sets = m_subsession->fmtp_spropparametersets();
                const size_t comma = sets.find(',');
                std::vector<std::string> parts;
                // "A,B" gives the two parts A and B, split at the first comma. A text without a
                // comma, or with one at its very beginning, stays whole.
                if (comma != std::string::npos && comma != 0) {
                    parts.push_back(sets.substr(0, comma));
                    parts.push_back(sets.substr(comma + 1));
                } else {
                    parts.push_back(sets);
                }
                for (const std::string& part : parts) {
                    std::vector<uint8_t> bytes;
                    // A part that is empty or not Base64 is left out, start code included, and the
                    // other one is still used.
                    if (part.empty() || Base64DecodeText(part.c_str(), part.size(), bytes) != ZRN_STATUS_OK) continue;
                    if (bytes.empty()) continue;
                    m_outputFormat.AppendExtraData(kStartCode, sizeof kStartCode);
                    m_outputFormat.AppendExtraData(bytes.data(), bytes.size());
                }
            } else if (sampleType == ZRN_SAMPLE_MPEG4) {
                std::vector<uint8_t> bytes;
                // The extra data was cleared above, so a configuration that is not hex leaves it
                // empty and does not add half of it.
                if (HexToBytes(m_subsession->fmtp_config(), bytes))
                    m_outputFormat.AppendExtraData(bytes.data(), bytes.size());
            }
            const uint32_t bufferSize = m_receiveBufferSize != 0 ? m_receiveBufferSize : kDefaultReceiveBuffer;
            m_outputFormat.m_info.SetCompressed(sampleType, static_cast<int32_t>(bufferSize));
            m_outputFormat.m_bitRateKbps = m_subsession->bandwidth();
            m_sink = ZRN_MemorySink::createNew(*m_environment, *m_session, &m_watch, this);
            if (!m_sink) status = ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            else m_subsession->sink = m_sink;
        }
        if (status == ZRN_STATUS_OK) {
            // Held until initiate() has returned: the sockets are made there with the address in
            // ReceivingInterfaceAddr, and another source must not change it between the choice and
            // its use.
            ZRN_Lock processLock(GetProcessLock());
            std::vector<ZRN_NetworkAdapters::ZRN_Adapter> adapters;
            ZRN_NetworkAdapters::Enumerate(adapters);
            ReceivingInterfaceAddr.store(0);
            // A source-specific stream is received on the adapter of the source's subnet.
            const uint32_t filter = ntohl(m_session->sourceFilterAddr());
            if (filter != 0) {
                bool found = false;
                for (const auto& adapter : adapters) {
                    for (const auto& address : adapter.addresses) {
                        // Both sides are in host byte order here, hence the ntohl above and the
                        // htonl below. With a netmask of 24 bits the first three bytes have to
                        // agree. When no adapter matches, the address stays 0 and the system
                        // chooses.
                        if ((address.address & address.netmask) == (filter & address.netmask)) {
                            ReceivingInterfaceAddr.store(htonl(address.address));
                            found = true;
                            break;
                        }
                    }
                    if (found) break;
                }
            }
            const uint32_t connection = m_subsession->connectionEndpointAddress();
            // Multicast receivers have to listen on the port the server names. For unicast that
            // port is a mere proposal, and two streams may bring the same one; 0 lets the library
            // take a free port.
            if (m_subsession->clientPortNum() != 0 && (connection == 0 || !isMulticastAddress(connection))) {
                ZRN_LOG(ZRN_LOG_INFO, L"RTSP - Ignoring server specified port %d to avoid conflict with static unicast stream",
                        static_cast<int>(m_subsession->clientPortNum()));
                m_subsession->setClientPortNum(0);
            }
            if (!m_subsession->initiate()) status = ZRN_FAIL(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
        }
        if (status == ZRN_STATUS_OK) {
            RTPSource* rtp = m_subsession->rtpSource();
            const uint32_t wanted = m_receiveBufferSize != 0 ? m_receiveBufferSize : kDefaultReceiveBuffer;
            // The socket exists once initiate() has succeeded, so its buffer cannot be set
            // earlier. It is enlarged where needed but not reduced: a socket that already has
            // 200000 bytes keeps them when 65536 are wanted.
            if (rtp && rtp->socketNum() >= 0) {
                const unsigned current = getReceiveBufferSize(*m_environment, rtp->socketNum());
                if (current < wanted) {
                    const unsigned now = setReceiveBufferTo(*m_environment, rtp->socketNum(), wanted);
                    ZRN_LOG(ZRN_LOG_DEV, L"RTSP - Receive buffer for 0x%08X set from %d to %d",
                            static_cast<unsigned>(rtp->socketNum()), static_cast<int>(current), static_cast<int>(now));
                }
            }
            // A result of 0 means that SETUP was not sent. No handler will be called for it, so
            // the failure is dealt with here.
            if (m_client->sendSetupCommand(*m_subsession, ZRN_RTSPClient::OnSetup, false, m_streamOverTcp, false,
                                           m_authenticator) == 0)
                status = ZRN_FAIL(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
        }
        if (status == ZRN_STATUS_OK) {
            if (RTCPInstance* rtcp = m_subsession->rtcpInstance()) rtcp->setByeHandler(ByeHandler, this, true);
        } else if (m_session && m_subsession) {
            // A failed set-up leaves nothing behind: the next step reconnects.
            if (m_sink) {
                m_sink->stopPlaying();
                Medium::close(m_sink);
                m_sink = nullptr;
            }
            m_subsession->sink = nullptr;
            m_subsession = nullptr;
            Medium::close(m_session);
            m_session = nullptr;
        }
    }
    if (status == ZRN_STATUS_OK) {
        // PLAY has not been sent yet, so the outputs know the codec and its configuration before
        // the first sample.
        PropagateFormat(this);
        return;
    }
    HandlerFailed(status, notifyState);
}

// Starts the sink and sends PLAY, or takes the session down. This handler can also run inside
// CloseSession while that waits for TEARDOWN, so the pointers it clears may vanish in the middle
// of that call.
void ZRN_VideoSourceRTSP::OnSetupResponse(int resultCode, const char* resultString) {
    ZRN_Status status = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        if (resultCode != 0) {
            SetStatusText(std::wstring(resultCode == 461 ? L"RTSP Multicast over TCP not supported ("
                                                         : L"RTSP Error during SETUP (") +
                              std::to_wstring(resultCode) + L")",
                          true, 0);
            if (m_sink) {
                m_sink->stopPlaying();
                Medium::close(m_sink);
                m_sink = nullptr;
            }
            // The subsession is told that its sink is gone before the session that owns it is
            // closed. Without a session the next pass of Process reconnects.
            if (m_subsession) m_subsession->sink = nullptr;
            m_subsession = nullptr;
            Medium::close(m_session);
            m_session = nullptr;
            ZRN_LOG(ZRN_LOG_DEV, L"RTSP - SETUP Failed: %d at URL '%S'", resultCode, m_loggedUrl.c_str());
            status = ZRN_FAIL(FailureStatus(resultCode, L"SETUP", resultString));
        } else {
            if (resultString && *resultString)
                ZRN_LOG(ZRN_LOG_DEV, L"RTSP - SETUP Response: %S", Wide(resultString).c_str());
            else
                ZRN_LOG(ZRN_LOG_DEV, L"RTSP - SETUP Success");
            // The state is tested so that a source told to stop in the meantime does not ask for
            // the stream. The sink starts first, to be ready when the first packets follow PLAY.
            // The numbers ask for the stream from its beginning, without an end and at normal
            // speed.
            if (m_state == ZRN_STATE_PREPARING && m_sink && m_subsession && m_subsession->readSource()) {
                if (!m_sink->Start(*m_subsession->readSource())) status = ZRN_FAIL(ZRN_STATUS_VIDEO_NOT_AVAILABLE);
                else m_client->sendPlayCommand(*m_session, ZRN_RTSPClient::OnPlay, 0.0, -1.0, 1.0f, m_authenticator);
            }
            // A BYE belonged to the session before this one. With the flag still set, the next
            // pass of Process would close the new session.
            m_closedByServer = false;
        }
    }
    if (status != ZRN_STATUS_OK) HandlerFailed(status, true);
}

void ZRN_VideoSourceRTSP::OnPlayResponse(int resultCode, const char* resultString) {
    ZRN_Status status = ZRN_STATUS_OK;
    {
        ZRN_Lock lock(m_lock);
        m_stoppedAfterFailure = false;
        if (resultCode != 0) {
            ZRN_LOG(ZRN_LOG_DEV, L"RTSP - PLAY Failed: %d at URL '%S'", resultCode, m_loggedUrl.c_str());
            status = FailureStatus(resultCode, L"PLAY", resultString);
        } else {
            if (resultString && *resultString)
                ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - Error connecting to video stream at URL '%S': %S",
                        m_loggedUrl.c_str(), Wide(resultString).c_str());
            else
                ZRN_LOG(ZRN_LOG_INFO, L"RTSP - Connected to video stream at URL '%S'", m_loggedUrl.c_str());
            // The source delivers in the paused state. A stop that has begun meanwhile keeps its
            // state and is not undone by a late answer.
            if (m_state != ZRN_STATE_STOPPING) ChangeState(ZRN_STATE_PAUSED);
        }
    }
    if (resultCode == 0) {
        NotifyVideoState(1);
        return;
    }
    HandlerFailed(ZRN_FAIL(status), true);
}

void ZRN_VideoSourceRTSP::OnTeardownResponse(int resultCode, const char* resultString) {
    if (resultCode != 0)
        ZRN_LOG(ZRN_LOG_DEV, L"RTSP - TEARDOWN Failed: %d", resultCode);
    else if (resultString && *resultString)
        ZRN_LOG(ZRN_LOG_DEV, L"RTSP - TEARDOWN Response: %S", Wide(resultString).c_str());
    else
        ZRN_LOG(ZRN_LOG_DEV, L"RTSP - TEARDOWN Success");
    // An answer with an error ends the wait as well, since the session goes in any case. Both
    // flags are needed: m_watch ends the running slice, and m_teardownAnswered ends the loop in
    // CloseSession around it.
    m_watch.store(1);
    m_teardownAnswered.store(true);
}

// Just sets a flag, because the call comes from the event loop while the session is in use.
// Process closes the session once the sink has no samples left, and a stop that follows sends no
// TEARDOWN.
void ZRN_VideoSourceRTSP::OnBye() {
    ZRN_Lock lock(m_lock);
    ZRN_LOG(ZRN_LOG_INFO, L"RTSP - Received BYE from the server at '%S'; disconnecting", m_loggedUrl.c_str());
    m_closedByServer = true;
}
