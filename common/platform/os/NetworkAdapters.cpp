/*
 * Lists the network adapters by joining three sources on the interface index: getifaddrs gives the
 * links with their hardware addresses, and two rtnetlink dumps give the IPv4 addresses and the
 * default gateways. Both dumps run one after the other on one NetlinkDump socket, told apart by
 * sequence number, and their results are attached to a map of links. Loopback is left out of the
 * map, so its addresses fall away in the join. The caller's list is cleared first and filled last,
 * so a failure on the way leaves it empty.
 */
#include "platform/os/NetworkAdapters.h"
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

struct LinkAddress {
    uint32_t index;
    ZRN_NetworkAdapters::ZRN_AdapterAddress address;
};

// A default gateway in host byte order, with the index of the interface that leads to it.
struct Gateway {
    uint32_t index;
    uint32_t address;
};

uint32_t PrefixToMask(uint32_t prefix) {
    // Handled apart because shifting a 32-bit value by 32 is undefined. For 20 the shift is 12 and
    // the mask 0xFFFFF000.
    if (prefix == 0) return 0;
    if (prefix >= 32) return 0xFFFFFFFFu;
    return 0xFFFFFFFFu << (32 - prefix);
}

// One rtnetlink dump: sends the request and hands every answer to the callback.
class NetlinkDump {
public:
    NetlinkDump() {
        // A constructor returns no status, so a failed socket stays -1 and Run reports it.
        m_socket = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (m_socket >= 0) {
            // The kernel answers a dump at once; the time-out only guards against a stuck socket.
            timeval tv{2, 0};
            setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        }
    }
    ~NetlinkDump() {
        if (m_socket >= 0) close(m_socket);
    }
    NetlinkDump(const NetlinkDump&) = delete;
    NetlinkDump& operator=(const NetlinkDump&) = delete;

    // Hands over the answers one by one until the kernel ends the dump. The callback's pointer
    // leads into a buffer that the next recv overwrites, so it has to copy what it keeps. On an
    // error the callback may already have run for part of the answers.
    template <typename Callback>
    ZRN_Status Run(uint16_t type, uint8_t family, Callback callback) {
        if (m_socket < 0) return ZRN_STATUS_SOCKET_OPEN_FAILED;
        struct {
            nlmsghdr header;
            rtgenmsg message;
        } request{};
        // Counts the 16-byte header and the 1-byte message, 17 in all, and not the padding at the
        // end of the struct.
        request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtgenmsg));
        request.header.nlmsg_type = type;
        request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        request.header.nlmsg_seq = ++m_sequence;
        request.message.rtgen_family = family;
        // The port id stays 0, which addresses the kernel.
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (sendto(m_socket, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                   sizeof(kernel)) < 0)
            return ZRN_STATUS_SOCKET_ERROR;
        alignas(nlmsghdr) char buffer[16384];
        // A dump may take several datagrams, so reading goes on until NLMSG_DONE. A receive
        // time-out ends it with ZRN_STATUS_SOCKET_ERROR.
        for (;;) {
            const ssize_t n = recv(m_socket, buffer, sizeof(buffer), 0);
            if (n < 0) {
                if (errno == EINTR) continue;
                return ZRN_STATUS_SOCKET_ERROR;
            }
            int remaining = static_cast<int>(n);
            // NLMSG_OK compares the header's unsigned length with the signed count: spelled out here.
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer);
                 remaining >= static_cast<int>(sizeof(nlmsghdr)) && h->nlmsg_len >= sizeof(nlmsghdr) &&
                 h->nlmsg_len <= static_cast<uint32_t>(remaining);
                 h = NLMSG_NEXT(h, remaining)) {
                // Answers left in the socket by an earlier dump that broke off carry its older
                // number and are skipped.
                if (h->nlmsg_seq != m_sequence) continue;
                if (h->nlmsg_type == NLMSG_DONE) return ZRN_STATUS_OK;
                if (h->nlmsg_type == NLMSG_ERROR) return ZRN_STATUS_OPERATION_FAILED;
                callback(h);
            }
        }
    }

private:
    int m_socket = -1;
    uint32_t m_sequence = 0;
};

