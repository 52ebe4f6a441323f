/*
 * Stores a rectangle as four separate integers whose keys are the setting's name plus a side, so
 * "MainWnd" gives "MainWndLeft" through "MainWndBottom". Save and Load use the same suffixes,
 * which must stay in step.
 */
#include "xml/SettingRect.h"
#include "core/LogSite.h"
#include "xml/SettingsSerializer.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_SettingRect::Save(ZRN_SettingsSerializer& serializer) {
    // The first failure ends the sequence, so the sides already passed on stay with the
    // serializer.
    ZRN_Status st = serializer.SetInt((m_name + L"Left").c_str(), m_value.left);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = serializer.SetInt((m_name + L"Top").c_str(), m_value.top);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = serializer.SetInt((m_name + L"Right").c_str(), m_value.right);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = serializer.SetInt((m_name + L"Bottom").c_str(), m_value.bottom);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SettingRect::Load(ZRN_SettingsSerializer& serializer) {
    // Each side has its own default and is read straight into the value; a later failure leaves
    // the earlier sides changed.
    ZRN_Status st = serializer.GetInt((m_name + L"Left").c_str(), m_value.left, m_default.left);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = serializer.GetInt((m_name + L"Top").c_str(), m_value.top, m_default.top);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = serializer.GetInt((m_name + L"Right").c_str(), m_value.right, m_default.right);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = serializer.GetInt((m_name + L"Bottom").c_str(), m_value.bottom, m_default.bottom);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
