/*
 * Keeps the state of a text overlay and moves it in and out of XML: the text with its field
 * tokens, the font and image choice, three colours and a cached transparency class. The setters
 * lock the object, store the value, drop the cached transparency where the value can affect it,
 * and mark the object. A text change also empties the label list, which is what lets ParseText
 * build it again. Reading goes through ReplaceText, so a loaded text is parsed just like one from
 * SetText. Methods call one another with the object lock held, so that lock has to be re-entrant.
 */
#include "overlay/VideoOverlayObjectText.h"
#include <new>
#include "core/LogSite.h"
#include "overlay/Bitmap.h"
#include "overlay/Font.h"
#include "xml/TokenVideoOverlayObjectText.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "text" table.
enum : int32_t {
    // GetIdentifier returns these numbers on reading and the SetValue calls take them on writing,
    // so they must stay in step with the token's table. ID_BITMAP is accepted by ReadText but not
    // produced by Write.
    ID_TEXT = 0,
    ID_OBJECT = 1,
    ID_FONTINDEX = 2,
    ID_FORECOLOR = 3,
    ID_BACKCOLOR = 4,
    ID_BORDERCOLOR = 5,
    ID_STRING = 6,
    ID_BITMAP = 7,
};
}  // namespace

ZRN_VideoOverlayObjectText::ZRN_VideoOverlayObjectText() = default;

ZRN_VideoOverlayObjectText::~ZRN_VideoOverlayObjectText() = default;

ZRN_VideoOverlayObjectText::ZRN_VideoOverlayObjectText(const ZRN_VideoOverlayObjectText& other)
    : ZRN_VideoOverlayObject() {
    CopyBase(other);
    // Holds the source still while its fields are copied. The two list pointers are shared with
    // the source, the lists themselves are not copied; the labels come over with their values, so
    // the copy needs no new parse.
    ZRN_Lock lock(other.GetLock());
    m_text = other.m_text;
    m_drawnText = other.m_drawnText;
    m_rasterText = other.m_rasterText;
    m_fontList = other.m_fontList;
    m_fontIndex = other.m_fontIndex;
    m_imageList = other.m_imageList;
    m_imageName = other.m_imageName;
    m_foreColor = other.m_foreColor;
    m_backColor = other.m_backColor;
    m_borderColor = other.m_borderColor;
    m_transparency = other.m_transparency;
    m_labels = other.m_labels;
}

ZRN_VideoOverlayObject* ZRN_VideoOverlayObjectText::Clone() const {
    // Null when the object cannot be allocated; otherwise the caller owns the copy.
    return new (std::nothrow) ZRN_VideoOverlayObjectText(*this);
}

void ZRN_VideoOverlayObjectText::SetFontList(const FontList* fonts) {
    ZRN_Lock lock(GetLock());
    // The font plays no part in GetTransparency, so the cached class stays valid here.
    m_fontList = fonts;
    Mark();
}

void ZRN_VideoOverlayObjectText::SetImageList(const ImageList* images) {
    ZRN_Lock lock(GetLock());
    m_imageList = images;
    // The image name may now lead to another image or to none, which changes what GetTransparency
    // scans.
    m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    Mark();
}

bool ZRN_VideoOverlayObjectText::SetFontIndex(int32_t index) {
    ZRN_Lock lock(GetLock());
    // Stored unchecked: FontInUse compares it with the list at the time of use, so the index may
    // be set before the list.
    m_fontIndex = index;
    Mark();
    return true;
}

int32_t ZRN_VideoOverlayObjectText::GetFontIndex() const {
    ZRN_Lock lock(GetLock());
    return m_fontIndex;
}

void ZRN_VideoOverlayObjectText::SetForeColor(const ZRN_Color& color) {
    ZRN_Lock lock(GetLock());
    m_foreColor = color;
    m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    Mark();
}

void ZRN_VideoOverlayObjectText::SetBackColor(const ZRN_Color& color) {
    ZRN_Lock lock(GetLock());
    m_backColor = color;
    m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    Mark();
}

void ZRN_VideoOverlayObjectText::SetBorderColor(const ZRN_Color& color) {
    ZRN_Lock lock(GetLock());
    m_borderColor = color;
    m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    Mark();
}

ZRN_Color ZRN_VideoOverlayObjectText::GetForeColor() const {
    ZRN_Lock lock(GetLock());
    return m_foreColor;
}

ZRN_Color ZRN_VideoOverlayObjectText::GetBackColor() const {
    ZRN_Lock lock(GetLock());
    return m_backColor;
}

ZRN_Color ZRN_VideoOverlayObjectText::GetBorderColor() const {
    ZRN_Lock lock(GetLock());
    return m_borderColor;
}

bool ZRN_VideoOverlayObjectText::SetImageName(const wchar_t* name) {
    ZRN_Lock lock(GetLock());
    m_imageName = name ? name : L"";
    m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    Mark();
    return true;
}

std::wstring ZRN_VideoOverlayObjectText::GetImageName() const {
    ZRN_Lock lock(GetLock());
    return m_imageName;
}

void ZRN_VideoOverlayObjectText::ReplaceText(const std::wstring& text, bool parse) {
    ZRN_Lock lock(GetLock());
    m_text = text;
    // Name and labels are cleared before parsing: ParseText sets the name only when the new text
    // has an IMAGE token, and it returns at once while old labels remain.
    m_imageName.clear();
    m_labels.clear();
    m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    if (parse) ParseText();
    Mark();
}