ZRN_Status ReadAddresses(NetlinkDump& dump, std::vector<LinkAddress>& out) {
    return dump.Run(RTM_GETADDR, AF_INET, [&](nlmsghdr* h) {
        if (h->nlmsg_type != RTM_NEWADDR) return;
        auto* ifa = static_cast<ifaddrmsg*>(NLMSG_DATA(h));
        if (ifa->ifa_family != AF_INET) return;
        // The header holds only the low 8 flag bits; IFA_FLAGS, when present, replaces them with
        // the full 32.
        uint32_t flags = ifa->ifa_flags;
        bool haveAddress = false;
        bool finiteLifetime = false;
        in_addr address{};
        int length = static_cast<int>(IFA_PAYLOAD(h));
        for (auto* a = IFA_RTA(ifa); RTA_OK(a, length); a = RTA_NEXT(a, length)) {
            switch (a->rta_type) {
                case IFA_LOCAL:
                    // On a point-to-point link IFA_ADDRESS is the peer and IFA_LOCAL this host.
                    // The local one wins in either order: it overwrites an earlier IFA_ADDRESS,
                    // and haveAddress holds off a later one.
                    std::memcpy(&address, RTA_DATA(a), sizeof(address));
                    haveAddress = true;
                    break;
                case IFA_ADDRESS:
                    if (!haveAddress) std::memcpy(&address, RTA_DATA(a), sizeof(address));
                    break;
                case IFA_FLAGS:
                    std::memcpy(&flags, RTA_DATA(a), sizeof(flags));
                    break;
                case IFA_CACHEINFO: {
                    ifa_cacheinfo info;
                    std::memcpy(&info, RTA_DATA(a), sizeof(info));
                    // All bits set means valid forever. A lease of 3600 seconds without the
                    // permanent flag gives ZRN_DHCP_YES; a fixed address gives ZRN_DHCP_UNKNOWN,
                    // as nothing here proves the absence of DHCP.
                    finiteLifetime = info.ifa_valid != 0xFFFFFFFFu;
                    break;
                }
                default:
                    break;
            }
        }
        LinkAddress entry;
        entry.index = ifa->ifa_index;
        entry.address.address = ntohl(address.s_addr);
        entry.address.netmask = PrefixToMask(ifa->ifa_prefixlen);
        // A leased address has a finite lifetime and is not marked permanent.
        entry.address.dhcp = (finiteLifetime && !(flags & IFA_F_PERMANENT)) ? ZRN_NetworkAdapters::ZRN_DHCP_YES
                                                                            : ZRN_NetworkAdapters::ZRN_DHCP_UNKNOWN;
        out.push_back(entry);
    });
}

