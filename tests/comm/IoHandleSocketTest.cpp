/*
 * Exercises the socket wrapper against real UDP and TCP sockets on loopback, with the kernel
 * choosing the ports so that runs do not collide. Single sends and receives come first, with
 * sender addresses, refused ports, graceful closes and resets. Whole messages follow, which the
 * wrapper splits into chunks or fills from a datagram. The tests wait with poll before reading, so
 * a missing packet ends in a failed check instead of a hang. Byte counts are passed by reference,
 * as a size going in and a result coming out, so the tests set them again before reuse.
 */
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "comm/Address.h"
#include "comm/IoHandleSocket.h"
#include "comm/MessagePhysical.h"
#include "support/LogCapture.h"

namespace {

// Port 0 asks the system for a free port when the address is used to open a socket; LocalPort then
// tells which one it was.
ZRN_Address Loopback(int port) {
    ZRN_Address a;
    EXPECT_EQ(a.Parse(L"127.0.0.1:" + std::to_wstring(port)), ZRN_STATUS_OK);
    return a;
}

// Returns the port in host order. If the query fails, the zeroed structure makes the result 0,
// which is no usable port.
int LocalPort(int socket) {
    sockaddr_in local {};
    socklen_t length = sizeof(local);
    getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
    return ntohs(local.sin_port);
}

// True as well when the socket has an error or hang-up pending, since poll reports those without
// being asked. The tests for the unreachable port and for the reset connection rely on that.
bool WaitReadable(int socket, int ms = 5000) {
    struct pollfd p {socket, POLLIN, 0};
    return poll(&p, 1, ms) == 1;
}

// A UDP port on loopback that nobody listens on (bound, then closed).
int ClosedUdpPort() {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    const int port = LocalPort(s);
    // Nothing holds the port after this, so the result is meant for immediate use.
    close(s);
    return port;
}

// A TCP listener on loopback.
class Listener {
public:
    Listener() {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        // From here on the kernel completes incoming connections by itself, so a client can
        // connect in the same thread before Accept is called.
        listen(m_socket, 4);
        m_port = LocalPort(m_socket);
    }
    ~Listener() {
        if (m_connection >= 0) close(m_connection);
        close(m_socket);
    }
    // Waits up to five seconds and returns -1 if no client came. The listener keeps ownership of
    // the returned socket, so callers close it through CloseConnection and not directly.
    int Accept() {
        if (!WaitReadable(m_socket)) return -1;
        m_connection = accept(m_socket, nullptr, nullptr);
        return m_connection;
    }
    void CloseConnection() {
        close(m_connection);
        // Keeps the destructor from closing the same number twice, as it might belong to another
        // socket by then.
        m_connection = -1;
    }
    int Port() const { return m_port; }

private:
    int m_socket = -1;
    int m_connection = -1;
    int m_port = 0;
};

TEST(IoHandleSocket, UdpOpensOnAnEphemeralPortWithBroadcastAllowed) {
    ZRN_IoHandleSocket s;
    ASSERT_EQ(s.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP), ZRN_STATUS_OK);
    // No local address was passed to Open, so a port other than 0 shows that Open binds the socket
    // itself.
    EXPECT_NE(LocalPort(s.GetSocket()), 0);
    int on = 0;
    socklen_t length = sizeof(on);
    ASSERT_EQ(getsockopt(s.GetSocket(), SOL_SOCKET, SO_BROADCAST, &on, &length), 0);
    EXPECT_EQ(on, 1);
    EXPECT_EQ(s.GetKind(), ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP);
}

TEST(IoHandleSocket, UnknownKindLeavesNoSocket) {
    LogCapture log;
    ZRN_IoHandleSocket s;
    ASSERT_EQ(s.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP), ZRN_STATUS_OK);
    // The open UDP socket is given up even though the new kind is refused, while the refused kind
    // is still what GetKind returns.
    EXPECT_EQ(s.Open(2), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.GetKind(), 2);
    int32_t n = 1;
    char byte = 0;
    EXPECT_EQ(s.Send(&byte, n, Loopback(9)), ZRN_STATUS_INVALID_CALL);
    // Without a socket nothing is sent, and the count passed in as 1 must come back as 0.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(s.Receive(&byte, n), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL at IoHandleSocket.cpp("), 2u);
}

