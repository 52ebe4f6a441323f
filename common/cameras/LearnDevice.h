#pragma once
#include <cstdint>
#include <string>
#include "comm/Address.h"
#include "comm/MacAddress.h"
#include "core/Status.h"

// One link record of a learn (finding devices) or a connect (opening one known device): the
// link address, the protocol and transport to use, the link's name as the user interface lists
// it, and how to go about it. The learn link sequence works on a copy and rewrites it when it
// steps to another baud rate or device id.
class ZRN_LearnDevice {
public:
    ZRN_LearnDevice();
    ZRN_LearnDevice(const ZRN_LearnDevice& other);
    ZRN_LearnDevice& operator=(const ZRN_LearnDevice& other);
    ~ZRN_LearnDevice();

    // Back to the empty values; the connect flag stays as it was.
    void Clear();
    // Whether the protocol can run on the address's kind of link: a link of no kind carries none,
    // and a protocol without messages none either.
    static bool CanCarry(const ZRN_Address& address, int32_t protocol);
    // Clears the record, checks that the protocol can run on the address's kind of link and on
    // success copies the seven values in. A refused combination is 200 (logged) and leaves the
    // record cleared.
    ZRN_Status Set(const ZRN_Address& address, int32_t protocol, int32_t transportType, const std::wstring& name,
                   uint8_t recover, uint8_t connect, uint8_t probeLess);
    // The extra time in ms added to every message time-out on this link.
    ZRN_Status SetTimeout(int32_t ms);
    // Adds the MAC to the address's ignored list unless it is there already.
    ZRN_Status AddIgnoredMac(const ZRN_MacAddress& mac);
    bool IsMacIgnored(const ZRN_MacAddress& mac) const;
    // The address text, " (", the protocol's text, ")".
    std::wstring ToString() const;

    const ZRN_Address& GetAddress() const { return m_address; }
    int32_t GetProtocol() const { return m_protocol; }
    const std::wstring& GetName() const { return m_name; }
    uint8_t GetConnect() const { return m_connect; }
    uint8_t GetRecover() const { return m_recover; }
    int32_t GetTransportType() const { return m_transportType; }
    int32_t GetTimeout() const { return m_extraTime; }
    uint8_t GetProbeLess() const { return m_probeLess; }

private:
    ZRN_Address m_address;
    int32_t m_protocol = -1;
    std::wstring m_name;
    uint8_t m_connect = 0;
    uint8_t m_recover = 0;
    int32_t m_transportType = -1;
    int32_t m_extraTime = 0;
    uint8_t m_probeLess = 0;
};
