#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include "camera/DevicePort.h"
#include "camera/IDeviceProperties.h"
#include "comm/Address.h"
#include "properties/DevicePropertiesAccessControl.h"
#include "properties/DevicePropertiesBase.h"
#include "properties/DevicePropertiesTextOverlays.h"
#include "properties/DevicePropertiesTimeZones.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DeviceScope.h"

// The configuration of one of the maker's cameras, element "properties": the device name, the
// boot-loader texts, the network and serial settings with a port, enable flag and transport per
// protocol (element "communications"), DNS and NTP settings, the scope list, and the video,
// access-control and time-zones groups. A camera owns one; ZRN_DeviceProperties::InstallFactory
// makes cameras get this record in place of the plain stand-in.
//
// Getters answer the value; Edit(mark) marks the record modified when asked and gives the member
// for change in place; Set stores and marks. No setter checks its value (the validator does).
// The interface's Edit calls store without marking. The record has no lock: the camera that owns
// it decides which thread touches it.
class ZRN_DeviceProperties : public ZRN_DevicePropertiesBase, public ZRN_IDeviceProperties {
public:
    enum : int32_t { ZRN_IP_CONFIG_MANUAL = 0, ZRN_IP_CONFIG_DHCP = 1 };
    enum : int32_t { ZRN_SERIAL_RS422 = 0, ZRN_SERIAL_RS485 = 1 };
    enum : int32_t { ZRN_TRANSPORT_UDP = 0, ZRN_TRANSPORT_TCP = 1 };
    using TextList = std::deque<std::wstring>;
    using ScopeList = std::deque<ZRN_DeviceScope>;

    // For the program to call once at start-up (and for tests): cameras made from then on get a
    // ZRN_DeviceProperties.
    static void InstallFactory();
    static ZRN_IDeviceProperties* CreateForCamera();

    // "manual" 0, "dhcp" 1.
    static const TokenTableEntry* IpConfigModeTable();
    // The link protocols a camera's serial port speaks.
    static const TokenTableEntry* SerialProtocolTable();
    static const TokenTableEntry* SerialModeTable();
    static const TokenTableEntry* TransportTable();

    // Every member at its default, a new video, access-control and time-zones group.
    ZRN_DeviceProperties();
    ZRN_DeviceProperties(const ZRN_DeviceProperties& other);
    ~ZRN_DeviceProperties() override;
    ZRN_DeviceProperties& operator=(const ZRN_DeviceProperties& other);

    ZRN_DevicePropertiesBase* Clone() const override;
    // Reads into a copy and takes it only when the whole element was read: a failed read returns
    // its status and leaves the record as it was.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    // Write(writer, true).
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    // The five boot-loader texts only when withBootTexts. The first failure is returned and
    // leaves the modified flag as it was.
    ZRN_Status Write(ZRN_XmlWriter& writer, bool withBootTexts);
    bool IsModified(bool deep) const override;
    bool IsModified(bool includeGroups) override;
    void SetModified(bool modified) override;
    // Model 10 also sets the serial protocol 3 (Pelco-D); the model goes on to the groups.
    void SetModelType(int32_t modelType) override;
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override;

    // What the camera asks through its interface.
    void SetLoaded(int32_t loaded) override { m_loaded.store(loaded); }
    int32_t GetLoaded() override { return m_loaded.load(); }
    bool IsOutputEnabled(int32_t output) override;
    std::wstring GetDeviceName() override { return m_deviceName; }
    int32_t GetSerialProtocol() override { return m_serialProtocol; }
    uint32_t GetSerialBaudRate() override { return m_serialBaudRate; }
    ZRN_Address GetAddress() override { return m_address; }
    int32_t GetRtspPort() override { return m_portRtsp.port; }
    ZRN_Status EditAddress(const ZRN_Address& address) override;
    ZRN_Status EditGateway(const ZRN_Address& gateway) override;
    ZRN_Status EditNetmask(const ZRN_Address& netmask) override;
    ZRN_Status EditDeviceName(const std::wstring& name) override;
    ZRN_Status EditDeviceName(const wchar_t* name) { return EditDeviceName(std::wstring(name ? name : L"")); }
    uint32_t GetMultidropId() override { return m_multidropId; }
    ZRN_DevicePort GetPortZov() override { return m_portZov; }
    ZRN_DevicePort GetPortNtcip() override { return m_portNtcip; }
    ZRN_DevicePort GetPortPelcoD() override { return m_portPelcoD; }
    ZRN_DevicePort GetPortCohu() override { return m_portCohu; }

