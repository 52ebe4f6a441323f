/*
 * Carries camera messages over one unconnected UDP socket and decides which senders' datagrams
 * count as answers. Opening the link derives a sender mask from the target address, and each read
 * compares the source with the target under that mask. A full mask means a single camera, and only
 * then are the kernel's error reports switched on and consulted before each read, so that a closed
 * port ends the try without waiting out the response time. Mask and target address are set on
 * opening, so reads depend on an open that succeeded.
 */
#include "comm/TransportEthernet.h"
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/errqueue.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <cerrno>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_TransportEthernet::ZRN_TransportEthernet() : ZRN_Transport(ZRN_TRANSPORT_TYPE_UDP) {}

// The thread calls this class's overrides and uses m_socket, so it has to end here; by the time
// the base destructor runs, both are gone.
ZRN_TransportEthernet::~ZRN_TransportEthernet() { StopThread(); }

// Gives the bits in which a sender must match the target: 0 accepts everyone (broadcast or
// multicast), an interface's netmask accepts that subnet, and all ones accepts one host. All ones
// is also the result when the interface list cannot be read, so a subnet broadcast address is then
// treated as a single camera.
uint32_t ZRN_TransportEthernet::SenderMask(const ZRN_Address& address) {
    if (address.IsBroadcast()) return 0;
    const uint32_t ip = address.GetIPv4();
    // The top four bits 1110 mark the IPv4 multicast range, whose members answer from their own
    // addresses.
    if (ip == INADDR_BROADCAST || (ip & 0xF0000000u) == 0xE0000000u) return 0;
    uint32_t mask = 0xFFFFFFFFu;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (struct ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_netmask) continue;
            const uint32_t own = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
            const uint32_t netmask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
            // A network of one or two addresses has no broadcast address.
            if (netmask >= 0xFFFFFFFEu) continue;
            // Setting all host bits gives the subnet's broadcast address: with netmask 0xFFFFFF00
            // and an own address ending in 5, 0x05 | 0xFF is 0xFF, so a target ending in 255 in
            // that subnet matches.
            bool broadcast = (own | ~netmask) == ip;
            // An interface may also name another broadcast address of its own.
            if ((a->ifa_flags & IFF_BROADCAST) && a->ifa_broadaddr &&
                ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr)->sin_addr.s_addr) == ip)
                broadcast = true;
            if (broadcast) {
                mask = netmask;
                break;
            }
        }
        freeifaddrs(list);
    }
    return mask;
}

