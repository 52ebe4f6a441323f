#include "comm/Transport.h"
#include <poll.h>
#include <sys/socket.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include "comm/IoHandleSocket.h"
#include "comm/MessageFactory.h"
#include "comm/MessagePhysical.h"
#include "comm/TransportCallback.h"
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/WorkerThread.h"

ZRN_SOURCE_FILE();

namespace {

// The send timer shared by every transport of the process. The gap it keeps is a lower bound
// between consecutive sends, whichever transports make them.
std::mutex g_sendGapMutex;
bool g_sendGapStarted = false;
ZRN_TickTimer g_sendGapTimer;

unsigned long long PointerValue(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }

// Passes when the gap since the last send of any transport reaches gapMs, or when forced, and
// restarts the shared send timer; otherwise wait becomes what is left of the gap.
bool PassSendGap(uint32_t gapMs, bool force, uint32_t& wait) {
    std::lock_guard<std::mutex> guard(g_sendGapMutex);
    const uint32_t elapsed = g_sendGapTimer.ElapsedMilliseconds32();
    if (!g_sendGapStarted || elapsed >= gapMs || force) {
        // The check and the restart are one step, so two transports never both pass.
        g_sendGapStarted = true;
        g_sendGapTimer.Start();
        return true;
    }
    wait = gapMs - elapsed;
    return false;
}

timeval MillisecondsToWait(uint32_t ms) {
    timeval t {};
    t.tv_sec = 0;
    t.tv_usec = static_cast<suseconds_t>(ms) * 1000;
    return t;
}

}  // namespace

ZRN_Transport::ZRN_Transport(int32_t transportType) : ZRN_Thread(L"Transport"), m_transportType(transportType) {
    std::memset(m_receiveBuffer, 0, sizeof(m_receiveBuffer));
    std::memset(m_readBuffer, 0, sizeof(m_readBuffer));
}

ZRN_Transport::~ZRN_Transport() {
    StopThread();
    // Messages still queued that nobody adopted end here; adopted ones belong to their parents.
    for (ZRN_MessagePhysical* message : m_queue.TakeAll()) {
        if (message && message->GetParent() == nullptr) message->Release();
    }
}

void ZRN_Transport::StopThread() {
    if (!IsStarted()) return;
    RequestStop();
    if (m_wakeUp.GetSocket() >= 0) m_wakeUp.Set();
    WaitForExit(STOP_WAIT_MS);
}

ZRN_Status ZRN_Transport::Queue(ZRN_MessagePhysical* message) {
    if (!message) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (!IsStopRequested()) {
        if (WriteOnIdleLink(message)) return ZRN_STATUS_OK;
        bool queued = false;
        bool wake = false;
        {
            ZRN_Lock queue(m_queue.GetLock());
            // A stop that came after the check above may have drained the queue already:
            // nothing would take the message any more.
            queued = !m_drained;
            if (queued) {
                m_queue.Push(message);
                wake = m_parked;
                m_parked = false;
            }
        }
        if (queued) {
            // A thread in its idle wait on the socket wakes on its wake-up; otherwise on the queue.
            if (wake) m_wakeUp.Set();
            return ZRN_STATUS_OK;
        }
    }
    message->SetStatus(ZRN_STATUS_SHUTTING_DOWN);
    message->Finish();
    return ZRN_STATUS_SHUTTING_DOWN;
}