    // Device name and network identity.
    const std::wstring& GetDeviceName() const { return m_deviceName; }
    std::wstring& EditDeviceName(bool mark) { MarkModified(mark); return m_deviceName; }
    void SetDeviceName(const wchar_t* name);
    int32_t GetIpConfigMode() override { return m_ipConfigMode; }
    int32_t& EditIpConfigMode(bool mark) { MarkModified(mark); return m_ipConfigMode; }
    ZRN_Status SetIpConfigMode(int32_t mode) override {
        m_ipConfigMode = mode;
        SetModified(true);
        return ZRN_STATUS_OK;
    }
    const ZRN_Address& GetAddress() const { return m_address; }
    ZRN_Address& EditAddress(bool mark) { MarkModified(mark); return m_address; }
    ZRN_Status SetAddress(const ZRN_Address& address) override {
        m_address = address;
        SetModified(true);
        return ZRN_STATUS_OK;
    }
    const ZRN_Address& GetNetmask() const { return m_netmask; }
    ZRN_Address& EditNetmask(bool mark) { MarkModified(mark); return m_netmask; }
    void SetNetmask(const ZRN_Address& netmask) { m_netmask = netmask; SetModified(true); }
    const ZRN_Address& GetGateway() const { return m_gateway; }
    ZRN_Address& EditGateway(bool mark) { MarkModified(mark); return m_gateway; }
    void SetGateway(const ZRN_Address& gateway) { m_gateway = gateway; SetModified(true); }

    // Boot-loader texts.
    const std::wstring& GetUbootCommand() const { return m_ubootCommand; }
    std::wstring& EditUbootCommand(bool mark) { MarkModified(mark); return m_ubootCommand; }
    const std::wstring& GetUbootArgsConsole() const { return m_ubootArgsConsole; }
    std::wstring& EditUbootArgsConsole(bool mark) { MarkModified(mark); return m_ubootArgsConsole; }
    const std::wstring& GetUbootArgsNoConsole() const { return m_ubootArgsNoConsole; }
    std::wstring& EditUbootArgsNoConsole(bool mark) { MarkModified(mark); return m_ubootArgsNoConsole; }
    std::wstring& EditUbootArgsDhcpConsole(bool mark) { MarkModified(mark); return m_ubootArgsDhcpConsole; }
    std::wstring& EditUbootArgsDhcpNoConsole(bool mark) { MarkModified(mark); return m_ubootArgsDhcpNoConsole; }

