// The "font" element: name, size and flags, one "chr" per glyph (the full "character" form is
// read too), and the atlas as a "bitmap" at two bits a pixel.
#include <new>
#include "core/LogSite.h"
#include "overlay/Font.h"
#include "xml/TokenFont.h"
#include "xml/TokenFontCharacter.h"
#include "xml/TokenFontCharacterCompressed.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the font token table.
enum : int32_t {
    ID_FONT = 0,
    ID_NAME = 1,
    ID_POINTSIZE = 2,
    ID_BOLD = 3,
    ID_ITALIC = 4,
    ID_LINEHEIGHT = 5,
    ID_CHARACTER = 6,
    ID_CHR = 7,
    ID_BITMAP = 8,
};

// Rows of both glyph tables ("character" with its child elements, "chr" with its attributes):
// the element itself, then the seven fields in the order of the glyph record.
enum : int32_t {
    ID_GLYPH = 0,
    ID_VALUE = 1,
    ID_FIELD_COUNT = 7,
};

// The seven fields as read, in row order: value, offsets, box size, cell size.
struct GlyphFields {
    int32_t v[ID_FIELD_COUNT] = {0, 0, 0, 0, 0, 0, 0};
};

// A glyph of a printable character whose sizes are no larger than an image can be.
ZRN_Status MakeGlyph(const GlyphFields& f, ZRN_Font::ZRN_Glyph& glyph) {
    if (f.v[0] < ZRN_Font::kFirstCharacter || f.v[0] > ZRN_Font::kLastCharacter) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Font - Glyph of character %d", f.v[0]);
        return ZRN_STATUS_FILE_INVALID_FORMAT;
    }
    for (int i = 1; i < ID_FIELD_COUNT; ++i) {
        // Offsets (1, 2) and sizes (3 to 6) alike: a glyph lies inside its cell.
        if (f.v[i] < 0 || f.v[i] > ZRN_Image::kMaxFileDimension) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Font - Glyph of character %d with a field of %d", f.v[0], f.v[i]);
            return ZRN_STATUS_FILE_INVALID_FORMAT;
        }
    }
    glyph.value = static_cast<uint8_t>(f.v[0]);
    glyph.bitmapOffsetX = f.v[1];
    glyph.bitmapOffsetY = f.v[2];
    glyph.bitmapWidth = f.v[3];
    glyph.bitmapHeight = f.v[4];
    glyph.characterWidth = f.v[5];
    glyph.characterHeight = f.v[6];
    glyph.pixels = nullptr;
    return ZRN_STATUS_OK;
}

// The rest of a "character" element: one child element per field; other children are passed over.
ZRN_Status ReadCharacter(ZRN_XmlReader& reader, GlyphFields& fields) {
    ZRN_TokenFontCharacter token;
    while (true) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (token.GetIdentifier() == ID_GLYPH) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        const int32_t id = token.GetIdentifier();
        if (id >= ID_VALUE && id <= ID_FIELD_COUNT) {
            fields.v[id - 1] = token.GetInt32();
            status = token.ReadEndIfNotEmpty(reader);
        } else {
            status = token.SkipElement(reader);
        }
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}

// The attributes of a "chr" element, every one of them required.
ZRN_Status ReadChr(const ZRN_Token& element, GlyphFields& fields) {
    ZRN_TokenFontCharacterCompressed names;
    for (int32_t id = ID_VALUE; id <= ID_FIELD_COUNT; ++id) {
        bool present = false;
        element.GetAttributeInt32(names.GetName(id), nullptr, fields.v[id - 1], &present);
        if (!present) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Font - Glyph without the attribute '%S'", names.GetName(id));
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
    }
    return ZRN_STATUS_OK;
}
}  // namespace