ZRN_Status ZRN_Transport::AddCallback(ZRN_TransportCallback* callback) {
    if (!callback) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (std::find(m_callbacks.begin(), m_callbacks.end(), callback) != m_callbacks.end())
        return ZRN_STATUS_INVALID_CALL;
    m_callbacks.push_back(callback);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Transport::CopyCallbacks(const ZRN_Transport* other) {
    if (!other) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (other != this) m_callbacks = other->m_callbacks;
    return ZRN_STATUS_OK;
}

void ZRN_Transport::ResetBuffers() {
    m_sourceAddress.Clear();
    std::memset(m_receiveBuffer, 0, sizeof(m_receiveBuffer));
    std::memset(m_readBuffer, 0, sizeof(m_readBuffer));
    m_receiveCount = 0;
    m_lastReadLength = 0;
}

void ZRN_Transport::NotifyBytesSent(uint32_t count) {
    m_bytesSent.fetch_add(count);
    for (auto* c : m_callbacks) c->OnBytesSent(this, count);
}

void ZRN_Transport::NotifyBytesReceived(uint32_t count) {
    m_bytesReceived.fetch_add(count);
    for (auto* c : m_callbacks) c->OnBytesReceived(this, count);
}

void ZRN_Transport::NotifyMessageSent(uint32_t count) {
    m_messagesSent.fetch_add(count);
    for (auto* c : m_callbacks) c->OnMessageSent(this, count);
}

void ZRN_Transport::NotifyResponseReceived(uint32_t count) {
    m_responsesReceived.fetch_add(count);
    for (auto* c : m_callbacks) c->OnResponseReceived(this, count);
}

void ZRN_Transport::NotifySendError(ZRN_Status status) {
    for (auto* c : m_callbacks) c->OnSendError(this, status);
}

ZRN_Status ZRN_Transport::PrepareDisconnect() { return ZRN_STATUS_OK; }

ZRN_Status ZRN_Transport::SignalWakeUp() {
    const int handle = m_wakeUp.GetSocket();
    ZRN_LOG(ZRN_LOG_DEV, L"%S - PrepareDisconnect event: 0x%08X", GetName().c_str(), static_cast<unsigned>(handle));
    const ZRN_Status st = m_wakeUp.Set();
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"%S - PrepareDisconnect: Signal failed on event: 0x%08X", GetName().c_str(),
                static_cast<unsigned>(handle));
        return st;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Transport::SignalStop() {
    RequestStop();
    PrepareDisconnect();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Transport::Stop() {
    RequestStop();
    PrepareDisconnect();
    if (IsStarted()) {
        const ZRN_Status st = WaitForExit(STOP_WAIT_MS);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    std::lock_guard<std::recursive_mutex> link(m_linkMutex);
    Close();
    ResetBuffers();
    m_connectedAddress.Clear();
    return ZRN_STATUS_OK;
}

void ZRN_Transport::Complete(ZRN_MessagePhysical* message, ZRN_Status status) {
    message->NotifyCallback(1, 100, status);
    message->SetStatus(status);
    message->Finish();
}

void ZRN_Transport::CompleteOnLink(ZRN_MessagePhysical* message, ZRN_Status status) {
    const ZRN_MessageParent* parent = message->GetParent();
    if (!parent || !parent->RunsChildrenOffTheWorker() || IsStopRequested() || !ZRN_WorkerThread::IsIdle()) {
        Complete(message, status);
        return;
    }
    // The parent hears of the message on this thread: nothing posted before waits on the
    // Worker, so its reports keep their order. The message may be gone once it has heard.
    message->NotifyCallback(1, 100, status);
    message->SetStatus(status);
    message->NotifyParent();
}

ZRN_Status ZRN_Transport::AbortQueued() {
    ZRN_MessagePhysical* message = nullptr;
    while (m_queue.RemoveIf([](ZRN_MessagePhysical* const& m) { return !m || !m->IsFlushQueues(); }, &message)) {
        if (message) Complete(message, ZRN_STATUS_ABORT);
    }
    return ZRN_STATUS_OK;
}

void ZRN_Transport::KeepSendGap(uint32_t gapMs) {
    for (;;) {
        uint32_t wait = 0;
        if (PassSendGap(gapMs, IsStopRequested(), wait)) return;
        WaitForStop(wait);
    }
}

ZRN_Status ZRN_Transport::Run() {
    std::unique_lock<std::recursive_mutex> link(m_linkMutex);
    {
        ZRN_Lock queue(m_queue.GetLock());
        m_drained = false;
    }
    m_idleTimer.Start();
    if (m_wakeUp.GetSocket() < 0) m_wakeUp.Open();
    SignalStarted();
    const wchar_t* name = GetName().c_str();

    while (!IsStopRequested()) {
        CheckPause();
        ZRN_MessagePhysical* message = nullptr;
        bool written = false;
        ZRN_Status status = WaitForWork(link, message, written);
        if (status == ZRN_STATUS_TIME_OUT) {
            if (m_connected.load() && m_idleTimer.ElapsedMilliseconds() > m_idleTimeout.load()) {
                ZRN_LOG(ZRN_LOG_EVENT, L"%S - Idle timeout, disconnecting from camera", name);
                Close();
            }
            continue;
        }
        if (status != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"%S - Queue returned unexpected error of %S", name, GetStatusName(status));
            continue;
        }
        if (!message) {
            ZRN_LOG(ZRN_LOG_ERROR, L"%S - No message from queue; status %S", name, GetStatusName(ZRN_STATUS_OK));
            WaitForStop(1000);
            status = ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        } else {
            status = RunMessage(message, written);
        }

        // Pause after failures other than time-outs and used-up tries.
        if (status != ZRN_STATUS_OK && status != ZRN_STATUS_TIME_OUT && status != ZRN_STATUS_COM_MESSAGE_NOT_SENT &&
            !IsStopRequested())
            WaitForStop(FAILURE_PAUSE_MS);
    }

    // A message written while the stop came ends as one the thread was reading; everything still
    // queued completes with the shutdown status.
    if (ZRN_MessagePhysical* written = m_written) {
        m_written = nullptr;
        RunMessage(written, true);
    }
    for (;;) {
        ZRN_MessagePhysical* message = nullptr;
        {
            // Queue refuses what comes once the queue has been found empty here.
            ZRN_Lock queue(m_queue.GetLock());
            if (m_queue.WaitPop(0, message) != ZRN_STATUS_OK) {
                m_drained = true;
                break;
            }
        }
        if (!message) continue;
        ZRN_LOG(ZRN_LOG_DEV, L"%S - In progress message 0x%016llX being cancelled by parent 0x%016llX", name,
                PointerValue(message), PointerValue(this));
        Complete(message, ZRN_STATUS_SHUTTING_DOWN);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Transport::RunMessage(ZRN_MessagePhysical* message, bool written) {
    ZRN_Status status;
    if (!written) {
        status = SendAndRead(message);
    } else if (m_writeUnfinished) {
        // The rest of a write that a queueing thread began and that the socket did not take.
        status = FinishWrite(message);
        status = status == ZRN_STATUS_OK ? ReadAfterSend(message) : CloseIfBroken(status);
    } else if (m_writtenStatus != ZRN_STATUS_OK) {
        status = CloseIfBroken(m_writtenStatus);
    } else {
        status = ReadAfterSend(message);
    }
    m_responseStartSet = false;
    // Whatever came in has been read: the next idle wait watches the socket again.
    m_watchSocket = true;
    m_inputReady = false;
    std::wstring refusal;
    refusal.swap(m_refusal);
    const bool closedBeforeAnswer = std::exchange(m_closedBeforeAnswer, false);
    m_tryOnOpenConnection = false;

    // Resend after a time-out while the message has tries left and nobody cancelled it.
    bool timedOut = false;
    if (!IsStopRequested() && status == ZRN_STATUS_TIME_OUT) {
        timedOut = true;
        // A connection that the far end closed before it took the request (CloseIfBroken): the
        // request goes out once more on a new connection, and that try is not counted. The new
        // connection is one made for the try, so this happens at most once in a row.
        if (closedBeforeAnswer && !message->IsAborted() && message->GetChildCount() == 0 &&
            message->GetMaxTries() < 0x7FFFFFFF) {
            ZRN_LOG(ZRN_LOG_EVENT,
                    L"%S - The camera closed the connection before any byte of the answer came; sending the request "
                    L"once more on a new connection",
                    GetName().c_str());
            message->SetMaxTries(message->GetMaxTries() + 1);
            message->AppendLogText(L"Resending Message on a new connection.  ");
            m_queue.PushFront(message);
            return status;
        }
        if (!message->IsAborted() && message->HasTriesLeft() && message->GetChildCount() == 0) {
            message->AppendLogText(L"Resending Message.  ");
            m_queue.PushFront(message);
            return status;
        }
    }

    // A codec that can answer the failure (a challenge to authenticate) sends once more.
    if (!IsStopRequested() && status != ZRN_STATUS_OK && status != ZRN_STATUS_TIME_OUT && !message->IsAborted() &&
        message->GetChildCount() == 0 && message->RetryAfterFailure(status)) {
        m_queue.PushFront(message);
        return ZRN_STATUS_OK;
    }

    // Complete, or go back to the front of the queue for the next response. A failure
    // completes the message at once: it is never resent under a lost status.
    int32_t responses = message->GetResponseCount();
    if (responses > 0) message->SetResponseCount(--responses);
    if (timedOut || responses == 0 || status != ZRN_STATUS_OK) {
        if (status == ZRN_STATUS_TIME_OUT && message->GetChildCount() > 0) status = ZRN_STATUS_OK;
        if (status == ZRN_STATUS_TIME_OUT && !refusal.empty() && message->GetFailureReason().empty())
            message->SetFailureReason(refusal);
        CompleteOnLink(message, status);
    } else {
        m_queue.PushFront(message);
    }
    return status;
}

ZRN_Status ZRN_Transport::WaitForWork(std::unique_lock<std::recursive_mutex>& link, ZRN_MessagePhysical*& message,
                                      bool& written) {
    written = false;
    const int handle = GetIdleWaitHandle();
    const int wakeUp = m_wakeUp.GetSocket();
    // A link without a descriptor to wait on (serial, TCP, a closed socket) waits on its queue.
    if (handle < 0 || wakeUp < 0) return m_queue.WaitPop(QUEUE_WAIT_MS, message);

    if (m_queue.WaitPop(0, message) == ZRN_STATUS_OK) return ZRN_STATUS_OK;
    {
        ZRN_Lock queue(m_queue.GetLock());
        if (m_queue.GetCount() > 0) return m_queue.WaitPop(0, message);
        m_parked = true;
    }
    const bool watch = handle >= 0 && m_watchSocket;
    m_socketWatched = watch;
    m_idleWaitEnd = ZRN_Clock::GetTickCount() + QUEUE_WAIT_MS;
    struct pollfd fds[2] = {{wakeUp, POLLIN, 0}, {watch ? handle : -1, POLLIN | POLLPRI, 0}};
    link.unlock();
    int r;
    do {
        r = poll(fds, 2, static_cast<int>(ZRN_Clock::ToRealMilliseconds(QUEUE_WAIT_MS)));
    } while (r < 0 && errno == EINTR);
    const int error = errno;
    link.lock();
    m_socketWatched = false;
    {
        ZRN_Lock queue(m_queue.GetLock());
        m_parked = false;
    }
    if (r < 0) {
        errno = error;
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"%S - Idle wait failed", GetName().c_str());
        WaitForStop(QUEUE_WAIT_MS);
    }
    if (fds[0].revents & POLLIN) m_wakeUp.Reset();
    if (m_written) {
        message = m_written;
        m_written = nullptr;
        written = true;
        // The answer that ended the wait is read without waiting for it once more. A socket
        // that reported more than input goes through the read's own wait, which handles it.
        const short input = fds[1].revents;
        m_inputReady = (input & (POLLIN | POLLERR | POLLHUP)) != 0 && (input & (POLLPRI | POLLNVAL)) == 0;
        return ZRN_STATUS_OK;
    }
    // Input with nothing in flight stays for the next message's read; until then the socket is
    // left alone, so that it does not keep ending the wait.
    if (fds[1].revents != 0) m_watchSocket = false;
    if (m_queue.WaitPop(0, message) == ZRN_STATUS_OK) return ZRN_STATUS_OK;
    return ZRN_STATUS_TIME_OUT;
}

bool ZRN_Transport::WriteOnIdleLink(ZRN_MessagePhysical* message) {
    if (IsCurrentThread()) return false;
    std::unique_lock<std::recursive_mutex> link(m_linkMutex, std::try_to_lock);
    // The thread is busy with the link, or a message is in flight: the message waits its turn.
    if (!link.owns_lock() || !m_socketWatched || m_written || IsStopRequested()) return false;
    {
        // A message queued since the thread went idle goes first.
        ZRN_Lock queue(m_queue.GetLock());
        if (!m_parked) return false;
    }
    if (message->GetChildCount() != 0 || message->GetResponseCount() == 0 || !message->HasTriesLeft()) return false;
    if (!m_connected.load() || m_connectedAddress != message->GetAddress()) return false;
    // A connection the far end closed meanwhile: the link's thread connects afresh for it.
    if (IsClosedByFarEnd()) return false;
    uint32_t wait = 0;
    if (!PassSendGap(message->GetSendGap(), false, wait)) return false;

    // From here on the message is the thread's in-flight message, as if it had written it. A
    // message queued from the write's callbacks goes to the queue.
    m_socketWatched = false;
    message->CountTry();
    m_idleTimer.Start();
    m_tryOnOpenConnection = m_transportType == ZRN_TRANSPORT_TYPE_TCP;
    m_answerBytesRead = false;
    m_writeWithoutWaiting = true;
    const ZRN_Status status = SendMessage(message);
    m_writeWithoutWaiting = false;
    m_written = message;
    m_writtenStatus = status;
    m_responseStartSet = status == ZRN_STATUS_OK;
    const uint32_t started = m_responseStart.Start();
    // The thread handles a failure at once, and a time-out that falls within its idle wait when
    // it falls; otherwise it wakes on the answer or at the end of its wait.
    const uint32_t timeout = message->GetTimeout();
    if (status != ZRN_STATUS_OK || timeout >= 0x7FFFFFFFu || ZRN_TickTimer::IsEarlier(started + timeout, m_idleWaitEnd))
        m_wakeUp.Set();
    return true;
}

ZRN_Status ZRN_Transport::SendAndRead(ZRN_MessagePhysical* message) {
    const wchar_t* name = GetName().c_str();

    // A message with an adopted response and more to come only reads.
    if (message->GetChildCount() == 0) {
        if (message->CountTry() != ZRN_STATUS_OK) return ZRN_STATUS_COM_MESSAGE_NOT_SENT;
        m_idleTimer.Start();
        m_tryOnOpenConnection = false;
        m_answerBytesRead = false;

        const ZRN_Address& address = message->GetAddress();
        if (m_connected.load() && m_connectedAddress != address) {
            ZRN_LOG(ZRN_LOG_ERROR, L"%S - Wrong address, disconnecting from camera", name);
            Close();
        }
        CloseIfClosedByFarEnd();
        const bool reused = m_connected.load();
        if (!m_connected.load()) {
            ZRN_LOG(ZRN_LOG_EVENT, L"%S - Connecting to Camera on %S", name, address.GetText().c_str());
            const ZRN_Status status = Open(address, message);
            if (status != ZRN_STATUS_OK) {
                ZRN_FAIL(status);
                return CloseIfBroken(status);
            }
        }

        KeepSendGap(message->GetSendGap());
        m_tryOnOpenConnection = reused && m_transportType == ZRN_TRANSPORT_TYPE_TCP;
        if (IsPairedOnSerialLine(message)) DropInputBeforeSend(message);
        const ZRN_Status status = SendMessage(message);
        if (status != ZRN_STATUS_OK) return CloseIfBroken(status);
    }
    return ReadAfterSend(message);
}

ZRN_Status ZRN_Transport::SendMessage(ZRN_MessagePhysical* message) {
    const ZRN_Status status = message->GenerateRawSendBuffer();
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (message->GetByteCount() == 0) return ZRN_STATUS_OK;
    return EndWrite(message, Write(message));
}

ZRN_Status ZRN_Transport::FinishWrite(ZRN_MessagePhysical* message) {
    m_writeUnfinished = false;
    if (IsStopRequested()) {
        FinishUnsentMessage(message);
        return ZRN_STATUS_SHUTTING_DOWN;
    }
    return EndWrite(message, WriteFrom(message, m_unsentOffset, m_unsentFirst));
}

ZRN_Status ZRN_Transport::EndWrite(ZRN_MessagePhysical* message, ZRN_Status status) {
    // A write handed to the link's thread is no failure.
    if (m_writeUnfinished) return status;
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (message->IsResponseComplete()) message->NotifyCallback(0, 100, ZRN_STATUS_OK);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Transport::ReadAfterSend(ZRN_MessagePhysical* message) {
    if (message->GetResponseCount() == 0) return ZRN_STATUS_OK;  // send only
    const ZRN_Status status = ReadResponse(message);
    if (message->GetByteCount() != 0 && status != ZRN_STATUS_OK) ZRN_FAIL(status);
    return CloseIfBroken(status);
}

ZRN_Status ZRN_Transport::CloseIfBroken(ZRN_Status status) {
    // A broken connection is closed and counts as a time-out, so the message goes out again on
    // a new one.
    if (status == ZRN_STATUS_SOCKET_ERROR || status == ZRN_STATUS_SOCKET_CLOSED) {
        m_closedBeforeAnswer = m_tryOnOpenConnection && !m_answerBytesRead;
        Close();
        return ZRN_STATUS_TIME_OUT;
    }
    return status;
}

bool ZRN_Transport::CloseIfClosedByFarEnd() {
    if (!m_connected.load() || !IsClosedByFarEnd()) return false;
    if (m_transportType == ZRN_TRANSPORT_TYPE_SERIAL)
        ZRN_LOG(ZRN_LOG_EVENT, L"%S - The serial port hung up while it was idle (its far end closed); opening it again "
                L"for the request", GetName().c_str());
    else
        ZRN_LOG(ZRN_LOG_EVENT, L"%S - The camera closed the connection while it was idle; connecting again for the "
                L"request", GetName().c_str());
    Close();
    return true;
}

bool ZRN_Transport::IsPairedOnSerialLine(ZRN_MessagePhysical* message) const {
    return m_transportType == ZRN_TRANSPORT_TYPE_SERIAL && message->IsAnswerPairedByOrder();
}

void ZRN_Transport::DropInputBeforeSend(ZRN_MessagePhysical* message) {
    const bool text = message->IsTextProtocol();
    uint32_t dropped = m_receiveCount;
    if (m_receiveCount > 0) message->ThrowAwayBuffer(text, m_receiveBuffer, m_receiveCount, m_receiveCount);
    m_receiveCount = 0;
    m_lastReadLength = 0;
    // A line that keeps talking gives up its bytes a buffer at a time; the drain after an
    // unanswered exchange waits for it to go quiet.
    for (int reads = 0; reads < 16; ++reads) {
        uint32_t count = BUFFER_SIZE;
        if (ReadHeldBytes(m_readBuffer, count) != ZRN_STATUS_OK || count == 0) break;
        NotifyBytesReceived(count);
        dropped += count;
        message->ThrowAwayBuffer(text, m_readBuffer, count, count);
    }
    if (dropped > 0)
        ZRN_LOG(ZRN_LOG_EVENT, L"%S - Dropped %u bytes that came before the request went out: they answer no part of it",
                GetName().c_str(), dropped);
}

void ZRN_Transport::DrainUntilQuiet(ZRN_MessagePhysical* message) {
    const wchar_t* name = GetName().c_str();
    const bool text = message->IsTextProtocol();
    const uint32_t quiet = std::max<uint32_t>(message->GetTimeout(), 1);
    const uint64_t limit = static_cast<uint64_t>(quiet) * MAX_DRAIN_TIMEOUTS;
    const ZRN_TickTimer drain;
    ZRN_TickTimer sinceInput;
    uint32_t dropped = 0;
    bool wentQuiet = false;
    while (!IsStopRequested() && !message->IsAborted() && m_connected.load()) {
        const uint32_t silent = sinceInput.ElapsedMilliseconds32();
        if (silent >= quiet) {
            wentQuiet = true;
            break;
        }
        if (drain.ElapsedMilliseconds32() >= limit) break;
        bool ready = false;
        ZRN_Status st = WaitForData(MillisecondsToWait(quiet - silent), ready);
        if (st == ZRN_STATUS_TIME_OUT) continue;
        if (st != ZRN_STATUS_OK) break;
        if (!ready) continue;
        uint32_t count = BUFFER_SIZE;
        st = ReadBytes(m_readBuffer, count, m_sourceAddress);
        if (count > 0) {
            NotifyBytesReceived(count);
            dropped += count;
            message->ThrowAwayBuffer(text, m_readBuffer, count, count);
            sinceInput.Start();
        }
        if (st != ZRN_STATUS_OK) break;
    }
    if (wentQuiet)
        ZRN_LOG(ZRN_LOG_EVENT, L"%S - Dropped %u bytes after an unanswered request until the line was quiet for %u ms",
                name, dropped, quiet);
    else
        ZRN_LOG(ZRN_LOG_EVENT, L"%S - Dropped %u bytes after an unanswered request; the line was not quiet for %u ms",
                name, dropped, quiet);
}

ZRN_Status ZRN_Transport::ReadHeldBytes(uint8_t*, uint32_t& count) {
    count = 0;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Transport::Write(ZRN_MessagePhysical* message) { return WriteFrom(message, 0, true); }

ZRN_Status ZRN_Transport::WriteFrom(ZRN_MessagePhysical* message, uint32_t offset, bool first) {
    ZRN_Status st = WriteRawBuffer(message, offset);
    if (st != ZRN_STATUS_OK) return StopWrite(message, st, first);
    if (first) {
        NotifyMessageSent(1);
        message->FlushLogText(ZRN_LOG_MSGPARSED2);
    }
    message->DumpBytes(ZRN_SITE, ZRN_LOG_MSGHEX2, message->GetRawBuffer(), message->GetByteCount());

    // A message larger than one raw buffer (an HTTP body) is not complete after its first
    // buffer: the next ones are generated and sent until it is, so the peer gets every byte
    // that the message announced.
    while (!message->IsResponseComplete()) {
        if (IsStopRequested()) {
            st = ZRN_STATUS_SHUTTING_DOWN;
        } else {
            st = message->GenerateRawSendBuffer();
            if (st == ZRN_STATUS_OK && message->GetByteCount() == 0) {
                ZRN_LOG(ZRN_LOG_ERROR, L"%S - Message not complete but has no more bytes", GetName().c_str());
                st = ZRN_STATUS_INTERNAL_ERROR;
            }
        }
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            NotifySendError(st);
            FinishUnsentMessage(message);
            return st;
        }
        st = WriteRawBuffer(message, 0);
        if (st != ZRN_STATUS_OK) return StopWrite(message, st, false);
        message->DumpBytes(ZRN_SITE, ZRN_LOG_MSGHEX2, message->GetRawBuffer(), message->GetByteCount());
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Transport::StopWrite(ZRN_MessagePhysical* message, ZRN_Status status, bool first) {
    // A write handed to the link's thread goes on there from where it stopped.
    if (m_writeUnfinished) {
        m_unsentFirst = first;
        return status;
    }
    FinishUnsentMessage(message);
    return status;
}

void ZRN_Transport::FinishUnsentMessage(ZRN_MessagePhysical* message) {
    // The rest of a message sent in several buffers is generated and dropped, so that a next
    // try starts at its beginning.
    for (uint32_t guard = 0; !message->IsResponseComplete() && guard < 0x10000; ++guard) {
        if (message->GenerateRawSendBuffer() != ZRN_STATUS_OK || message->GetByteCount() == 0) break;
    }
}

ZRN_Status ZRN_Transport::WriteRawBuffer(ZRN_MessagePhysical* message, uint32_t offset) {
    const wchar_t* name = GetName().c_str();
    const uint32_t total = message->GetByteCount();
    const uint8_t* data = message->GetRawBuffer();
    uint32_t written = std::min(offset, total);
    while (written < total) {
        const uint32_t chunk = std::min(total - written, m_maxWrite);
        uint32_t count = chunk;
        ZRN_Status st = WriteBytes(data + written, count, message->GetAddress());
        if (st == ZRN_STATUS_SOCKET_WOULDBLOCK && m_writeWithoutWaiting) {
            // The socket takes no more now: the link's thread writes the rest, waiting as it may.
            m_writeUnfinished = true;
            m_unsentOffset = written;
            return st;
        }
        if (st == ZRN_STATUS_OK && count == 0) {
            // A link that takes nothing would keep this loop going for ever.
            ZRN_LOG(ZRN_LOG_ERROR, L"%S - Link took no bytes of %d", name, static_cast<int>(chunk));
            st = ZRN_STATUS_INTERNAL_ERROR;
        }
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            NotifySendError(st);
            return st;
        }
        NotifyBytesSent(count);
        if (written + count > total) {
            ZRN_LOG(ZRN_LOG_ERROR, L"%S - Buffer error 0x%08X 0x%08X 0x%08X", name, written, count, total);
            ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
            NotifySendError(ZRN_STATUS_INTERNAL_ERROR);
            return ZRN_STATUS_INTERNAL_ERROR;
        }
        written += count;
        message->NotifyCallback(0, static_cast<uint32_t>(static_cast<uint64_t>(written) * 100 / total), ZRN_STATUS_OK);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Transport::ReadResponse(ZRN_MessagePhysical* message) {
    ZRN_Status st;
    for (;;) {
        st = ProcessReceived(message);
        if (st != ZRN_STATUS_OK)
            for (auto* c : m_callbacks) c->OnReceiveError(this, st);
        if (st != ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM) break;
    }
    return st;
}

uint32_t ZRN_Transport::ReadRequestSize(uint32_t) const { return BUFFER_SIZE; }

bool ZRN_Transport::ReadsWithoutWaiting() const { return false; }

int ZRN_Transport::GetIdleWaitHandle() { return -1; }

bool ZRN_Transport::IsClosedByFarEnd() { return false; }

ZRN_Status ZRN_Transport::ProcessReceived(ZRN_MessagePhysical* message) {
    const wchar_t* name = GetName().c_str();
    const bool text = message->IsTextProtocol();
    const uint32_t timeout = message->GetTimeout();
    const uint32_t gap = message->GetGapTimeout();
    ZRN_TickTimer responseTimer;
    // A message written by a queueing thread waits from the end of its write.
    if (m_responseStartSet) responseTimer = m_responseStart;
    m_responseStartSet = false;
    ZRN_TickTimer gapTimer;
    uint32_t elapsed = 0;
    ZRN_MessagePhysical* response = nullptr;
    bool adopted = false;
    ZRN_Status status = ZRN_STATUS_OK;
    // The bytes read last into the response's own read area (0: none waits for its parse).
    uint8_t* area = nullptr;
    uint32_t areaCount = 0;
    // On a link whose reads never wait, a read comes first, and only a read that finds nothing
    // waits for input before the next one.
    bool readAgain = ReadsWithoutWaiting();

    for (;;) {
        // a. Stop. A read that ends without a response never reports success.
        if (IsStopRequested()) {
            if (status == ZRN_STATUS_OK) status = ZRN_STATUS_SHUTTING_DOWN;
            break;
        }

        // b. Scan the held bytes for a frame.
        uint32_t needed = 0;
        uint32_t frameLength = 0;
        bool parse = false;
        bool skipTimeoutTest = false;
        const ZRN_Status scan = areaCount != 0
                                    ? ZRN_STATUS_OK
                                    : message->ScanRawReadBufferForNextMessage(m_receiveBuffer, m_receiveCount, needed,
                                                                              frameLength);
        if (areaCount != 0) {
            parse = true;
        } else if (scan == ZRN_STATUS_OK && needed == 0 && m_receiveCount > 0) {
            parse = true;
        } else if (scan == ZRN_STATUS_OK && needed != 0 && m_receiveCount > 0 && gap != 0) {
            const uint32_t gapElapsed = gapTimer.ElapsedMilliseconds32();
            if (gapElapsed >= gap || elapsed >= timeout) {
                ZRN_LOG(ZRN_LOG_RSPHEX2, L"%S - Processing %d bytes because of gap timeout %d >= %d or %d >= %d", name,
                        static_cast<int>(m_receiveCount), static_cast<int>(gapElapsed), static_cast<int>(gap),
                        static_cast<int>(elapsed), static_cast<int>(timeout));
                parse = true;
                frameLength = 0;
            } else {
                skipTimeoutTest = true;
            }
        } else if (scan == ZRN_STATUS_NOT_IMPLEMENTED) {
            // No frame finder: whatever is held is parsed.
            parse = m_receiveCount > 0;
            frameLength = 0;
        } else if (scan != ZRN_STATUS_OK) {
            status = ZRN_FAIL(scan);
            break;
        }

        if (parse) {
            // d. Parse.
            NotifyResponseReceived(1);
            const bool inArea = areaCount != 0;
            uint32_t length = inArea ? std::exchange(areaCount, 0)
                              : frameLength != 0 ? std::min(frameLength, m_receiveCount)
                                                 : m_receiveCount;
            message->DumpBytes(ZRN_SITE, ZRN_LOG_RSPHEX2, inArea ? area : m_receiveBuffer, length);
            if (!response) {
                ZRN_Message* created = nullptr;
                status = CreateMessage(message->GetCamera(), message->GetMessageId(), created);
                response = dynamic_cast<ZRN_MessagePhysical*>(created);
                if (status == ZRN_STATUS_OK && !response) {
                    if (created) created->Release();
                    status = ZRN_STATUS_INVALID_CALL;
                }
                if (status != ZRN_STATUS_OK) {
                    response = nullptr;
                    ZRN_FAIL(status);
                    break;
                }
                response->SetResponseAddress(m_sourceAddress);
            }
            if (inArea) {
                status = response->ParseReadArea(length);
            } else {
                response->SetRawBuffer(m_receiveBuffer, length);
                status = response->ParseRawReadBufferForAResponse();
            }
            if (status == ZRN_STATUS_OK) {
                if (inArea) {
                    // The frame buffer held nothing.
                } else if (frameLength != 0 && length < m_receiveCount) {
                    std::memmove(m_receiveBuffer, m_receiveBuffer + length, m_receiveCount - length);
                    std::memset(m_receiveBuffer + (m_receiveCount - length), 0, length);
                    m_receiveCount -= length;
                } else {
                    m_receiveCount = 0;
                }
                if (!response->IsResponseComplete()) continue;  // the next frame goes into the same response

                // e. Accept.
                if (response->GetSequenceNumber() != message->GetSequenceNumber()) {
                    ZRN_LOG(ZRN_LOG_DEV, L"Discarding message of SEQ# %d while waiting for SEQ # %d",
                            static_cast<int>(response->GetSequenceNumber()), static_cast<int>(message->GetSequenceNumber()));
                    status = ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM);
                    break;
                }
                message->AddChild(response);
                adopted = true;
                if (message->ValidateResponse() == ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM) {
                    message->RemoveChild(response);
                    adopted = false;
                    status = ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_WRONG_SEQUENCE_NUM);
                    break;
                }
                response->FlushLogText(ZRN_LOG_RSPPARSED2);
                status = ZRN_STATUS_OK;
                break;
            }
            if (status == ZRN_STATUS_COM_MESSAGE_BAD && !inArea && message->IsResyncOnBadMessage()) {
                // Resynchronise one byte at a time.
                response->Release();
                response = nullptr;
                message->ThrowAwayBuffer(text, m_receiveBuffer, m_receiveCount, 1);
                status = ZRN_STATUS_OK;
                continue;
            }
            // An answer that refuses the request (an agent's error-status) may say what it refused.
            // Bytes of a read area went with the failed parse.
            if (message->GetFailureDetail().empty()) message->SetFailureDetail(response->GetFailureDetail());
            if (message->GetFailureReason().empty()) message->SetFailureReason(response->GetFailureReason());
            if (!inArea) message->ThrowAwayBuffer(text, m_receiveBuffer, m_receiveCount, m_receiveCount);
            ZRN_FAIL(status);
            break;
        }

        // c. Time-out test.
        if (!skipTimeoutTest && elapsed > timeout) {
            // f. Time-out.
            if (m_receiveCount > 0) {
                ZRN_LOG(ZRN_LOG_RSPHEX2, L"%S - Discarding %d response bytes because of timeout", name,
                        static_cast<int>(m_receiveCount));
                message->ThrowAwayBuffer(text, m_receiveBuffer, m_receiveCount, m_receiveCount);
            }
            m_receiveCount = 0;
            m_lastReadLength = 0;
            status = ZRN_STATUS_TIME_OUT;
            break;
        }

        // c2. Wait for bytes.
        elapsed = responseTimer.ElapsedMilliseconds32();
        uint32_t wait;
        if (elapsed > timeout) wait = 0;
        else if (gap != 0 && gap < timeout) wait = gap;
        else wait = timeout - elapsed;
        bool ready = false;
        if (m_inputReady || readAgain) {
            m_inputReady = false;
            ready = true;
            status = ZRN_STATUS_OK;
        } else {
            status = WaitForData(MillisecondsToWait(wait), ready);
        }
        if (status == ZRN_STATUS_TIME_OUT) continue;
        if (status != ZRN_STATUS_OK) {
            ZRN_FAIL(status);
            break;
        }
        if (IsStopRequested()) {
            status = ZRN_FAIL(ZRN_STATUS_SHUTTING_DOWN);
            break;
        }
        if (!ready) continue;
        // The rest of a long frame goes to the response's read area, as much as the link holds;
        // other bytes go through the frame buffer.
        uint32_t room = 0;
        const bool toArea =
            response && m_receiveCount == 0 && !response->IsResponseComplete() && response->GetReadArea(area, room);
        uint32_t count = toArea ? room : ReadRequestSize(needed);
        const ZRN_Status readStatus = ReadBytes(toArea ? area : m_readBuffer, count, m_sourceAddress);
        m_lastReadLength = count;
        readAgain = count > 0 && ReadsWithoutWaiting();
        if (count > 0) {
            // Bytes delivered are taken even when the read also reported a failure.
            m_answerBytesRead = true;
            gapTimer.Start();
            NotifyBytesReceived(count);
            status = ZRN_STATUS_OK;
            if (toArea) {
                areaCount = count;
                continue;
            }
            if (m_receiveCount + count > BUFFER_SIZE) {
                ZRN_LOG(ZRN_LOG_ERROR, L"%S - Input buffer overflow; throwing away %d stored bytes to process new message",
                        name, static_cast<int>(m_receiveCount));
                m_receiveCount = 0;
            }
            std::memcpy(m_receiveBuffer + m_receiveCount, m_readBuffer, count);
            m_receiveCount += count;
            continue;
        }
        if (readStatus != ZRN_STATUS_OK) {
            status = ZRN_FAIL(readStatus);
            break;
        }
        status = ZRN_STATUS_OK;
    }

    message->NotifyCallback(1, 0, status);
    const bool whole = response && response->IsResponseComplete();
    if (whole && response->IsCloseAfterResponse() && m_connected.load()) {
        // A peer that closes the link after this answer is connected afresh for the next message.
        Close();
    } else if (!whole && status != ZRN_STATUS_OK && m_transportType == ZRN_TRANSPORT_TYPE_TCP &&
               message->IsAnswerPairedByOrder() && m_connected.load()) {
        // The answer still owed on this connection would be read as the answer of whatever goes
        // out on it next: the next try, or another request. Nothing more goes out on it.
        ZRN_LOG(ZRN_LOG_EVENT,
                L"%S - Closing the connection after %S: a late answer on it would be taken for the next request's", name,
                GetStatusName(status));
        Close();
    } else if (!whole && status != ZRN_STATUS_OK && status != ZRN_STATUS_SHUTTING_DOWN && IsPairedOnSerialLine(message) &&
               m_connected.load()) {
        // The answer still owed on this line would be read as the answer of whatever goes out on
        // it next: it is read and dropped first.
        DrainUntilQuiet(message);
    }
    if (response && !adopted) response->Release();
    return status;
}

ZRN_Status ZRN_Transport::WaitForSocketData(ZRN_IoHandleSocket& socket, const timeval& wait, bool& ready) {
    ready = false;
    struct pollfd fds[2] = {{socket.GetSocket(), POLLIN | POLLPRI, 0}, {m_wakeUp.GetSocket(), POLLIN, 0}};
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    const uint64_t us = static_cast<uint64_t>(wait.tv_sec) * 1000000u + static_cast<uint64_t>(wait.tv_usec);
    const uint32_t ms = static_cast<uint32_t>(std::min<uint64_t>((us + 999) / 1000, 0x7FFFFFFFu));
    const int real = static_cast<int>(ZRN_Clock::ToRealMilliseconds(ms));
    int r;
    do {
        r = poll(fds, count, real);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"select returned error.");
        return ZRN_FAIL(ZRN_STATUS_SOCKET_ERROR);
    }
    if (r == 0) return ZRN_STATUS_TIME_OUT;
    // Urgent data, or a handle that is no socket: the link is of no further use. Errors of the
    // socket (an unreachable port, a reset) are read, so that Receive names them.
    if (fds[0].revents & (POLLPRI | POLLNVAL)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"select returned an exception on socket 0x%X; closing the socket.",
                static_cast<unsigned>(socket.GetSocket()));
        socket.Close(0, SHUT_RDWR);
        return ZRN_STATUS_SOCKET_ERROR;
    }
    if (count == 2 && (fds[1].revents & POLLIN)) m_wakeUp.Reset();
    if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) ready = true;
    return ZRN_STATUS_OK;
}

void ZRN_Transport::NoteRefused(const ZRN_Address& peer, bool tcp) {
    const uint32_t a = peer.GetIPv4();
    const std::wstring host = std::to_wstring(a >> 24) + L'.' + std::to_wstring((a >> 16) & 0xFF) + L'.' +
                              std::to_wstring((a >> 8) & 0xFF) + L'.' + std::to_wstring(a & 0xFF);
    const std::wstring port = (tcp ? L"TCP port " : L"UDP port ") + std::to_wstring(peer.GetPort());
    const wchar_t* how = tcp ? L" (the connection was refused)" : L" (the computer there answered that the port is closed)";
    m_refusal = L"Nothing at " + host + L" listens on " + port + how +
                L"; check that the camera is on, and that the port and the protocol chosen are the camera's, then try "
                L"again.";
}

ZRN_Status ZRN_Transport::CloseSocket(ZRN_IoHandleSocket& socket) {
    socket.Close(0, SHUT_RDWR);
    ResetBuffers();
    m_connectedAddress.Clear();
    m_connected.store(false);
    return ZRN_STATUS_OK;
}
