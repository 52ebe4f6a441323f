#pragma once
#include "comm/IoHandleSocket.h"
#include "comm/Transport.h"

// The UDP link. A link to one camera takes answers from the camera's host on any port (devices
// behind serial-to-network servers answer from another port than the one asked), drops
// datagrams from other hosts with a log line, and learns of an unreachable port at once from the
// system's error reports. A link to the broadcast address of a local network (learning) takes
// answers from any host of that network; a link to the limited broadcast address, a multicast
// group or an address marked broadcast takes them from any sender. Datagrams go to each message's
// own address.
class ZRN_TransportEthernet : public ZRN_Transport {
public:
    ZRN_TransportEthernet();
    ~ZRN_TransportEthernet() override;

    ZRN_Status Open(const ZRN_Address& address, ZRN_MessagePhysical* message) override;
    ZRN_Status Close() override;
    ZRN_Status PrepareDisconnect() override;
    ZRN_Status WaitForData(const timeval& wait, bool& ready) override;
    ZRN_Status WriteBytes(const uint8_t* data, uint32_t& count, const ZRN_Address& address) override;
    ZRN_Status ReadBytes(uint8_t* buffer, uint32_t& count, ZRN_Address& source) override;
    int GetIdleWaitHandle() override;

    // The mask (host order) of the sender addresses a link to the address takes answers from:
    // all ones for one camera's address, the network's mask for the broadcast address of a local
    // network (the highest address of an interface's network, whether or not the interface names
    // it as its broadcast address), 0 (anyone) for an address marked broadcast, the limited
    // broadcast address and multicast groups.
    static uint32_t SenderMask(const ZRN_Address& address);
    // True for an address that one camera answers from (sender mask all ones).
    static bool IsUnicast(const ZRN_Address& address) { return SenderMask(address) == 0xFFFFFFFFu; }

private:
    // Takes the error reports the system queued on the socket: true when one says that the
    // camera's port is closed (logged as a receive would log it).
    bool TakePortUnreachable();

    ZRN_IoHandleSocket m_socket;
    bool m_unicast = false;
    uint32_t m_senderMask = 0;
};