ZRN_Status ZRN_Font::Write(ZRN_XmlWriter& writer) const {
    ZRN_TokenFont token;
    token.SetIdentifier(ID_FONT).WriteStart(writer);
    token.SetValue(ID_NAME, m_name).Write(writer);
    token.SetValueInt32(ID_POINTSIZE, m_pointSize).Write(writer);
    token.SetValueBool(ID_BOLD, m_bold).Write(writer);
    token.SetValueBool(ID_ITALIC, m_italic).Write(writer);
    ZRN_Status status = token.SetValueInt32(ID_LINEHEIGHT, m_lineHeight).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    for (const auto& glyph : m_glyphs) {
        if (!glyph) continue;
        ZRN_TokenFontCharacterCompressed chr;
        chr.SetIdentifier(ID_GLYPH);
        const int32_t fields[ID_FIELD_COUNT] = {glyph->value,          glyph->bitmapOffsetX, glyph->bitmapOffsetY,
                                                glyph->bitmapWidth,    glyph->bitmapHeight,  glyph->characterWidth,
                                                glyph->characterHeight};
        for (int32_t id = ID_VALUE; id <= ID_FIELD_COUNT; ++id) chr.SetAttributeInt32(chr.GetName(id), nullptr, fields[id - 1]);
        chr.GetElement().SetKind(ZRN_XmlElement::ZRN_KIND_EMPTY);
        status = chr.Write(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // The atlas uses three colours: two bits a pixel carry it.
    ZRN_Bitmap packed;
    status = packed.Create(m_atlas.GetWidth(), m_atlas.GetHeight(), ZRN_Image::ZRN_PF_PALETTIZED_RGB_2);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    for (int32_t i = 0; i < 4; ++i) packed.SetPaletteEntry(i, m_atlas.GetPaletteEntry(i));
    packed.Blit(0, 0, m_atlas, 255);
    status = packed.Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Font::Read(ZRN_XmlReader& reader) {
    ClearGlyphs();
    m_atlas.Reset();
    ZRN_TokenFont token;
    while (true) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (token.GetIdentifier() == ID_FONT) break;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        const bool empty = kind == ZRN_XmlElement::ZRN_KIND_EMPTY;
        switch (token.GetIdentifier()) {
        case ID_NAME: m_name = token.GetElement().GetValue(); break;
        case ID_POINTSIZE: m_pointSize = token.GetInt32(); break;
        case ID_BOLD: m_bold = token.GetBool(); break;
        case ID_ITALIC: m_italic = token.GetBool(); break;
        case ID_LINEHEIGHT: m_lineHeight = token.GetInt32(); break;
        case ID_CHARACTER:
        case ID_CHR: {
            GlyphFields fields;
            if (token.GetIdentifier() == ID_CHR) {
                status = ReadChr(token, fields);
            } else if (!empty) {
                status = ReadCharacter(reader, fields);
            }
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            std::unique_ptr<ZRN_Glyph> glyph(new (std::nothrow) ZRN_Glyph());
            if (!glyph) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            status = MakeGlyph(fields, *glyph);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            const uint8_t code = glyph->value;
            m_glyphs[code] = std::move(glyph);
            if (token.GetIdentifier() == ID_CHARACTER) continue;  // its end tag is read
            break;
        }
        case ID_BITMAP: {
            ZRN_Bitmap bitmap;
            if (!empty) {
                status = bitmap.Read(reader);
                if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            }
            // The glyphs draw from the fixed palette: each pixel takes the entry of its colour.
            status = CreateAtlas(bitmap.GetWidth(), bitmap.GetHeight());
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_atlas.Blit(0, 0, bitmap, 255);
            continue;  // its end tag is read
        }
        default:
            status = token.SkipElement(reader);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        }
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // Glyphs may not point past the atlas: a font whose boxes need more is left empty.
    ZRN_Status status = AssignPixels();
    if (status != ZRN_STATUS_OK) {
        ClearGlyphs();
        m_atlas.Reset();
        return ZRN_FAIL(status);
    }
    return ZRN_STATUS_OK;
}
