#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

class ZRN_Profile;

// Reads and writes the values of one section of a profile for the settings. Bound to the
// application's profile (ZRN_Profile::GetApplicationProfile, looked up at each call, since the
// application chooses its profile after its settings object exists) or to a given profile.
class ZRN_SettingsSerializer {
public:
    explicit ZRN_SettingsSerializer(const wchar_t* section);
    ZRN_SettingsSerializer(const wchar_t* section, ZRN_Profile* profile);
    ZRN_SettingsSerializer(const ZRN_SettingsSerializer&) = delete;
    ZRN_SettingsSerializer& operator=(const ZRN_SettingsSerializer&) = delete;

    // The stored value of the key, or the default when there is none (a null default string is
    // the empty text). Without a profile: ZRN_STATUS_INVALID_CALL, the value unchanged.
    ZRN_Status GetInt(const wchar_t* key, int32_t& value, int32_t defaultValue);
    ZRN_Status SetInt(const wchar_t* key, int32_t value);
    ZRN_Status GetString(const wchar_t* key, std::wstring& text, const wchar_t* defaultValue);
    // A text is stored up to its first zero character, as a profile string holds it.
    ZRN_Status SetString(const wchar_t* key, const std::wstring& text);

    // Writes the profile's pending changes to its file.
    ZRN_Status Flush();

    const std::wstring& GetSection() const { return m_section; }
    // The bound profile, or the application's; null when there is none.
    ZRN_Profile* GetProfile() const;

private:
    std::wstring m_section;
    ZRN_Profile* m_profile;
};
