/*
 * Builds the settings object by registering its members with the base class and handing it the
 * serializer through which their values are read from and written to the profile.
 */
#include "xml/SettingsQuorrel.h"

ZRN_SettingsQuorrel& ZRN_SettingsQuorrel::GetInstance() {
    // A function-local static is built on the first call, and the language makes concurrent first
    // calls wait until that construction has finished.
    static ZRN_SettingsQuorrel instance;
    return instance;
}

ZRN_SettingsQuorrel::ZRN_SettingsQuorrel() : ZRN_ProgramSettings(1) {
    // The members are complete before this body runs, so their addresses may be taken here. A new
    // member has to be listed at its place in the declaration order.
    ZRN_Setting* const settings[] = {
        &m_defaultCommLink,        &m_defaultBaudRate,         &m_defaultByteSize,
        &m_defaultParity,          &m_defaultStopBits,         &m_twoWire,
        &m_defaultTimeout,         &m_defaultAddress,          &m_defaultProtocolBase,
        &m_transport,              &m_logFlags,                &m_logShowFileLine,
        &m_logEnableDiagnosticLog, &m_defaultBootloaderImage,  &m_defaultApplicationImage,
        &m_defaultMainboardAppImage, &m_defaultApplicationImageBRENN, &m_defaultKernelImage,
        &m_lastInstallFolder,      &m_layoutFile,              &m_showDefaultUISelector,
        &m_deviceTest,             &m_learnLink,               &m_learnProtocol,
        &m_lastIPUseDHCP,          &m_lastIPAddress,           &m_lastIPNetMask,
        &m_lastIPGateway,          &m_lastEthernetMTU,         &m_streamOverTCP,
        &m_videoGrid,              &m_videoGridBorder,         &m_videoGridCX,
        &m_videoGridCY,            &m_videoGridActionSafeCX,   &m_videoGridActionSafeCY,
        &m_videoGridTitleSafeCX,   &m_videoGridTitleSafeCY,    &m_videoShowStats,
        &m_videoLowPower,          &m_recentDevice,            &m_ntcipCommunity,
        &m_deviceSide,
        &m_serialBootImage,        &m_ravikFirmwareImage,
        &m_developerMode,          &m_developerUnlockWord,
        &m_serialLinks,
    };
    for (ZRN_Setting* s : settings) AddSetting(s);
    // The serializer is itself a member, so the pointer lasts as long as this object's members.
    SetSerializer(&m_serializer);
}

ZRN_SettingsQuorrel::~ZRN_SettingsQuorrel() = default;
