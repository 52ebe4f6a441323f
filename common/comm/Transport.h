#pragma once
#include <sys/time.h>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include "comm/Address.h"
#include "comm/SelectEvent.h"
#include "core/CollectionSafeWaitable.h"
#include "core/CriticalSection.h"
#include "core/Thread.h"
#include "core/TickTimer.h"

class ZRN_IoHandleSocket;
class ZRN_MessagePhysical;
class ZRN_TransportCallback;

// One open link to cameras (a UDP socket, a TCP connection or a serial port) and the thread that
// owns it. Physical messages are queued here; the thread takes them one at a time, connects on
// demand, keeps the minimum gap between sends of the whole process, writes the frame, reads until
// the codec recognises a response or the time-out passes, resends while tries are left, and
// completes the message. It closes the link after an idle time and on socket failures, pauses
// after other failures, and on its way out completes everything still queued with
// ZRN_STATUS_SHUTTING_DOWN. The concrete links supply open, close, wait, write and read.
//
// Other threads only call Queue, AbortQueued, SignalStop, Stop and the read-only getters.
// Callbacks are added before the thread starts, or while it is paused, and run on the thread
// (a write from a queueing thread, below, runs them there).
//
// A finished exchange reaches the message's parent through the Worker, except for a parent that
// takes completions on a link's thread (ZRN_MessageParent::RunsChildrenOffTheWorker): the
// thread tells it itself while the Worker has nothing pending, so that the answer wakes one
// thread less. Completions after a stop request always go through the Worker.
//
// A network link's thread waits while idle in one poll over its socket and its wake-up. A
// message queued then, on a link connected to its address whose send gap has passed, with
// nothing queued before it, is written by the thread that queues it, with the link held as the
// transport thread would hold it (the write's callbacks and logs therefore run on that thread);
// the transport thread wakes on the answer, or on the time-out, and goes on from there as if it
// had written the message itself. That write never waits for the peer: what a TCP socket does
// not take at once, the transport thread writes, from where the queueing thread stopped.
class ZRN_Transport : public ZRN_Thread {
public:
    enum : int32_t {
        ZRN_TRANSPORT_TYPE_UDP = 0,
        ZRN_TRANSPORT_TYPE_TCP = 1,
        ZRN_TRANSPORT_TYPE_SERIAL = 2,
    };
    static constexpr uint32_t BUFFER_SIZE = 4096;
    static constexpr uint32_t DEFAULT_IDLE_TIMEOUT_MS = 6000;
    static constexpr uint32_t QUEUE_WAIT_MS = 100;
    static constexpr uint32_t FAILURE_PAUSE_MS = 2000;
    static constexpr uint32_t STOP_WAIT_MS = 30000;
    // A serial line that keeps talking after an unanswered exchange is read for at most this many
    // of the request's time-outs before the next send goes out all the same.
    static constexpr uint32_t MAX_DRAIN_TIMEOUTS = 10;

    explicit ZRN_Transport(int32_t transportType);
    // Releases the queued messages that have no parent. A link's destructor stops the thread
    // (StopThread) before its own members go.
    ~ZRN_Transport() override;

