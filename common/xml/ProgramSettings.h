#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/Status.h"
#include "xml/SettingInt32.h"
#include "xml/SettingRect.h"

class ZRN_Setting;
class ZRN_SettingsSerializer;

// A program's named settings, loaded once at start-up and saved once at exit through a
// serializer. The settings are members of the derived object; the list only points to them, in
// registration order, which is the order of loading and saving.
class ZRN_ProgramSettings {
public:
    explicit ZRN_ProgramSettings(int32_t mainWndMaxDefault);
    virtual ~ZRN_ProgramSettings();
    ZRN_ProgramSettings(const ZRN_ProgramSettings&) = delete;
    ZRN_ProgramSettings& operator=(const ZRN_ProgramSettings&) = delete;

    // Every setting in registration order; the first failure ends the walk. Without a
    // serializer: ZRN_STATUS_INVALID_CALL, nothing changed. Save then writes the profile's file.
    virtual ZRN_Status Load();
    virtual ZRN_Status Save();

    // Start-up with the program's build time-stamp ("yyyy/mm/dd hh:mm:ss"): when the profile's
    // value "SoftwareDate" holds a valid 19-character time-stamp that differs from it, the whole
    // profile is deleted first (it was written by another build); then Load; then "SoftwareDate"
    // becomes the build time-stamp and the profile is written.
    ZRN_Status LoadForBuild(const std::wstring& buildTimestamp);

    void AddSetting(ZRN_Setting* setting);
    void SetSerializer(ZRN_SettingsSerializer* serializer) { m_serializer = serializer; }
    ZRN_SettingsSerializer* GetSerializer() const { return m_serializer; }

    size_t GetSettingCount() const { return m_settings.size(); }
    ZRN_Setting* GetSetting(size_t index) const { return index < m_settings.size() ? m_settings[index] : nullptr; }
    // The setting of a name; null when none has it.
    ZRN_Setting* FindSetting(const std::wstring& name) const;

    // The main window's rectangle ((-1, -1, -1, -1): none saved) and whether it is maximised.
    ZRN_SettingRect m_mainWnd;
    ZRN_SettingInt32 m_mainWndMax;

private:
    std::vector<ZRN_Setting*> m_settings;
    ZRN_SettingsSerializer* m_serializer = nullptr;
};
