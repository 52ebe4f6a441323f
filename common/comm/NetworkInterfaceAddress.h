#pragma once
#include <cstdint>
#include <string>

// One IPv4 address of a local adapter with its netmask and subnet broadcast address.
class ZRN_NetworkInterfaceAddress {
public:
    // DHCP state as far as the system tells it.
    enum : int8_t { ZRN_DHCP_UNKNOWN = -1, ZRN_DHCP_NO = 0, ZRN_DHCP_YES = 1 };

    // Address and netmask in host order.
    ZRN_NetworkInterfaceAddress(uint32_t address, uint32_t netmask, int8_t dhcp);

    // Values in network order.
    uint32_t m_address;
    std::wstring m_addressText;
    uint32_t m_netmask;
    std::wstring m_netmaskText;
    uint32_t m_broadcast;
    std::wstring m_broadcastText;
    int8_t m_dhcp;

    // Dotted text of an address given in network order.
    static std::wstring DottedText(uint32_t networkOrderAddress);
};