    ZRN_Status Run() override;
    // Asks the thread to stop and wakes it; does not wait.
    virtual ZRN_Status SignalStop();
    // Asks the thread to stop, waits up to 30000 ms for it, then closes the link. When the
    // thread does not end in time the link stays open and the wait's status is returned.
    virtual ZRN_Status Stop();
    // Completes every queued message at once with ZRN_STATUS_ABORT, except those that supersede
    // the queue themselves: they stay queued, in order.
    virtual ZRN_Status AbortQueued();
    // Connects the link to the address; the message gives the connect time-out where the link
    // needs one.
    virtual ZRN_Status Open(const ZRN_Address& address, ZRN_MessagePhysical* message) = 0;
    // Closes the link, ResetBuffers, clears the connected address and flag.
    virtual ZRN_Status Close() = 0;
    // Wakes a thread that waits for data; 0 here.
    virtual ZRN_Status PrepareDisconnect();
    // Writes the message's raw buffer and, while the message is not complete after it, the
    // further buffers it generates (a message larger than one buffer). A failure part-way
    // drops the rest, so that a resend starts at the message's beginning.
    virtual ZRN_Status Write(ZRN_MessagePhysical* message);
    virtual ZRN_Status ProcessReceived(ZRN_MessagePhysical* message);
    virtual ZRN_Status ReadResponse(ZRN_MessagePhysical* message);
    // Waits up to the time for readable input: 0 with ready true (input), 0 with ready false
    // (woken), ZRN_STATUS_TIME_OUT (time passed), or a failure. The time is clock time.
    virtual ZRN_Status WaitForData(const timeval& wait, bool& ready) = 0;
    // Writes the bytes (to the address on a datagram link); count becomes the bytes written.
    virtual ZRN_Status WriteBytes(const uint8_t* data, uint32_t& count, const ZRN_Address& address) = 0;
    // Reads what is there, up to count; count becomes the bytes read.
    virtual ZRN_Status ReadBytes(uint8_t* buffer, uint32_t& count, ZRN_Address& source) = 0;
    // Reads, up to count, what the link holds now without waiting for more; count becomes the
    // bytes read (0 here: a link that cannot tell without waiting). A failure is left for the
    // next write or read to meet.
    virtual ZRN_Status ReadHeldBytes(uint8_t* buffer, uint32_t& count);
    // How many bytes the next read asks for, given the bytes the codec still needs for a frame
    // (0 when it cannot tell). Datagram links take whole datagrams; a byte stream may ask for
    // just what completes the frame.
    virtual uint32_t ReadRequestSize(uint32_t needed) const;
    // True for a link whose reads never wait (a non-blocking socket): while a response is read, a
    // read that took bytes is followed by the next read at once, and only a read that finds
    // nothing waits for more. False here: every read waits for input first.
    virtual bool ReadsWithoutWaiting() const;
    // The descriptor the idle thread waits on together with its wake-up, so that a queueing
    // thread may write to an idle link (a network socket); -1 (the default): the thread waits
    // on its queue and writes every message itself.
    virtual int GetIdleWaitHandle();
    // True when the far end of the open link has closed it (a camera that closed or reset a
    // kept-alive connection while it was idle, a serial port that hung up); false here, and for
    // a link that holds only input. Asked before a message goes out on a link opened before it:
    // the link is then opened again for the message.
    virtual bool IsClosedByFarEnd();

    // Appends the message to the queue, or writes it at once on an idle network link (see
    // above); after a stop request (or once the stopping thread has drained the queue) it
    // completes the message with ZRN_STATUS_SHUTTING_DOWN instead and answers that.
    ZRN_Status Queue(ZRN_MessagePhysical* message);
    ZRN_Status AddCallback(ZRN_TransportCallback* callback);
    ZRN_Status CopyCallbacks(const ZRN_Transport* other);
    void ResetBuffers();

    void NotifyBytesSent(uint32_t count);
    void NotifyBytesReceived(uint32_t count);
    void NotifyMessageSent(uint32_t count);
    void NotifyResponseReceived(uint32_t count);
    void NotifySendError(ZRN_Status status);

