/*
 * Wraps one IPv4 socket from creation to close and turns errno values into the status codes its
 * callers act on. Open creates, configures and binds the descriptor, and Connect then ties it to a
 * peer if one is wanted. WriteMessage splits a message's frames into chunks that go through
 * SendWait to Send, while ReadMessage fills a message through Receive. The kind chosen in Open
 * decides how sending, receiving and closing behave, and the stored address changes from the local
 * one to the peer once Connect succeeds.
 */
#include "comm/IoHandleSocket.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include "comm/MessagePhysical.h"
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/TickTimer.h"

ZRN_SOURCE_FILE();

namespace {

// One poll() of a socket for up to ms clock milliseconds; the events that came, 0 when the time
// passed, -1 when poll failed (errno kept).
int PollOnce(int socket, short events, uint32_t ms) {
    struct pollfd p {socket, events, 0};
    // Callers count in clock milliseconds but poll() in real ones, so the wait is converted here.
    const int real = static_cast<int>(ZRN_Clock::ToRealMilliseconds(ms));
    int r;
    do {
        r = poll(&p, 1, real);
    } while (r < 0 && errno == EINTR);
    if (r < 0) return -1;
    // Can hold POLLERR, POLLHUP or POLLNVAL although the caller did not ask for them, so callers
    // must test for the bit they need and not just for a non-zero value.
    return r == 0 ? 0 : p.revents;
}

// The returned pointer may point into holder, which must therefore stay alive and unchanged until
// the log call has used the text.
const wchar_t* DisplayText(const ZRN_Address& address, std::wstring& holder) {
    holder = address.GetText();
    return holder.empty() ? L"<NoAddress>" : holder.c_str();
}

std::wstring ErrorText(int error) {
    std::wstring text;
    // Without a system text the number itself is shown, for example "error 111".
    if (GetSystemErrorText(error, text) != ZRN_STATUS_OK) text = L"error " + std::to_wstring(error);
    return text;
}

}  // namespace

ZRN_IoHandleSocket::~ZRN_IoHandleSocket() {
    if (m_socket != INVALID_SOCKET_HANDLE) close(m_socket);
    m_socket = INVALID_SOCKET_HANDLE;
}

