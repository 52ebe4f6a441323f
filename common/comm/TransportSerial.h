#pragma once
#include "comm/Transport.h"
#include "platform/os/SerialPort.h"

// The link over a serial port, opened with the line settings of the camera's serial address, DTR
// and RTS on, no flow control, and read time-outs that end every read after at most about 100 ms:
// the thread polls the port instead of waiting on it. A message for another port or other line
// settings closes the port and opens it again with them. A port that hung up or went away while
// open (a write or read fails with EIO, ENXIO or ENODEV) is closed, and the message ends with
// ZRN_STATUS_COM_OPEN_FAILED, as a port that cannot be opened does; other failures of the port
// answer ZRN_STATUS_INTERNAL_ERROR. A port found hung up before a message goes out is opened
// again for it (its far end may be back), and only an open that fails then fails the message.
class ZRN_TransportSerial : public ZRN_Transport {
public:
    static constexpr uint32_t READ_INTERVAL_MS = 3;
    static constexpr uint32_t READ_TOTAL_MS = 100;

    ZRN_TransportSerial();
    ~ZRN_TransportSerial() override;

    ZRN_Status Open(const ZRN_Address& address, ZRN_MessagePhysical* message) override;
    ZRN_Status Close() override;
    ZRN_Status PrepareDisconnect() override;
    // Ready at once: the read itself waits.
    ZRN_Status WaitForData(const timeval& wait, bool& ready) override;
    ZRN_Status WriteBytes(const uint8_t* data, uint32_t& count, const ZRN_Address& address) override;
    ZRN_Status ReadBytes(uint8_t* buffer, uint32_t& count, ZRN_Address& source) override;
    // What the port holds now, without waiting.
    ZRN_Status ReadHeldBytes(uint8_t* buffer, uint32_t& count) override;
    uint32_t ReadRequestSize(uint32_t needed) const override;
    // The port hung up (the far end of a pseudo terminal ended, an adapter went away).
    bool IsClosedByFarEnd() override;

    // The port's handle, for diagnostics (invalid while closed).
    int GetHandle() const { return m_port.GetHandle(); }

private:
    // The status of a failed write or read with the port's error number; a lost port is closed.
    ZRN_Status LinkFailure(int error);

    ZRN_SerialPort m_port;
};
