#pragma once
#include <cstdint>
#include <string>

// One default gateway reached through a local adapter.
class ZRN_NetworkInterfaceGateway {
public:
    // Address in host order; dhcp as in ZRN_NetworkInterfaceAddress.
    ZRN_NetworkInterfaceGateway(uint32_t address, int8_t dhcp);

    uint32_t m_address;  // network order
    std::wstring m_addressText;
    int8_t m_dhcp;
};
