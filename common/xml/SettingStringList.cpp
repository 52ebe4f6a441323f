/*
 * Stores a list as a count plus one numbered string per element, and rebuilds it by walking the
 * indexes below that count.
 */
#include "xml/SettingStringList.h"
#include "core/LogSite.h"
#include "xml/SettingsSerializer.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_SettingStringList::Save(ZRN_SettingsSerializer& serializer) {
    // The full size, skipped elements included: with the flag set, "a", "", "b" gives count 3 and
    // texts at 0 and 2, so loading still reaches index 2.
    ZRN_Status st = serializer.SetInt((m_name + L"Count").c_str(), static_cast<int32_t>(m_value.size()));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    for (size_t i = 0; i < m_value.size(); ++i) {
        if (m_skipEmpty && m_value[i].empty()) continue;
        st = serializer.SetString((m_name + std::to_wstring(i)).c_str(), m_value[i]);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_SettingStringList::Load(ZRN_SettingsSerializer& serializer) {
    // Cleared first, so a failure leaves the list empty or partly filled.
    m_value.clear();
    int32_t count = 0;
    ZRN_Status st = serializer.GetInt((m_name + L"Count").c_str(), count, 0);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (count > MAX_COUNT) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Setting %s holds a count of %d; only the first %d texts are read", m_name.c_str(),
                count, MAX_COUNT);
        count = MAX_COUNT;
    }
    // A zero or negative count runs no pass and gives an empty list.
    for (int32_t i = 0; i < count; ++i) {
        std::wstring text;
        st = serializer.GetString((m_name + std::to_wstring(i)).c_str(), text, L"");
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (m_skipEmpty && text.empty()) continue;
        m_value.push_back(std::move(text));
    }
    return ZRN_STATUS_OK;
}
