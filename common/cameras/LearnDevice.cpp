#include "cameras/LearnDevice.h"
#include <algorithm>
#include "core/LogSite.h"
#include "core/TextHelpers.h"

ZRN_SOURCE_FILE();

namespace {

// Protocols that have a name but no messages in this program (the message factory holds no rows
// for them): the maker's protocol over HDLC and Pelco P. No link can carry them.
bool WithoutMessages(int32_t protocol) { return protocol == 1 || protocol == 11; }

// Protocols that cannot run on an Ethernet link: the maker's protocol over HDLC, the internal
// camera, NTCIP over HDLC, serial boot, remote unit and serial install.
bool RefusedOnEthernet(int32_t protocol) {
    switch (protocol) {
        case 1:
        case 2:
        case 5:
        case 8:
        case 9:
        case 10:
            return true;
        default:
            return WithoutMessages(protocol);
    }
}

// Protocols that cannot run on a serial link: the maker's protocol, NTCIP, simulation, ONVIF.
bool RefusedOnSerial(int32_t protocol) {
    switch (protocol) {
        case 0:
        case 4:
        case 7:
        case 12:
            return true;
        default:
            return WithoutMessages(protocol);
    }
}

}  // namespace

ZRN_LearnDevice::ZRN_LearnDevice() = default;
ZRN_LearnDevice::ZRN_LearnDevice(const ZRN_LearnDevice& other) = default;
ZRN_LearnDevice& ZRN_LearnDevice::operator=(const ZRN_LearnDevice& other) = default;
ZRN_LearnDevice::~ZRN_LearnDevice() = default;

void ZRN_LearnDevice::Clear() {
    m_address = ZRN_Address();
    m_protocol = -1;
    m_name.clear();
    m_recover = 0;
    m_transportType = -1;
    m_extraTime = 0;
    m_probeLess = 0;
}

bool ZRN_LearnDevice::CanCarry(const ZRN_Address& address, int32_t protocol) {
    switch (address.GetType()) {
        case ZRN_Address::ZRN_ADDRESS_TYPE_IPV4: return !RefusedOnEthernet(protocol);
        case ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL: return !RefusedOnSerial(protocol);
        default: return false;
    }
}

ZRN_Status ZRN_LearnDevice::Set(const ZRN_Address& address, int32_t protocol, int32_t transportType,
                                const std::wstring& name, uint8_t recover, uint8_t connect, uint8_t probeLess) {
    Clear();
    std::wstring protocolText;
    switch (address.GetType()) {
        case ZRN_Address::ZRN_ADDRESS_TYPE_IPV4:
            if (RefusedOnEthernet(protocol)) {
                MessageProtocolText(protocolText, protocol);
                ZRN_LOG(ZRN_LOG_ERROR, L"Invalid link/protocol combination: Ethernet/%s", protocolText.c_str());
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            break;
        case ZRN_Address::ZRN_ADDRESS_TYPE_SERIAL:
            if (RefusedOnSerial(protocol)) {
                MessageProtocolText(protocolText, protocol);
                ZRN_LOG(ZRN_LOG_ERROR, L"Invalid link/protocol combination: %s/%s", address.GetRawText().c_str(),
                        protocolText.c_str());
                return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
            }
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_address = address;
    m_protocol = protocol;
    m_transportType = transportType;
    m_name = name;
    m_recover = recover;
    m_connect = connect;
    m_probeLess = probeLess;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LearnDevice::SetTimeout(int32_t ms) {
    m_extraTime = ms;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_LearnDevice::AddIgnoredMac(const ZRN_MacAddress& mac) { return m_address.AddIgnoredMac(mac); }

bool ZRN_LearnDevice::IsMacIgnored(const ZRN_MacAddress& mac) const {
    const auto& macs = m_address.GetIgnoredMacs();
    return std::find(macs.begin(), macs.end(), mac) != macs.end();
}

std::wstring ZRN_LearnDevice::ToString() const {
    std::wstring protocolText;
    MessageProtocolText(protocolText, m_protocol);
    return m_address.GetText() + L" (" + protocolText + L")";
}