TEST(IoHandleSocket, UdpDatagramsCarryTheirSenderAndZeroBytesAreData) {
    ZRN_IoHandleSocket a, b;
    ZRN_Address local = Loopback(0);
    ASSERT_EQ(a.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP, &local), ZRN_STATUS_OK);
    ASSERT_EQ(b.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP, &local), ZRN_STATUS_OK);
    const int portA = LocalPort(a.GetSocket());
    const int portB = LocalPort(b.GetSocket());

    // The length is given explicitly because the frame holds a zero byte, at which a plain C
    // string would end after two bytes.
    const std::string frame("\x01\x02\x00\xFF", 4);
    int32_t n = static_cast<int32_t>(frame.size());
    ASSERT_EQ(b.Send(frame.data(), n, Loopback(portA)), ZRN_STATUS_OK);
    EXPECT_EQ(n, 4);
    ASSERT_TRUE(WaitReadable(a.GetSocket()));
    char buffer[64];
    // Goes in as the room in the buffer and comes back as the number of bytes received, so it is
    // set anew before each Receive.
    int32_t size = sizeof(buffer);
    ZRN_Address source;
    ASSERT_EQ(a.Receive(buffer, size, &source), ZRN_STATUS_OK);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(size)), frame);
    EXPECT_EQ(source.GetText(), L"127.0.0.1:" + std::to_wstring(portB));

    // An empty datagram is legal in UDP and still carries a sender. It must give OK with size 0,
    // where a TCP read of 0 bytes means that the peer has closed.
    n = 0;
    ASSERT_EQ(b.Send(buffer, n, Loopback(portA)), ZRN_STATUS_OK);
    ASSERT_TRUE(WaitReadable(a.GetSocket()));
    size = sizeof(buffer);
    EXPECT_EQ(a.Receive(buffer, size, &source), ZRN_STATUS_OK);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(source.GetPort(), portB);
}

TEST(IoHandleSocket, ConnectedUdpLearnsOfAnUnreachablePort) {
    LogCapture log;
    ZRN_IoHandleSocket s;
    ASSERT_EQ(s.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP), ZRN_STATUS_OK);
    const ZRN_Address peer = Loopback(ClosedUdpPort());
    // Connecting a UDP socket sends nothing, but it lets the kernel pass a later "port
    // unreachable" answer back to this socket.
    ASSERT_EQ(s.Connect(peer, 0), ZRN_STATUS_OK);
    char byte = 7;
    int32_t n = 1;
    // The send itself succeeds, because the refusal comes back afterwards and is reported by the
    // next receive.
    ASSERT_EQ(s.Send(&byte, n, peer), ZRN_STATUS_OK);
    ASSERT_TRUE(WaitReadable(s.GetSocket()));
    int32_t size = 1;
    ZRN_Address source;
    EXPECT_EQ(s.Receive(&byte, size, &source), ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(log.Count(L"The remote device is not listening on the specified port"), 1u);
}

