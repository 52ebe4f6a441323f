// The camera address taken from a cell's URL (a display file's text).
#include <string>
#include "comm/Address.h"
#include "core/TextUtf.h"
#include "display/VistaneDoc.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(UrlHostAddressFuzz) {
    const std::wstring url = ZRN_Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    ZRN_Address address;
    if (CVistaneDoc::GetUrlHostAddress(url, address) == ZRN_STATUS_OK && address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4)
        address.SetPort(55000);
    return 0;
}
