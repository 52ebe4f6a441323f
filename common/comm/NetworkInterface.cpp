/*
 * Turns what the platform layer reports about the local adapters into entries with texts ready to
 * show. Addresses, gateways and the DHCP state are copied per adapter, so nothing here keeps state
 * between calls.
 */
#include "comm/NetworkInterface.h"
#include <algorithm>
#include "core/LogSite.h"
#include "platform/os/NetworkAdapters.h"

ZRN_SOURCE_FILE();

ZRN_NetworkInterface::ZRN_NetworkInterface(uint32_t adapterIndex, const std::wstring& name, int32_t kind,
                                           const ZRN_MacAddress& mac)
    : m_adapterIndex(adapterIndex), m_name(name), m_mac(mac), m_kind(kind) {}

ZRN_Status EnumerateNetworkInterfaces(std::vector<ZRN_NetworkInterface>& interfaces) {
    std::vector<ZRN_NetworkAdapters::ZRN_Adapter> adapters;
    if (ZRN_NetworkAdapters::Enumerate(adapters) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Network adapters could not be read");
        return ZRN_STATUS_OK;
    }
    // Counts from 1 on every call and appears in the name, while m_adapterIndex keeps the system's
    // own index; the two can differ.
    uint32_t position = 1;
    for (const auto& adapter : adapters) {
        ZRN_MacAddress mac;
        // A longer hardware address is cut to the length of ZRN_MacAddress; a shorter one sets
        // just the leading bytes.
        std::copy_n(adapter.hardware, std::min<uint32_t>(adapter.hardwareLength, ZRN_MacAddress::GetLength()),
                    mac.GetBytes());
        ZRN_NetworkInterface entry(adapter.index, L"Ethernet Port " + std::to_wstring(position),
                                   ZRN_NetworkInterface::ZRN_KIND_ETHERNET, mac);
        for (const auto& a : adapter.addresses) {
            // Zero marks an unset address or netmask here, so such a pair gets no entry.
            if (a.address != 0 && a.netmask != 0) entry.m_addresses.emplace_back(a.address, a.netmask, adapter.dhcp);
        }
        for (uint32_t g : adapter.gateways) {
            if (g != 0) entry.m_gateways.emplace_back(g, adapter.dhcp);
        }
        interfaces.push_back(std::move(entry));
        ++position;
    }
    return ZRN_STATUS_OK;
}
