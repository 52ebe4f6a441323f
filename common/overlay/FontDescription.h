#pragma once
#include <cstdint>
#include <string>

// What a bitmap font is made from: a face name, a height in the sense of a LOGFONT height
// (negative: the character height in pixels; positive: the cell height, internal leading
// included), a weight (400 normal, 700 bold), an italic flag and whether glyphs are drawn without
// antialiasing. The font dialog converts it to and from the toolkit's font.
class ZRN_FontDescription {
public:
    ZRN_FontDescription() = default;
    ZRN_FontDescription(const std::wstring& faceName, int32_t height, int32_t weight = 400, bool italic = false)
        : m_faceName(faceName), m_height(height), m_weight(weight), m_italic(italic) {}

    bool operator==(const ZRN_FontDescription& o) const {
        return m_faceName == o.m_faceName && m_height == o.m_height && m_weight == o.m_weight &&
               m_italic == o.m_italic && m_nonAntialiased == o.m_nonAntialiased;
    }

    std::wstring m_faceName;
    int32_t m_height = 0;
    int32_t m_weight = 400;
    bool m_italic = false;
    bool m_nonAntialiased = true;
};
