/*
 * Hands one serializer to a list of settings in turn, and each setting moves its own value to or
 * from the profile. SetSerializer has to come before Load, Save or LoadForBuild. LoadForBuild
 * wraps Load in a comparison of build time-stamps, so that values stored by a different build are
 * dropped before they can be read.
 */
#include "xml/ProgramSettings.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"
#include "platform/os/Profile.h"
#include "xml/Setting.h"
#include "xml/SettingsSerializer.h"

ZRN_SOURCE_FILE();

ZRN_ProgramSettings::ZRN_ProgramSettings(int32_t mainWndMaxDefault)
    : m_mainWnd(L"MainWnd", -1, -1, -1, -1), m_mainWndMax(L"MainWndMax", mainWndMaxDefault) {
    // Registered here, the two window settings come before those a derived class adds.
    AddSetting(&m_mainWnd);
    AddSetting(&m_mainWndMax);
}

ZRN_ProgramSettings::~ZRN_ProgramSettings() = default;

void ZRN_ProgramSettings::AddSetting(ZRN_Setting* setting) {
    // Null is ignored, but duplicates are not detected. The pointer is not owned and must stay
    // valid for as long as the list is walked.
    if (setting) m_settings.push_back(setting);
}

ZRN_Setting* ZRN_ProgramSettings::FindSetting(const std::wstring& name) const {
    // If two settings share a name, the one registered first is found.
    for (ZRN_Setting* s : m_settings)
        if (s->GetName() == name) return s;
    return nullptr;
}

ZRN_Status ZRN_ProgramSettings::Load() {
    if (!m_serializer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    for (ZRN_Setting* s : m_settings) {
        // Settings loaded before a failure keep their new values; nothing is rolled back.
        ZRN_Status st = s->Load(*m_serializer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ProgramSettings::Save() {
    if (!m_serializer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    for (ZRN_Setting* s : m_settings) {
        ZRN_Status st = s->Save(*m_serializer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    // The values are in the profile; its file is written now, in one piece.
    ZRN_Status st = m_serializer->Flush();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ProgramSettings::LoadForBuild(const std::wstring& buildTimestamp) {
    if (!m_serializer) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Profile* profile = m_serializer->GetProfile();
    if (!profile) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Timestamp build;
    // Checked before the profile is touched, so a malformed argument clears nothing.
    if (buildTimestamp.size() != 19 || build.Parse(buildTimestamp, ZRN_Timestamp::ZRN_FORM_LOG) != ZRN_STATUS_OK)
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);

    std::wstring stored;
    profile->GetString(L"", L"SoftwareDate", stored, L"");
    // A missing stamp reads as empty text, so the profile is kept.
    if (stored.size() == 19) {
        ZRN_Timestamp written;
        // Any difference counts, whether the stored build is older or newer.
        if (written.Parse(stored, ZRN_Timestamp::ZRN_FORM_LOG) == ZRN_STATUS_OK && written.Compare(build) != 0) {
            ZRN_LOG(ZRN_LOG_INFO, L"Settings of the build of %s are cleared", stored.c_str());
            profile->DeleteAll();
        }
    }
    ZRN_Status st = Load();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Comes after Load, so a failed load returns without recording this build.
    profile->WriteString(L"", L"SoftwareDate", buildTimestamp);
    st = profile->Flush();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