    // Serial settings.
    uint32_t GetMultidropId() const { return m_multidropId; }
    void SetMultidropId(uint32_t id) { m_multidropId = id; SetModified(true); }
    uint32_t GetSerialBaudRate() const { return m_serialBaudRate; }
    uint32_t& EditSerialBaudRate(bool mark) { MarkModified(mark); return m_serialBaudRate; }
    void SetSerialBaudRate(uint32_t rate) { m_serialBaudRate = rate; SetModified(true); }
    int32_t GetSerialProtocol() const { return m_serialProtocol; }
    int32_t& EditSerialProtocol(bool mark) { MarkModified(mark); return m_serialProtocol; }
    void SetSerialProtocol(int32_t protocol) { m_serialProtocol = protocol; SetModified(true); }
    int32_t GetSerialMode() const { return m_serialMode; }
    int32_t& EditSerialMode(bool mark) { MarkModified(mark); return m_serialMode; }
    void SetSerialMode(int32_t mode) { m_serialMode = mode; SetModified(true); }
    bool GetSerialRxTerm() const { return m_serialRxTerm; }
    bool& EditSerialRxTerm(bool mark) { MarkModified(mark); return m_serialRxTerm; }
    void SetSerialRxTerm(bool on) { m_serialRxTerm = on; SetModified(true); }
    bool GetSerialTxTerm() const { return m_serialTxTerm; }
    bool& EditSerialTxTerm(bool mark) { MarkModified(mark); return m_serialTxTerm; }
    void SetSerialTxTerm(bool on) { m_serialTxTerm = on; SetModified(true); }
    bool GetSerialExpectResponse() const { return m_serialExpectResponse; }
    void SetSerialExpectResponse(bool on) { m_serialExpectResponse = on; SetModified(true); }

    // Protocol ports. The four of the camera's interface are answered above.
    ZRN_DevicePort& EditPortZov(bool mark) { MarkModified(mark); return m_portZov; }
    void SetPortZov(const ZRN_DevicePort& port) { m_portZov = port; SetModified(true); }
    ZRN_DevicePort& EditPortNtcip(bool mark) { MarkModified(mark); return m_portNtcip; }
    void SetPortNtcip(const ZRN_DevicePort& port) { m_portNtcip = port; SetModified(true); }
    ZRN_DevicePort& EditPortPelcoD(bool mark) { MarkModified(mark); return m_portPelcoD; }
    void SetPortPelcoD(const ZRN_DevicePort& port) { m_portPelcoD = port; SetModified(true); }
    ZRN_DevicePort& EditPortCohu(bool mark) { MarkModified(mark); return m_portCohu; }
    void SetPortCohu(const ZRN_DevicePort& port) { m_portCohu = port; SetModified(true); }
    ZRN_DevicePort GetPortWeb() const { return m_portWeb; }
    ZRN_DevicePort& EditPortWeb(bool mark) { MarkModified(mark); return m_portWeb; }
    void SetPortWeb(const ZRN_DevicePort& port) { m_portWeb = port; SetModified(true); }
    ZRN_DevicePort GetPortOnvif() const { return m_portOnvif; }
    ZRN_DevicePort& EditPortOnvif(bool mark) { MarkModified(mark); return m_portOnvif; }
    void SetPortOnvif(const ZRN_DevicePort& port) { m_portOnvif = port; SetModified(true); }
    ZRN_DevicePort GetPortWsDiscovery() const { return m_portWsDiscovery; }
    ZRN_DevicePort& EditPortWsDiscovery(bool mark) { MarkModified(mark); return m_portWsDiscovery; }
    void SetPortWsDiscovery(const ZRN_DevicePort& port) { m_portWsDiscovery = port; SetModified(true); }
    ZRN_DevicePort GetPortRtsp() const { return m_portRtsp; }
    ZRN_DevicePort& EditPortRtsp(bool mark) { MarkModified(mark); return m_portRtsp; }
    void SetPortRtsp(const ZRN_DevicePort& port) { m_portRtsp = port; SetModified(true); }
    ZRN_DevicePort GetPortPassThrough() const { return m_portPassThrough; }
    ZRN_DevicePort& EditPortPassThrough(bool mark) { MarkModified(mark); return m_portPassThrough; }
    void SetPortPassThrough(const ZRN_DevicePort& port) { m_portPassThrough = port; SetModified(true); }
    bool GetPassThroughExpectResponse() const { return m_passThroughExpectResponse; }
    bool& EditPassThroughExpectResponse(bool mark) { MarkModified(mark); return m_passThroughExpectResponse; }
    void SetPassThroughExpectResponse(bool on) { m_passThroughExpectResponse = on; SetModified(true); }

