/*
 * Pairs a current integer with the default given at construction; Load and Set change only the
 * current one.
 */
#pragma once
#include <cstdint>
#include "xml/Setting.h"

// A signed 32-bit setting kept as one integer under its name.
class ZRN_SettingInt32 : public ZRN_Setting {
public:
    ZRN_SettingInt32(const wchar_t* name, int32_t defaultValue)
        : ZRN_Setting(name), m_value(defaultValue), m_default(defaultValue) {}

    ZRN_Status Save(ZRN_SettingsSerializer& serializer) override;
    ZRN_Status Load(ZRN_SettingsSerializer& serializer) override;

    // A writable reference lets callers change the value in place; the profile sees it only at
    // Save.
    int32_t& Value() { return m_value; }
    int32_t Value() const { return m_value; }
    void Set(int32_t value) { m_value = value; }
    int32_t GetDefault() const { return m_default; }

private:
    int32_t m_value;
    int32_t m_default;
};