    int32_t GetTransportType() const { return m_transportType; }
    bool IsConnected() const { return m_connected.load(); }
    uint32_t GetIdleTimeout() const { return m_idleTimeout; }
    void SetIdleTimeout(uint32_t ms) { m_idleTimeout = ms; }
    size_t GetQueuedCount() { return m_queue.GetCount(); }
    uint32_t GetBytesSent() const { return m_bytesSent.load(); }
    uint32_t GetBytesReceived() const { return m_bytesReceived.load(); }
    uint32_t GetMessagesSent() const { return m_messagesSent.load(); }
    uint32_t GetResponsesReceived() const { return m_responsesReceived.load(); }

protected:
    // Stops the thread before a link's own members go; called by every link's destructor.
    void StopThread();
    // Signals the wake-up, with the log lines of a link's PrepareDisconnect.
    ZRN_Status SignalWakeUp();
    // Waits until the gap since the last send of any transport reaches gapMs, then restarts the
    // shared send timer. A stop request ends the wait.
    void KeepSendGap(uint32_t gapMs);
    // The wait and close of the network links, over their socket and the wake-up.
    ZRN_Status WaitForSocketData(ZRN_IoHandleSocket& socket, const timeval& wait, bool& ready);
    ZRN_Status CloseSocket(ZRN_IoHandleSocket& socket);
    // Under m_linkMutex: the far host refused the exchange (a TCP connection refused, a datagram
    // answered "port unreachable"): nothing listens on the peer's port. A message whose try ends
    // in that time-out is told why, in place of the sentence of a camera that is silent.
    void NoteRefused(const ZRN_Address& peer, bool tcp);
    // Completes a message with a status: progress report, status, Finish.
    static void Complete(ZRN_MessagePhysical* message, ZRN_Status status);
    // Completes a message at the end of its exchange on the link's thread: its parent hears of
    // it on this thread when it takes completions there (ZRN_MessageParent) and the Worker has
    // nothing pending; otherwise as Complete. Not after a stop request.
    void CompleteOnLink(ZRN_MessagePhysical* message, ZRN_Status status);

    int32_t m_transportType;
    ZRN_Address m_connectedAddress;
    std::atomic<bool> m_connected{false};
    std::atomic<uint32_t> m_idleTimeout{DEFAULT_IDLE_TIMEOUT_MS};
    ZRN_CollectionSafeWaitable<ZRN_MessagePhysical*> m_queue;
    ZRN_SelectEvent m_wakeUp;
    std::deque<ZRN_TransportCallback*> m_callbacks;
    ZRN_Address m_sourceAddress;
    uint32_t m_maxWrite = BUFFER_SIZE;
    uint8_t m_receiveBuffer[BUFFER_SIZE + 1];
    uint32_t m_receiveCount = 0;
    uint8_t m_readBuffer[BUFFER_SIZE + 1];
    uint32_t m_lastReadLength = 0;
    std::atomic<uint32_t> m_bytesSent{0};
    std::atomic<uint32_t> m_bytesReceived{0};
    std::atomic<uint32_t> m_messagesSent{0};
    std::atomic<uint32_t> m_responsesReceived{0};
    // Under m_linkMutex: true while a queueing thread writes. A link whose write would wait for
    // the peer then answers ZRN_STATUS_SOCKET_WOULDBLOCK at once, without a log line.
    bool m_writeWithoutWaiting = false;

private:
    // The raw buffer of the message onto the link, from the byte offset on.
    ZRN_Status WriteRawBuffer(ZRN_MessagePhysical* message, uint32_t offset);
    // Write from the byte offset of the message's current raw buffer (first: the message's
    // first buffer), then the further buffers it generates.
    ZRN_Status WriteFrom(ZRN_MessagePhysical* message, uint32_t offset, bool first);
    // The end of a write that failed or was handed to the link's thread (first as WriteFrom's).
    ZRN_Status StopWrite(ZRN_MessagePhysical* message, ZRN_Status status, bool first);
    // The report of a written message (the status of its write): 100 % to its progress callback.
    // A write handed to the link's thread answers its status as it is.
    ZRN_Status EndWrite(ZRN_MessagePhysical* message, ZRN_Status status);
    // On the link's thread: the rest of a write that a queueing thread began.
    ZRN_Status FinishWrite(ZRN_MessagePhysical* message);
    // Generates the rest of a message whose sending failed part-way, so its next try is whole.
    void FinishUnsentMessage(ZRN_MessagePhysical* message);
    // Steps of one pass of the thread: connect, send and read. Answers the pass's status.
    ZRN_Status SendAndRead(ZRN_MessagePhysical* message);
    // Generates the message's first buffer and writes the message.
    ZRN_Status SendMessage(ZRN_MessagePhysical* message);
    // Reads the answers of a message that was sent.
    ZRN_Status ReadAfterSend(ZRN_MessagePhysical* message);
    // A broken connection is closed and counts as a time-out. One that was made before the try
    // and broke before any byte of the try's answer came marks the try to go out once more
    // (m_closedBeforeAnswer).
    ZRN_Status CloseIfBroken(ZRN_Status status);
    // Before a try goes out on a connection made before it: a connection the far end has closed
    // meanwhile is closed here, so that the try goes out on a new one. True when it was.
    bool CloseIfClosedByFarEnd();
    // Whether the message's answers are paired with it by their order alone on this serial link
    // (ZRN_MessagePhysical::IsAnswerPairedByOrder).
    bool IsPairedOnSerialLine(ZRN_MessagePhysical* message) const;
    // Before a try of such a message goes out: the bytes held and those the line holds are
    // dropped, with the message's discard log.
    void DropInputBeforeSend(ZRN_MessagePhysical* message);
    // After such a message's exchange ended without its answer: reads and drops what comes until
    // the line has been quiet for the message's time-out (at most MAX_DRAIN_TIMEOUTS of them).
    void DrainUntilQuiet(ZRN_MessagePhysical* message);
    // One pass of the thread over a message (written is true when a queueing thread wrote it):
    // send and read, then resend, keep for the next answer, or complete. Answers the pass's
    // status.
    ZRN_Status RunMessage(ZRN_MessagePhysical* message, bool written);
    // The next message of the thread: a message written by a queueing thread (written true), or
    // the head of the queue; ZRN_STATUS_TIME_OUT after an idle wait with none. Called and
    // returns with m_linkMutex held; a network link leaves it only in its idle wait.
    ZRN_Status WaitForWork(std::unique_lock<std::recursive_mutex>& link, ZRN_MessagePhysical*& message,
                           bool& written);
    // Writes the message from the queueing thread while the link is idle: true when it did.
    bool WriteOnIdleLink(ZRN_MessagePhysical* message);

