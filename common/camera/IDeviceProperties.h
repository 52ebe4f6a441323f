#pragma once
#include <cstdint>
#include <string>
#include "camera/DevicePort.h"
#include "core/Status.h"

class ZRN_Address;
class ZRN_ITextOverlays;
class ZRN_Token;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// What the camera needs of the configuration model of the maker's cameras: the loaded and
// modified states, the model type, the video outputs, and the device's network identity that
// the properties list reply fills. The configuration model implements it and installs its
// factory at start-up; until then cameras get ZRN_DevicePropertiesPlain, which only keeps these
// values.
class ZRN_IDeviceProperties {
public:
    using Factory = ZRN_IDeviceProperties* (*)();

    // The installed factory's object, or a ZRN_DevicePropertiesPlain. Null only when the
    // allocation failed.
    static ZRN_IDeviceProperties* Create();
    // Installs the factory (null restores the plain one).
    static void SetFactory(Factory factory);

    virtual ~ZRN_IDeviceProperties() = default;

    // Modified state of the properties, or with the flag of any of their groups too.
    virtual bool IsModified(bool includeGroups) = 0;
    virtual void SetModified(bool modified) = 0;
    // Stores the model type in the properties and passes it to their groups.
    virtual void SetModelType(int32_t modelType) = 0;
    // 0 not loaded, 1 loaded by another protocol or the properties get, 3 loaded by the
    // properties list. Not a modification.
    virtual void SetLoaded(int32_t loaded) = 0;
    virtual int32_t GetLoaded() = 0;
    // Whether a video output of the video group is enabled (false without a video group).
    virtual bool IsOutputEnabled(int32_t output) = 0;
    // What overlay texts show of the device: its name, the serial protocol (a link protocol
    // number, -1 not set), the serial baud rate (0 not set), the address, and the RTSP port.
    virtual std::wstring GetDeviceName() = 0;
    virtual int32_t GetSerialProtocol() = 0;
    virtual uint32_t GetSerialBaudRate() = 0;
    virtual ZRN_Address GetAddress() = 0;
    virtual int32_t GetRtspPort() = 0;
    // The device's network identity, edited without marking the properties modified.
    virtual ZRN_Status EditAddress(const ZRN_Address& address) = 0;
    virtual ZRN_Status EditGateway(const ZRN_Address& gateway) = 0;
    virtual ZRN_Status EditNetmask(const ZRN_Address& netmask) = 0;
    virtual ZRN_Status EditDeviceName(const std::wstring& name) = 0;
    // The IPv4 configuration the camera reports: the mode (0 manual, 1 dhcp) and the address;
    // each setter marks the properties modified.
    virtual ZRN_Status SetIpConfigMode(int32_t mode) = 0;
    virtual int32_t GetIpConfigMode() = 0;
    virtual ZRN_Status SetAddress(const ZRN_Address& address) = 0;
    // The device's own id on a multidrop serial link (element "multidropid", default 1).
    virtual uint32_t GetMultidropId() = 0;
    // The ports the device serves its protocols on: the maker's protocol, NTCIP, Pelco-D and
    // Cohu (defaults 53935, 55000, 55001, 55002, all enabled).
    virtual ZRN_DevicePort GetPortZov() = 0;
    virtual ZRN_DevicePort GetPortNtcip() = 0;
    virtual ZRN_DevicePort GetPortPelcoD() = 0;
    virtual ZRN_DevicePort GetPortCohu() = 0;
    // The device's Ethernet MTU in bytes (1500 unless configured); file transfers size their
    // chunks by it.
    virtual uint32_t GetEthernetMtu() = 0;

    // ----- What the NTCIP device side reads of the configuration (its set identifier) and the
    // camera's text overlays. The plain properties answer empty texts and have no video group.
    // The first encoder output of the video group, as the set identifier folds it in.
    struct ZRN_stEncoderSummary {
        int32_t resolution = 0;
        int32_t frameRateNumerator = 0;
        int32_t frameRateDenominator = 0;
        int32_t bitRate = 0;
        int32_t bitRateMode = 0;
        int32_t idrInterval = 0;
    };
    virtual ZRN_Address GetNetmask();
    virtual ZRN_Address GetGateway();
    // The boot loader's texts "ubootcommand", "ubootargsconsole" and "ubootargsnoconsole".
    virtual std::wstring GetUbootCommand() { return std::wstring(); }
    virtual std::wstring GetUbootArgsConsole() { return std::wstring(); }
    virtual std::wstring GetUbootArgsNoConsole() { return std::wstring(); }
    // False without a video group or without an encoder output.
    virtual bool GetFirstEncoderSummary(ZRN_stEncoderSummary& summary) {
        summary = ZRN_stEncoderSummary();
        return false;
    }
    // The text objects of the video group's overlay; null without a video group or overlay.
    virtual ZRN_ITextOverlays* GetTextOverlays() { return nullptr; }

    // ----- The "properties" element of the camera's XML and the boot settings rebuilt before it
    // is written. Only the maker's configuration record has them; the plain properties do not
    // (each of these logs and answers 201 there).
    virtual bool HasConfigurationRecord() { return false; }
    // Reads the element whose start tag the parent token has just read, up to its end tag, then
    // sizes the overlay's coordinate space for video output 0.
    virtual ZRN_Status ReadXmlElement(ZRN_XmlReader& reader, ZRN_Token* parent);
    // Writes the element, with the boot settings or without them.
    virtual ZRN_Status WriteXmlElement(ZRN_XmlWriter& writer, bool withBootTexts);
    // Stores the boot command and the kernel command lines (console, no console, DHCP with console,
    // DHCP without), marking the properties modified.
    virtual ZRN_Status SetBootTexts(const std::wstring& command, const std::wstring (&lines)[4]);
};
