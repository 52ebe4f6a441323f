#include "platform/rtsp/SocketHelper.h"
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include "core/LogSite.h"
#include "platform/rtsp/UsageEnvironment.h"

ZRN_SOURCE_FILE();

std::atomic<uint32_t> ReceivingInterfaceAddr{0};

unsigned getReceiveBufferSize(UsageEnvironment& env, int socket) {
    int size = 0;
    socklen_t length = sizeof size;
    if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, &length) < 0) {
        env.setResultErrMsg("getsockopt(SO_RCVBUF) failed: ", errno);
        return 0;
    }
    return static_cast<unsigned>(size);
}

unsigned setReceiveBufferTo(UsageEnvironment& env, int socket, unsigned requestedSize) {
    int size = requestedSize > 0x7fffffffu ? 0x7fffffff : static_cast<int>(requestedSize);
    if (setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) < 0) {
        env.setResultErrMsg("setsockopt(SO_RCVBUF) failed: ", errno);
    }
    return getReceiveBufferSize(env, socket);
}

int setupDatagramSocket(UsageEnvironment& env, uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        env.setResultErrMsg("Unable to create datagram socket: ", errno);
        ZRN_FAIL(ZRN_STATUS_SOCKET_OPEN_FAILED);
        return -1;
    }
    uint32_t interfaceAddr = ReceivingInterfaceAddr.load();
    if (port != 0) {
        // A fixed port is shared with other receivers of a multicast group.
        int reuse = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = interfaceAddr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
        int err = errno;
        env.setResultErrMsg("Unable to bind datagram socket: ", err);
        ::close(fd);
        return -1;
    }
    return fd;
}

uint16_t getSourcePort(int socket) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) < 0) return 0;
    return ntohs(local.sin_port);
}

bool isMulticastAddress(uint32_t address) {
    uint32_t host = ntohl(address);
    return host >= 0xE0000000u && host <= 0xEFFFFFFFu;
}

bool socketJoinGroup(UsageEnvironment& env, int socket, uint32_t groupAddress, uint32_t sourceFilterAddr) {
    if (!isMulticastAddress(groupAddress)) return true;
    int result;
    if (sourceFilterAddr != 0) {
        ip_mreq_source request{};
        request.imr_multiaddr.s_addr = groupAddress;
        request.imr_sourceaddr.s_addr = sourceFilterAddr;
        request.imr_interface.s_addr = ReceivingInterfaceAddr.load();
        result = setsockopt(socket, IPPROTO_IP, IP_ADD_SOURCE_MEMBERSHIP, &request, sizeof request);
    } else {
        ip_mreq request{};
        request.imr_multiaddr.s_addr = groupAddress;
        request.imr_interface.s_addr = ReceivingInterfaceAddr.load();
        result = setsockopt(socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
    }
    if (result < 0) {
        env.setResultErrMsg("Unable to join the multicast group: ", errno);
        return false;
    }
    return true;
}
