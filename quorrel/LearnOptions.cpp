// The records of a device search built from the chosen links and protocols.
#include "LearnOptions.h"
#include <arpa/inet.h>
#include "cameras/LearnDevice.h"
#include "cameras/LearnDeviceList.h"
#include "comm/Address.h"
#include "core/LogSite.h"

// Turns the checked links and protocols into the search records of a device list. MakeDeviceList
// pairs each checked link with each checked protocol, and the protocol's kind decides whether the
// pair makes sense and how its address is formed. An Ethernet pair yields a record for all hosts,
// then one for each address of the network interfaces. The interfaces come from a replaceable
// enumerator shared by the whole program, so a replacement has to be set before the list is made.
ZRN_SOURCE_FILE();

namespace {

ZRN_LearnOptions::InterfaceEnumerator& Enumerator() {
    static ZRN_LearnOptions::InterfaceEnumerator enumerator;
    return enumerator;
}

ZRN_Status Enumerate(std::vector<ZRN_NetworkInterface>& interfaces) {
    // An empty enumerator, the initial state, falls through to the system's interfaces; setting an
    // empty one brings that back.
    if (Enumerator()) return Enumerator()(interfaces);
    return EnumerateNetworkInterfaces(interfaces);
}

}  // namespace

void ZRN_LearnOptions::SetInterfaceEnumerator(InterfaceEnumerator enumerator) { Enumerator() = std::move(enumerator); }

ZRN_LearnOptions::ProtocolKind ZRN_LearnOptions::KindOfProtocol(int32_t p) {
    switch (p) {
    case 0: case 4: case 7: case 12: return ZRN_KIND_ETHERNET;
    case 1: case 2: case 5: case 8: case 9: case 10: return ZRN_KIND_SERIAL;
    case 3: case 6: case 14: return ZRN_KIND_EITHER;
    default: return ZRN_KIND_NONE;
    }
}

// 0 means no port of its own: protocol 7 is of the Ethernet kind yet gets 0, so MakeDeviceList
// leaves its address's port untouched.
int32_t ZRN_LearnOptions::EthernetPort(int32_t p) {
    switch (p) {
    case 0: return 53935;
    case 4: return 55000;
    case 12: return 55003;
    case 3: return 55001;
    case 6: return 55002;
    case 14: return 55005;
    default: return 0;
    }
}

int32_t ZRN_LearnOptions::SearchDeviceId(int32_t p) { return KindOfProtocol(p) == ZRN_KIND_EITHER ? 255 : -1; }

// Adds to the list without emptying it first. Pairs that don't fit are skipped and the result is
// still OK, so only the list shows whether there is anything to search.
ZRN_Status ZRN_LearnOptions::MakeDeviceList(ZRN_LearnDeviceList& list) const {
    constexpr uint32_t kAllHosts = 0xFFFFFFFFu;
    for (const Item& link : links) {
        if (!link.checked) continue;
        const bool ethernet = link.value == ZRN_LINK_ETHERNET;
        for (const Item& protocol : protocols) {
            if (!protocol.checked) continue;
            const ProtocolKind kind = KindOfProtocol(protocol.value);
            ZRN_Address address;
            if (kind == ZRN_KIND_ETHERNET && ethernet) {
                address.SetIPv4(kAllHosts);
                address.SetBroadcast(true);
                address.SetProtocolBroadcast(broadcast);
            } else if (kind == ZRN_KIND_EITHER && ethernet) {
                address.SetIPv4(kAllHosts);
                address.SetDeviceId(SearchDeviceId(protocol.value));
            } else if (kind == ZRN_KIND_EITHER || (kind == ZRN_KIND_SERIAL && !ethernet)) {
                if (address.SetText(link.text) != ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Learn - Link '%S' is not a serial link", link.text.c_str());
                    continue;
                }
                if (kind == ZRN_KIND_EITHER) address.SetDeviceId(SearchDeviceId(protocol.value));
            } else {
                // Drops an Ethernet protocol on a serial link, a serial protocol on Ethernet, and
                // an unknown protocol.
                continue;
            }
            // Must precede the record and the subnet copies below, which take the port from this
            // address.
            if (ethernet && EthernetPort(protocol.value) != 0) address.SetPort(EthernetPort(protocol.value));
            ZRN_LearnDevice record;
            if (record.Set(address, protocol.value, 0, link.text, recover ? 1 : 0, 0, 0) != ZRN_STATUS_OK) continue;
            list.AddDevice(record);
            if (address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4 || address.GetIPv4() != kAllHosts) continue;
            std::vector<ZRN_NetworkInterface> interfaces;
            Enumerate(interfaces);
            for (const ZRN_NetworkInterface& adapter : interfaces) {
                for (const ZRN_NetworkInterfaceAddress& ip : adapter.m_addresses) {
                    ZRN_Address subnet = address;
                    // The adapter's values are in network order; the address wants host order.
                    const uint32_t host = ntohl(ip.m_address) | ~ntohl(ip.m_netmask);
                    subnet.SetIPv4(host);
                    subnet.SetBroadcast(false);
                    subnet.SetProtocolBroadcast(broadcast);
                    ZRN_LearnDevice extra;
                    if (extra.Set(subnet, protocol.value, 0, link.text, recover ? 1 : 0, 0, 0) == ZRN_STATUS_OK)
                        list.AddDevice(extra);
                }
            }
        }
    }
    list.SetBroadcast(broadcast ? 1 : 0);
    list.SetRecover(recover ? 1 : 0);
    return ZRN_STATUS_OK;
}