ZRN_Status ZRN_IoHandleSocket::Open(int32_t kind, const ZRN_Address* local) {
    if (m_socket != INVALID_SOCKET_HANDLE) Close(0, SHUT_RDWR);
    // Set only after the old socket is closed: Close reads m_kind to decide whether that socket
    // needs a TCP shutdown.
    m_kind = kind;
    if (kind != ZRN_SOCKET_KIND_UDP && kind != ZRN_SOCKET_KIND_TCP) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);

    // SOCK_CLOEXEC keeps the descriptor from leaking into programs this process starts with exec.
    const int s = kind == ZRN_SOCKET_KIND_UDP ? socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)
                                              : socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"create socket failed.");
        return ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
    }

    const bool joinGroup = local && local->GetJoinMulticast();
    sockaddr_in bindAddress {};
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    // A group to join is not used as the bind address. The socket then binds to any address with
    // the group's port, and the membership is requested after bind.
    if (local && local->IsValid() && !joinGroup) bindAddress.sin_addr = local->GetSockAddr().sin_addr;
    // With no port given, sin_port stays 0 and the system picks a free one.
    if (local && local->GetPort() != 0) bindAddress.sin_port = htons(static_cast<uint16_t>(local->GetPort()));

    if (kind == ZRN_SOCKET_KIND_UDP) {
        const int on = 1;
        // Without this option the system refuses datagrams to a broadcast address, which Send uses
        // for destinations marked broadcast.
        if (setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0) {
            ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
            ZRN_LOG(ZRN_LOG_ERROR, L"setsockopt( SO_BROADCAST ) failed.");
            close(s);
            return ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
        }
        // Has to be set before bind, which is where the system checks whether the address is
        // already in use.
        if (local && local->GetReuse() && setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) != 0) {
            ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
            ZRN_LOG(ZRN_LOG_ERROR, L"setsockopt( SO_REUSEADDR ) failed.");
            close(s);
            return ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
        }
    }
    if (bind(s, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof(bindAddress)) != 0) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"bind failed.");
        close(s);
        return ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
    }
    if (joinGroup) {
        ip_mreq group {};
        group.imr_multiaddr = local->GetSockAddr().sin_addr;
        // INADDR_ANY leaves the choice of interface to the system; Close must name the same group
        // and interface to leave again.
        group.imr_interface.s_addr = htonl(INADDR_ANY);
        if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof(group)) != 0) {
            std::wstring holder;
            ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
            ZRN_LOG(ZRN_LOG_ERROR, L"setsockopt( IP_ADD_MEMBERSHIP, '%S' ) failed.", DisplayText(*local, holder));
            close(s);
            return ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
        }
    }

    // Stored only now that every required step has succeeded. The failure paths above close the
    // local descriptor themselves, and IsOpen stays false for them.
    m_socket = s;
    if (local) m_address = *local;
    else m_address.Clear();
    // Their failures are logged by them and leave the socket usable.
    SetMulticastLoop(m_multicastLoop);
    // Each Open ends in blocking mode, so a caller that wants a non-blocking connection has to
    // call SetNonBlocking after Open and before Connect.
    SetNonBlocking(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_IoHandleSocket::SetMulticastLoop(bool on) {
    // Remembered even when no UDP socket is open, so the choice can be made before Open, which
    // applies it to the new socket.
    m_multicastLoop = on;
    if (m_socket == INVALID_SOCKET_HANDLE || m_kind != ZRN_SOCKET_KIND_UDP) return ZRN_STATUS_OK;
    const unsigned char value = on ? 1 : 0;
    if (setsockopt(m_socket, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof(value)) != 0) {
        std::wstring holder;
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"setsockopt( IP_MULTICAST_LOOP, '%S' ) failed.", DisplayText(m_address, holder));
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_IoHandleSocket::SetNonBlocking(bool on) {
    // A closed socket gives -1 here, which short-circuits the test below so that fcntl never runs
    // on an invalid handle.
    const int flags = m_socket == INVALID_SOCKET_HANDLE ? -1 : fcntl(m_socket, F_GETFL);
    // Changes only the O_NONBLOCK bit and writes the other status flags back as they were read.
    if (flags < 0 || fcntl(m_socket, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) != 0) {
        const int error = m_socket == INVALID_SOCKET_HANDLE ? EBADF : errno;
        // No system call has set errno for a closed socket, so EBADF is put there before the error
        // is printed.
        errno = error;
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"fcntl( O_NONBLOCK ) failed to set the socket's blocking mode: %d (%S)", error,
                ErrorText(error).c_str());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

int ZRN_IoHandleSocket::GetPendingError() {
    if (m_socket == INVALID_SOCKET_HANDLE) return EBADF;
    int error = 0;
    socklen_t length = sizeof(error);
    // Reading SO_ERROR also clears it, so a second call reports 0 unless a new error has come up.
    // Callers must keep the value they get.
    if (getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

ZRN_Status ZRN_IoHandleSocket::Connect(const ZRN_Address& peer, uint32_t waitMs) {
    std::wstring holder;
    if (m_socket == INVALID_SOCKET_HANDLE) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const sockaddr_in& to = peer.GetSockAddr();
    int r;
    do {
        r = connect(m_socket, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    } while (r != 0 && errno == EINTR);
    // EINPROGRESS means a non-blocking connection has started, which is no failure; whether it
    // succeeds is settled below or later by the caller.
    if (r != 0 && errno != EINPROGRESS) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"Socket 0x%08X connect( '%S' ) failed", static_cast<unsigned>(m_socket),
                DisplayText(peer, holder));
        return ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
    }
    // With waitMs 0 the peer is recorded although the connection may still be under way. The
    // caller then has to wait for the socket to become writable and check GetPendingError itself.
    if (r == 0 || waitMs == 0) {
        m_address = peer;
        return ZRN_STATUS_OK;
    }
    const int events = PollOnce(m_socket, POLLOUT, waitMs);
    if (events < 0) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"Socket connection select failed");
        return ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
    }
    if (events == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Socket 0x%08X connect( '%S' ) timed out after %d ms", static_cast<unsigned>(m_socket),
                DisplayText(peer, holder), static_cast<int>(waitMs));
        // The socket stays open and keeps its former address, so the caller decides whether to
        // close it.
        return ZRN_STATUS_TIME_OUT;
    }
    // A failed connection is writable too; its error tells it apart.
    if (GetPendingError() != 0 || (events & (POLLERR | POLLHUP))) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Socket connect failed");
        return ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
    }
    // From here on Receive reports this address as the source of TCP data.
    m_address = peer;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_IoHandleSocket::Close(uint32_t waitMs, int how) {
    ZRN_Status st = ZRN_STATUS_OK;
    if (m_socket != INVALID_SOCKET_HANDLE) {
        if (m_address.GetJoinMulticast()) {
            ip_mreq group {};
            group.imr_multiaddr = m_address.GetSockAddr().sin_addr;
            group.imr_interface.s_addr = htonl(INADDR_ANY);
            // A failure to leave the group is only logged; the socket is closed all the same.
            if (setsockopt(m_socket, IPPROTO_IP, IP_DROP_MEMBERSHIP, &group, sizeof(group)) != 0) {
                std::wstring holder;
                ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
                ZRN_LOG(ZRN_LOG_ERROR, L"setsockopt( IP_DROP_MEMBERSHIP, '%S' ) failed.", DisplayText(m_address, holder));
            }
        }
        // The status is kept and not returned at once, so that a failed shutdown still reaches
        // close() and the handle is not leaked.
        if (m_kind == ZRN_SOCKET_KIND_TCP) st = Shutdown(waitMs, how);
        close(m_socket);
        m_socket = INVALID_SOCKET_HANDLE;
    }
    m_address.Clear();
    return st;
}

ZRN_Status ZRN_IoHandleSocket::Shutdown(uint32_t waitMs, int how) {
    if (m_socket == INVALID_SOCKET_HANDLE) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const unsigned handle = static_cast<unsigned>(m_socket);
    // A connection that was never made has nothing to shut down.
    if (shutdown(m_socket, how) != 0 && errno != ENOTCONN) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"Socket 0x%08X - shutdown( %d ) failed.", handle, how);
    }
    // With waitMs 0 this only looks at the present state.
    const int events = PollOnce(m_socket, POLLIN | POLLOUT, waitMs);
    if (events < 0) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        ZRN_LOG(ZRN_LOG_ERROR, L"Socket 0x%08X shutdown select failed", handle);
        return ZRN_FAIL(ZRN_STATUS_SOCKET_ERROR);
    }
    if (events & POLLIN) {
        ZRN_LOG(ZRN_LOG_DEV, L"Socket 0x%08X shutdown complete (read)", handle);
        if (m_kind == ZRN_SOCKET_KIND_TCP) {
            char rest[32];
            // MSG_DONTWAIT keeps this read from blocking even on a blocking socket. Up to 32
            // leftover bytes are discarded, and a result of 0 means the peer has closed its side
            // too.
            const ssize_t n = recv(m_socket, rest, sizeof(rest), MSG_DONTWAIT);
            ZRN_LOG(ZRN_LOG_DEV, L"   Read returns %d", static_cast<int>(n));
        }
    } else if (events & POLLOUT) {
        ZRN_LOG(ZRN_LOG_DEV, L"Socket 0x%08X shutdown complete (write)", handle);
    } else if (events & (POLLERR | POLLHUP)) {
        ZRN_LOG(ZRN_LOG_DEV, L"Socket 0x%08X shutdown complete (except)", handle);
    }
    // Reached also when the wait ran out or shutdown() itself failed with a logged error; only a
    // failed poll turns into a socket error.
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_IoHandleSocket::Send(const void* data, int32_t& length, const ZRN_Address& destination) {
    const int32_t wanted = length;
    // Cleared first, so every failure path reports 0 bytes sent.
    length = 0;
    if (m_socket == INVALID_SOCKET_HANDLE) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (wanted < 0 || (wanted > 0 && data == nullptr)) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ssize_t n;
    do {
        if (m_kind == ZRN_SOCKET_KIND_UDP) {
            // A copy, because the broadcast case replaces the IP address while keeping the port,
            // and the caller's destination must not change.
            sockaddr_in to = destination.GetSockAddr();
            to.sin_family = AF_INET;
            if (destination.IsBroadcast()) to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
            n = sendto(m_socket, data, static_cast<size_t>(wanted), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                       sizeof(to));
        } else {
            // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of raising
            // SIGPIPE, which by default ends the process. TCP may also accept fewer bytes than
            // asked; WriteMessage goes on from there.
            n = send(m_socket, data, static_cast<size_t>(wanted), MSG_NOSIGNAL);
        }
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
        length = static_cast<int32_t>(n);
        return ZRN_STATUS_OK;
    }
    // Saved before the log call, which could overwrite errno.
    const int error = errno;
    // Returned without ZRN_FAIL or a log line, since SendWait treats it as a reason to wait.
    if (error == EAGAIN || error == EWOULDBLOCK) return ZRN_STATUS_SOCKET_WOULDBLOCK;
    // A reset connection, or the unreachable port of an earlier datagram.
    if (error == ECONNRESET || error == ECONNREFUSED) return ZRN_STATUS_TIME_OUT;
    ZRN_LOG(ZRN_LOG_ERROR, m_kind == ZRN_SOCKET_KIND_UDP ? L"Socket sendto failed: %S" : L"Socket send failed: %S",
            ErrorText(error).c_str());
    return ZRN_FAIL(ZRN_STATUS_SOCKET_ERROR);
}