void ZRN_VideoOverlayObjectText::ShowText(const std::wstring& text) {
    ZRN_Lock lock(GetLock());
    m_text = text;
    // The next Update or RenderToWide parses the new text. Image name and cached transparency stay
    // as they were, unlike in ReplaceText.
    m_labels.clear();
    SetDirty(true);
}

bool ZRN_VideoOverlayObjectText::SetText(const wchar_t* text) {
    ReplaceText(text ? text : L"", true);
    return true;
}

std::wstring ZRN_VideoOverlayObjectText::GetText() const {
    ZRN_Lock lock(GetLock());
    return m_text;
}

std::string ZRN_VideoOverlayObjectText::GetDrawnText() const {
    ZRN_Lock lock(GetLock());
    return m_drawnText;
}

const ZRN_Font* ZRN_VideoOverlayObjectText::FontInUse() const {
    // With three fonts, indexes 0 to 2 pass; -1, 3 or a missing list give null.
    if (!m_fontList || m_fontIndex < 0 || static_cast<size_t>(m_fontIndex) >= m_fontList->size()) return nullptr;
    return (*m_fontList)[static_cast<size_t>(m_fontIndex)];
}

const ZRN_Image* ZRN_VideoOverlayObjectText::ImageInUse() const {
    if (!m_imageList) return nullptr;
    const auto found = m_imageList->find(m_imageName);
    // For a name that is not in the list the result is null, and GetTransparency then goes by the
    // colours.
    return found == m_imageList->end() ? nullptr : found->second;
}

int32_t ZRN_VideoOverlayObjectText::GetTransparency() {
    ZRN_Lock lock(GetLock());
    // Tested before the cache and not stored in it, so the cached class still holds once the
    // multiplier is back at 255.
    if (GetAlphaMultiplier() != 255) return ZRN_TRANSPARENCY_TRANSLUCENT;
    if (m_transparency != ZRN_TRANSPARENCY_UNKNOWN) return m_transparency;
    if (const ZRN_Image* image = ImageInUse()) {
        m_transparency = ScanTransparency(*image);
        return m_transparency;
    }
    const uint32_t alphas[3] = {m_foreColor.GetAlpha(), m_backColor.GetAlpha(), m_borderColor.GetAlpha()};
    m_transparency = ZRN_TRANSPARENCY_OPAQUE;
    // A zero alpha settles the class before partial ones are looked at: alphas 255, 0, 255 give
    // KEYED, while 255, 128, 255 pass this loop and become TRANSLUCENT in the next.
    for (uint32_t alpha : alphas) {
        if (alpha == 0) {
            m_transparency = ZRN_TRANSPARENCY_KEYED;
            return m_transparency;
        }
    }
    for (uint32_t alpha : alphas) {
        if (alpha < 255) m_transparency = ZRN_TRANSPARENCY_TRANSLUCENT;
    }
    return m_transparency;
}

ZRN_Status ZRN_VideoOverlayObjectText::Read(ZRN_XmlReader& reader) {
    ZRN_Lock lock(GetLock());
    return ReadText(reader);
}

// The caller has already consumed the start tag. Elements that do not appear keep their present
// value, and after an error the values read so far stay in place.
ZRN_Status ZRN_VideoOverlayObjectText::ReadText(ZRN_XmlReader& reader) {
    m_labels.clear();
    ZRN_TokenVideoOverlayObjectText token;
    while (true) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (id == ID_TEXT) break;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        const bool empty = kind == ZRN_XmlElement::ZRN_KIND_EMPTY;
        switch (id) {
        case ID_OBJECT:
            // Reads up to its own end tag.
            status = ReadObject(reader, empty);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        case ID_BITMAP: {
            // Carried by older files only: read and dropped.
            if (empty) continue;
            ZRN_Bitmap bitmap;
            // Has to consume the end tag as well, because the continue skips ReadEndIfNotEmpty
            // below.
            status = bitmap.Read(reader);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        }
        case ID_FONTINDEX: m_fontIndex = token.GetInt32(); break;
        case ID_FORECOLOR: m_foreColor = ZRN_Color(token.GetUint32()); break;
        case ID_BACKCOLOR: m_backColor = ZRN_Color(token.GetUint32()); break;
        case ID_BORDERCOLOR: m_borderColor = ZRN_Color(token.GetUint32()); break;
        case ID_STRING: ReplaceText(token.GetElement().GetValue(), true); break;
        default:
            // "text" inside itself, or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // Has to follow the loop, since ReplaceText marks the object on the way. What was just loaded
    // counts as unmodified but still has to be drawn.
    SetModified(false);
    SetDirty(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOverlayObjectText::Write(ZRN_XmlWriter& writer) {
    ZRN_Lock lock(GetLock());
    ZRN_TokenVideoOverlayObjectText token;
    ZRN_Status status = token.SetIdentifier(ID_TEXT).WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = ZRN_VideoOverlayObject::Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    token.SetValueInt32(ID_FONTINDEX, m_fontIndex).Write(writer);
    token.SetValueUint32(ID_FORECOLOR, m_foreColor.GetValue(), 1).Write(writer);
    token.SetValueUint32(ID_BACKCOLOR, m_backColor.GetValue(), 1).Write(writer);
    token.SetValueUint32(ID_BORDERCOLOR, m_borderColor.GetValue(), 1).Write(writer);
    // The text goes out with its tokens, such as %TIME%, not with the values shown at the moment.
    token.SetValue(ID_STRING, m_text).Write(writer);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Reached only after the end tag was written; an earlier return leaves the modified flag
    // alone.
    SetModified(false);
    return ZRN_STATUS_OK;
}
