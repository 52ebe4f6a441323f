#include "platform/os/SerialPort.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "core/TickTimer.h"

ZRN_SOURCE_FILE();

namespace {

struct SpeedEntry {
    int32_t baud;
    speed_t code;
};
const SpeedEntry kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

// True when the character device belongs to a serial or pty-slave tty driver, as the kernel
// lists them in /proc/tty/drivers. Other character devices (consoles, /dev/tty, devices with
// side effects on open) are never opened as serial ports. Without the list every character
// device passes, and the TIOCEXCL test after the open still refuses anything that is no tty.
bool IsSerialTtyDevice(dev_t device) {
    std::ifstream drivers("/proc/tty/drivers");
    if (!drivers) return true;
    const unsigned major = major(device);
    const unsigned minor = minor(device);
    std::string line;
    while (std::getline(drivers, line)) {
        std::istringstream fields(line);
        std::string name, node, minors, type;
        unsigned driverMajor = 0;
        if (!(fields >> name >> node >> driverMajor >> minors >> type)) continue;
        if (driverMajor != major) continue;
        if (type != "serial" && type != "pty:slave") continue;
        unsigned first = 0, last = 0;
        const size_t dash = minors.find('-');
        try {
            first = static_cast<unsigned>(std::stoul(minors.substr(0, dash)));
            last = dash == std::string::npos ? first : static_cast<unsigned>(std::stoul(minors.substr(dash + 1)));
        } catch (...) {
            continue;
        }
        if (minor >= first && minor <= last) return true;
    }
    return false;
}

// Real milliseconds left until a clock deadline, for poll().
int RealWaitUntil(uint32_t deadline) {
    const int32_t left = static_cast<int32_t>(deadline - ZRN_Clock::GetTickCount());
    if (left <= 0) return 0;
    return static_cast<int>(ZRN_Clock::ToRealMilliseconds(static_cast<uint32_t>(left)));
}

}  // namespace

ZRN_SerialPort::~ZRN_SerialPort() { Close(); }

uint32_t ZRN_SerialPort::SpeedCodeOf(int32_t baudRate) {
    for (const auto& s : kSpeeds)
        if (s.baud == baudRate) return static_cast<uint32_t>(s.code);
    return 0;
}

ZRN_Status ZRN_SerialPort::Open(const std::wstring& devicePath) {
    Close();
    m_error = 0;
    const std::wstring& path = devicePath;
    if (path.empty() || path[0] != L'/') {
        ZRN_LOG(ZRN_LOG_ERROR, L"%S is not a device path", path.c_str());
        m_error = ENOENT;
        return ZRN_FAIL(ZRN_STATUS_COM_OPEN_FAILED);
    }
    const std::string narrow = ZRN_WideToUtf8(path);

    // Only tty character devices: the check comes before the open, because opening some other
    // devices has effects of its own.
    struct stat before {};
    if (stat(narrow.c_str(), &before) != 0) {
        m_error = errno;
        return ZRN_FAIL(ZRN_STATUS_COM_OPEN_FAILED);
    }
    if (!S_ISCHR(before.st_mode) || !IsSerialTtyDevice(before.st_rdev)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"%S is not a serial device", path.c_str());
        m_error = ENODEV;
        return ZRN_FAIL(ZRN_STATUS_COM_OPEN_FAILED);
    }

    const int fd = open(narrow.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return ZRN_FAIL(ZRN_STATUS_COM_OPEN_FAILED);
    }
    struct stat after {};
    if (fstat(fd, &after) != 0 || !S_ISCHR(after.st_mode) || after.st_rdev != before.st_rdev) {
        close(fd);
        ZRN_LOG(ZRN_LOG_ERROR, L"%S is not a serial device", path.c_str());
        m_error = ENODEV;
        return ZRN_FAIL(ZRN_STATUS_COM_OPEN_FAILED);
    }
    // The lock keeps out every other opener of this program, whatever its privileges; TIOCEXCL
    // keeps out unprivileged programs of any kind.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno == EWOULDBLOCK ? EBUSY : errno;
        close(fd);
        m_error = error;
        return ZRN_FAIL(ZRN_STATUS_COM_OPEN_FAILED);
    }
    if (ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno == ENOTTY ? ENODEV : errno;
        close(fd);
        m_error = error;
        return ZRN_FAIL(ZRN_STATUS_COM_OPEN_FAILED);
    }
    m_handle = fd;
    m_path = path;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SerialPort::Close() {
    if (m_handle == INVALID_HANDLE) return ZRN_STATUS_OK;
    ioctl(m_handle, TIOCNXCL);
    flock(m_handle, LOCK_UN);
    close(m_handle);
    m_handle = INVALID_HANDLE;
    m_path.clear();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SerialPort::BuildAttributes(const struct termios& current, int32_t baudRate, int32_t byteSize,
                                           int32_t parity, int32_t stopBits, struct termios& out) {
    const uint32_t speed = SpeedCodeOf(baudRate);
    if (speed == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"A baud rate of %d is not supported by serial ports on this system", baudRate);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    tcflag_t size;
    switch (byteSize) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default:
        ZRN_LOG(ZRN_LOG_ERROR, L"A byte size of %d bits is not supported by serial ports on this system", byteSize);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (stopBits == ZRN_SERIAL_STOPBITS_ONE5) {
        ZRN_LOG(ZRN_LOG_ERROR, L"1.5 stop bits are not supported by serial ports on this system");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }

    struct termios tio = current;
    // Raw bytes both ways. The parity check of input (INPCK) keeps the port's setting.
    const tcflag_t parityCheck = tio.c_iflag & INPCK;
    const tcflag_t oldParity = tio.c_cflag & (PARENB | PARODD);
    const tcflag_t oldStop = tio.c_cflag & CSTOPB;
    cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | PARMRK | INPCK);
    tio.c_iflag |= parityCheck;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= size | CREAD | CLOCAL;
    switch (parity) {
    case ZRN_SERIAL_PARITY_NONE: break;
    case ZRN_SERIAL_PARITY_ODD: tio.c_cflag |= PARENB | PARODD; break;
    case ZRN_SERIAL_PARITY_EVEN: tio.c_cflag |= PARENB; break;
    default: tio.c_cflag |= oldParity; break;
    }
    switch (stopBits) {
    case ZRN_SERIAL_STOPBITS_ONE: break;
    case ZRN_SERIAL_STOPBITS_TWO: tio.c_cflag |= CSTOPB; break;
    default: tio.c_cflag |= oldStop; break;
    }
    // Reads never block in the driver: the time-outs are kept by Read.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, static_cast<speed_t>(speed));
    cfsetospeed(&tio, static_cast<speed_t>(speed));
    out = tio;
    return ZRN_STATUS_OK;
}

