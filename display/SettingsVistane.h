#pragma once
#include "xml/ProgramSettings.h"
#include "xml/SettingInt32.h"
#include "xml/SettingRect.h"
#include "xml/SettingsSerializer.h"

// The display program's settings, section "Settings" of its application profile. The members are
// registered in declaration order (after MainWnd and MainWndMax of the base), which is the order
// of loading and saving.
class ZRN_SettingsVistane : public ZRN_ProgramSettings {
public:
    // The one object, built with its defaults on the first call.
    static ZRN_SettingsVistane& GetInstance();

    ZRN_SettingsVistane();
    ~ZRN_SettingsVistane() override;

    // The last normal-position rectangle of the configuration dialog.
    ZRN_SettingRect m_configWndRect{L"ConfigWndRect", -1, -1, -1, -1};
    // Connect time-out of every RTSP source, in seconds.
    ZRN_SettingInt32 m_rtspConnectTimeout{L"RTSPConnectTimeout", 5};
    // What the controller is started with.
    ZRN_SettingInt32 m_quorrelProtocol{L"QuorrelProtocol", 4};
    ZRN_SettingInt32 m_quorrelTransport{L"QuorrelTransport", 0};
    ZRN_SettingInt32 m_quorrelPort{L"QuorrelPort", 55000};
    // Log category mask, bit n for category n; non-zero also writes the log file.
    ZRN_SettingInt32 m_logFlags{L"LogFlags", 0};

private:
    ZRN_SettingsSerializer m_serializer{L"Settings"};
};