ZRN_Status ZRN_TransportEthernet::Open(const ZRN_Address& address, ZRN_MessagePhysical*) {
    const wchar_t* name = GetName().c_str();
    ZRN_Status st = m_socket.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP);
    m_senderMask = SenderMask(address);
    m_unicast = m_senderMask == 0xFFFFFFFFu;
    if (st == ZRN_STATUS_OK && m_unicast) {
        // The socket stays unconnected, so that another port of the camera's host may answer;
        // the system's error reports still tell of a closed port.
        const int on = 1;
        // Without this option Linux does not report ICMP errors on an unconnected UDP socket. A
        // failure here leaves the link usable, so st stays as it is.
        if (setsockopt(m_socket.GetSocket(), IPPROTO_IP, IP_RECVERR, &on, sizeof(on)) != 0) {
            ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
            ZRN_LOG(ZRN_LOG_ERROR, L"%S - setsockopt( IP_RECVERR ) failed; a closed port is found by its time-out",
                    name);
        }
    }
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        Close();
        ZRN_LOG(ZRN_LOG_ERROR, L"%S - Failed to open socket to camera at %S", name, address.GetText().c_str());
        m_connected.store(false);
        return st;
    }
    m_connectedAddress = address;
    ZRN_LOG(ZRN_LOG_EVENT, L"%S - Opened socket to camera at %S", name, address.GetText().c_str());
    m_connected.store(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TransportEthernet::Close() { return CloseSocket(m_socket); }

ZRN_Status ZRN_TransportEthernet::PrepareDisconnect() { return SignalWakeUp(); }

int ZRN_TransportEthernet::GetIdleWaitHandle() { return m_socket.GetSocket(); }

ZRN_Status ZRN_TransportEthernet::WaitForData(const timeval& wait, bool& ready) {
    return WaitForSocketData(m_socket, wait, ready);
}

// May run on a queueing thread as well as the link's own, because the socket is offered for the
// idle wait. The count is updated before the status is checked, so it holds what Send left there
// on failure too.
ZRN_Status ZRN_TransportEthernet::WriteBytes(const uint8_t* data, uint32_t& count, const ZRN_Address& address) {
    int32_t length = static_cast<int32_t>(count);
    const ZRN_Status st = m_socket.Send(data, length, address);
    count = static_cast<uint32_t>(length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Empties the socket's error queue and tells whether a report says the camera's port is closed. It
// reads on after a match, so that leftover reports do not count against a later exchange; the
// limit of 64 bounds the time spent in one call. Needs m_linkMutex held, for NoteRefused.
bool ZRN_TransportEthernet::TakePortUnreachable() {
    bool unreachable = false;
    for (int i = 0; i < 64; ++i) {
        uint8_t data[64];
        uint8_t control[512];
        sockaddr_in offender {};
        iovec io {data, sizeof(data)};
        msghdr message {};
        message.msg_name = &offender;
        message.msg_namelen = sizeof(offender);
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        // MSG_DONTWAIT makes an empty queue end the loop. The data buffer may cut the returned
        // datagram short, which does no harm since only the control data is used.
        if (recvmsg(m_socket.GetSocket(), &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) break;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
            const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
            // The report names the datagram's destination: only the camera's own counts.
            if (error->ee_origin == SO_EE_ORIGIN_ICMP && error->ee_errno == ECONNREFUSED &&
                ntohl(offender.sin_addr.s_addr) == m_connectedAddress.GetIPv4())
                unreachable = true;
        }
    }
    if (unreachable) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Socket receive returned ZRN_SOCKET_ERROR.");
        ZRN_LOG(ZRN_LOG_ERROR, L"The remote device is not listening on the specified port");
        NoteRefused(m_connectedAddress, false);
    }
    return unreachable;
}

ZRN_Status ZRN_TransportEthernet::ReadBytes(uint8_t* buffer, uint32_t& count, ZRN_Address& source) {
    if (m_unicast) {
        // Error reports first; a wake-up for a report alone has no datagram to read.
        if (TakePortUnreachable()) {
            count = 0;
            source.Clear();
            // Answering a time-out ends the try as silence would, with the reason noted for the
            // message. A datagram that is also waiting stays in the socket for a later read.
            return ZRN_STATUS_TIME_OUT;
        }
        struct pollfd p {m_socket.GetSocket(), POLLIN, 0};
        // A zero time-out only looks. Zero bytes with an OK status tell the caller that nothing
        // came, which is not a failure.
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) {
            count = 0;
            source.Clear();
            return ZRN_STATUS_OK;
        }
    }
    int32_t size = static_cast<int32_t>(count);
    const ZRN_Status st = m_socket.Receive(buffer, size, &source);
    count = static_cast<uint32_t>(size);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Ports are not compared, so an answer from another port of the same host passes. With mask 0
    // both sides are 0 and every sender passes; with 0xFFFFFF00 only the last byte may differ.
    if ((source.GetIPv4() & m_senderMask) != (m_connectedAddress.GetIPv4() & m_senderMask)) {
        if (m_unicast)
            ZRN_LOG(ZRN_LOG_ERROR, L"%S - Ignoring %d bytes from %S, which is not the camera at %S", GetName().c_str(),
                    static_cast<int>(count), source.GetText().c_str(), m_connectedAddress.GetText().c_str());
        else
            ZRN_LOG(ZRN_LOG_ERROR, L"%S - Ignoring %d bytes from %S, which is outside the network of %S",
                    GetName().c_str(), static_cast<int>(count), source.GetText().c_str(),
                    m_connectedAddress.GetText().c_str());
        // Cleared after the log lines, which still print both values. The datagram is already
        // consumed, so dropping it looks to the caller like a read that found nothing.
        count = 0;
        source.Clear();
    }
    return ZRN_STATUS_OK;
}
