/*
 * Moves one text between setting and serializer under the setting's bare name; Load passes the
 * constructor's default along with the request.
 */
#include "xml/SettingString.h"
#include "core/LogSite.h"
#include "xml/SettingsSerializer.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_SettingString::Save(ZRN_SettingsSerializer& serializer) {
    ZRN_Status st = serializer.SetString(m_name.c_str(), m_value);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SettingString::Load(ZRN_SettingsSerializer& serializer) {
    ZRN_Status st = serializer.GetString(m_name.c_str(), m_value, m_default.c_str());
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