    // Transports, "UDP" 0 or "TCP" 1.
    int32_t GetTransportZov() const { return m_transportZov; }
    int32_t& EditTransportZov(bool mark) { MarkModified(mark); return m_transportZov; }
    void SetTransportZov(int32_t t) { m_transportZov = t; SetModified(true); }
    int32_t GetTransportNtcip() const { return m_transportNtcip; }
    int32_t& EditTransportNtcip(bool mark) { MarkModified(mark); return m_transportNtcip; }
    void SetTransportNtcip(int32_t t) { m_transportNtcip = t; SetModified(true); }
    int32_t GetTransportPelcoD() const { return m_transportPelcoD; }
    int32_t& EditTransportPelcoD(bool mark) { MarkModified(mark); return m_transportPelcoD; }
    void SetTransportPelcoD(int32_t t) { m_transportPelcoD = t; SetModified(true); }
    int32_t GetTransportCohu() const { return m_transportCohu; }
    int32_t& EditTransportCohu(bool mark) { MarkModified(mark); return m_transportCohu; }
    void SetTransportCohu(int32_t t) { m_transportCohu = t; SetModified(true); }
    int32_t GetTransportRtsp() const { return m_transportRtsp; }
    int32_t& EditTransportRtsp(bool mark) { MarkModified(mark); return m_transportRtsp; }
    void SetTransportRtsp(int32_t t) { m_transportRtsp = t; SetModified(true); }

    uint32_t GetEthernetMtu() const { return m_ethernetMtu; }
    uint32_t GetEthernetMtu() override { return m_ethernetMtu; }
    void SetEthernetMtu(uint32_t mtu) { m_ethernetMtu = mtu; SetModified(true); }

    // DNS and NTP.
    const std::wstring& GetDnsHostName() const { return m_dnsHostName; }
    void SetDnsHostName(const wchar_t* name) { m_dnsHostName = name ? name : L""; SetModified(true); }
    const std::wstring& GetDnsDomain() const { return m_dnsDomain; }
    void SetDnsDomain(const wchar_t* domain) { m_dnsDomain = domain ? domain : L""; SetModified(true); }
    const TextList& GetDnsSearchDomains() const { return m_dnsSearchDomains; }
    void SetDnsSearchDomains(const TextList& list) { m_dnsSearchDomains = list; SetModified(true); }
    bool GetDnsFromDhcp() const { return m_dnsFromDhcp; }
    void SetDnsFromDhcp(bool on) { m_dnsFromDhcp = on; SetModified(true); }
    const TextList& GetDnsServers() const { return m_dnsServers; }
    void SetDnsServers(const TextList& list) { m_dnsServers = list; SetModified(true); }
    bool GetNtpEnabled() const { return m_ntpEnabled; }
    void SetNtpEnabled(bool on) { m_ntpEnabled = on; SetModified(true); }
    bool GetNtpFromDhcp() const { return m_ntpFromDhcp; }
    void SetNtpFromDhcp(bool on) { m_ntpFromDhcp = on; SetModified(true); }
    const TextList& GetNtpServers() const { return m_ntpServers; }
    void SetNtpServers(const TextList& list) { m_ntpServers = list; SetModified(true); }
    const ScopeList& GetScopes() const { return m_scopes; }

    // The groups. Access control and time zones may be missing after a read of an element
    // without them; Reset gives a new default group.
    ZRN_DevicePropertiesVideo* GetVideo() const { return m_video.get(); }
    ZRN_DevicePropertiesAccessControl* GetAccessControl() const { return m_accessControl.get(); }
    ZRN_DevicePropertiesTimeZones* GetTimeZones() const { return m_timeZones.get(); }
    ZRN_Status ResetAccessControl();
    ZRN_Status ResetTimeZones();