ZRN_Status ZRN_IoHandleSocket::SendWait(const void* data, int32_t& length, const ZRN_Address& destination,
                                        uint32_t timeoutMs) {
    const ZRN_TickTimer start;
    // Send overwrites length with 0 when it fails, so the second attempt needs the original count.
    const int32_t wanted = length;
    ZRN_Status st = Send(data, length, destination);
    if (st == ZRN_STATUS_OK) return st;
    if (st == ZRN_STATUS_SOCKET_WOULDBLOCK) {
        const uint32_t elapsed = start.ElapsedMilliseconds32();
        // Time spent in the first attempt counts against the limit: with 1000 ms allowed and 30 ms
        // gone, 970 ms remain. The comparison keeps the unsigned subtraction from wrapping.
        const uint32_t left = elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
        ZRN_LOG(ZRN_LOG_DEV, L"Socket 0x%08X - write would block; waiting up to %d ms for write availability",
                static_cast<unsigned>(m_socket), static_cast<int>(left));
        const int events = PollOnce(m_socket, POLLOUT, left);
        if (events <= 0 || !(events & POLLOUT)) return ZRN_FAIL(ZRN_STATUS_SOCKET_WOULDBLOCK);
    }
    // Failures other than would-block come here without waiting. On UDP the first attempt may
    // merely have reported the refusal of an earlier datagram, so this one can still go out.
    length = wanted;
    return Send(data, length, destination);
}

