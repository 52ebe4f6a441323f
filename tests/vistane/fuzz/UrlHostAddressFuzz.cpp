// The camera address taken from a cell's URL (a display file's text): the host of an RTSP URL as the
// streaming client reads it, whatever the user information or the path holds, and only an IPv4
// address; any other text gives no address and says why.
#include <strings.h>
#include <string>
#include "comm/Address.h"
#include "core/TextUtf.h"
#include "display/VistaneDoc.h"
#include "platform/rtsp/RTSPURL.h"
#include "support/FuzzTarget.h"

ZRN_FUZZ_TARGET(UrlHostAddressFuzz) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::wstring url = ZRN_Utf8ToWide(text);
    ZRN_Address address;
    std::wstring reason;
    const ZRN_Status st = CVistaneDoc::GetUrlHostAddress(url, address, &reason);
    if (st != ZRN_STATUS_OK) {
        if (address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_NONE) __builtin_trap();
        return 0;
    }
    if (url.empty()) return 0;
    if (address.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) __builtin_trap();
    // The address is the host the streaming client connects to.
    const std::string utf8 = ZRN_WideToUtf8(url);
    const RTSPURL rtsp(utf8.c_str());
    if (!rtsp.usable() || ZRN_WideToUtf8(address.GetText()) != rtsp.host()) __builtin_trap();
    address.SetPort(55000);
    return 0;
}
