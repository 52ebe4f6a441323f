#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "core/Color.h"
#include "core/Size.h"
#include "core/Status.h"
#include "overlay/Bitmap.h"

class ZRN_FontDescription;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// A bitmap font of overlay texts: for each printable ASCII character (32 " " to 126 "~") a small
// glyph whose pixels are of three kinds, foreground (atlas index 0), background (1) and a
// one-pixel outline (2), with the metrics to place it. Every glyph's pixels lie in one 8-bit
// palettized atlas, one block after the other in character order. Drawing maps the three kinds to
// the fore, back and border colours. A font is rasterised once from a face (without
// antialiasing) and from then on travels as XML, so what is previewed is what a configuration
// carries.
class ZRN_Font {
public:
    // One glyph; pixels point into the atlas (bitmapWidth x bitmapHeight bytes, row by row).
    struct ZRN_Glyph {
        uint8_t value = 0;
        int32_t bitmapOffsetX = 0;    // left of the glyph box within the character cell
        int32_t bitmapOffsetY = 0;    // top of the glyph box within the cell
        int32_t bitmapWidth = 0;      // box width, outline margin included
        int32_t bitmapHeight = 0;     // box height, outline margin included
        int32_t characterWidth = 0;   // advance to the next character
        int32_t characterHeight = 0;  // cell height
        uint8_t* pixels = nullptr;
    };

    // A text to draw: previousText is what the target already shows at the same place (null for
    // none), so that an unchanged leading run is skipped. x and y are the start in target pixels;
    // on return x is the position after the last character drawn or skipped. Both sizes given and
    // different scale the glyphs by target / source. Null colours draw white, black and black.
    struct DrawRequest {
        const char* text = nullptr;
        const char* previousText = nullptr;
        int32_t x = 0;
        int32_t y = 0;
        const ZRN_Size* sourceSize = nullptr;
        const ZRN_Size* targetSize = nullptr;
        const ZRN_Color* foreColor = nullptr;
        const ZRN_Color* backColor = nullptr;
        const ZRN_Color* borderColor = nullptr;
    };

    // The atlas palette indexes.
    enum : uint8_t {
        ZRN_GLYPH_FOREGROUND = 0,
        ZRN_GLYPH_BACKGROUND = 1,
        ZRN_GLYPH_OUTLINE = 2,
    };
    static constexpr int kFirstCharacter = 32;
    static constexpr int kLastCharacter = 126;

    ZRN_Font();
    ~ZRN_Font();
    // Copies name, size, flags, every glyph and the atlas; failures are logged and stop the copy.
    ZRN_Font(const ZRN_Font& other);
    ZRN_Font& operator=(const ZRN_Font& other);

    // Replaces the contents by a rasterisation of the described font. The face is loaded from its
    // file (the sans-serif, serif and monospaced families of the pinned metric-compatible faces;
    // any other name gets the sans-serif one) at 96 DPI, so every machine makes the same glyphs;
    // the font takes the name of the face really used.
    ZRN_Status CreateFromGdiFont(const ZRN_FontDescription& font);
    // The description this font is made from: name, height, weight 700 or 400, italic, no
    // antialiasing.
    ZRN_Status CreateGdiFont(ZRN_FontDescription& font) const;

    // Width (sum of advances of the characters with a glyph) and height (line height) of a text,
    // scaled by target / source when both sizes are given and differ. A null text measures 0 x 0.
    void MeasureText(ZRN_Size& out, const char* text, const ZRN_Size* sourceSize, const ZRN_Size* targetSize) const;
    // The same after converting to ASCII ("?" for other characters).
    void MeasureText(ZRN_Size& out, const wchar_t* text, const ZRN_Size* sourceSize, const ZRN_Size* targetSize) const;
    // Draws an ASCII text cell by cell; a glyph that would pass the target's right edge stops the
    // drawing.
    ZRN_Status DrawText(ZRN_Image& target, DrawRequest& request) const;
    // "name; N px", then "; bold" and "; italic" as they apply.
    ZRN_Status GetDescription(std::wstring& out) const;

    // The rest of a "font" element (its start tag already read), up to its end tag.
    ZRN_Status Read(ZRN_XmlReader& reader);
    // The whole "font" element, glyphs in the compressed form and the atlas at two bits a pixel.
    ZRN_Status Write(ZRN_XmlWriter& writer) const;

    const std::wstring& GetName() const { return m_name; }
    int32_t GetPointSize() const { return m_pointSize; }
    bool IsBold() const { return m_bold; }
    bool IsItalic() const { return m_italic; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    const ZRN_Bitmap& GetAtlas() const { return m_atlas; }
    // The glyph of a character code, null where the font has none.
    const ZRN_Glyph* GetGlyph(uint8_t code) const { return m_glyphs[code].get(); }
    int32_t GetGlyphCount() const;

private:
    // Every glyph deleted, 256 empty entries.
    void ClearGlyphs();
    // Points the glyphs of characters 32 to 126 into the atlas in order; ZRN_STATUS_FILE_INVALID_FORMAT
    // when their boxes need more pixels than the atlas holds.
    ZRN_Status AssignPixels();
    // Makes the atlas of a size with the fixed three-entry palette.
    ZRN_Status CreateAtlas(int32_t width, int32_t height);
    ZRN_Status DrawScaled(ZRN_Image& target, DrawRequest& request, double sx, double sy) const;

    std::wstring m_name;
    int32_t m_pointSize = 0;
    bool m_bold = false;
    bool m_italic = false;
    int32_t m_lineHeight = 0;
    ZRN_Bitmap m_atlas;
    std::vector<std::unique_ptr<ZRN_Glyph>> m_glyphs;
};
