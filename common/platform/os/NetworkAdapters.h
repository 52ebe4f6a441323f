#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"

// The machine's own network adapters, read from getifaddrs (links and hardware addresses) and
// rtnetlink (IPv4 addresses with their lifetimes, default gateways). Loopback links are left out.
class ZRN_NetworkAdapters {
public:
    // What is known of an adapter's DHCP state: nothing on this system says "not DHCP" for
    // certain, so an address is either leased (a finite lifetime) or unknown.
    enum : int8_t { ZRN_DHCP_UNKNOWN = -1, ZRN_DHCP_NO = 0, ZRN_DHCP_YES = 1 };

    struct ZRN_AdapterAddress {
        uint32_t address = 0;  // host order
        uint32_t netmask = 0;  // host order
        int8_t dhcp = ZRN_DHCP_UNKNOWN;
    };

    struct ZRN_Adapter {
        uint32_t index = 0;
        std::string name;
        uint8_t hardware[32] = {};
        uint32_t hardwareLength = 0;
        std::vector<ZRN_AdapterAddress> addresses;  // in the system's order
        std::vector<uint32_t> gateways;             // default gateways through this adapter, host order
        int8_t dhcp = ZRN_DHCP_UNKNOWN;             // YES when any address is leased
    };

    // Fills the list (replacing it) with every non-loopback link in index order. A failing
    // system query returns its status with an error line and leaves the list empty.
    static ZRN_Status Enumerate(std::vector<ZRN_Adapter>& adapters);
};