TEST(IoHandleSocket, ConnectedUdpTakesDatagramsOnlyFromItsPeer) {
    ZRN_IoHandleSocket link, peer, stranger;
    ZRN_Address local = Loopback(0);
    ASSERT_EQ(link.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP, &local), ZRN_STATUS_OK);
    ASSERT_EQ(peer.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP, &local), ZRN_STATUS_OK);
    ASSERT_EQ(stranger.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP, &local), ZRN_STATUS_OK);
    const ZRN_Address linkAddress = Loopback(LocalPort(link.GetSocket()));
    ASSERT_EQ(link.Connect(Loopback(LocalPort(peer.GetSocket())), 0), ZRN_STATUS_OK);

    int32_t n = 1;
    // The stranger sends first, so without the peer filter its "S" would be the first byte read.
    ASSERT_EQ(stranger.Send("S", n, linkAddress), ZRN_STATUS_OK);
    n = 1;
    ASSERT_EQ(peer.Send("P", n, linkAddress), ZRN_STATUS_OK);
    ASSERT_TRUE(WaitReadable(link.GetSocket()));
    char byte = 0;
    int32_t size = 1;
    ASSERT_EQ(link.Receive(&byte, size), ZRN_STATUS_OK);
    EXPECT_EQ(byte, 'P');
}

TEST(IoHandleSocket, TcpConnectsWithoutBlockingSendsAndSeesTheGracefulClose) {
    LogCapture log;
    Listener listener;
    ZRN_IoHandleSocket s;
    ASSERT_EQ(s.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_TCP), ZRN_STATUS_OK);
    ASSERT_EQ(s.SetNonBlocking(true), ZRN_STATUS_OK);
    const ZRN_Address peer = Loopback(listener.Port());
    // On a non-blocking socket with a wait of 0, OK means that the connection was started, not
    // that it is already up.
    ASSERT_EQ(s.Connect(peer, 0), ZRN_STATUS_OK);
    const int server = listener.Accept();
    ASSERT_GE(server, 0);
    // The socket turns writable when the connection attempt ends, whether it succeeded or failed;
    // the pending error then tells which.
    struct pollfd p {s.GetSocket(), POLLOUT, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);
    EXPECT_EQ(s.GetPendingError(), 0);

    int32_t n = 5;
    ASSERT_EQ(s.Send("hello", n, peer), ZRN_STATUS_OK);
    EXPECT_EQ(n, 5);
    char buffer[16];
    ASSERT_TRUE(WaitReadable(server));
    EXPECT_EQ(recv(server, buffer, sizeof(buffer), 0), 5);
    ASSERT_EQ(send(server, "ok", 2, 0), 2);
    ASSERT_TRUE(WaitReadable(s.GetSocket()));
    int32_t size = sizeof(buffer);
    ZRN_Address source;
    ASSERT_EQ(s.Receive(buffer, size, &source), ZRN_STATUS_OK);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(size)), "ok");
    // A TCP read names no sender of its own, so the source must be the address the socket is
    // connected to.
    EXPECT_EQ(source.GetText(), peer.GetText());

    listener.CloseConnection();
    ASSERT_TRUE(WaitReadable(s.GetSocket()));
    size = sizeof(buffer);
    // Zero bytes on a readable TCP socket mean an orderly close by the peer, reported with a
    // status of its own.
    EXPECT_EQ(s.Receive(buffer, size, &source), ZRN_STATUS_SOCKET_CLOSED);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(log.Count(L"has been gracefully closed."), 1u);
    EXPECT_EQ(s.Close(0, SHUT_RDWR), ZRN_STATUS_OK);
    EXPECT_FALSE(s.IsOpen());
}

TEST(IoHandleSocket, TcpConnectToAClosedPortFails) {
    LogCapture log;
    int port;
    {
        // The listener lives just for this block; its destructor closes the port before the
        // connect attempts below.
        Listener gone;
        port = gone.Port();
    }
    ZRN_IoHandleSocket s;
    ASSERT_EQ(s.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_TCP), ZRN_STATUS_OK);
    ASSERT_EQ(s.SetNonBlocking(true), ZRN_STATUS_OK);
    // In non-blocking mode the refusal shows up while waiting for the connection, for at most 5000
    // ms, and is logged in other words than a refusal by connect() itself.
    EXPECT_EQ(s.Connect(Loopback(port), 5000), ZRN_STATUS_SOCKET_OPEN_FAILED);
    EXPECT_EQ(log.Count(L"Socket connect failed"), 1u);
    // A fresh Open makes the socket blocking again: the refusal comes from connect() itself.
    ASSERT_EQ(s.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_TCP), ZRN_STATUS_OK);
    EXPECT_EQ(s.Connect(Loopback(port), 5000), ZRN_STATUS_SOCKET_OPEN_FAILED);
    EXPECT_EQ(log.Count(L"connect( '127.0.0.1:" + std::to_wstring(port) + L"' ) failed"), 1u);
}

