/*
 * Moves one integer between setting and serializer under the setting's bare name; Load passes the
 * constructor's default along with the request.
 */
#include "xml/SettingInt32.h"
#include "core/LogSite.h"
#include "xml/SettingsSerializer.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_SettingInt32::Save(ZRN_SettingsSerializer& serializer) {
    ZRN_Status st = serializer.SetInt(m_name.c_str(), m_value);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SettingInt32::Load(ZRN_SettingsSerializer& serializer) {
    ZRN_Status st = serializer.GetInt(m_name.c_str(), m_value, m_default);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
