/*
 * Turns the text of a serial device or an IPv4 host into typed fields and back, compares
 * addresses, and judges IPv4 settings against a netmask. Parse chooses the type and fills the
 * fields; the IPv4 setters change a field and then let UpdateText rebuild the stored text, so that
 * the two stay in step. The socket address is held in network order, and GetIPv4 gives the host
 * order that the arithmetic here relies on. There is no locking, so a shared object needs it from
 * its users.
 */
#include "comm/Address.h"
#include <arpa/inet.h>
#include <algorithm>
#include <cstring>
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/StringHelpers.h"

ZRN_SOURCE_FILE();

namespace {
const wchar_t kDevicePrefix[] = L"\\\\.\\";  // "\\.\"
const size_t kDevicePrefixLength = 4;

// The comparison is case-sensitive: "com3" is not taken for a serial name and then fails as IPv4.
bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
    const size_t n = std::wcslen(prefix);
    return text.size() >= n && text.compare(0, n, prefix) == 0;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
}  // namespace

ZRN_Address::ZRN_Address() { ZeroSockAddr(); }

// The members get their defaults first and are then overwritten by the assignment, which keeps the
// field list in one place.
ZRN_Address::ZRN_Address(const ZRN_Address& other) { *this = other; }

// Copies field by field, so a new member must be added here too or copies will silently lose it.
ZRN_Address& ZRN_Address::operator=(const ZRN_Address& other) {
    if (this == &other) return *this;
    m_type = other.m_type;
    m_text = other.m_text;
    m_narrowText = other.m_narrowText;
    m_baudRate = other.m_baudRate;
    m_byteSize = other.m_byteSize;
    m_parity = other.m_parity;
    m_stopBits = other.m_stopBits;
    m_deviceId = other.m_deviceId;
    m_port = other.m_port;
    m_broadcast = other.m_broadcast;
    m_protocolBroadcast = other.m_protocolBroadcast;
    m_macFilter = other.m_macFilter;
    m_ignoredMacs = other.m_ignoredMacs;
    m_responseDelayMax = other.m_responseDelayMax;
    m_joinMulticast = other.m_joinMulticast;
    m_reuse = other.m_reuse;
    m_sockAddr = other.m_sockAddr;
    return *this;
}

ZRN_Address::~ZRN_Address() = default;

// Clears the padding bytes of the structure as well, which IsEqual needs because it compares the
// raw bytes.
void ZRN_Address::ZeroSockAddr() { std::memset(&m_sockAddr, 0, sizeof(m_sockAddr)); }

// The one place that sets both texts, so the narrow text always derives from the wide one.
void ZRN_Address::SetStoredText(const std::wstring& text) {
    m_text = text;
    // Characters outside 1..127 become '?'.
    WStringToAscii(text, m_narrowText, ZRN_CONVERT_REPLACE);
}

ZRN_Status ZRN_Address::Parse(const wchar_t* text) {
    if (!text) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const std::wstring given(text);

    // Serial devices: a COM name (kept as a name, resolved when the port is opened) or a path.
    if (StartsWith(given, L"\\\\.\\COM") || given.rfind(L'/', 0) == 0) {
        // Only type, texts and socket address change for a serial device; line settings, port and
        // device id keep their earlier values.
        m_type = ZRN_ADDRESS_TYPE_SERIAL;
        SetStoredText(given);
        ZeroSockAddr();
        return ZRN_STATUS_OK;
    }
    if (StartsWith(given, L"COM")) {
        m_type = ZRN_ADDRESS_TYPE_SERIAL;
        // "COM3" is stored as "\\.\COM3"; GetText takes the prefix off again for display.
        SetStoredText(kDevicePrefix + given);
        ZeroSockAddr();
        return ZRN_STATUS_OK;
    }

    // IPv4: a.b.c.d, then optionally :port and up to two ;id parts.
    m_type = ZRN_ADDRESS_TYPE_NONE;
    // The fields are reset before the text is checked, so a failed parse leaves type NONE with the
    // rejected text, port 0 and device id 1.
    SetStoredText(given);
    m_deviceId = 1;
    ZeroSockAddr();
    m_port = 0;
    if (given.empty()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);

    uint8_t octets[4] = {0, 0, 0, 0};
    int32_t port = 0;
    int32_t deviceId = 1;
    int parts = 0;
    wchar_t previous = 0;
    size_t i = 0;
    const size_t length = given.size();
    for (;;) {
        // A part must start with a digit; this failure alone has no error line.
        if (i >= length || !IsDigit(given[i])) return ZRN_STATUS_INVALID_PARAMETER;
        uint64_t value = 0;
        // The cap of 0x100000000 lies above each limit checked below, and ten times the cap still
        // fits into 64 bits.
        while (i < length && IsDigit(given[i])) {
            // Saturate instead of wrapping, so that a long run of digits cannot pass as a small value.
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(given[i] - L'0'), 0x100000000ull);
            ++i;
        }
        // 0 stands for the end of the text.
        const wchar_t separator = i < length ? given[i] : 0;
        ++parts;
        bool allowed;
        if (parts <= 3)
            allowed = separator == L'.';
        else if (parts == 4)
            allowed = separator == L':' || separator == L';' || separator == 0;
        else if (parts == 5)
            allowed = separator == L';' || separator == 0;
        else
            allowed = separator == 0;
        if (!allowed) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);

        if (parts <= 4) {
            if (value > 255) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            octets[parts - 1] = static_cast<uint8_t>(value);
            std::memcpy(&m_sockAddr.sin_addr, octets, sizeof(octets));
        } else if (parts == 5 && previous == L':') {
            if (value > 65535) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            port = static_cast<int32_t>(value);
        } else {
            if (value > 16384) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            deviceId = static_cast<int32_t>(value);
        }
        previous = separator;
        if (separator == 0) break;
        ++i;
    }
    if (parts < 4) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);

    // Port, device id and type are stored only once the whole text has passed.
    m_sockAddr.sin_family = AF_INET;
    m_sockAddr.sin_port = htons(static_cast<uint16_t>(port));
    std::memcpy(&m_sockAddr.sin_addr, octets, sizeof(octets));
    m_port = port;
    m_deviceId = deviceId;
    m_type = ZRN_ADDRESS_TYPE_IPV4;
    return ZRN_STATUS_OK;
}