ZRN_Status ReadGateways(NetlinkDump& dump, std::vector<Gateway>& out) {
    return dump.Run(RTM_GETROUTE, AF_INET, [&](nlmsghdr* h) {
        if (h->nlmsg_type != RTM_NEWROUTE) return;
        auto* rt = static_cast<rtmsg*>(NLMSG_DATA(h));
        // A destination length of 0 is the default route; the unicast test drops entries such as
        // blackhole and unreachable, which lead to no gateway.
        if (rt->rtm_family != AF_INET || rt->rtm_dst_len != 0 || rt->rtm_type != RTN_UNICAST) return;
        // The header's field has 8 bits; RTA_TABLE carries the full table number and replaces it.
        uint32_t table = rt->rtm_table;
        uint32_t oif = 0;
        uint32_t gateway = 0;
        bool haveGateway = false;
        // Hops are collected aside because the table, which decides whether they count, is certain
        // only after the last attribute.
        std::vector<Gateway> hops;
        int length = static_cast<int>(RTM_PAYLOAD(h));
        for (auto* a = RTM_RTA(rt); RTA_OK(a, length); a = RTA_NEXT(a, length)) {
            switch (a->rta_type) {
                case RTA_TABLE:
                    std::memcpy(&table, RTA_DATA(a), sizeof(table));
                    break;
                case RTA_OIF:
                    std::memcpy(&oif, RTA_DATA(a), sizeof(oif));
                    break;
                case RTA_GATEWAY:
                    std::memcpy(&gateway, RTA_DATA(a), sizeof(gateway));
                    haveGateway = true;
                    break;
                case RTA_MULTIPATH: {
                    // A route over several paths lists its hops here, each with its own interface
                    // and nested attributes, in place of one RTA_OIF and RTA_GATEWAY.
                    auto* hop = static_cast<rtnexthop*>(RTA_DATA(a));
                    int left = static_cast<int>(RTA_PAYLOAD(a));
                    while (left >= static_cast<int>(sizeof(rtnexthop)) && hop->rtnh_len >= sizeof(rtnexthop) &&
                           hop->rtnh_len <= left) {
                        // What follows the 8-byte hop header: a hop of 16 bytes leaves 8, room for
                        // one IPv4 gateway attribute.
                        int attrLength = hop->rtnh_len - static_cast<int>(sizeof(rtnexthop));
                        for (auto* na = RTNH_DATA(hop); RTA_OK(na, attrLength); na = RTA_NEXT(na, attrLength)) {
                            if (na->rta_type == RTA_GATEWAY) {
                                uint32_t hopGateway;
                                std::memcpy(&hopGateway, RTA_DATA(na), sizeof(hopGateway));
                                hops.push_back({static_cast<uint32_t>(hop->rtnh_ifindex), ntohl(hopGateway)});
                            }
                        }
                        // Must come before hop moves on, since both lines read the length of the
                        // current hop.
                        left -= RTNH_ALIGN(hop->rtnh_len);
                        hop = RTNH_NEXT(hop);
                    }
                    break;
                }
                default:
                    break;
            }
        }
        if (table != RT_TABLE_MAIN) return;
        // A default route that names only a device, as on a point-to-point link, has no gateway
        // and adds nothing.
        if (haveGateway && oif != 0) out.push_back({oif, ntohl(gateway)});
        out.insert(out.end(), hops.begin(), hops.end());
    });
}

}  // namespace

ZRN_Status ZRN_NetworkAdapters::Enumerate(std::vector<ZRN_Adapter>& adapters) {
    adapters.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        ZRN_SITE.PrintSocketError(ZRN_LOG_ERROR);
        return ZRN_FAIL(ZRN_STATUS_SOCKET_ERROR);
    }
    std::map<uint32_t, ZRN_Adapter> links;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // The AF_PACKET entries carry the index and hardware address of a link; entries of other
        // families are skipped, and ifa_addr may be null.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET) continue;
        if (entry->ifa_flags & IFF_LOOPBACK) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        ZRN_Adapter adapter;
        adapter.index = static_cast<uint32_t>(ll->sll_ifindex);
        adapter.name = entry->ifa_name ? entry->ifa_name : "";
        // The reported length can exceed the 8 bytes of sll_addr, as with 20-byte InfiniBand
        // addresses, so it is cut to what can be copied.
        adapter.hardwareLength = std::min<uint32_t>(ll->sll_halen, sizeof(ll->sll_addr));
        std::memcpy(adapter.hardware, ll->sll_addr, adapter.hardwareLength);
        links.emplace(adapter.index, std::move(adapter));
    }
    freeifaddrs(list);

    NetlinkDump dump;
    std::vector<LinkAddress> addresses;
    std::vector<Gateway> gateways;
    ZRN_Status st = ReadAddresses(dump, addresses);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = ReadGateways(dump, gateways);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    for (const auto& a : addresses) {
        auto it = links.find(a.index);
        // Also drops what belongs to an interface that appeared after getifaddrs ran.
        if (it == links.end()) continue;
        it->second.addresses.push_back(a.address);
        // One leased address is enough to mark the whole adapter.
        if (a.address.dhcp == ZRN_DHCP_YES) it->second.dhcp = ZRN_DHCP_YES;
    }
    for (const auto& g : gateways) {
        auto it = links.find(g.index);
        if (it == links.end()) continue;
        auto& list = it->second.gateways;
        // Two default routes through the same gateway, differing only in metric, would otherwise
        // list it twice.
        if (std::find(list.begin(), list.end(), g.address) == list.end()) list.push_back(g.address);
    }
    // The map is ordered by key, so adapters come out by ascending interface index.
    for (auto& link : links) adapters.push_back(std::move(link.second));
    return ZRN_STATUS_OK;
}
