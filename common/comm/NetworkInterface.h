#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "comm/MacAddress.h"
#include "comm/NetworkInterfaceAddress.h"
#include "comm/NetworkInterfaceGateway.h"
#include "core/Status.h"

// One local network adapter: "Ethernet Port n" by its position in the system's list.
class ZRN_NetworkInterface {
public:
    static constexpr int32_t ZRN_KIND_ETHERNET = 6;

    ZRN_NetworkInterface(uint32_t adapterIndex, const std::wstring& name, int32_t kind, const ZRN_MacAddress& mac);

    uint32_t m_adapterIndex;
    std::wstring m_name;
    ZRN_MacAddress m_mac;
    int32_t m_kind;
    std::vector<ZRN_NetworkInterfaceAddress> m_addresses;
    std::vector<ZRN_NetworkInterfaceGateway> m_gateways;
};

// Appends one entry per local adapter (loopback excluded) in the system's order; read fresh on
// every call. Returns 0; a failing query appends nothing.
ZRN_Status EnumerateNetworkInterfaces(std::vector<ZRN_NetworkInterface>& interfaces);
