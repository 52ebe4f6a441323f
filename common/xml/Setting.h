#pragma once
#include <string>
#include "core/Status.h"

class ZRN_SettingsSerializer;

// One named program setting kept in a section of the application profile. The name is the key
// (or the key prefix) of its values in the profile.
class ZRN_Setting {
public:
    explicit ZRN_Setting(const wchar_t* name) : m_name(name ? name : L"") {}
    virtual ~ZRN_Setting() = default;
    ZRN_Setting(const ZRN_Setting&) = delete;
    ZRN_Setting& operator=(const ZRN_Setting&) = delete;

    virtual ZRN_Status Save(ZRN_SettingsSerializer& serializer) = 0;
    virtual ZRN_Status Load(ZRN_SettingsSerializer& serializer) = 0;

    const std::wstring& GetName() const { return m_name; }

protected:
    std::wstring m_name;
};
