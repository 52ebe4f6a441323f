#pragma once
#include <cstdint>

// A colour in one 32-bit word: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31 (255 opaque,
// 0 fully transparent). The low three bytes are laid out as a GDI RGB value. 0 is transparent
// black.
class ZRN_Color {
public:
    // The colours of the colour menus.
    enum ZRN_eNamedColor : int32_t {
        ZRN_COLOR_UNNAMED = 0,  // opaque white without a menu entry
        ZRN_COLOR_BLUE = 1,
        ZRN_COLOR_GREEN = 2,
        ZRN_COLOR_CYAN = 3,
        ZRN_COLOR_RED = 4,
        ZRN_COLOR_MAGENTA = 5,
        ZRN_COLOR_BROWN = 6,
        ZRN_COLOR_WHITE = 7,  // a slightly grey white
        ZRN_COLOR_GREY = 8,
        ZRN_COLOR_LIGHT_BLUE = 9,
        ZRN_COLOR_LIGHT_GREEN = 10,
        ZRN_COLOR_LIGHT_CYAN = 11,
        ZRN_COLOR_LIGHT_RED = 12,
        ZRN_COLOR_LIGHT_MAGENTA = 13,
        ZRN_COLOR_YELLOW = 14,
        ZRN_COLOR_BRIGHT_WHITE = 15,
        ZRN_COLOR_BLACK = 16,
        ZRN_COLOR_TRANSPARENT = 17,
        ZRN_COLOR_NAMED_COUNT = 18,
    };

    ZRN_Color() = default;
    ZRN_Color(uint32_t value) : m_value(value) {}
    // A GDI RGB value (low 24 bits) with an alpha.
    ZRN_Color(uint32_t rgb, uint32_t alpha) : m_value((rgb & 0xFFFFFFu) | ((alpha & 0xFFu) << 24)) {}
    // Each channel cut to 8 bits.
    ZRN_Color(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
        : m_value((red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16) | ((alpha & 0xFFu) << 24)) {}
    // The table colour of the index; an index outside 0-17 gives 0.
    ZRN_Color(ZRN_eNamedColor index);
    // The named colour's red, green and blue with the alpha given.
    ZRN_Color(ZRN_eNamedColor index, uint32_t alpha);

    // Becomes the GDI RGB value (low 24 bits) with alpha 255.
    ZRN_Color& FromRgb(uint32_t rgb);
    uint32_t GetRgb() const { return m_value & 0xFFFFFFu; }
    void SetAlpha(uint32_t alpha) { m_value = (m_value & 0xFFFFFFu) | ((alpha & 0xFFu) << 24); }

    uint32_t GetValue() const { return m_value; }
    uint32_t GetRed() const { return m_value & 0xFFu; }
    uint32_t GetGreen() const { return (m_value >> 8) & 0xFFu; }
    uint32_t GetBlue() const { return (m_value >> 16) & 0xFFu; }
    uint32_t GetAlpha() const { return m_value >> 24; }

    bool operator==(const ZRN_Color& other) const { return m_value == other.m_value; }
    bool operator!=(const ZRN_Color& other) const { return m_value != other.m_value; }

    // The first index 1-17 whose table colour equals this one exactly, else 0.
    int32_t GetNamedIndex() const;
    // The menu text of a named colour ("" for index 0, null outside 0-17).
    static const wchar_t* GetNamedColorName(int32_t index);

    // Per channel, the integer part of t x other + (1 - t) x this (t = 0 gives this colour,
    // t = 1 the other); results outside 0-255 are held at the nearer end.
    ZRN_Color Blend(const ZRN_Color& other, float t) const;
    // Per channel (alpha included) channel x numerator / denominator, held at 255. A denominator
    // of 0 gives the colour unchanged.
    ZRN_Color Scale(uint32_t numerator, uint32_t denominator) const;
    void Scale(ZRN_Color& out, uint32_t numerator, uint32_t denominator) const { out = Scale(numerator, denominator); }

private:
    uint32_t m_value = 0;
};
