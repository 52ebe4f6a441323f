#pragma once
#include "comm/IoHandleSocket.h"
#include "comm/Transport.h"

// The UDP link. A link to one camera takes answers from the camera's host on any port (devices
// behind serial-to-network servers answer from another port than the one asked), drops
// datagrams from other hosts with a log line, and learns of an unreachable port at once from the
// system's error reports. A link to a broadcast or multicast address (learning) takes answers
// from any sender. Datagrams go to each message's own address.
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

    // True for an address that one camera answers from: not marked broadcast, not multicast, not
    // the limited broadcast address and not the broadcast address of a local network.
    static bool IsUnicast(const ZRN_Address& address);

private:
    // Takes the error reports the system queued on the socket: true when one says that the
    // camera's port is closed (logged as a receive would log it).
    bool TakePortUnreachable();

    ZRN_IoHandleSocket m_socket;
    bool m_unicast = false;
};