ZRN_Status ZRN_IoHandleSocket::Receive(void* buffer, int32_t& size, ZRN_Address* source) {
    const int32_t wanted = size;
    // Stays 0 unless data arrives. A would-block also returns OK with size 0, and differs from an
    // empty UDP datagram in that the source is cleared.
    size = 0;
    if (m_socket == INVALID_SOCKET_HANDLE) {
        if (source) source->Clear();
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    if (wanted < 0 || (wanted > 0 && buffer == nullptr)) {
        if (source) source->Clear();
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    sockaddr_in from {};
    socklen_t fromLength = sizeof(from);
    ssize_t n;
    do {
        if (m_kind == ZRN_SOCKET_KIND_UDP)
            n = recvfrom(m_socket, buffer, static_cast<size_t>(wanted), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        else
            n = recv(m_socket, buffer, static_cast<size_t>(wanted), 0);
    } while (n < 0 && errno == EINTR);

    if (n > 0 || (n == 0 && m_kind == ZRN_SOCKET_KIND_UDP)) {
        if (source) {
            // A datagram carries its own sender, converted here from network to host byte order. A
            // TCP read has none, so the connected peer is reported.
            if (m_kind == ZRN_SOCKET_KIND_UDP) {
                source->SetIPv4(ntohl(from.sin_addr.s_addr));
                source->SetPort(ntohs(from.sin_port));
            } else {
                *source = m_address;
            }
        }
        size = static_cast<int32_t>(n);
        return ZRN_STATUS_OK;
    }
    if (source) source->Clear();
    if (n == 0) {
        ZRN_LOG(ZRN_LOG_DEV, L"Socket receive returned zero; the socket 0x%08X has been gracefully closed.",
                static_cast<unsigned>(m_socket));
        return ZRN_STATUS_SOCKET_CLOSED;
    }
    const int error = errno;
    // Nothing there yet (a non-blocking socket woken without data): no bytes, no failure.
    if (error == EAGAIN || error == EWOULDBLOCK) return ZRN_STATUS_OK;
    if (error == ECONNRESET || error == ECONNREFUSED) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Socket receive returned ZRN_SOCKET_ERROR.");
        ZRN_LOG(ZRN_LOG_ERROR, L"The remote device is not listening on the specified port");
        return ZRN_STATUS_TIME_OUT;
    }
    ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
    ZRN_LOG(ZRN_LOG_ERROR, L"Socket receive returned ZRN_SOCKET_ERROR.");
    return ZRN_FAIL(ZRN_STATUS_SOCKET_ERROR);
}

ZRN_Status ZRN_IoHandleSocket::WriteMessage(ZRN_MessagePhysical* message, uint32_t chunkLimit, int32_t* sent,
                                            const ZRN_Address* destination) {
    if (sent) *sent = 0;
    if (!message) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    uint32_t limit = chunkLimit;
    if (limit == 0) limit = ZRN_MessagePhysical::BUFFER_SIZE - CHUNK_HEADROOM;
    else if (limit > CHUNK_HEADROOM) limit -= CHUNK_HEADROOM;
    const ZRN_Address& to = destination ? *destination : message->GetAddress();
    // Applies to each chunk separately, not to the whole message.
    const uint32_t timeout = message->GetTimeout();
    int32_t total = 0;

    for (;;) {
        // Read anew on each pass, because GenerateRawSendBuffer has produced the next frame in the
        // meantime. The first frame must be generated before the call.
        const uint32_t count = message->GetByteCount();
        if (count == 0) {
            ZRN_LOG(ZRN_LOG_DEV, L"Socket not sending zero-length message; did you forget to call GenerateRawSendBuffer?");
            return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        }
        message->FlushLogText(ZRN_LOG_MSGPARSED);
        const uint8_t* data = message->GetRawBuffer();
        uint32_t done = 0;
        while (done < count) {
            // A frame of 3000 bytes with a limit of 1348 goes out as 1348, 1348 and 304 bytes; on
            // UDP each chunk is a datagram of its own.
            const uint32_t chunk = std::min(count - done, limit);
            int32_t length = static_cast<int32_t>(chunk);
            ZRN_Status st = SendWait(data + done, length, to, timeout);
            // Treating a send of no bytes as would-block ends the call; otherwise the loop would
            // repeat the same chunk without end.
            if (st == ZRN_STATUS_OK && length <= 0) st = ZRN_STATUS_SOCKET_WOULDBLOCK;  // no progress
            if (st == ZRN_STATUS_TIME_OUT || st == ZRN_STATUS_SOCKET_CLOSED) return st;
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            message->DumpBytes(ZRN_SITE, ZRN_LOG_MSGHEX, data + done, static_cast<uint32_t>(length));
            // Advances by what was really sent, so the rest of a partly accepted chunk is sent on
            // the next turn.
            done += static_cast<uint32_t>(length);
            total += length;
            // Updated after each chunk, so after a failure the caller still learns how many bytes
            // went out.
            if (sent) *sent = total;
        }
        if (message->IsResponseComplete()) break;
        const ZRN_Status st = message->GenerateRawSendBuffer();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_IoHandleSocket::ReadMessage(ZRN_MessagePhysical* message) {
    if (!message) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Address source;
    int32_t size = static_cast<int32_t>(ZRN_MessagePhysical::BUFFER_SIZE);
    ZRN_Status st = Receive(message->GetRawBuffer(), size, &source);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    message->SetResponseAddress(source);
    // When Receive had nothing to read it still returned OK, and the count set here is then 0.
    st = message->SetRawByteCount(static_cast<uint32_t>(size));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