TEST(IoHandleSocket, SendOnAResetTcpConnectionIsATimeOutOrSocketError) {
    Listener listener;
    ZRN_IoHandleSocket s;
    ASSERT_EQ(s.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_TCP), ZRN_STATUS_OK);
    const ZRN_Address peer = Loopback(listener.Port());
    ASSERT_EQ(s.Connect(peer, 5000), ZRN_STATUS_OK);
    const int server = listener.Accept();
    ASSERT_GE(server, 0);
    // A close with unread data resets the connection.
    linger hard {1, 0};
    // Linger switched on with a time of 0 makes the close send a reset instead of the normal
    // shutdown.
    setsockopt(server, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    listener.CloseConnection();
    ASSERT_TRUE(WaitReadable(s.GetSocket()));
    // The process survives the write to a dead connection (no SIGPIPE).
    ZRN_Status st = ZRN_STATUS_OK;
    // The reset may surface on the first write or on a later one, so a few are tried and the first
    // failure ends the loop.
    for (int i = 0; i < 3 && st == ZRN_STATUS_OK; ++i) {
        int32_t n = 4;
        st = s.Send("ping", n, peer);
    }
    EXPECT_TRUE(st == ZRN_STATUS_TIME_OUT || st == ZRN_STATUS_SOCKET_ERROR) << st;
}

// A frame of n bytes (byte i is i modulo 251), followed by further frames while frames remain.
class BulkFrame : public ZRN_MessagePhysical {
public:
    // The frame count includes the one the test generates itself before WriteMessage; each call of
    // GenerateRawSendBuffer uses up one.
    BulkFrame(uint32_t size, int frames) : m_size(size), m_framesLeft(frames) {}
    ZRN_Status Run() override { return ZRN_STATUS_OK; }
    ZRN_Status ScanRawReadBufferForNextMessage(uint8_t*, uint32_t&, uint32_t& needed, uint32_t& length) override {
        needed = length = 0;
        return ZRN_STATUS_NOT_IMPLEMENTED;
    }
    ZRN_Status GenerateRawSendBuffer() override {
        // Without this a second frame would be appended to the first instead of replacing it.
        ClearRawBuffer();
        --m_framesLeft;
        for (uint32_t i = 0; i < m_size; ++i)
            if (WriteUint8(i % 251) != ZRN_STATUS_OK) return ZRN_STATUS_INVALID_PARAMETER;
        return ZRN_STATUS_OK;
    }
    // Tells WriteMessage whether to go on. With two frames, the test's own call leaves 1, so a
    // second frame is generated and sent, which leaves 0 and ends the loop.
    bool IsResponseComplete() override { return m_framesLeft <= 0; }

private:
    uint32_t m_size;
    int m_framesLeft;
};

// Returns as soon as the expected number has arrived, or after five seconds of silence. A surplus
// datagram would not be seen here; the check of the sent total covers that.
std::vector<int> DatagramSizes(int socket, size_t expected) {
    std::vector<int> sizes;
    // Larger than the biggest frame, 4096 bytes, since recv cuts a longer datagram to the buffer
    // and would report too small a size.
    char buffer[8192];
    while (sizes.size() < expected && WaitReadable(socket)) sizes.push_back(static_cast<int>(recv(socket, buffer, sizeof(buffer), 0)));
    return sizes;
}

struct ChunkCase {
    const char* name;
    uint32_t frameSize;
    int frames;
    // 0 selects the default limit.
    uint32_t chunkLimit;
    std::vector<int> datagrams;
};

