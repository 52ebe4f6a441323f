/*
 * Holds the device properties in memory only; nothing is exchanged with a device or saved. Flags
 * and numbers are atomics, while the three addresses and the name share m_lock, because they
 * cannot be copied in one atomic step. The Edit methods store a value and leave the modified flag
 * alone, whereas SetAddress and SetIpConfigMode raise it as well; SetModified is the only way to
 * clear it.
 */
#include "camera/DevicePropertiesPlain.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

// One flag covers everything, so the argument makes no difference.
bool ZRN_DevicePropertiesPlain::IsModified(bool /*includeGroups*/) { return m_modified.load(); }
void ZRN_DevicePropertiesPlain::SetModified(bool modified) { m_modified.store(modified); }
void ZRN_DevicePropertiesPlain::SetModelType(int32_t modelType) { m_modelType.store(modelType); }
void ZRN_DevicePropertiesPlain::SetLoaded(int32_t loaded) { m_loaded.store(loaded); }
int32_t ZRN_DevicePropertiesPlain::GetLoaded() { return m_loaded.load(); }
bool ZRN_DevicePropertiesPlain::IsOutputEnabled(int32_t /*output*/) { return false; }
uint32_t ZRN_DevicePropertiesPlain::GetMultidropId() { return 1; }
// The four ports are constants without setters, so callers get the same answer at any time and
// need no lock.
ZRN_DevicePort ZRN_DevicePropertiesPlain::GetPortZov() { return {53935, true}; }
ZRN_DevicePort ZRN_DevicePropertiesPlain::GetPortNtcip() { return {55000, true}; }
ZRN_DevicePort ZRN_DevicePropertiesPlain::GetPortPelcoD() { return {55001, true}; }
ZRN_DevicePort ZRN_DevicePropertiesPlain::GetPortCohu() { return {55002, true}; }

uint32_t ZRN_DevicePropertiesPlain::GetEthernetMtu() { return m_ethernetMtu.load(); }

void ZRN_DevicePropertiesPlain::SetEthernetMtu(uint32_t mtu) { m_ethernetMtu.store(mtu); }

// Differs from SetAddress only in leaving the modified flag as it was.
ZRN_Status ZRN_DevicePropertiesPlain::EditAddress(const ZRN_Address& address) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_address = address;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesPlain::SetIpConfigMode(int32_t mode) {
    // A refused mode changes neither the stored mode nor the modified flag.
    if (mode != 0 && mode != 1) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_ipConfigMode.store(mode);
    m_modified.store(true);
    return ZRN_STATUS_OK;
}

int32_t ZRN_DevicePropertiesPlain::GetIpConfigMode() { return m_ipConfigMode.load(); }

ZRN_Status ZRN_DevicePropertiesPlain::SetAddress(const ZRN_Address& address) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_address = address;
    }
    // Raised after the address is stored, so whoever sees the flag set by this call also finds the
    // new address.
    m_modified.store(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesPlain::EditGateway(const ZRN_Address& gateway) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_gateway = gateway;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesPlain::EditNetmask(const ZRN_Address& netmask) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_netmask = netmask;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesPlain::EditDeviceName(const std::wstring& name) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_deviceName = name;
    return ZRN_STATUS_OK;
}

// Returns a copy made under the lock, so the caller's value does not change when another thread
// stores a new address.
ZRN_Address ZRN_DevicePropertiesPlain::GetAddress() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_address;
}

ZRN_Address ZRN_DevicePropertiesPlain::GetGateway() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_gateway;
}

ZRN_Address ZRN_DevicePropertiesPlain::GetNetmask() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_netmask;
}

std::wstring ZRN_DevicePropertiesPlain::GetDeviceName() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_deviceName;
}

int32_t ZRN_DevicePropertiesPlain::GetSerialProtocol() { return m_serialProtocol.load(); }
uint32_t ZRN_DevicePropertiesPlain::GetSerialBaudRate() { return m_serialBaudRate.load(); }
int32_t ZRN_DevicePropertiesPlain::GetRtspPort() { return m_rtspPort.load(); }
// This setter and the two after it do not raise the modified flag.
void ZRN_DevicePropertiesPlain::SetSerialProtocol(int32_t protocol) { m_serialProtocol.store(protocol); }
void ZRN_DevicePropertiesPlain::SetSerialBaudRate(uint32_t rate) { m_serialBaudRate.store(rate); }
void ZRN_DevicePropertiesPlain::SetRtspPort(int32_t port) { m_rtspPort.store(port); }
