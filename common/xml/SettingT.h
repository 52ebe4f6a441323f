#pragma once
#include <utility>
#include "xml/Setting.h"

// A setting with a value of type T and the default that a missing key loads.
template <typename T>
class ZRN_SettingT : public ZRN_Setting {
public:
    ZRN_SettingT(const wchar_t* name, T defaultValue)
        : ZRN_Setting(name), m_value(defaultValue), m_default(std::move(defaultValue)) {}

    T& Value() { return m_value; }
    const T& Value() const { return m_value; }
    void Set(const T& value) { m_value = value; }
    const T& GetDefault() const { return m_default; }

protected:
    T m_value;
    T m_default;
};
