#pragma once
#include <netinet/in.h>
#include <cstdint>
#include <string>
#include <vector>
#include "comm/MacAddress.h"
#include "core/Status.h"

// The far end of a link: a serial device (a COMn name or a device path, with its line settings)
// or an IPv4 host with a port. Both carry the device id of the unit on its link, the per-
// destination options of the maker's protocol and two socket options.
class ZRN_Address {
public:
    enum ZRN_eType : int32_t {
        ZRN_ADDRESS_TYPE_NONE = 0,
        ZRN_ADDRESS_TYPE_IPV4 = 1,
        ZRN_ADDRESS_TYPE_SERIAL = 2,
    };

    ZRN_Address();
    ZRN_Address(const ZRN_Address& other);
    ZRN_Address& operator=(const ZRN_Address& other);
    ~ZRN_Address();

    // Parses the text forms: "\\.\COMn", "COMn", a device path ("/dev/ttyUSB0"), or IPv4
    // a.b.c.d[:port][;id][;id].
    ZRN_Status Parse(const wchar_t* text);
    ZRN_Status Parse(const std::wstring& text) { return Parse(text.c_str()); }
    ZRN_Status SetText(const wchar_t* text) { return Parse(text); }
    ZRN_Status SetText(const std::wstring& text) { return Parse(text.c_str()); }

    // Display text: a COM name without its "\\.\" prefix, anything else as stored.
    std::wstring GetText() const;
    // The stored text (the device path that the serial transport opens).
    const std::wstring& GetRawText() const { return m_text; }
    const std::string& GetNarrowText() const { return m_narrowText; }
    // Rebuilds text and narrow text of an IPv4 address.
    ZRN_Status UpdateText();
    // Empties the texts and the socket address; the type and every other field stay.
    void Clear();

    int32_t GetType() const { return m_type; }
    bool IsValid() const;
    bool IsSameText(const ZRN_Address& other) const;
    bool IsEqual(const ZRN_Address& other) const;
    bool operator!=(const ZRN_Address& other) const { return !IsEqual(other); }

    // IPv4.
    ZRN_Status SetIPv4(uint32_t hostOrderAddress);
    uint32_t GetIPv4() const;  // host order
    ZRN_Status SetPort(int32_t port);
    ZRN_Status SetDeviceId(int32_t deviceId);
    int32_t GetPort() const { return m_port; }
    int32_t GetDeviceId() const { return m_deviceId; }
    const sockaddr_in& GetSockAddr() const { return m_sockAddr; }
    bool IsMulticast() const;
    bool IsNotMulticast() const { return !IsMulticast(); }

    // Serial line settings (stored unchecked).
    ZRN_Status SetBaudRate(int32_t value) { m_baudRate = value; return ZRN_STATUS_OK; }
    ZRN_Status SetByteSize(int32_t value) { m_byteSize = value; return ZRN_STATUS_OK; }
    ZRN_Status SetParity(int32_t value) { m_parity = value; return ZRN_STATUS_OK; }
    ZRN_Status SetStopBits(int32_t value) { m_stopBits = value; return ZRN_STATUS_OK; }
    ZRN_Status GetBaudRate(int32_t& value) const { value = m_baudRate; return ZRN_STATUS_OK; }
    ZRN_Status GetByteSize(int32_t& value) const { value = m_byteSize; return ZRN_STATUS_OK; }
    ZRN_Status GetParity(int32_t& value) const { value = m_parity; return ZRN_STATUS_OK; }
    ZRN_Status GetStopBits(int32_t& value) const { value = m_stopBits; return ZRN_STATUS_OK; }

    // Options of the maker's protocol and of UDP sockets.
    ZRN_Status SetBroadcast(bool on) { m_broadcast = on ? 1 : 0; return ZRN_STATUS_OK; }
    bool IsBroadcast() const { return m_broadcast != 0; }
    ZRN_Status SetProtocolBroadcast(bool on) { m_protocolBroadcast = on ? 1 : 0; return ZRN_STATUS_OK; }
    bool GetProtocolBroadcast() const { return m_protocolBroadcast != 0; }
    ZRN_Status GetProtocolBroadcast(bool& on) const { on = m_protocolBroadcast != 0; return ZRN_STATUS_OK; }
    ZRN_Status SetMacFilter(const ZRN_MacAddress& mac) { m_macFilter = mac; return ZRN_STATUS_OK; }
    ZRN_Status GetMacFilter(ZRN_MacAddress& mac) const { mac = m_macFilter; return ZRN_STATUS_OK; }
    ZRN_Status AddIgnoredMac(const ZRN_MacAddress& mac);
    const std::vector<ZRN_MacAddress>& GetIgnoredMacs() const { return m_ignoredMacs; }
    ZRN_Status SetResponseDelayMax(int32_t ms) { m_responseDelayMax = ms; return ZRN_STATUS_OK; }
    int32_t GetResponseDelayMax() const { return m_responseDelayMax; }
    ZRN_Status SetJoinMulticast(bool on) { m_joinMulticast = on ? 1 : 0; return ZRN_STATUS_OK; }
    bool GetJoinMulticast() const { return m_joinMulticast != 0; }
    ZRN_Status SetReuse(bool on) { m_reuse = on ? 1 : 0; return ZRN_STATUS_OK; }
    bool GetReuse() const { return m_reuse != 0; }

private:
    void SetStoredText(const std::wstring& text);
    void ZeroSockAddr();

    int32_t m_type = ZRN_ADDRESS_TYPE_NONE;
    std::wstring m_text;
    std::string m_narrowText;
    int32_t m_baudRate = 0;
    int32_t m_byteSize = 0;
    int32_t m_parity = -1;
    int32_t m_stopBits = 0;
    int32_t m_deviceId = 0;
    int32_t m_port = 0;
    uint8_t m_broadcast = 0;
    uint8_t m_protocolBroadcast = 0;
    ZRN_MacAddress m_macFilter;
    std::vector<ZRN_MacAddress> m_ignoredMacs;
    int32_t m_responseDelayMax = 0;
    uint8_t m_joinMulticast = 0;
    uint8_t m_reuse = 0;
    sockaddr_in m_sockAddr;
};

// Judges an address, gateway and netmask together (network settings dialogs):
// 0 they fit, 1 broadcast address, 3 loopback, 4 address equals gateway, 5 gateway outside the
// subnet, 6 mask not contiguous, 7 network address.
int32_t ClassifyIPv4Settings(const ZRN_Address& address, const ZRN_Address& gateway, const ZRN_Address& netmask);
