/*
 * Connects settings to one section of a profile: each call looks up the profile, checks its
 * arguments and passes the section and key on to the profile. Written values reach the file when
 * Flush is called at the latest.
 */
#include "xml/SettingsSerializer.h"
#include "core/LogSite.h"
#include "platform/os/Profile.h"

ZRN_SOURCE_FILE();

// The null profile is the mark that makes GetProfile ask for the application's profile. A null
// section becomes the empty name, since a string can't be built from null.
ZRN_SettingsSerializer::ZRN_SettingsSerializer(const wchar_t* section)
    : m_section(section ? section : L""), m_profile(nullptr) {}

ZRN_SettingsSerializer::ZRN_SettingsSerializer(const wchar_t* section, ZRN_Profile* profile)
    : m_section(section ? section : L""), m_profile(profile) {}

ZRN_Profile* ZRN_SettingsSerializer::GetProfile() const {
    return m_profile ? m_profile : ZRN_Profile::GetApplicationProfile();
}

ZRN_Status ZRN_SettingsSerializer::GetInt(const wchar_t* key, int32_t& value, int32_t defaultValue) {
    ZRN_Profile* profile = GetProfile();
    if (!profile || !key) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    profile->GetInt(m_section, key, value, defaultValue);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SettingsSerializer::SetInt(const wchar_t* key, int32_t value) {
    ZRN_Profile* profile = GetProfile();
    if (!profile || !key) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    profile->WriteInt(m_section, key, value);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SettingsSerializer::GetString(const wchar_t* key, std::wstring& text, const wchar_t* defaultValue) {
    ZRN_Profile* profile = GetProfile();
    if (!profile || !key) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    profile->GetString(m_section, key, text, defaultValue);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SettingsSerializer::SetString(const wchar_t* key, const std::wstring& text) {
    ZRN_Profile* profile = GetProfile();
    if (!profile || !key) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // Without a zero character find returns npos, and substr then keeps the whole text; "ab\0cd"
    // is stored as "ab".
    profile->WriteString(m_section, key, text.substr(0, text.find(L'\0')));
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SettingsSerializer::Flush() {
    ZRN_Profile* profile = GetProfile();
    if (!profile) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    // The profile's own failure code is returned, so a caller can tell a failed write from a
    // missing profile.
    ZRN_Status st = profile->Flush();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
