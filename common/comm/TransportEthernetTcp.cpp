#include "comm/TransportEthernetTcp.h"
#include <poll.h>
#include <sys/socket.h>
#include <cerrno>
#include "comm/CameraCommParams.h"
#include "comm/MessagePhysical.h"
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/TickTimer.h"

ZRN_SOURCE_FILE();

ZRN_TransportEthernetTcp::ZRN_TransportEthernetTcp() : ZRN_Transport(ZRN_TRANSPORT_TYPE_TCP) {
    SetIdleTimeout(TCP_IDLE_TIMEOUT_MS);
}

ZRN_TransportEthernetTcp::~ZRN_TransportEthernetTcp() { StopThread(); }

ZRN_Status ZRN_TransportEthernetTcp::WaitForConnection(ZRN_MessagePhysical* message) {
    const ZRN_TickTimer timer;
    // The link's response time-out plus its extra time; a message without a camera link brings
    // its own time-out.
    uint32_t timeout = 0;
    if (message) {
        const ZRN_CameraCommParams* params = message->GetCommParams();
        timeout = params ? params->GetResponseTimeout() + params->GetExtraTime() : message->GetTimeout();
    }
    const int real = static_cast<int>(ZRN_Clock::ToRealMilliseconds(CONNECT_SLICE_MS));
    while (!IsStopRequested()) {
        struct pollfd fds[2] = {{m_socket.GetSocket(), POLLOUT, 0}, {m_wakeUp.GetSocket(), POLLIN, 0}};
        const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
        int r;
        do {
            r = poll(fds, count, real);
        } while (r < 0 && errno == EINTR);
        if (r < 0) {
            ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
            ZRN_LOG(ZRN_LOG_ERROR, L"Socket connection select failed");
            return ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
        }
        if (count == 2 && (fds[1].revents & POLLIN)) m_wakeUp.Reset();
        // A refused or failed connection is writable too; its error tells it apart. The socket
        // is ours and open: a connection that the far end refuses, or that never reaches it, is
        // a camera that does not answer (as a datagram that comes back "port unreachable" is),
        // not a socket that could not be opened here.
        if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
            const int error = m_socket.GetPendingError();
            if (error == 0 && !(fds[0].revents & (POLLERR | POLLHUP))) return ZRN_STATUS_OK;
            errno = error;
            ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
            ZRN_LOG(ZRN_LOG_ERROR, L"Socket connect failed");
            if (error == ECONNREFUSED) NoteRefused(m_socket.GetAddress(), true);
            NotifySendError(ZRN_STATUS_TIME_OUT);
            return ZRN_FAIL(ZRN_STATUS_TIME_OUT);
        }
        if (message && message->IsAborted()) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Socket connect aborted");
            return ZRN_FAIL(ZRN_STATUS_ABORT);
        }
        if (timer.ElapsedMilliseconds32() >= timeout) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Socket connect timeout");
            NotifySendError(ZRN_STATUS_TIME_OUT);
            return ZRN_FAIL(ZRN_STATUS_TIME_OUT);
        }
    }
    // The thread is stopping: the connection is not made.
    return ZRN_FAIL(ZRN_STATUS_SHUTTING_DOWN);
}

ZRN_Status ZRN_TransportEthernetTcp::Open(const ZRN_Address& address, ZRN_MessagePhysical* message) {
    const wchar_t* name = GetName().c_str();
    ZRN_Status st = m_socket.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_TCP);
    if (st == ZRN_STATUS_OK) st = m_socket.SetNonBlocking(true);
    if (st == ZRN_STATUS_OK) st = m_socket.Connect(address, 0);
    if (st == ZRN_STATUS_OK) st = WaitForConnection(message);
    if (st != ZRN_STATUS_OK) {
        Close();
        ZRN_LOG(ZRN_LOG_ERROR, L"%S - Failed to open socket to camera at %S", name, address.GetText().c_str());
        m_connected.store(false);
        return st;
    }
    ZRN_LOG(ZRN_LOG_INFO, L"Opened socket 0x%08X", static_cast<unsigned>(m_socket.GetSocket()));
    m_connectedAddress = address;
    ZRN_LOG(ZRN_LOG_EVENT, L"%S - Connected socket to camera at %S", name, address.GetText().c_str());
    m_connected.store(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TransportEthernetTcp::Close() { return CloseSocket(m_socket); }

ZRN_Status ZRN_TransportEthernetTcp::PrepareDisconnect() { return SignalWakeUp(); }

ZRN_Status ZRN_TransportEthernetTcp::WaitForData(const timeval& wait, bool& ready) {
    return WaitForSocketData(m_socket, wait, ready);
}

int ZRN_TransportEthernetTcp::GetIdleWaitHandle() { return m_socket.GetSocket(); }

bool ZRN_TransportEthernetTcp::ReadsWithoutWaiting() const { return true; }

ZRN_Status ZRN_TransportEthernetTcp::WriteBytes(const uint8_t* data, uint32_t& count, const ZRN_Address& address) {
    int32_t length = static_cast<int32_t>(count);
    const ZRN_Status st = m_writeWithoutWaiting ? m_socket.Send(data, length, address)
                                                : m_socket.SendWait(data, length, address, SEND_WAIT_MS);
    count = static_cast<uint32_t>(length);
    if (st == ZRN_STATUS_SOCKET_WOULDBLOCK && m_writeWithoutWaiting) return st;
    // A connection the far end reset ends as a closed one here too: the next try opens a new
    // connection rather than writing into this one once more.
    if (st == ZRN_STATUS_TIME_OUT) return ZRN_FAIL(ZRN_STATUS_SOCKET_CLOSED);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

bool ZRN_TransportEthernetTcp::IsClosedByFarEnd() {
    const int socket = m_socket.GetSocket();
    if (socket < 0) return false;
    // The far end's close (its end of file) or reset is there to read without waiting; input
    // alone is not a close.
    struct pollfd p {socket, POLLRDHUP, 0};
    int r;
    do {
        r = poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

ZRN_Status ZRN_TransportEthernetTcp::ReadBytes(uint8_t* buffer, uint32_t& count, ZRN_Address& source) {
    int32_t size = static_cast<int32_t>(count);
    const ZRN_Status st = m_socket.Receive(buffer, size, &source);
    count = static_cast<uint32_t>(size);
    // A connection the far end reset is of no further use: it ends as a closed one, so that the
    // next try opens a new connection rather than writing into this one.
    if (st == ZRN_STATUS_TIME_OUT) return ZRN_FAIL(ZRN_STATUS_SOCKET_CLOSED);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
