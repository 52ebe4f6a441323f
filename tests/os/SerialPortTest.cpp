/*
 * Drives the serial port class against one end of a pseudo terminal pair that a peer process
 * links, with the test itself on the other end. Tests on the pair open the port and, apart from
 * those about opening, configure it before bytes move or attributes are read back through its
 * handle. The translation of line settings into termios flags is also tested alone, without a
 * device, because a pseudo terminal does not keep all of them. One table of line settings feeds
 * both the device tests and the translation tests. The last group opens paths that are no serial
 * devices and expects a refusal with a given error number.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>
#include "core/Clock.h"
#include "core/TickTimer.h"
#include "platform/os/SerialPort.h"
#include "support/LogCapture.h"
#include "support/PeerProcess.h"

namespace {

// The far end of the pair, opened plainly by the test.
class FarEnd {
public:
    // O_NOCTTY keeps the pseudo terminal from becoming the controlling terminal of the test
    // process, and O_NONBLOCK keeps a read from hanging past the limit in Read. A failed open
    // leaves -1, which IsOpen reports.
    explicit FarEnd(const std::string& path) { m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK); }
    ~FarEnd() {
        if (m_fd >= 0) close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }
    bool Write(const std::string& bytes) {
        // A short write counts as a failure and is not continued, so this suits only small
        // messages that fit the terminal's buffer.
        return write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until n bytes came or 5 s passed.
    std::string Read(size_t n) {
        std::string out;
        // The limit is 500 rounds of at most 10 ms, and a round that brings data uses one up too.
        // The result can be shorter than n on a time-out, or longer, since a chunk of up to 256
        // bytes is appended whole.
        for (int i = 0; i < 500 && out.size() < n; ++i) {
            struct pollfd p {m_fd, POLLIN, 0};
            // Time-out and error both just use up a round. After a hang-up poll returns at once,
            // so the loop then ends well before 5 s.
            if (poll(&p, 1, 10) <= 0) continue;
            char buf[256];
            ssize_t got = read(m_fd, buf, sizeof(buf));
            if (got > 0) out.append(buf, static_cast<size_t>(got));
        }
        return out;
    }

private:
    int m_fd = -1;
};

class SerialPortPeer : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so the tests can rely on a running
    // pair. Each test gets a new fixture object and so its own pair.
    void SetUp() override { ASSERT_TRUE(m_pair.Start()); }

    // Reads the settings back from the device, so the checks see what the driver took and not what
    // was asked for. A fatal assertion cannot be used in a function that returns a value; on
    // failure the caller gets the zeroed structure.
    struct termios Attributes(const ZRN_SerialPort& port) {
        struct termios tio {};
        EXPECT_EQ(tcgetattr(port.GetHandle(), &tio), 0);
        return tio;
    }

    // Declared before the pair, so it is built first and destroyed last and outlives the peer.
    LogCapture m_log;
    SocatPtyPair m_pair;
};

// The first numbers are the codes handed to the port, the rest the termios values expected from
// them. In the table below parity 0 is none, 1 odd and 2 even, and stop bits 1 is one and 3 is
// two. Code 2 for stop bits means 1.5 and is among the refused settings.
struct LineCase {
    const char* name;
    int32_t baud, byteSize, parity, stopBits;
    speed_t speed;
    tcflag_t size;
    bool parityOn, parityOdd, twoStop;
};

// For example B19200_7E2 passes 7, 2, 3 and expects CS7, PARENB without PARODD, and CSTOPB. All
// four sizes from 5 to 8 bits occur.
const LineCase kLines[] = {
    {"B9600_8N1", 9600, 8, 0, 1, B9600, CS8, false, false, false},
    {"B19200_7E2", 19200, 7, 2, 3, B19200, CS7, true, false, true},
    {"B4800_8O1", 4800, 8, 1, 1, B4800, CS8, true, true, false},
    {"B115200_6E1", 115200, 6, 2, 1, B115200, CS6, true, false, false},
    {"B2400_5N2", 2400, 5, 0, 3, B2400, CS5, false, false, true},
};

// The name becomes the last part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
std::string LineName(const ::testing::TestParamInfo<LineCase>& info) { return info.param.name; }

// Raw bytes, no flow control of either kind, receiver on, modem status ignored.
void ExpectRawWithoutFlowControl(const struct termios& tio) {
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    // With IXON on, the driver would take bytes 0x11 and 0x13 out of the data as flow control.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), 0u);
    EXPECT_EQ(tio.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    // ICANON would hold input back until a line end, and ISIG would turn some control bytes into
    // signals.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // Each of these flags alters data: ICRNL turns 0x0D into 0x0A, ISTRIP cuts 0xA0 down to 0x20,
    // and PARMRK doubles a 0xFF byte.
    EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK), 0u);
    // With both values 0 a read of the device returns at once with whatever is there, so the
    // driver adds no waiting of its own to the port's time-outs.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
}

// A port as a terminal leaves it: line editing, echo, both kinds of flow control.
struct termios CookedPort(bool parityCheck) {
    struct termios tio {};
    tio.c_iflag = ICRNL | IXON | IXOFF | (parityCheck ? INPCK : 0);
    tio.c_oflag = OPOST | ONLCR;
    tio.c_cflag = CS8 | CREAD | CRTSCTS | HUPCL;
    tio.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    tio.c_cc[VMIN] = 1;
    // This speed is not in kLines, so a speed left unchanged shows up as a failure in every case.
    cfsetispeed(&tio, B38400);
    cfsetospeed(&tio, B38400);
    return tio;
}

class SerialPortAttributes : public ::testing::TestWithParam<LineCase> {};

// A pseudo terminal forces 8 bits without parity, so the character format is checked on the
// attributes that the port asks for.
TEST_P(SerialPortAttributes, AsksForTheLineSettingsInRawMode) {
    const LineCase& c = GetParam();
    struct termios tio {};
    ASSERT_EQ(ZRN_SerialPort::BuildAttributes(CookedPort(false), c.baud, c.byteSize, c.parity, c.stopBits, tio),
              ZRN_STATUS_OK);
    EXPECT_EQ(cfgetospeed(&tio), c.speed);
    EXPECT_EQ(cfgetispeed(&tio), c.speed);
    // The cooked port starts with CS8, so the old size bits must be cleared before the new ones
    // are set. CS5 is zero on Linux, so B2400_5N2 would still read as CS8 if they were only added.
    EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
    EXPECT_EQ((tio.c_cflag & PARENB) != 0, c.parityOn);
    EXPECT_EQ((tio.c_cflag & PARODD) != 0, c.parityOdd);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStop);
    ExpectRawWithoutFlowControl(tio);
}

INSTANTIATE_TEST_SUITE_P(Lines, SerialPortAttributes, ::testing::ValuesIn(kLines), LineName);

TEST(SerialPortAttributeCodes, OutsideTheTableKeepThePortParityAndStopBits) {
    struct termios port = CookedPort(true);
    port.c_cflag |= PARENB | PARODD | CSTOPB;
    struct termios tio {};
    // Parity 7 and stop bits 9 are codes outside the table. They leave the port's flags alone,
    // while the speed and the size of 7 bits still apply.
    ASSERT_EQ(ZRN_SerialPort::BuildAttributes(port, 9600, 7, 7, 9, tio), ZRN_STATUS_OK);
    EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CSTOPB), static_cast<tcflag_t>(PARENB | PARODD | CSTOPB));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS7));
    // The parity check of input stays as the port had it.
    EXPECT_NE(tio.c_iflag & INPCK, 0u);
    // The output structure still has INPCK set from the call above, so this also shows that the
    // result is built from the port passed in and not from old contents.
    ASSERT_EQ(ZRN_SerialPort::BuildAttributes(CookedPort(false), 9600, 8, 0, 1, tio), ZRN_STATUS_OK);
    EXPECT_EQ(tio.c_iflag & INPCK, 0u);
}

// Takes WithParamInterface and not TestWithParam, which would bring in a second Test base beside
// the one from the fixture.
class SerialPortLinePeer : public SerialPortPeer, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SerialPortLinePeer, DeviceTakesSpeedStopBitsAndRawMode) {
    const LineCase& c = GetParam();
    ZRN_SerialPort port;
    ASSERT_EQ(port.Open(m_pair.WideA()), ZRN_STATUS_OK);
    ASSERT_EQ(port.Configure(c.baud, c.byteSize, c.parity, c.stopBits), ZRN_STATUS_OK);
    struct termios tio = Attributes(port);
    EXPECT_EQ(cfgetospeed(&tio), c.speed);
    EXPECT_EQ(cfgetispeed(&tio), c.speed);
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.twoStop);
    ExpectRawWithoutFlowControl(tio);
}

INSTANTIATE_TEST_SUITE_P(Lines, SerialPortLinePeer, ::testing::ValuesIn(kLines), LineName);

struct RefusedCase {
    const char* name;
    int32_t baud, byteSize, stopBits;
    const wchar_t* logPart;
};

class SerialPortRefusedPeer : public SerialPortPeer, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(SerialPortRefusedPeer, RefusesSettingsTheSystemCannotGiveAndChangesNothing) {
    const RefusedCase& c = GetParam();
    ZRN_SerialPort port;
    ASSERT_EQ(port.Open(m_pair.WideA()), ZRN_STATUS_OK);
    // Gives the device a known state that differs from each refused request, so a partly applied
    // request would be noticed below.
    ASSERT_EQ(port.Configure(9600, 8, 0, 1), ZRN_STATUS_OK);
    // Drops the messages of opening and configuring, so the exact counts cover the refused call
    // alone.
    m_log.Clear();
    EXPECT_EQ(port.Configure(c.baud, c.byteSize, 0, c.stopBits), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m_log.Count(c.logPart), 1u);
    EXPECT_EQ(m_log.Count(L"keeps its line settings"), 1u);
    // The text includes the source file name, so renaming that file breaks this check.
    EXPECT_GE(m_log.Count(L"ZRN_STATUS_INVALID_PARAMETER at SerialPort.cpp("), 1u);
    struct termios tio = Attributes(port);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
    EXPECT_EQ(tio.c_cflag & CSTOPB, 0u);
}

// Sizes 4 and 9 lie just outside the range of 5 to 8 bits, and 12345 has no termios speed
// constant. Each case has one bad value, so the logged reason is unambiguous.
INSTANTIATE_TEST_SUITE_P(
    Settings, SerialPortRefusedPeer,
    ::testing::Values(RefusedCase{"OneAndAHalfStopBits", 19200, 8, 2, L"1.5 stop bits are not supported"},
                      RefusedCase{"OddBaudRate", 12345, 8, 1, L"A baud rate of 12345 is not supported"},
                      RefusedCase{"NineBits", 19200, 9, 1, L"A byte size of 9 bits is not supported"},
                      RefusedCase{"FourBits", 19200, 4, 1, L"A byte size of 4 bits is not supported"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialPortPeer, CarriesBytesBothWays) {
    ZRN_SerialPort port;
    ASSERT_EQ(port.Open(m_pair.WideA()), ZRN_STATUS_OK);
    ASSERT_EQ(port.Configure(9600, 8, 0, 1), ZRN_STATUS_OK);
    port.SetReadTimeouts(3, 100);
    FarEnd far(m_pair.B());
    ASSERT_TRUE(far.IsOpen());

    // The length is given because the data holds zero bytes; without it the string would end after
    // two bytes.
    const std::string out("\xFF\x01\x00\x07\x00\x05\x0D", 7);
    // The count goes in as the size of the data and comes back as the number of bytes written.
    uint32_t count = static_cast<uint32_t>(out.size());
    ASSERT_EQ(port.Write(out.data(), count), ZRN_STATUS_OK);
    EXPECT_EQ(count, out.size());
    EXPECT_EQ(far.Read(out.size()), out);

    const std::string in("\x00\x11\x22\x33\xA0\x0A\x0D", 7);
    ASSERT_TRUE(far.Write(in));
    std::string got;
    // One read may bring only part of the data. Since n is overwritten by each read, it is set to
    // the buffer size again every round.
    for (int i = 0; i < 20 && got.size() < in.size(); ++i) {
        char buf[4097];
        uint32_t n = sizeof(buf);
        ASSERT_EQ(port.Read(buf, n), ZRN_STATUS_OK);
        got.append(buf, n);
    }
    EXPECT_EQ(got, in);
}

// A link closed on its idle time and opened again: the pseudo terminal already holds all it can
// take of 8 bits with even parity, and refuses the request as one that changes nothing.
TEST_F(SerialPortPeer, OpensAgainWithAParityItCannotTakeAndCarriesBytes) {
    FarEnd far(m_pair.B());
    ASSERT_TRUE(far.IsOpen());
    // The later rounds ask for what the device already holds. The port is local to the round, so
    // its destructor has to release the device before the next open.
    for (int open = 0; open < 3; ++open) {
        SCOPED_TRACE(open);
        ZRN_SerialPort port;
        ASSERT_EQ(port.Open(m_pair.WideA()), ZRN_STATUS_OK);
        ASSERT_EQ(port.Configure(38400, 8, ZRN_SerialPort::ZRN_SERIAL_PARITY_EVEN, ZRN_SerialPort::ZRN_SERIAL_STOPBITS_ONE),
                  ZRN_STATUS_OK);
        const struct termios tio = Attributes(port);
        EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B38400));
        const std::string out(":RE1ED00");
        uint32_t count = static_cast<uint32_t>(out.size());
        ASSERT_EQ(port.Write(out.data(), count), ZRN_STATUS_OK);
        EXPECT_EQ(far.Read(out.size()), out);
    }
}

TEST_F(SerialPortPeer, ReadOfASilentLineReturnsNothingAfterTheTotalTime) {
    ZRN_SerialPort port;
    ASSERT_EQ(port.Open(m_pair.WideA()), ZRN_STATUS_OK);
    ASSERT_EQ(port.Configure(9600, 8, 0, 1), ZRN_STATUS_OK);
    port.SetReadTimeouts(3, 100);
    FarEnd far(m_pair.B());
    char buf[64];
    uint32_t n = sizeof(buf);
    ZRN_TickTimer timer;
    // A time-out is no error: the status is OK and only the count of 0 tells that nothing came.
    ASSERT_EQ(port.Read(buf, n), ZRN_STATUS_OK);
    EXPECT_EQ(n, 0u);
    EXPECT_GE(timer.ElapsedMilliseconds(), 99u);
}

// What the port holds is read at once, whatever the read time-outs; a silent line gives nothing.
TEST_F(SerialPortPeer, ReadHeldTakesWhatThePortHoldsWithoutWaiting) {
    ZRN_SerialPort port;
    ASSERT_EQ(port.Open(m_pair.WideA()), ZRN_STATUS_OK);
    ASSERT_EQ(port.Configure(9600, 8, 0, 1), ZRN_STATUS_OK);
    // A read under these time-outs would wait for a minute.
    port.SetReadTimeouts(60000, 60000);
    FarEnd far(m_pair.B());
    char buf[16];
    uint32_t n = sizeof(buf);
    ASSERT_EQ(port.ReadHeld(buf, n), ZRN_STATUS_OK);
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(far.Write("late"));
    struct pollfd p {port.GetHandle(), POLLIN, 0};
    // The bytes pass through another process, so a finished write does not mean they have arrived.
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    std::string got;
    for (int i = 0; i < 100 && got.size() < 4; ++i) {
        n = sizeof(buf);
        ASSERT_EQ(port.ReadHeld(buf, n), ZRN_STATUS_OK);
        got.append(buf, n);
        // The four bytes may come in pieces; this wait keeps the loop from using up its rounds at
        // once.
        if (got.size() < 4) poll(&p, 1, 100);
    }
    EXPECT_EQ(got, "late");
    n = sizeof(buf);
    ASSERT_EQ(port.ReadHeld(buf, n), ZRN_STATUS_OK);
    EXPECT_EQ(n, 0u);
}

TEST_F(SerialPortPeer, ReadEndsWhenTheBufferIsFull) {
    ZRN_SerialPort port;
    ASSERT_EQ(port.Open(m_pair.WideA()), ZRN_STATUS_OK);
    ASSERT_EQ(port.Configure(9600, 8, 0, 1), ZRN_STATUS_OK);
    // No total time: only a full buffer can end this read.
    port.SetReadTimeouts(60000, 0);
    FarEnd far(m_pair.B());
    ASSERT_TRUE(far.Write("abcdefgh"));
    char buf[5];
    uint32_t n = sizeof(buf);
    // Eight bytes are sent and five fit, so the read must return with "abcde" without waiting for
    // more.
    ASSERT_EQ(port.Read(buf, n), ZRN_STATUS_OK);
    ASSERT_EQ(n, 5u);
    EXPECT_EQ(std::string(buf, 5), "abcde");
}

TEST_F(SerialPortPeer, WriteThatStallsReturnsWhatTheDeviceTook) {
    ZRN_SerialPort port;
    ASSERT_EQ(port.Open(m_pair.WideA()), ZRN_STATUS_OK);
    ASSERT_EQ(port.Configure(115200, 8, 0, 1), ZRN_STATUS_OK);
    // Nobody reads the far end: the line fills up and the write gives up after the stall time.
    ZRN_Clock::SetScale(100);
    // 8 MiB is far more than the buffers along the line hold, so the write has to stall part of
    // the way.
    const std::string bytes(8 * 1024 * 1024, 'x');
    uint32_t count = static_cast<uint32_t>(bytes.size());
    const ZRN_Status st = port.Write(bytes.data(), count);
    // The scale is shared by the whole process. It is reset before the checks, so that no failure
    // can carry it into later tests.
    ZRN_Clock::Reset();
    EXPECT_EQ(st, ZRN_STATUS_OK);
    EXPECT_GT(count, 0u);
    // A partial write still returns OK, so callers must compare the count with what they passed.
    EXPECT_LT(count, bytes.size());
}

TEST_F(SerialPortPeer, SecondOpenOfAnOpenPortIsRefusedAsBusy) {
    ZRN_SerialPort first, second;
    ASSERT_EQ(first.Open(m_pair.WideA()), ZRN_STATUS_OK);
    EXPECT_EQ(second.Open(m_pair.WideA()), ZRN_STATUS_COM_OPEN_FAILED);
    EXPECT_EQ(second.GetErrorNumber(), EBUSY);
    EXPECT_FALSE(second.IsOpen());
    // Closing gives up the hold on the device, and the object that was refused can then open it.
    ASSERT_EQ(first.Close(), ZRN_STATUS_OK);
    EXPECT_EQ(second.Open(m_pair.WideA()), ZRN_STATUS_OK);
}

TEST_F(SerialPortPeer, ReadAfterTheFarEndWentAwayFailsCleanly) {
    ZRN_SerialPort port;
    ASSERT_EQ(port.Open(m_pair.WideA()), ZRN_STATUS_OK);
    ASSERT_EQ(port.Configure(9600, 8, 0, 1), ZRN_STATUS_OK);
    port.SetReadTimeouts(3, 100);
    m_pair.Stop();
    char buf[16];
    uint32_t n = sizeof(buf);
    EXPECT_EQ(port.Read(buf, n), ZRN_STATUS_INTERNAL_ERROR);
    // The count went in as 16 and must come back as 0, so a caller never takes stale buffer
    // contents for data.
    EXPECT_EQ(n, 0u);
    EXPECT_NE(port.GetErrorNumber(), 0);
}

}  // namespace

// Paths that are not serial devices; no peer needed.
struct NotSerialCase {
    const char* name;
    std::wstring path;
    int error;
};

class SerialPortNotSerial : public ::testing::TestWithParam<NotSerialCase> {};

TEST_P(SerialPortNotSerial, IsNeverOpened) {
    LogCapture log;
    ZRN_SerialPort port;
    EXPECT_EQ(port.Open(GetParam().path), ZRN_STATUS_COM_OPEN_FAILED);
    EXPECT_EQ(port.GetErrorNumber(), GetParam().error);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(log.Count(L"ZRN_STATUS_COM_OPEN_FAILED at SerialPort.cpp("), 1u);
}

// ENOENT stands for a path that does not exist, ENODEV for one that exists but is refused as no
// serial device. The relative name is looked up in the working directory, which must not hold a
// file called COM7.
INSTANTIATE_TEST_SUITE_P(Paths, SerialPortNotSerial,
                         ::testing::Values(NotSerialCase{"Missing", L"/dev/zrn-no-such-port", ENOENT},
                                           NotSerialCase{"RelativePath", L"COM7", ENOENT},
                                           NotSerialCase{"RegularFile", L"/etc/passwd", ENODEV},
                                           NotSerialCase{"Folder", L"/tmp", ENODEV},
                                           NotSerialCase{"NullDevice", L"/dev/null", ENODEV},
                                           NotSerialCase{"ControllingTerminal", L"/dev/tty", ENODEV}),
                         [](const auto& info) { return std::string(info.param.name); });