    ZRN_TickTimer m_idleTimer;

    // Held by the thread except in its idle wait, and by a queueing thread that writes.
    std::recursive_mutex m_linkMutex;
    // Under m_linkMutex: the idle wait watches the socket, so a queueing thread may write; the
    // wait ends by itself at m_idleWaitEnd (clock ticks).
    bool m_socketWatched = false;
    uint32_t m_idleWaitEnd = 0;
    // Under m_linkMutex: a message that a queueing thread wrote, the status of its write, and
    // the tick the write ended (where its response time starts).
    ZRN_MessagePhysical* m_written = nullptr;
    ZRN_Status m_writtenStatus = ZRN_STATUS_OK;
    // Under m_linkMutex: the try under way went out on a connection made before it (not one
    // opened for it), no byte of its answer has come yet, and the connection broke before any
    // did. A camera closes a kept-alive connection while idle as it pleases: a try that finds it
    // closed so cannot have been taken, and goes out once more on a new connection without
    // counting as a try. A connection opened for the try that breaks is a failure of the try.
    bool m_tryOnOpenConnection = false;
    bool m_answerBytesRead = false;
    bool m_closedBeforeAnswer = false;
    // Under m_linkMutex: why the exchange under way was refused (NoteRefused); empty when not.
    std::wstring m_refusal;
    bool m_responseStartSet = false;
    ZRN_TickTimer m_responseStart;
    // Under m_linkMutex: the queueing thread's write stopped where the socket took no more (at
    // the byte offset of the current raw buffer; first: the message's first buffer).
    bool m_writeUnfinished = false;
    uint32_t m_unsentOffset = 0;
    bool m_unsentFirst = true;
    // The thread's own: false after input came while nothing was in flight (the idle wait then
    // leaves the socket alone until the next message).
    bool m_watchSocket = true;
    // The thread's own: the idle wait that handed over a written message saw its socket readable,
    // so the message's read takes the input without polling for it again.
    bool m_inputReady = false;
    // Under the queue's lock: the thread is in its idle wait, so Queue sets the wake-up.
    bool m_parked = false;
    // Under the queue's lock: the stopping thread found the queue empty; Queue refuses from
    // then on.
    bool m_drained = false;
};
