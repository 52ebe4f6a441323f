// Device URLs: whatever reads, writes back to a text that reads to the same values.
#include <string>
#include "comm/Address.h"
#include "comm/UrlDevice.h"
#include "core/TextUtf.h"
#include "support/FuzzTarget.h"

namespace {

// What one device URL reads to. The target fills it twice, from the input and from the text
// written back, and compares the two.
struct Values {
    int32_t protocol = 0, transport = 0;
    uint32_t timeout = 0;
    std::wstring link, description, deviceId;
    ZRN_Address address;
};

// False when the text is refused or its parts can't be had; v is then not to be used.
bool Read(const std::wstring& text, Values& v) {
    ZRN_UrlDevice url;
    if (url.SetText(text) != ZRN_STATUS_OK) return false;
    // Marks the link before the call, so that a link GetParts left alone can be told from one it
    // set to empty.
    v.link = L"\\x01unset";
    return url.GetParts(&v.protocol, &v.transport, &v.link, &v.address, &v.timeout, &v.description, &v.deviceId) ==
           ZRN_STATUS_OK;
}

// Drops the getter's status: a getter that fails without writing shows here as 0.
int32_t Setting(const ZRN_Address& a, ZRN_Status (ZRN_Address::*get)(int32_t&) const) {
    int32_t value = 0;
    (a.*get)(value);
    return value;
}

}  // namespace

ZRN_FUZZ_TARGET(UrlDeviceFuzz) {
    if (size > 8192) return 0;
    const std::wstring text = ZRN_Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    Values first;
    if (!Read(text, first)) return 0;
    const bool linkRead = first.link != L"\\x01unset";
    ZRN_UrlDevice written;
    // An unread link goes in as an empty one, so that the marker is not written as if it were a
    // link. A refusal to write is no finding; only a text that was written has to read back.
    if (written.SetParts(first.protocol, first.transport, linkRead ? first.link : std::wstring(), &first.address,
                         first.timeout, first.description, first.deviceId, ZRN_Url::ZRN_URL_ESCAPE_TEXT) != ZRN_STATUS_OK)
        return 0;
    Values second;
    if (!Read(written.GetText(), second)) __builtin_trap();
    if (second.protocol != first.protocol || second.transport != first.transport || second.timeout != first.timeout ||
        second.description != first.description || second.deviceId != first.deviceId)
        __builtin_trap();
    const ZRN_Address& a = first.address;
    const ZRN_Address& b = second.address;
    if (a.GetType() != b.GetType() || a.GetText() != b.GetText() || a.GetDeviceId() != b.GetDeviceId() ||
        a.GetPort() != b.GetPort() || a.GetIPv4() != b.GetIPv4())
        __builtin_trap();
    if (linkRead && a.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL && second.link != first.link) __builtin_trap();
    // The line settings of a serial address that read as one of their values come back as they
    // were (an Ethernet address carries none: its text gives the query's defaults back).
    if (a.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL) return 0;
    if (Setting(a, &ZRN_Address::GetBaudRate) != Setting(b, &ZRN_Address::GetBaudRate)) __builtin_trap();
    // Parity is compared from 0 up, stop bits from 1 up and byte size unless it is 0, so a parity
    // of -1 passes unchecked. The baud rate above is compared whatever its value.
    const int32_t parity = Setting(a, &ZRN_Address::GetParity), stop = Setting(a, &ZRN_Address::GetStopBits),
                  bits = Setting(a, &ZRN_Address::GetByteSize);
    if (parity >= 0 && parity != Setting(b, &ZRN_Address::GetParity)) __builtin_trap();
    if (stop >= 1 && stop != Setting(b, &ZRN_Address::GetStopBits)) __builtin_trap();
    if (bits != 0 && bits != Setting(b, &ZRN_Address::GetByteSize)) __builtin_trap();
    return 0;
}
