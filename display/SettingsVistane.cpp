/*
 * Builds the program's one settings object on first use and registers its members with the base
 * class.
 */
#include "display/SettingsVistane.h"

ZRN_SettingsVistane& ZRN_SettingsVistane::GetInstance() {
    static ZRN_SettingsVistane instance;
    return instance;
}

ZRN_SettingsVistane::ZRN_SettingsVistane() : ZRN_ProgramSettings(1) {
    // A new setting must be listed here as well as declared, or it is not registered.
    ZRN_Setting* const settings[] = {
        &m_configWndRect,   &m_rtspConnectTimeout, &m_quorrelProtocol,
        &m_quorrelTransport, &m_quorrelPort,       &m_logFlags,
    };
    for (ZRN_Setting* s : settings) AddSetting(s);
    SetSerializer(&m_serializer);
}

ZRN_SettingsVistane::~ZRN_SettingsVistane() = default;
