#pragma once
#include <string>
#include "xml/SettingT.h"

// A wide-text setting kept as one string under its name.
class ZRN_SettingString : public ZRN_SettingT<std::wstring> {
public:
    // A null default is the empty text.
    explicit ZRN_SettingString(const wchar_t* name, const wchar_t* defaultValue = nullptr)
        : ZRN_SettingT<std::wstring>(name, defaultValue ? defaultValue : L"") {}

    ZRN_Status Save(ZRN_SettingsSerializer& serializer) override;
    ZRN_Status Load(ZRN_SettingsSerializer& serializer) override;
};
