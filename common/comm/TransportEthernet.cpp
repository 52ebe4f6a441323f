#include "comm/TransportEthernet.h"
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_TransportEthernet::ZRN_TransportEthernet() : ZRN_Transport(ZRN_TRANSPORT_TYPE_UDP) {}

ZRN_TransportEthernet::~ZRN_TransportEthernet() { StopThread(); }

bool ZRN_TransportEthernet::IsUnicast(const ZRN_Address& address) {
    if (address.IsBroadcast()) return false;
    const uint32_t ip = address.GetIPv4();
    if (ip == INADDR_BROADCAST || (ip & 0xF0000000u) == 0xE0000000u) return false;
    bool unicast = true;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (struct ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_BROADCAST) || !a->ifa_broadaddr)
                continue;
            const auto* broadcast = reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr);
            if (ntohl(broadcast->sin_addr.s_addr) == ip) unicast = false;
        }
        freeifaddrs(list);
    }
    return unicast;
}

ZRN_Status ZRN_TransportEthernet::Open(const ZRN_Address& address, ZRN_MessagePhysical*) {
    const wchar_t* name = GetName().c_str();
    ZRN_Status st = m_socket.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP);
    if (st == ZRN_STATUS_OK && IsUnicast(address)) st = m_socket.Connect(address, 0);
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

ZRN_Status ZRN_TransportEthernet::WaitForData(const timeval& wait, bool& ready) {
    return WaitForSocketData(m_socket, wait, ready);
}

ZRN_Status ZRN_TransportEthernet::WriteBytes(const uint8_t* data, uint32_t& count, const ZRN_Address& address) {
    int32_t length = static_cast<int32_t>(count);
    const ZRN_Status st = m_socket.Send(data, length, address);
    count = static_cast<uint32_t>(length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TransportEthernet::ReadBytes(uint8_t* buffer, uint32_t& count, ZRN_Address& source) {
    int32_t size = static_cast<int32_t>(count);
    const ZRN_Status st = m_socket.Receive(buffer, size, &source);
    count = static_cast<uint32_t>(size);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
