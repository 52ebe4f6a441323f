#pragma once
#include "comm/IoHandleSocket.h"
#include "comm/Transport.h"

// The UDP link. A link to one camera connects its socket to the camera's address: it then takes
// answers only from that address, and the system reports an unreachable port at once. A link to
// a broadcast or multicast address (learning) stays unconnected and takes answers from any
// sender. Datagrams go to each message's own address.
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
    ZRN_IoHandleSocket m_socket;
};