std::wstring ZRN_Address::GetText() const {
    if (m_type == ZRN_ADDRESS_TYPE_SERIAL && StartsWith(m_text, kDevicePrefix)) return m_text.substr(kDevicePrefixLength);
    return m_text;
}

ZRN_Status ZRN_Address::UpdateText() {
    if (m_type != ZRN_ADDRESS_TYPE_IPV4) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const uint32_t a = GetIPv4();
    std::wstring text = std::to_wstring(a >> 24) + L'.' + std::to_wstring((a >> 16) & 0xFF) + L'.' +
                        std::to_wstring((a >> 8) & 0xFF) + L'.' + std::to_wstring(a & 0xFF);
    if (m_port != 0) text += L':' + std::to_wstring(m_port);
    if (m_deviceId != 0 && m_deviceId != 1) text += L';' + std::to_wstring(m_deviceId);
    SetStoredText(text);
    return ZRN_STATUS_OK;
}

void ZRN_Address::Clear() {
    m_text.clear();
    m_narrowText.clear();
    ZeroSockAddr();
}

bool ZRN_Address::IsValid() const {
    switch (m_type) {
        case ZRN_ADDRESS_TYPE_NONE:
            return false;
        case ZRN_ADDRESS_TYPE_IPV4:
            return m_sockAddr.sin_addr.s_addr != 0;
        case ZRN_ADDRESS_TYPE_SERIAL:
            return !m_text.empty();
        default:
            return true;
    }
}

bool ZRN_Address::IsSameText(const ZRN_Address& other) const { return m_type == other.m_type && m_text == other.m_text; }

// Which fields count depends on the type. IPv4 compares socket address and port but neither text
// nor device id, serial compares text, line settings and device id, and type NONE compares both
// groups. Protocol and socket options never count.
bool ZRN_Address::IsEqual(const ZRN_Address& other) const {
    if (m_type != other.m_type) return false;
    if (m_type == ZRN_ADDRESS_TYPE_NONE || m_type == ZRN_ADDRESS_TYPE_IPV4) {
        if (std::memcmp(&m_sockAddr, &other.m_sockAddr, sizeof(m_sockAddr)) != 0 || m_port != other.m_port) return false;
    }
    if (m_type == ZRN_ADDRESS_TYPE_NONE || m_type == ZRN_ADDRESS_TYPE_SERIAL) {
        if (m_text != other.m_text || m_baudRate != other.m_baudRate || m_byteSize != other.m_byteSize ||
            m_parity != other.m_parity || m_stopBits != other.m_stopBits || m_deviceId != other.m_deviceId)
            return false;
    }
    return true;
}

ZRN_Status ZRN_Address::SetIPv4(uint32_t hostOrderAddress) {
    // The type must be set before UpdateText, which refuses anything but IPv4. Port and device id
    // are kept and appear in the new text.
    m_type = ZRN_ADDRESS_TYPE_IPV4;
    m_sockAddr.sin_family = AF_INET;
    m_sockAddr.sin_port = htons(static_cast<uint16_t>(m_port));
    m_sockAddr.sin_addr.s_addr = htonl(hostOrderAddress);
    ZRN_Status st = UpdateText();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

uint32_t ZRN_Address::GetIPv4() const { return ntohl(m_sockAddr.sin_addr.s_addr); }

ZRN_Status ZRN_Address::SetPort(int32_t port) {
    m_port = port;
    m_sockAddr.sin_port = htons(static_cast<uint16_t>(port));
    // A serial address keeps its text, since that is the device path.
    if (m_type == ZRN_ADDRESS_TYPE_IPV4) UpdateText();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Address::SetDeviceId(int32_t deviceId) {
    m_deviceId = deviceId;
    if (m_type == ZRN_ADDRESS_TYPE_IPV4) UpdateText();
    return ZRN_STATUS_OK;
}

bool ZRN_Address::IsMulticast() const {
    const uint32_t a = GetIPv4();
    return a >= 0xE0000100u && a <= 0xEFFFFFFFu;
}

// A duplicate is left out and still returns OK.
ZRN_Status ZRN_Address::AddIgnoredMac(const ZRN_MacAddress& mac) {
    if (std::find(m_ignoredMacs.begin(), m_ignoredMacs.end(), mac) == m_ignoredMacs.end()) m_ignoredMacs.push_back(mac);
    return ZRN_STATUS_OK;
}

int32_t ClassifyIPv4Settings(const ZRN_Address& address, const ZRN_Address& gateway, const ZRN_Address& netmask) {
    const uint32_t a = address.GetIPv4();
    const uint32_t g = gateway.GetIPv4();
    const uint32_t m = netmask.GetIPv4();
    if (a == 0x7F000001u) return 3;
    if (a == g) return 4;
    if ((a | m) == 0xFFFFFFFFu) return 1;
    const uint32_t inverse = ~m;
    if (m == 0 || (inverse & (inverse + 1)) != 0) return 6;
    if ((a & inverse) == 0) return 7;
    if ((g & m) != (a & m)) return 5;
    return 0;
}
