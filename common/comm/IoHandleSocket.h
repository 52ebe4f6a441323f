#pragma once
#include <cstdint>
#include "comm/Address.h"
#include "core/Status.h"

class ZRN_MessagePhysical;

// The one wrapper around an IPv4 socket that the network links use: opens a UDP or TCP socket
// with the options an address asks for, connects, sends and receives with the system's status
// codes, and shuts a connection down. Used by one thread at a time.
//
// Statuses of Send and Receive: 500 a socket failure, 502 the peer closed the connection, 203 a
// reset connection or, on UDP, the port-unreachable answer to an earlier datagram, 503 a send
// that would block. Waits are in clock milliseconds.
class ZRN_IoHandleSocket {
public:
    enum : int32_t {
        ZRN_SOCKET_KIND_NONE = -1,
        ZRN_SOCKET_KIND_UDP = 0,
        ZRN_SOCKET_KIND_TCP = 1,
    };
    static constexpr int INVALID_SOCKET_HANDLE = -1;
    // Bytes of a frame that one WriteMessage chunk leaves for the IP and UDP headers.
    static constexpr uint32_t CHUNK_HEADROOM = 52;

    ZRN_IoHandleSocket() = default;
    // Closes an open socket without shutdown or leaving a multicast group.
    virtual ~ZRN_IoHandleSocket();
    ZRN_IoHandleSocket(const ZRN_IoHandleSocket&) = delete;
    ZRN_IoHandleSocket& operator=(const ZRN_IoHandleSocket&) = delete;

    // kind 0 UDP (broadcast allowed) or 1 TCP, bound to the local address or to any address and
    // port; a local address marked join-multicast joins that group. Closes an open socket first.
    ZRN_Status Open(int32_t kind, const ZRN_Address* local = nullptr);
    // Leaves a joined group, shuts a TCP connection down (how as for shutdown()), closes. Returns
    // the status of the shutdown, else 0.
    ZRN_Status Close(uint32_t waitMs, int how);
    ZRN_Status Shutdown(uint32_t waitMs, int how);
    // Starts a connection to the peer. With waitMs 0 it returns at once (a non-blocking TCP
    // connection may still be in progress); else it waits that long for it. A UDP socket only
    // takes datagrams from a connected peer, and learns of an unreachable port.
    ZRN_Status Connect(const ZRN_Address& peer, uint32_t waitMs);
    ZRN_Status SetMulticastLoop(bool on);
    ZRN_Status SetNonBlocking(bool on);
    // The error a non-blocking connection ended with (0 while none), as SO_ERROR reports it.
    int GetPendingError();

    // Sends the message's frame in chunks (0: 4044 bytes, a limit above 52 less 52 bytes of
    // headroom) and, while the message's IsResponseComplete says false, its next frames. sent
    // becomes the bytes of all frames; the destination defaults to the message's address.
    virtual ZRN_Status WriteMessage(ZRN_MessagePhysical* message, uint32_t chunkLimit, int32_t* sent,
                                    const ZRN_Address* destination = nullptr);
    // UDP: one datagram to the destination (255.255.255.255 at its port when it is marked
    // broadcast). TCP: on the connection. length becomes the bytes sent.
    virtual ZRN_Status Send(const void* data, int32_t& length, const ZRN_Address& destination);
    // Send, and when it would block, one wait for the socket to take more and a second attempt.
    virtual ZRN_Status SendWait(const void* data, int32_t& length, const ZRN_Address& destination,
                                uint32_t timeoutMs);
    // Receives into the message's frame buffer; the sender becomes its response address.
    virtual ZRN_Status ReadMessage(ZRN_MessagePhysical* message);
    // Up to size bytes; size becomes the bytes received and source the sender. A UDP datagram of
    // zero bytes is data (size 0, status 0); a TCP read of zero bytes means the peer closed (502).
    virtual ZRN_Status Receive(void* buffer, int32_t& size, ZRN_Address* source = nullptr);

    int GetSocket() const { return m_socket; }
    int32_t GetKind() const { return m_kind; }
    bool IsOpen() const { return m_socket != INVALID_SOCKET_HANDLE; }
    // The local address the socket was opened on, or the peer it was connected to.
    const ZRN_Address& GetAddress() const { return m_address; }

private:
    int32_t m_kind = ZRN_SOCKET_KIND_NONE;
    ZRN_Address m_address;
    int m_socket = INVALID_SOCKET_HANDLE;
    bool m_multicastLoop = true;
};
