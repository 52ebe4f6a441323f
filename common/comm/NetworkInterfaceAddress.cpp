/*
 * Stores an address, its netmask and the derived broadcast address in network order, each with its
 * dotted text.
 */
#include "comm/NetworkInterfaceAddress.h"
#include <arpa/inet.h>

ZRN_NetworkInterfaceAddress::ZRN_NetworkInterfaceAddress(uint32_t address, uint32_t netmask, int8_t dhcp)
    : m_address(htonl(address)),
      m_netmask(htonl(netmask)),
      m_broadcast(htonl(address | ~netmask)),
      m_dhcp(dhcp) {
    m_addressText = DottedText(m_address);
    m_netmaskText = DottedText(m_netmask);
    m_broadcastText = DottedText(m_broadcast);
}

std::wstring ZRN_NetworkInterfaceAddress::DottedText(uint32_t networkOrderAddress) {
    in_addr a;
    a.s_addr = networkOrderAddress;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &a, text, sizeof(text))) return std::wstring();
    return std::wstring(text, text + std::char_traits<char>::length(text));
}
