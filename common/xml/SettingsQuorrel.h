#pragma once
#include "xml/ProgramSettings.h"
#include "xml/SettingInt32.h"
#include "xml/SettingString.h"
#include "xml/SettingStringList.h"
#include "xml/SettingsSerializer.h"

// The controller's program settings, section "Settings" of its application profile. The members
// are registered in declaration order (after MainWnd and MainWndMax of the base), which is the
// order of loading and saving. Values are read and changed in place between load and save.
class ZRN_SettingsQuorrel : public ZRN_ProgramSettings {
public:
    // The one object, built with its defaults on the first call.
    static ZRN_SettingsQuorrel& GetInstance();

    ZRN_SettingsQuorrel();
    ~ZRN_SettingsQuorrel() override;

    ZRN_SettingString m_defaultCommLink{L"DefaultCommLink"};
    ZRN_SettingInt32 m_defaultBaudRate{L"DefaultBaudRate", -1};
    ZRN_SettingInt32 m_defaultByteSize{L"DefaultByteSize", 8};
    ZRN_SettingInt32 m_defaultParity{L"DefaultParity", 0};
    ZRN_SettingInt32 m_defaultStopBits{L"DefaultStopBits", 1};
    ZRN_SettingInt32 m_twoWire{L"TwoWire", 0};
    ZRN_SettingInt32 m_defaultTimeout{L"DefaultTimeout", 0};
    ZRN_SettingString m_defaultAddress{L"DefaultAddress"};
    ZRN_SettingInt32 m_defaultProtocolBase{L"DefaultProtocolBase", 1};
    ZRN_SettingInt32 m_transport{L"Transport", 0};
    // Log category mask, bit n for category n.
    ZRN_SettingInt32 m_logFlags{L"LogFlags", 0x1FEFF};
    ZRN_SettingInt32 m_logShowFileLine{L"LogShowFileLine", 0};
    ZRN_SettingInt32 m_logEnableDiagnosticLog{L"LogEnableDiagnosticLog", 0};
    ZRN_SettingString m_defaultBootloaderImage{L"DefaultBootloaderImage"};
    ZRN_SettingString m_defaultApplicationImage{L"DefaultApplicationImage"};
    ZRN_SettingString m_defaultMainboardAppImage{L"DefaultMainboardAppImage"};
    ZRN_SettingString m_defaultApplicationImageBRENN{L"DefaultApplicationImageBRENN"};
    ZRN_SettingString m_defaultKernelImage{L"DefaultKernelImage"};
    ZRN_SettingString m_lastInstallFolder{L"LastInstallFolder"};
    ZRN_SettingString m_layoutFile{L"LayoutFile"};
    ZRN_SettingInt32 m_showDefaultUISelector{L"ShowDefaultUISelector", 1};
    ZRN_SettingInt32 m_deviceTest{L"DeviceTest", 0};
    ZRN_SettingString m_learnLink{L"LearnLink"};
    ZRN_SettingInt32 m_learnProtocol{L"LearnProtocol", -1};
    ZRN_SettingInt32 m_lastIPUseDHCP{L"LastIPUseDHCP", 0};
    ZRN_SettingString m_lastIPAddress{L"LastIPAddress"};
    ZRN_SettingString m_lastIPNetMask{L"LastIPNetMask"};
    ZRN_SettingString m_lastIPGateway{L"LastIPGateway"};
    ZRN_SettingInt32 m_lastEthernetMTU{L"LastEthernetMTU", 1500};
    ZRN_SettingInt32 m_streamOverTCP{L"StreamOverTCP", 0};
    ZRN_SettingInt32 m_videoGrid{L"VideoGrid", 0};
    ZRN_SettingInt32 m_videoGridBorder{L"VideoGridBorder", 1};
    ZRN_SettingInt32 m_videoGridCX{L"VideoGridCX", 5};
    ZRN_SettingInt32 m_videoGridCY{L"VideoGridCY", 5};
    ZRN_SettingInt32 m_videoGridActionSafeCX{L"VideoGridActionSafeCX", 5};
    ZRN_SettingInt32 m_videoGridActionSafeCY{L"VideoGridActionSafeCY", 5};
    ZRN_SettingInt32 m_videoGridTitleSafeCX{L"VideoGridTitleSafeCX", 10};
    ZRN_SettingInt32 m_videoGridTitleSafeCY{L"VideoGridTitleSafeCY", 10};
    ZRN_SettingInt32 m_videoShowStats{L"VideoShowStats", 0};
    ZRN_SettingInt32 m_videoLowPower{L"VideoLowPower", 0};
    // Recently used devices; empty entries are skipped.
    ZRN_SettingStringList m_recentDevice{L"RecentDevice", true};
    // The SNMP community of NTCIP requests (a secret: never logged).
    ZRN_SettingString m_ntcipCommunity{L"NtcipCommunity", L"kobalt"};
    // Enabled device-side links, one entry text each (see ZRN_DeviceSideFeed::ParseEntry); none
    // by default, so nothing listens until the user enables one.
    ZRN_SettingStringList m_deviceSide{L"DeviceSide", true};
    // The files of the serial installs: the user boot loader image that the serial boot loads
    // into a camera's processor, and the remote unit's firmware. No dialog picks them.
    ZRN_SettingString m_serialBootImage{L"SerialBootImage"};
    ZRN_SettingString m_ravikFirmwareImage{L"RavikFirmwareImage"};
    // Developer mode: Ctrl+Alt+D opens the developer dialog only while it is on (off by default;
    // a convenience, not a protection). The word that unlocks its console commands and register
    // writes: empty by default, which keeps them locked; never logged.
    ZRN_SettingInt32 m_developerMode{L"DeveloperMode", 0};
    ZRN_SettingString m_developerUnlockWord{L"DeveloperUnlockWord"};
    // The device paths of the serial links that stored files name "COMn", one "COMn=/dev/..."
    // entry each (see ZRN_SerialLinkNames); none by default.
    ZRN_SettingStringList m_serialLinks{L"SerialLinks", true};

private:
    ZRN_SettingsSerializer m_serializer{L"Settings"};
};