    // ----- What the NTCIP device side reads through the camera's interface: the network and
    // boot-loader values as stored, the first encoder output, the overlay's text objects.
    ZRN_Address GetNetmask() override { return m_netmask; }
    ZRN_Address GetGateway() override { return m_gateway; }
    std::wstring GetUbootCommand() override { return m_ubootCommand; }
    std::wstring GetUbootArgsConsole() override { return m_ubootArgsConsole; }
    std::wstring GetUbootArgsNoConsole() override { return m_ubootArgsNoConsole; }
    bool GetFirstEncoderSummary(ZRN_stEncoderSummary& summary) override;
    ZRN_ITextOverlays* GetTextOverlays() override;

    // ----- The camera's XML through the camera's interface: this record is the "properties"
    // element of the camera element and holds its boot settings.
    bool HasConfigurationRecord() override { return true; }
    ZRN_Status ReadXmlElement(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    ZRN_Status WriteXmlElement(ZRN_XmlWriter& writer, bool withBootTexts) override;
    ZRN_Status SetBootTexts(const std::wstring& command, const std::wstring (&lines)[4]) override;

private:
    ZRN_Status ReadElements(ZRN_XmlReader& reader, ZRN_Token* parent);
    // The "communications" element (DevicePropertiesCommunications.cpp).
    ZRN_Status WriteCommunications(ZRN_XmlWriter& writer) const;
    ZRN_Status ReadCommunications(ZRN_XmlReader& reader);
    void CopyMembers(const ZRN_DeviceProperties& other);

    ZRN_DevicePropertiesTextOverlays m_textOverlays{*this};
    std::atomic<int32_t> m_loaded{0};
    std::wstring m_deviceName;
    int32_t m_ipConfigMode = ZRN_IP_CONFIG_MANUAL;
    ZRN_Address m_address;
    ZRN_Address m_netmask;
    ZRN_Address m_gateway;
    std::wstring m_ubootCommand;
    std::wstring m_ubootArgsConsole;
    std::wstring m_ubootArgsNoConsole;
    std::wstring m_ubootArgsDhcpConsole;
    std::wstring m_ubootArgsDhcpNoConsole;
    uint32_t m_multidropId = 1;
    uint32_t m_serialBaudRate = 0;
    int32_t m_serialProtocol = -1;
    int32_t m_serialMode = ZRN_SERIAL_RS422;
    bool m_serialRxTerm = true;
    bool m_serialTxTerm = true;
    bool m_serialExpectResponse = true;
    ZRN_DevicePort m_portZov{53935, true};
    ZRN_DevicePort m_portNtcip{55000, true};
    ZRN_DevicePort m_portPelcoD{55001, true};
    ZRN_DevicePort m_portCohu{55002, true};
    ZRN_DevicePort m_portWeb{55003, true};
    ZRN_DevicePort m_portOnvif{55003, true};
    ZRN_DevicePort m_portWsDiscovery{3702, true};
    ZRN_DevicePort m_portRtsp{8554, true};
    ZRN_DevicePort m_portPassThrough{55004, false};
    bool m_passThroughExpectResponse = true;
    int32_t m_transportZov = ZRN_TRANSPORT_UDP;
    int32_t m_transportNtcip = ZRN_TRANSPORT_UDP;
    int32_t m_transportPelcoD = ZRN_TRANSPORT_UDP;
    int32_t m_transportCohu = ZRN_TRANSPORT_UDP;
    int32_t m_transportRtsp = ZRN_TRANSPORT_UDP;
    uint32_t m_ethernetMtu = 1500;
    std::wstring m_dnsHostName;
    std::wstring m_dnsDomain;
    TextList m_dnsSearchDomains;
    bool m_dnsFromDhcp = true;
    TextList m_dnsServers;
    bool m_ntpEnabled = false;
    bool m_ntpFromDhcp = true;
    TextList m_ntpServers;
    ScopeList m_scopes;
    std::unique_ptr<ZRN_DevicePropertiesVideo> m_video;
    std::unique_ptr<ZRN_DevicePropertiesAccessControl> m_accessControl;
    std::unique_ptr<ZRN_DevicePropertiesTimeZones> m_timeZones;
};
