// Address texts: serial names, device paths and IPv4 with port and device ids. A text that
// parses gives a text that parses to the same address.
#include <string>
#include "comm/Address.h"
#include "core/TextUtf.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(AddressFuzz) {
    if (size > 4096) return 0;
    const std::wstring text = ZRN_Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    ZRN_Address address;
    if (address.Parse(text) != ZRN_STATUS_OK) return 0;
    ZRN_Address again;
    if (again.Parse(address.GetRawText()) != ZRN_STATUS_OK || !again.IsEqual(address)) __builtin_trap();
    if (address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) {
        ZRN_Address mask, gateway;
        mask.Parse(L"255.255.255.0");
        gateway.SetIPv4(address.GetIPv4() ^ 1u);
        ClassifyIPv4Settings(address, gateway, mask);
        address.IsMulticast();
    }
    return 0;
}
