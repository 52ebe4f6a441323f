#include "comm/TransportSerial.h"
#include <poll.h>
#include <cerrno>
#include <string>
#include "comm/SerialLinkNames.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {
std::wstring ErrorText(int error) {
    std::wstring text;
    if (GetSystemErrorText(error, text) != ZRN_STATUS_OK) text = L"unknown error";
    return text;
}

// A port whose device hung up (the far end of a pseudo terminal ended) or went away (an adapter
// unplugged) answers these: the link is lost, not the program at fault.
bool IsLinkLost(int error) { return error == EIO || error == ENXIO || error == ENODEV; }
}  // namespace

ZRN_TransportSerial::ZRN_TransportSerial() : ZRN_Transport(ZRN_TRANSPORT_TYPE_SERIAL) {}

ZRN_TransportSerial::~ZRN_TransportSerial() { StopThread(); }

ZRN_Status ZRN_TransportSerial::Open(const ZRN_Address& address, ZRN_MessagePhysical*) {
    const std::wstring display = address.GetText();
    int32_t baudRate = 0, byteSize = 0, parity = -1, stopBits = 0;
    address.GetBaudRate(baudRate);
    address.GetByteSize(byteSize);
    address.GetParity(parity);
    address.GetStopBits(stopBits);

    // COMn names from stored files resolve through the settings' map; paths are their own names.
    std::wstring path;
    ZRN_Status st = ZRN_SerialLinkNames::Resolve(address, path);
    if (st == ZRN_STATUS_OK) {
        st = m_port.Open(path);
    } else {
        ZRN_FAIL(st);
        m_port.Close();
    }
    if (st != ZRN_STATUS_OK) {
        const int error = path.empty() ? ENOENT : m_port.GetErrorNumber();
        ZRN_LOG(ZRN_LOG_ERROR, L"Opening %S failed with system error %d (%S)", display.c_str(), error,
                ErrorText(error).c_str());
        if (error == ENOENT)
            ZRN_LOG(ZRN_LOG_ERROR, L"          A likely cause is that the Serial port does not exist on your computer.");
        else if (error == EBUSY)
            ZRN_LOG(ZRN_LOG_ERROR, L"          A likely cause is that the Serial port is in use by another program.");
        else if (error == EACCES || error == EPERM)
            ZRN_LOG(ZRN_LOG_ERROR, L"          A likely cause is that you have no permission to use the Serial port.");
        st = ZRN_FAIL(ZRN_STATUS_COM_OPEN_FAILED);
    } else {
        st = m_port.Configure(baudRate, byteSize, parity, stopBits);
        if (st == ZRN_STATUS_INTERNAL_ERROR) {
            const int error = m_port.GetErrorNumber();
            ZRN_LOG(ZRN_LOG_ERROR, L"Setting the line of %S failed with system error %d (%S)", display.c_str(), error,
                    ErrorText(error).c_str());
        }
        if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
    }
    if (st != ZRN_STATUS_OK) {
        Close();
        ZRN_LOG(ZRN_LOG_ERROR, L"Can't open %S to control the Camera", display.c_str());
        m_connected.store(false);
        return st;
    }
    m_port.SetReadTimeouts(READ_INTERVAL_MS, READ_TOTAL_MS);
    m_connectedAddress = address;
    ZRN_LOG(ZRN_LOG_EVENT, L"Opened %S at %d baud to control the Camera", display.c_str(), baudRate);
    m_connected.store(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TransportSerial::Close() {
    if (m_port.IsOpen()) {
        ZRN_LOG(ZRN_LOG_EVENT, L"Disconnecting from Camera");
        m_port.Close();
    }
    ResetBuffers();
    m_connectedAddress.Clear();
    m_connected.store(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TransportSerial::PrepareDisconnect() { return SignalWakeUp(); }

ZRN_Status ZRN_TransportSerial::WaitForData(const timeval&, bool& ready) {
    ready = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TransportSerial::WriteBytes(const uint8_t* data, uint32_t& count, const ZRN_Address&) {
    const uint32_t wanted = count;
    const ZRN_Status st = m_port.Write(data, count);
    if (st != ZRN_STATUS_OK) {
        const int error = m_port.GetErrorNumber();
        ZRN_LOG(ZRN_LOG_ERROR, L"Transport Queue message write failed with error %d (%S)", error, ErrorText(error).c_str());
        return ZRN_FAIL(LinkFailure(error));
    }
    if (count < wanted) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Transport Queue message partical write.  Internal Error!!!");
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TransportSerial::LinkFailure(int error) {
    if (!IsLinkLost(error)) return ZRN_STATUS_INTERNAL_ERROR;
    // The port is closed as after the idle time: the next message opens it again, and that open
    // tells whether the port is there.
    ZRN_LOG(ZRN_LOG_ERROR, L"          A likely cause is that the Serial port was removed or its other end closed.");
    Close();
    return ZRN_STATUS_COM_OPEN_FAILED;
}

// A read ends when the bytes it asked for have come, or 3 ms after the last byte of a burst.
// When the codec can tell how many bytes its frame still lacks, the read asks for just those and
// ends with the bytes already there: the codec sees them at once and says whether the frame is
// whole, so a reply shorter than the longest its request allows ends with its own last byte.
uint32_t ZRN_TransportSerial::ReadRequestSize(uint32_t needed) const {
    return needed > 0 && needed < BUFFER_SIZE ? needed : BUFFER_SIZE;
}

ZRN_Status ZRN_TransportSerial::ReadBytes(uint8_t* buffer, uint32_t& count, ZRN_Address& source) {
    const ZRN_Status st = count < BUFFER_SIZE ? m_port.ReadArrived(buffer, count) : m_port.Read(buffer, count);
    if (st != ZRN_STATUS_OK) {
        const int error = m_port.GetErrorNumber();
        ZRN_LOG(ZRN_LOG_ERROR, L"Serial message read failed with error %d (%S)", error, ErrorText(error).c_str());
        return ZRN_FAIL(LinkFailure(error));
    }
    source = m_connectedAddress;
    return ZRN_STATUS_OK;
}

bool ZRN_TransportSerial::IsClosedByFarEnd() {
    const int handle = m_port.GetHandle();
    if (handle < 0) return false;
    struct pollfd p {handle, POLLOUT, 0};
    int r;
    do {
        r = poll(&p, 1, 0);
    } while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

ZRN_Status ZRN_TransportSerial::ReadHeldBytes(uint8_t* buffer, uint32_t& count) {
    const ZRN_Status st = m_port.ReadHeld(buffer, count);
    if (st != ZRN_STATUS_OK) {
        // The write or read that follows meets the port's failure and handles it.
        const int error = m_port.GetErrorNumber();
        ZRN_LOG(ZRN_LOG_ERROR, L"Serial read of the bytes held failed with error %d (%S)", error, ErrorText(error).c_str());
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}
