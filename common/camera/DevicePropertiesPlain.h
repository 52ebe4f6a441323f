#pragma once
#include <atomic>
#include <mutex>
#include "camera/IDeviceProperties.h"
#include "comm/Address.h"

// The device properties a camera gets while no configuration model is installed: it keeps the
// states and values of ZRN_IDeviceProperties and nothing more (no video outputs, the default
// multidrop id).
class ZRN_DevicePropertiesPlain : public ZRN_IDeviceProperties {
public:
    ZRN_DevicePropertiesPlain() = default;
    ~ZRN_DevicePropertiesPlain() override = default;

    bool IsModified(bool includeGroups) override;
    void SetModified(bool modified) override;
    void SetModelType(int32_t modelType) override;
    int32_t GetModelType() const { return m_modelType.load(); }
    void SetLoaded(int32_t loaded) override;
    int32_t GetLoaded() override;
    bool IsOutputEnabled(int32_t output) override;
    ZRN_Status EditAddress(const ZRN_Address& address) override;
    ZRN_Status EditGateway(const ZRN_Address& gateway) override;
    ZRN_Status EditNetmask(const ZRN_Address& netmask) override;
    ZRN_Status EditDeviceName(const std::wstring& name) override;
    // Mode 0 (manual) until set.
    ZRN_Status SetIpConfigMode(int32_t mode) override;
    int32_t GetIpConfigMode() override;
    ZRN_Status SetAddress(const ZRN_Address& address) override;
    // The default of "multidropid": 1.
    uint32_t GetMultidropId() override;
    // The default ports: 53935, 55000, 55001 and 55002, enabled.
    ZRN_DevicePort GetPortZov() override;
    ZRN_DevicePort GetPortNtcip() override;
    ZRN_DevicePort GetPortPelcoD() override;
    ZRN_DevicePort GetPortCohu() override;
    // 1500 until set.
    uint32_t GetEthernetMtu() override;
    void SetEthernetMtu(uint32_t mtu);

    ZRN_Address GetAddress() override;
    ZRN_Address GetGateway() override;
    ZRN_Address GetNetmask() override;
    std::wstring GetDeviceName() override;
    // Serial protocol -1, baud rate 0 and RTSP port 8554 until set.
    int32_t GetSerialProtocol() override;
    uint32_t GetSerialBaudRate() override;
    int32_t GetRtspPort() override;
    void SetSerialProtocol(int32_t protocol);
    void SetSerialBaudRate(uint32_t rate);
    void SetRtspPort(int32_t port);

private:
    std::atomic<bool> m_modified{false};
    std::atomic<int32_t> m_modelType{-1};
    std::atomic<int32_t> m_loaded{0};
    std::mutex m_lock;
    ZRN_Address m_address;
    ZRN_Address m_gateway;
    ZRN_Address m_netmask;
    std::wstring m_deviceName;
    std::atomic<int32_t> m_serialProtocol{-1};
    std::atomic<uint32_t> m_serialBaudRate{0};
    std::atomic<int32_t> m_rtspPort{8554};
    std::atomic<int32_t> m_ipConfigMode{0};
    std::atomic<uint32_t> m_ethernetMtu{1500};
};
