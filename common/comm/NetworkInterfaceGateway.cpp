/*
 * Stores a gateway address in network order together with its dotted text.
 */
#include "comm/NetworkInterfaceGateway.h"
#include <arpa/inet.h>
#include "comm/NetworkInterfaceAddress.h"

// The text reads m_address, which must stay declared before m_addressText.
ZRN_NetworkInterfaceGateway::ZRN_NetworkInterfaceGateway(uint32_t address, int8_t dhcp)
    : m_address(htonl(address)), m_addressText(ZRN_NetworkInterfaceAddress::DottedText(m_address)), m_dhcp(dhcp) {}
