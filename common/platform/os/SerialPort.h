#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

struct termios;

// A serial port over termios: opened exclusively, in raw mode, with the line settings of a link
// (baud rate, byte size, parity, stop bits), DTR and RTS on and no flow control. Reads wait like
// the comm time-outs the serial link expects: a read returns when the buffer is full, when no
// further byte came for the interval time after the first one, or when the total time passed.
//
// A port is opened by its device path ("/dev/ttyUSB0"); the communication layer resolves link
// names to paths. Only tty character devices are opened.
//
// A port object is used by one thread at a time.
class ZRN_SerialPort {
public:
    // Parity and stop-bit codes as the serial address keeps them.
    enum ZRN_eParity : int32_t {
        ZRN_SERIAL_PARITY_NONE = 0,
        ZRN_SERIAL_PARITY_ODD = 1,
        ZRN_SERIAL_PARITY_EVEN = 2,
    };
    enum ZRN_eStopBits : int32_t {
        ZRN_SERIAL_STOPBITS_ONE = 1,
        ZRN_SERIAL_STOPBITS_ONE5 = 2,
        ZRN_SERIAL_STOPBITS_TWO = 3,
    };
    static constexpr int INVALID_HANDLE = -1;
    // The byte sizes (data bits) a port takes.
    static constexpr int32_t BYTE_SIZE_MIN = 5;
    static constexpr int32_t BYTE_SIZE_MAX = 8;

    ZRN_SerialPort() = default;
    ~ZRN_SerialPort();
    ZRN_SerialPort(const ZRN_SerialPort&) = delete;
    ZRN_SerialPort& operator=(const ZRN_SerialPort&) = delete;

    // Opens the port for reading and writing, exclusively (TIOCEXCL and an exclusive lock, so a
    // second opener fails with EBUSY). Failures answer ZRN_STATUS_COM_OPEN_FAILED and keep the
    // system error number (GetErrorNumber): ENOENT for a port that does not exist (or a path that
    // is not absolute), EBUSY for one in use, ENODEV for a path that is no tty character device,
    // EACCES without permission.
    ZRN_Status Open(const std::wstring& devicePath);
    // Closes an open port; 0 also when nothing was open.
    ZRN_Status Close();
    bool IsOpen() const { return m_handle != INVALID_HANDLE; }
    int GetHandle() const { return m_handle; }
    // The system error number of the last failure (0 when there was none).
    int GetErrorNumber() const { return m_error; }

    // Raw mode with the given line settings, DTR and RTS on, no hardware or software flow
    // control, the receiver on and modem status lines ignored. A parity or stop-bit code outside
    // the table keeps the port's setting. Refused with ZRN_STATUS_INVALID_PARAMETER (logged):
    // 1.5 stop bits (termios has no such setting), a baud rate the system has no speed for, a
    // byte size outside 5 to 8. A failure of the device answers ZRN_STATUS_INTERNAL_ERROR.
    ZRN_Status Configure(int32_t baudRate, int32_t byteSize, int32_t parity, int32_t stopBits);
    // Read time-outs in clock milliseconds: the longest gap between bytes once the first byte
    // came, and the longest time of a whole read. Both 0: a read takes what is there at once.
    void SetReadTimeouts(uint32_t intervalMs, uint32_t totalMs);

    // Writes every byte unless the device stops taking them for the write stall time; count
    // becomes the number written (fewer than asked only after such a stall). A failure of the
    // device answers ZRN_STATUS_INTERNAL_ERROR with the error number kept.
    ZRN_Status Write(const void* data, uint32_t& count);
    // Reads up to count bytes under the read time-outs; count becomes the number read (0 when
    // nothing came). A hung-up or failed device answers ZRN_STATUS_INTERNAL_ERROR.
    ZRN_Status Read(void* buffer, uint32_t& count);
    // As Read, but the read ends with the bytes already there once the first byte came, without
    // the interval's wait: for a reader that can tell from the bytes whether its frame is whole.
    ZRN_Status ReadArrived(void* buffer, uint32_t& count);
    // Reads up to count bytes of what the port holds now, without waiting; count becomes the
    // number read (0 when nothing is there).
    ZRN_Status ReadHeld(void* buffer, uint32_t& count);

    // Longest time a write waits without progress before it gives up (clock milliseconds).
    static constexpr uint32_t WRITE_STALL_MS = 5000;

    // The attributes that Configure asks for, built from the port's current ones (exposed for
    // tests: a pseudo terminal keeps some of them to itself). Refusals as for Configure.
    static ZRN_Status BuildAttributes(const struct termios& current, int32_t baudRate, int32_t byteSize,
                                      int32_t parity, int32_t stopBits, struct termios& out);
    // The termios speed code of a baud rate, or 0 when the system has none.
    static uint32_t SpeedCodeOf(int32_t baudRate);

private:
    // Whether a port holding the first attributes has every setting of the second but the
    // character format (size, parity, stop bits).
    static bool HoldsAllButLineBits(const struct termios& held, const struct termios& wanted);
    // How a read ends: under the read time-outs, with the bytes there once the first came, or
    // at once with what the port holds.
    enum class ReadEnd { TIMEOUTS, FIRST_BYTES, AT_ONCE };
    ZRN_Status ReadBytes(void* buffer, uint32_t& count, ReadEnd end);

    int m_handle = INVALID_HANDLE;
    int m_error = 0;
    uint32_t m_readIntervalMs = 0;
    uint32_t m_readTotalMs = 0;
    std::wstring m_path;
};
