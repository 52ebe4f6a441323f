// The device side as a controller reaches it: a feed of the chosen protocol listens on UDP
// loopback or on a pseudo terminal, for a camera of the maker's line that plays the device (its
// own link goes to a far end that never answers). The requests come from the input, each as a
// datagram or as a write on the line, and whatever the feed answers is read and dropped: the
// feed's read loop, its request framing, the codec's decoding and answer, and the link that
// hands finished requests back all run on the bytes. The first byte chooses the protocol and the
// link; then each request comes with a 16-bit length.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>
#include "camera/DeviceSideFeed.h"
#include "cohu/MessageCohu.h"
#include "ntcip/MessageNtcip.h"
#include "passthrough/MessagePassThrough.h"
#include "pelcod/MessagePelcoD.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"

namespace {

const FuzzLinkCase kCases[] = {
    {ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, FuzzFarLink::UDP},
    {ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD, FuzzFarLink::SERIAL},
    {ZRN_MessageCohu::ZRN_PROTOCOL_COHU, FuzzFarLink::UDP},
    {ZRN_MessageCohu::ZRN_PROTOCOL_COHU, FuzzFarLink::SERIAL},
    {ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP, FuzzFarLink::UDP},
    {ZRN_MessageNtcip::ZRN_PROTOCOL_NTCIP_HDLC, FuzzFarLink::SERIAL},
    {ZRN_MessagePassThrough::ZRN_PROTOCOL_PASS_THROUGH, FuzzFarLink::UDP},
};

// The requester: a UDP socket on loopback, or the master side of a pseudo terminal whose slave
// the feed opens.
class Requester {
public:
    explicit Requester(bool serial) : m_serial(serial) {
        if (serial) {
            FuzzFarLink::OpenPseudoTerminal(m_fd, m_path);
            return;
        }
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&bound), sizeof(bound));
    }
    ~Requester() {
        if (m_fd >= 0) close(m_fd);
    }
    // A port that nothing on loopback holds at this moment, for the feed to take.
    static int FreePort() {
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(a);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
        close(fd);
        return ntohs(a.sin_port);
    }
    const std::string& Path() const { return m_path; }
    void Send(const std::string& request, int port) {
        if (m_serial) {
            if (write(m_fd, request.data(), request.size()) < 0) {
                // A full line drops the rest, as a line would.
            }
            return;
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        sendto(m_fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    // Reads and drops what came back; true when something came.
    bool Drain(int milliseconds) {
        char buffer[8192];
        pollfd ready{m_fd, POLLIN, 0};
        bool any = false;
        while (poll(&ready, 1, milliseconds) == 1 && (ready.revents & POLLIN)) {
            if (read(m_fd, buffer, sizeof(buffer)) <= 0) break;
            any = true;
            milliseconds = 0;
        }
        return any;
    }

private:
    bool m_serial;
    int m_fd = -1;
    std::string m_path;
};

}  // namespace

ZRN_FUZZ_TARGET(DeviceSideFeedFuzz) {
    for (auto registerRows : {&ZRN_MessagePelcoD::RegisterFactoryRows, &ZRN_MessageCohu::RegisterFactoryRows,
                              &ZRN_MessageNtcip::RegisterFactoryRows, &ZRN_MessagePassThrough::RegisterFactoryRows})
        RegisterFuzzProtocol(registerRows);
    static Requester* serialRequester = new Requester(true);  // both live to the end of the process
    static Requester* udpRequester = new Requester(false);
    FuzzInput input(data, size);
    const FuzzLinkCase& c = kCases[input.Byte() % (sizeof(kCases) / sizeof(kCases[0]))];
    const bool serial = c.kind == FuzzFarLink::SERIAL;
    Requester& requester = serial ? *serialRequester : *udpRequester;

    ZRN_Camera* camera = MakeFuzzCameraOfLine(ZRN_MessagePelcoD::ZRN_PROTOCOL_PELCOD);
    if (!camera) return 0;
    FuzzLinkedCamera linked(camera, SharedFuzzFarLink(FuzzFarLink::UDP), FuzzFarLink::UDP);
    ZRN_DeviceSideFeed::Entry entry;
    entry.protocol = c.protocol;
    entry.allowResetCommands = true;
    if (serial) {
        entry.devicePath = std::wstring(requester.Path().begin(), requester.Path().end());
        entry.baudRate = 115200;
    } else {
        entry.port = Requester::FreePort();
    }
    ZRN_DeviceSideFeed feed(&linked.Camera(), entry);
    if (feed.Open() != ZRN_STATUS_OK) return 0;
    for (int requests = 0; requests < 32 && !input.Empty(); ++requests) {
        requester.Send(input.Piece(ZRN_DeviceSideFeed::MAX_FRAME + 16), entry.port);
        requester.Drain(0);
    }
    // Until the feed and the camera have nothing open and the line has been quiet a while, within
    // four seconds.
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(4);
    while (Clock::now() < end) {
        const bool answered = requester.Drain(20);
        linked.WaitIdle(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
        if (!answered && feed.GetOpenCount() == 0) break;
    }
    feed.Shut();
    return 0;
}
