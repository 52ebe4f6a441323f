/*
 * Writes and reads the one-line device URL in which the address sits in the authority and
 * everything else in the query. When building, each part is encoded first and the base class then
 * joins the finished pieces without a second encoding. When reading, the base splits the raw text,
 * the authority is cut at its '@', and only the piece before it is decoded. The query object holds
 * the protocol, timeout, names and serial line settings on both ways. Storing a text runs the same
 * reading code with no outputs, so a text is accepted exactly when it can be read.
 */
#include "comm/UrlDevice.h"
#include <charconv>
#include "comm/Address.h"
#include "comm/QueryStringDevice.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_UrlDevice::ZRN_UrlDevice() = default;

// Goes to the base constructor and not to SetText of this class, so nothing here reports whether
// the text is a usable device URL; GetParts tells that later.
ZRN_UrlDevice::ZRN_UrlDevice(const std::wstring& text) : ZRN_Url(text) {}

ZRN_UrlDevice::~ZRN_UrlDevice() = default;

ZRN_Status ZRN_UrlDevice::SetParts(int32_t protocol, int32_t transport, const std::wstring& linkName,
                                   const ZRN_Address* address, uint32_t timeout, const std::wstring& description,
                                   const std::wstring& deviceId, int32_t escape) {
    if (escape < ZRN_URL_ESCAPE_NONE || escape > ZRN_URL_ESCAPE_USERINFO) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const std::wstring scheme = GetSchemeName(ZRN_URL_SCHEME_DEVICE);
    ZRN_QueryStringDevice query;
    query.SetProtocol(protocol);
    query.SetTransport(transport);
    query.SetTms(timeout);
    query.SetDeviceId(deviceId);
    query.SetDescription(description);

    // Stays empty when the address is null or is neither IPv4 nor serial; the URL is then still
    // built, with nothing between "//" and the path.
    std::wstring authority;
    if (address && address->GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) {
        // Also the any-address 0.0.0.0, which reads back as it is written.
        authority = L"eth@" + address->GetText();
    } else if (address && address->GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL) {
        // The link name is the serial port's name; without one the address's own name stands.
        std::wstring link = linkName.empty() ? address->GetText() : linkName;
        // Without a name the authority would read "@2", which names no port when it is read back.
        if (link.empty()) {
            ZRN_LOG(ZRN_LOG_ERROR, L"UrlDev - A serial address needs the name of its port");
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        // Encoding turns an '@' inside the name into an escape, so the first plain '@' in the
        // authority is the divider that GetParts looks for. Port "COM3" with device id 2 gives
        // "COM3@2".
        ZRN_Status st = PercentEncode(link, ZRN_URL_ESCAPE_USERINFO);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // Signed, as it is read back.
        authority = link + L'@' + std::to_wstring(address->GetDeviceId());
    } else if (address && address->IsValid()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"UrlDev - Unknown address type %d", address->GetType());
    }
    // Line settings are written for serial addresses only; they have no place in the authority, so
    // the query carries them.
    if (address && address->GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL) {
        int32_t baud, bits, parity, stop;
        address->GetBaudRate(baud);
        address->GetByteSize(bits);
        address->GetParity(parity);
        address->GetStopBits(stop);
        query.SetBaud(baud);
        query.SetByteSize(static_cast<uint32_t>(bits));
        query.SetParity(parity);
        query.SetStopBits(stop);
    }
    std::wstring queryText;
    ZRN_Status st = query.Write(queryText);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The parts are encoded already: encoding them again would turn each '%' into "%25".
    st = ZRN_Url::SetParts(scheme.c_str(), authority.c_str(), L"/", queryText.c_str(), nullptr, ZRN_URL_ESCAPE_NONE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_UrlDevice::GetParts(int32_t* protocol, int32_t* transport, std::wstring* linkName, ZRN_Address* address,
                                   uint32_t* timeout, std::wstring* description, std::wstring* deviceId) const {
    std::wstring authority, queryText;
    ZRN_Status st = ZRN_Url::GetParts(nullptr, &authority, nullptr, &queryText, nullptr);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    // The address is always read, so that a text whose address does not parse is refused.
    ZRN_Address local;
    ZRN_Address& target = address ? *address : local;
    // The first '@' is enough, because SetParts encodes any '@' that belongs to the link name.
    const size_t at = authority.find(L'@');
    if (at != std::wstring::npos) {
        std::wstring prefix = authority.substr(0, at);
        const std::wstring rest = authority.substr(at + 1);
        // "eth" names an Ethernet address, any other prefix a serial port: a text of the other
        // kind would read into values that are written back differently.
        if (prefix == L"eth") {
            st = target.SetText(rest);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (target.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            if (linkName) *linkName = L"Ethernet";
        } else {
            // Decoded only after the cut at '@', and before the address sees it:
            // "%2Fdev%2FttyUSB0" becomes "/dev/ttyUSB0". Mode 2 leaves a '+' in the name as it is.
            st = PercentDecode(prefix, 2);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            st = target.SetText(prefix);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (target.GetType() != ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            std::string narrow;
            // from_chars is used on narrow characters, so each character outside ASCII becomes
            // '?', which ends the number there.
            for (wchar_t c : rest) narrow += (c > 0 && c < 128) ? static_cast<char>(c) : '?';
            int32_t id = 0;
            auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), id);
            // Set after SetText, which reads the name alone. "-1" gives -1 and "2x" gives 2; a
            // text that does not start with a number leaves the id as SetText left it.
            if (result.ec == std::errc()) target.SetDeviceId(id);
            if (linkName) *linkName = prefix;
        }
    } else {
        // With no '@' the whole authority must read as an address; its type is not checked and
        // linkName is not written.
        st = target.SetText(authority);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }

    ZRN_QueryStringDevice query;
    st = query.Parse(queryText);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Reached only when the query parses. The link name and the caller's address were written
    // earlier, so they may have changed even though the call fails below the authority.
    if (protocol) *protocol = query.GetProtocol();
    if (transport) *transport = query.GetTransport();
    if (timeout) *timeout = query.GetTms();
    if (description) *description = query.GetDescription();
    if (deviceId) *deviceId = query.GetDeviceId();
    if (address) {
        address->SetBaudRate(query.GetBaud());
        address->SetByteSize(static_cast<int32_t>(query.GetByteSize()));
        address->SetParity(query.GetParity());
        address->SetStopBits(query.GetStopBits());
    }
    return ZRN_STATUS_OK;
}

// The base call only logs a parse failure, so the text is read once more through GetParts to get a
// status. A refused text stays stored.
ZRN_Status ZRN_UrlDevice::SetText(const std::wstring& text) {
    ZRN_Url::SetText(text);
    ZRN_Status st = GetParts(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
