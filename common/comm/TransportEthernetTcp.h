#pragma once
#include "comm/IoHandleSocket.h"
#include "comm/Transport.h"

// The TCP link: one connection to the camera, made without blocking and waited for in 500 ms
// slices, so that a cancel of the operation or a stop of the thread ends the wait. The
// connection closes after 60000 ms without messages.
class ZRN_TransportEthernetTcp : public ZRN_Transport {
public:
    static constexpr uint32_t TCP_IDLE_TIMEOUT_MS = 60000;
    static constexpr uint32_t CONNECT_SLICE_MS = 500;
    // Longest wait for a full socket to take more bytes.
    static constexpr uint32_t SEND_WAIT_MS = 5000;

    ZRN_TransportEthernetTcp();
    ~ZRN_TransportEthernetTcp() override;

    // The connect time-out is the link's response time-out plus its extra time. A stop of the thread during the
    // wait ends it with ZRN_STATUS_SHUTTING_DOWN. A connection refused by the far end, failed on its way or not made
    // within the time-out ends it with ZRN_STATUS_TIME_OUT (the camera does not answer; the message is tried again
    // while it has tries left) and a send error of that status to the callbacks; ZRN_STATUS_SOCKET_OPEN_FAILED stays
    // for a socket that cannot be made or started here.
    ZRN_Status Open(const ZRN_Address& address, ZRN_MessagePhysical* message) override;
    ZRN_Status Close() override;
    ZRN_Status PrepareDisconnect() override;
    ZRN_Status WaitForData(const timeval& wait, bool& ready) override;
    ZRN_Status WriteBytes(const uint8_t* data, uint32_t& count, const ZRN_Address& address) override;
    ZRN_Status ReadBytes(uint8_t* buffer, uint32_t& count, ZRN_Address& source) override;
    int GetIdleWaitHandle() override;
    // The socket does not block: true.
    bool ReadsWithoutWaiting() const override;
    // The far end closed or reset the connection (its end of file or reset is there to read).
    bool IsClosedByFarEnd() override;

private:
    ZRN_Status WaitForConnection(ZRN_MessagePhysical* message);

    ZRN_IoHandleSocket m_socket;
};
