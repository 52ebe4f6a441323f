/*
 * Keeps a current rectangle beside the default given at construction, where both start out equal.
 */
#pragma once
#include <cstdint>
#include "xml/Setting.h"

// A rectangle setting kept as four integers: name + "Left", "Top", "Right" and "Bottom".
class ZRN_SettingRect : public ZRN_Setting {
public:
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        // Exact comparison of all four sides, with no reordering of swapped edges.
        bool operator==(const Rect& o) const {
            return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
        }
    };

    // The sides are taken as given, with no check of order or sign, so (-1, -1, -1, -1) can serve
    // as a marker.
    ZRN_SettingRect(const wchar_t* name, int32_t left, int32_t top, int32_t right, int32_t bottom)
        : ZRN_Setting(name), m_value{left, top, right, bottom}, m_default{left, top, right, bottom} {}

    ZRN_Status Save(ZRN_SettingsSerializer& serializer) override;
    ZRN_Status Load(ZRN_SettingsSerializer& serializer) override;

    Rect& Value() { return m_value; }
    const Rect& Value() const { return m_value; }
    void Set(const Rect& value) { m_value = value; }
    const Rect& GetDefault() const { return m_default; }

private:
    Rect m_value;
    Rect m_default;
};
