#pragma once
#include <deque>
#include <string>
#include "xml/SettingT.h"

// A list of wide texts kept as name + "Count" (integer) and name + index from 0 (strings).
// With the skip-empty flag, empty elements are not written (their index is used up all the
// same) and empty texts are not loaded.
class ZRN_SettingStringList : public ZRN_SettingT<std::deque<std::wstring>> {
public:
    // A stored count above this is taken as this many: the count comes from a file the user can
    // edit, and a huge one must not make the load run away.
    static constexpr int32_t MAX_COUNT = 1024;

    ZRN_SettingStringList(const wchar_t* name, bool skipEmpty)
        : ZRN_SettingT<std::deque<std::wstring>>(name, {}), m_skipEmpty(skipEmpty) {}

    ZRN_Status Save(ZRN_SettingsSerializer& serializer) override;
    ZRN_Status Load(ZRN_SettingsSerializer& serializer) override;

    bool GetSkipEmpty() const { return m_skipEmpty; }

private:
    bool m_skipEmpty;
};