bool ZRN_SerialPort::HoldsAllButLineBits(const struct termios& held, const struct termios& wanted) {
    const tcflag_t lineBits = CSIZE | PARENB | PARODD | CSTOPB;
    return cfgetospeed(&held) == cfgetospeed(&wanted) && cfgetispeed(&held) == cfgetispeed(&wanted) &&
           held.c_iflag == wanted.c_iflag && held.c_oflag == wanted.c_oflag && held.c_lflag == wanted.c_lflag &&
           (held.c_cflag & ~lineBits) == (wanted.c_cflag & ~lineBits) && held.c_cc[VMIN] == wanted.c_cc[VMIN] &&
           held.c_cc[VTIME] == wanted.c_cc[VTIME];
}

ZRN_Status ZRN_SerialPort::Configure(int32_t baudRate, int32_t byteSize, int32_t parity, int32_t stopBits) {
    if (m_handle == INVALID_HANDLE) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_error = 0;
    struct termios current {};
    if (tcgetattr(m_handle, &current) != 0) {
        m_error = errno;
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    struct termios tio {};
    if (BuildAttributes(current, baudRate, byteSize, parity, stopBits, tio) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"%S keeps its line settings", m_path.c_str());
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (tcsetattr(m_handle, TCSANOW, &tio) != 0) {
        // The system refuses a request of which it can take nothing new: a pseudo terminal opened
        // again, which already holds everything but the parity it cannot give, refuses that
        // parity. Such a port is set as far as it can be.
        const int error = errno;
        struct termios now {};
        if (error != EINVAL || tcgetattr(m_handle, &now) != 0 || !HoldsAllButLineBits(now, tio)) {
            m_error = error;
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
    }
    // tcsetattr succeeds when any part was taken: the speed must have been. A pseudo terminal
    // always keeps 8 bits without parity, which only matters on a real line.
    struct termios check {};
    if (tcgetattr(m_handle, &check) != 0) {
        m_error = errno;
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    if (cfgetospeed(&check) != cfgetospeed(&tio)) {
        m_error = EINVAL;
        ZRN_LOG(ZRN_LOG_ERROR, L"%S did not take a baud rate of %d", m_path.c_str(), baudRate);
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    const tcflag_t lineBits = CSIZE | PARENB | PARODD | CSTOPB;
    if ((check.c_cflag & lineBits) != (tio.c_cflag & lineBits))
        ZRN_LOG(ZRN_LOG_DEV, L"%S keeps a character format of its own (0x%X for 0x%X)", m_path.c_str(),
                static_cast<unsigned>(check.c_cflag & lineBits), static_cast<unsigned>(tio.c_cflag & lineBits));
    // DTR and RTS on. Devices without modem lines (pseudo terminals) do not have them to set.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(m_handle, TIOCMBIS, &lines) != 0)
        ZRN_LOG(ZRN_LOG_DEV, L"%S has no modem control lines (error %d)", m_path.c_str(), errno);
    return ZRN_STATUS_OK;
}

void ZRN_SerialPort::SetReadTimeouts(uint32_t intervalMs, uint32_t totalMs) {
    m_readIntervalMs = intervalMs;
    m_readTotalMs = totalMs;
}

ZRN_Status ZRN_SerialPort::Write(const void* data, uint32_t& count) {
    const uint32_t wanted = count;
    count = 0;
    if (m_handle == INVALID_HANDLE) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (wanted > 0 && data == nullptr) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_error = 0;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t stallDeadline = ZRN_Clock::GetTickCount() + WRITE_STALL_MS;
    while (count < wanted) {
        const ssize_t n = write(m_handle, bytes + count, wanted - count);
        if (n > 0) {
            count += static_cast<uint32_t>(n);
            stallDeadline = ZRN_Clock::GetTickCount() + WRITE_STALL_MS;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            m_error = errno;
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
        const int wait = RealWaitUntil(stallDeadline);
        if (wait <= 0) return ZRN_STATUS_OK;  // the device stopped taking bytes: a partial write
        struct pollfd p {m_handle, POLLOUT, 0};
        const int r = poll(&p, 1, wait);
        if (r < 0 && errno != EINTR) {
            m_error = errno;
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)) && !(p.revents & POLLOUT)) {
            m_error = EIO;
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SerialPort::Read(void* buffer, uint32_t& count) { return ReadBytes(buffer, count, ReadEnd::TIMEOUTS); }

ZRN_Status ZRN_SerialPort::ReadArrived(void* buffer, uint32_t& count) {
    return ReadBytes(buffer, count, ReadEnd::FIRST_BYTES);
}

ZRN_Status ZRN_SerialPort::ReadHeld(void* buffer, uint32_t& count) { return ReadBytes(buffer, count, ReadEnd::AT_ONCE); }

ZRN_Status ZRN_SerialPort::ReadBytes(void* buffer, uint32_t& count, ReadEnd end) {
    const uint32_t wanted = count;
    count = 0;
    if (m_handle == INVALID_HANDLE) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (wanted == 0) return ZRN_STATUS_OK;
    if (buffer == nullptr) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_error = 0;
    unsigned char* bytes = static_cast<unsigned char*>(buffer);
    const bool immediate = end == ReadEnd::AT_ONCE || (m_readIntervalMs == 0 && m_readTotalMs == 0);
    const uint32_t deadline = ZRN_Clock::GetTickCount() + m_readTotalMs;
    bool hungUp = false;
    for (;;) {
        const ssize_t n = read(m_handle, bytes + count, wanted - count);
        if (n > 0) {
            count += static_cast<uint32_t>(n);
            if (count == wanted) return ZRN_STATUS_OK;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Nothing there: a raw tty without a minimum count answers 0, a non-blocking one EAGAIN;
        // a tty whose far end hung up answers 0 or EIO for ever, and poll() says so.
        if ((n < 0 && errno != EAGAIN) || hungUp) {
            if (count > 0) return ZRN_STATUS_OK;  // the bytes first; the next read fails
            m_error = n < 0 && errno != EAGAIN ? errno : EIO;
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
        if (immediate || (end == ReadEnd::FIRST_BYTES && count > 0)) return ZRN_STATUS_OK;
        // Before the first byte the total time counts; after it, the gap between bytes too.
        int wait = m_readTotalMs == 0 ? -1 : RealWaitUntil(deadline);
        if (count > 0 && m_readIntervalMs != 0) {
            const int gap = static_cast<int>(ZRN_Clock::ToRealMilliseconds(m_readIntervalMs));
            if (wait < 0 || gap < wait) wait = gap;
        }
        if (wait == 0) return ZRN_STATUS_OK;
        struct pollfd p {m_handle, POLLIN, 0};
        const int r = poll(&p, 1, wait);
        if (r == 0) return ZRN_STATUS_OK;
        if (r < 0) {
            if (errno == EINTR) continue;
            m_error = errno;
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        }
        // Take what is still buffered; the read after it tells whether the line is gone.
        hungUp = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
}