class IoHandleSocketWriteMessage : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(IoHandleSocketWriteMessage, SendsEveryFrameInChunksBelowTheLimit) {
    const ChunkCase& c = GetParam();
    ZRN_IoHandleSocket sender, receiver;
    ZRN_Address local = Loopback(0);
    ASSERT_EQ(sender.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP, &local), ZRN_STATUS_OK);
    ASSERT_EQ(receiver.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP, &local), ZRN_STATUS_OK);
    BulkFrame message(c.frameSize, c.frames);
    // WriteMessage expects the first frame to be ready in the message and refuses an empty one.
    ASSERT_EQ(message.GenerateRawSendBuffer(), ZRN_STATUS_OK);
    const ZRN_Address to = Loopback(LocalPort(receiver.GetSocket()));
    int32_t sent = -1;
    ASSERT_EQ(sender.WriteMessage(&message, c.chunkLimit, &sent, &to), ZRN_STATUS_OK);
    int total = 0;
    for (int d : c.datagrams) total += d;
    EXPECT_EQ(sent, total);
    EXPECT_EQ(DatagramSizes(receiver.GetSocket(), c.datagrams.size()), c.datagrams);
}

// Large limits lose 52 bytes of headroom: 1000 leaves 948, so 2000 bytes go out as 948, 948 and
// 104. The default cuts 4096 bytes into 4044 and 52. A limit of 40 is used as it is, giving 40, 40
// and 20. Separate frames are never joined: two of 10 bytes stay two datagrams.
INSTANTIATE_TEST_SUITE_P(Chunks, IoHandleSocketWriteMessage,
                         ::testing::Values(ChunkCase{"FullFrameDefaultLimit", 4096, 1, 0, {4044, 52}},
                                           ChunkCase{"LimitLessHeadroom", 2000, 1, 1000, {948, 948, 104}},
                                           ChunkCase{"SmallLimitUnchanged", 100, 1, 40, {40, 40, 20}},
                                           ChunkCase{"TwoFrames", 10, 2, 0, {10, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IoHandleSocket, WriteMessageRefusesAnEmptyFrame) {
    LogCapture log;
    ZRN_IoHandleSocket s;
    ASSERT_EQ(s.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP), ZRN_STATUS_OK);
    // GenerateRawSendBuffer is left out on purpose, so the message has no bytes to send, and the
    // count must change from -1 to 0.
    BulkFrame message(10, 1);
    const ZRN_Address to = Loopback(9);
    int32_t sent = -1;
    EXPECT_EQ(s.WriteMessage(&message, 0, &sent, &to), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(log.Count(L"did you forget to call GenerateRawSendBuffer?"), 1u);
}

TEST(IoHandleSocket, ReadMessageFillsTheFrameAndTheResponseAddress) {
    ZRN_IoHandleSocket a, b;
    ZRN_Address local = Loopback(0);
    ASSERT_EQ(a.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP, &local), ZRN_STATUS_OK);
    ASSERT_EQ(b.Open(ZRN_IoHandleSocket::ZRN_SOCKET_KIND_UDP, &local), ZRN_STATUS_OK);
    int32_t n = 3;
    ASSERT_EQ(b.Send("abc", n, Loopback(LocalPort(a.GetSocket()))), ZRN_STATUS_OK);
    ASSERT_TRUE(WaitReadable(a.GetSocket()));
    // Starts without any bytes, so the three counted below can have come only from the datagram.
    BulkFrame message(0, 1);
    ASSERT_EQ(a.ReadMessage(&message), ZRN_STATUS_OK);
    EXPECT_EQ(message.GetByteCount(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(message.GetRawBuffer()), 3), "abc");
    // The sender's address is stored in the message, so a reply can be directed to it without a
    // separate source argument.
    EXPECT_EQ(message.GetResponseAddress().GetPort(), LocalPort(b.GetSocket()));
}

}  // namespace
