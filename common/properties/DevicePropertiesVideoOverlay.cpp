/*
 * Owns the fonts, images and drawable objects of a video overlay, keeps the links between them
 * valid, and reads and writes them as XML. Text objects refer to fonts by index and to images by
 * name, and are given pointers to this group's own lists, so a change to either list, a copy or a
 * swap is followed by a refresh of these links. Reading builds a separate group and swaps it in on
 * success, turning older image and pan elements into text objects. Methods that take the lock call
 * one another, so it must let the same thread enter again.
 */
#include "properties/DevicePropertiesVideoOverlay.h"
#include <memory>
#include <new>
#include <vector>
#include "core/LogSite.h"
#include "overlay/Bitmap.h"
#include "overlay/Font.h"
#include "overlay/FontDescription.h"
#include "overlay/Image.h"
#include "overlay/VideoOverlayObjectImage.h"
#include "overlay/VideoOverlayObjectTextPan.h"
#include "properties/DevicePropertiesKeys.h"
#include "xml/TokenImageList.h"
#include "xml/TokenVideoOverlay.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "overlay" table.
enum : int32_t {
    ID_OVERLAY = 0,
    ID_FONT = 1,
    ID_IMAGE = 2,
    ID_TEXT = 3,
    ID_TEXTPAN = 4,
    ID_IMAGELIST = 5,
};

// Rows of the "imagelist" table.
enum : int32_t {
    ID_LIST_IMAGELIST = 0,
    ID_LIST_NAMES = 1,
    ID_LIST_IMAGE = 2,
    ID_LIST_BITMAP = 3,
};

// The quoted list form with backslash escapes.
constexpr int kNameListForm = 0;

// Fonts are rasterised at a pinned 96 pixels per inch, so the same configuration makes the same
// glyphs on every machine.
constexpr int32_t kPixelsPerInch = 96;

// a x b / c rounded half away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    // The product is taken in 64 bits, so it cannot overflow before the division. For 16 points at
    // 96 pixels per inch, 1536 plus half of 72 is 1572, and 1572 / 72 gives 21. The rounding
    // relies on a positive c.
    const int64_t product = int64_t(a) * b;
    const int64_t half = c / 2;
    return static_cast<int32_t>(product >= 0 ? (product + half) / c : (product - half) / c);
}

ZRN_VideoOverlayObjectText* AsText(ZRN_VideoOverlayObject* object) {
    return object && object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_TEXT
               ? static_cast<ZRN_VideoOverlayObjectText*>(object)
               : nullptr;
}

const ZRN_VideoOverlayObjectText* AsText(const ZRN_VideoOverlayObject* object) {
    return object && object->GetType() == ZRN_VideoOverlayObject::ZRN_TYPE_TEXT
               ? static_cast<const ZRN_VideoOverlayObjectText*>(object)
               : nullptr;
}
}  // namespace

ZRN_DevicePropertiesVideoOverlay::ZRN_DevicePropertiesVideoOverlay() = default;

// The base starts at its defaults and the assignment does the rest, so deep copying has one
// implementation. Copying the pointers member by member would leave two groups deleting the same
// objects.
ZRN_DevicePropertiesVideoOverlay::ZRN_DevicePropertiesVideoOverlay(const ZRN_DevicePropertiesVideoOverlay& other)
    : ZRN_DevicePropertiesBase() {
    *this = other;
}

ZRN_DevicePropertiesVideoOverlay::~ZRN_DevicePropertiesVideoOverlay() { ClearAll(); }

ZRN_DevicePropertiesVideoOverlay& ZRN_DevicePropertiesVideoOverlay::operator=(
    const ZRN_DevicePropertiesVideoOverlay& other) {
    if (this == &other) return *this;
    ZRN_DevicePropertiesBase::operator=(other);
    m_wideAspect = other.m_wideAspect;
    // ClearAll drops the modified flag that came with the base assignment, so it is saved here and
    // put back afterwards.
    const bool modified = ZRN_DevicePropertiesBase::IsModified(false);
    ClearAll();
    SetModified(modified);
    ZRN_Lock theirs(other.m_lock);
    ZRN_Lock mine(m_lock);
    // Under the lock: a video output reads the native size on its own thread.
    m_nativeWidth = other.m_nativeWidth;
    m_nativeHeight = other.m_nativeHeight;
    bool copied = true;
    for (const ZRN_Font* font : other.m_fonts) {
        ZRN_Font* copy = new (std::nothrow) ZRN_Font(*font);
        if (!copy) {
            ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            copied = false;
            break;
        }
        m_fonts.push_back(copy);
    }
    for (auto it = other.m_images.begin(); copied && it != other.m_images.end(); ++it) {
        // An entry whose image is null is copied as null, so its name survives; a null from Clone
        // for a real image counts as out of memory.
        ZRN_Image* copy = it->second ? it->second->Clone() : nullptr;
        if (it->second && !copy) {
            ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            copied = false;
            break;
        }
        m_images[it->first] = copy;
    }
    for (auto it = other.m_objects.begin(); copied && it != other.m_objects.end(); ++it) {
        ZRN_VideoOverlayObject* copy = (*it)->Clone();
        if (!copy) {
            ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            break;
        }
        m_objects.push_back(copy);
    }
    // The clones must look into this group's lists, not those of the source, which may be
    // destroyed first. Passing false leaves unmodified clones unmodified.
    RefreshFontLinks(false);
    RefreshImageLinks(false);
    return *this;
}

ZRN_DevicePropertiesBase* ZRN_DevicePropertiesVideoOverlay::Clone() const {
    return new (std::nothrow) ZRN_DevicePropertiesVideoOverlay(*this);
}

std::pair<const wchar_t*, const wchar_t*> ZRN_DevicePropertiesVideoOverlay::GetKeyAndCaption() const {
    return {ZRN_KEY_VIDEO_OVERLAY.m_key, ZRN_KEY_VIDEO_OVERLAY.m_caption};
}

void ZRN_DevicePropertiesVideoOverlay::SetModelType(int32_t modelType) {
    ZRN_DevicePropertiesBase::SetModelType(modelType);
    // Cleared first, so that a change away from type 9 does not leave it on. The native height is
    // not recomputed here; it follows at the next UpdateNativeHeight.
    m_wideAspect = false;
    switch (modelType) {
    case 6:
    case 10:
    case 12: m_defaultFontSize = 16; break;
    case 9:
        m_defaultFontSize = 36;
        m_wideAspect = true;
        break;
    default: break;
    }
}

// Derives the height from the stored width so that the overlay has the shape of the picture. With
// a width of 1920, code 4 gives 9 * 1920 / 16 = 1080; code 0 gives 1280, or 1080 with the wide
// aspect. Multiplying before dividing loses no more than the final fraction.
void ZRN_DevicePropertiesVideoOverlay::UpdateNativeHeight(int32_t resolutionCode) {
    ZRN_Lock lock(m_lock);
    const uint32_t w = static_cast<uint32_t>(m_nativeWidth);
    uint32_t h = w;
    switch (resolutionCode) {
    case 0: h = m_wideAspect ? 9 * w / 16 : 2 * w / 3; break;
    case 1:
    case 3: h = m_wideAspect ? 9 * w / 16 : 3 * w / 4; break;
    // Codes 2 and 6 have 240 lines instead of 480, so their factors are half as large: 3/8 against
    // 3/4 here, and 1/3 against 2/3 for code 6.
    case 2: h = m_wideAspect ? 9 * w / 32 : 3 * w / 8; break;
    case 4:
    case 5: h = 9 * w / 16; break;
    case 6: h = m_wideAspect ? 9 * w / 32 : w / 3; break;
    default: ZRN_LOG(ZRN_LOG_ERROR, L"Overlay - Invalid video resolution %d; using 1:1", resolutionCode); break;
    }
    m_nativeHeight = static_cast<int32_t>(h);
}

bool ZRN_DevicePropertiesVideoOverlay::IsModified(bool deep) const {
    if (ZRN_DevicePropertiesBase::IsModified(deep)) return true;
    if (!deep) return false;
    ZRN_Lock lock(m_lock);
    for (ZRN_VideoOverlayObject* object : m_objects) {
        if (object->IsModified(true)) return true;
    }
    return false;
}

// The font handed out stays owned by the group and is valid until it is removed or the group is
// cleared, reassigned or read again.
ZRN_Status ZRN_DevicePropertiesVideoOverlay::GetFont(int32_t index, ZRN_Font** out) const {
    if (!out) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (index < 0 || static_cast<size_t>(index) >= m_fonts.size()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    *out = m_fonts[static_cast<size_t>(index)];
    return ZRN_STATUS_OK;
}

// Takes ownership: RemoveFont and ClearAll delete the font. It goes to the end of the list, so
// indexes already held by text objects stay right.
ZRN_Status ZRN_DevicePropertiesVideoOverlay::AddFont(ZRN_Font* font) {
    if (!font) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    m_fonts.push_back(font);
    SetModified(true);
    RefreshFontLinks(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideoOverlay::GetDefaultFont(ZRN_Font** out) {
    if (!out) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    if (!m_fonts.empty()) {
        *out = m_fonts.front();
        return ZRN_STATUS_OK;
    }
    std::unique_ptr<ZRN_Font> font(new (std::nothrow) ZRN_Font());
    if (!font) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // In the GDI convention a negative height means the height of the characters rather than of
    // the cell. Sizes are in points, 72 to the inch: 16 gives -21 and 36 gives -48.
    const ZRN_FontDescription description(L"Liberation Sans", -MulDiv(m_defaultFontSize, kPixelsPerInch, 72), 400);
    ZRN_Status status = font->CreateFromGdiFont(description);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    *out = font.get();
    // Ownership passes to the list here; the pointer had to be stored in out before, as font is
    // empty afterwards.
    status = AddFont(font.release());
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideoOverlay::RemoveFont(ZRN_Font** font) {
    if (!font) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    size_t i = 0;
    while (i < m_fonts.size() && m_fonts[i] != *font) ++i;
    if (i == m_fonts.size()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    const int32_t index = static_cast<int32_t>(i);
    // A font still in use is refused. The whole check runs before anything is changed, so a
    // refusal leaves the group as it was.
    for (ZRN_VideoOverlayObject* object : m_objects) {
        const ZRN_VideoOverlayObjectText* text = AsText(object);
        if (text && text->GetFontIndex() == index) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // Fonts behind the removed one move down a place, so higher indexes drop by one: after
    // removing font 1, a text with index 3 gets index 2.
    for (ZRN_VideoOverlayObject* object : m_objects) {
        ZRN_VideoOverlayObjectText* text = AsText(object);
        if (text && text->GetFontIndex() > index) text->SetFontIndex(text->GetFontIndex() - 1);
    }
    m_fonts.erase(m_fonts.begin() + static_cast<std::ptrdiff_t>(i));
    delete *font;
    *font = nullptr;
    RefreshFontLinks(true);
    SetModified(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideoOverlay::SetImage(ZRN_Image* image, const std::wstring& name) {
    ZRN_Lock lock(m_lock);
    ZRN_Image*& slot = m_images[name];
    // Setting the same image again must not delete it, or the slot would hold a dead pointer. A
    // new name starts with a null slot, and deleting null does nothing.
    if (slot != image) delete slot;
    slot = image;
    SetModified(true);
    RefreshImageLinks(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideoOverlay::RemoveImage(ZRN_Image** image) {
    if (!image || !*image) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    auto it = m_images.begin();
    while (it != m_images.end() && it->second != *image) ++it;
    if (it == m_images.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    m_images.erase(it);
    // Refreshed after the entry is gone but before the image is deleted, so the refresh cannot
    // meet a deleted image.
    RefreshImageLinks(true);
    delete *image;
    *image = nullptr;
    SetModified(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideoOverlay::AddObject(ZRN_VideoOverlayObject* object) {
    if (!object) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    m_objects.push_back(object);
    SetModified(true);
    if (ZRN_VideoOverlayObjectText* text = AsText(object)) {
        // Texts find their font by index in this list, so one added to a group without fonts first
        // brings in the default font.
        if (m_fonts.empty()) {
            ZRN_Font* font = nullptr;
            const ZRN_Status status = GetDefaultFont(&font);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        }
        text->SetFontList(&m_fonts);
        text->SetImageList(&m_images);
    }
    return ZRN_STATUS_OK;
}

// RemoveObject calls this under the lock. An image that another text also names stays; it is
// deleted only when the given object was its last user.
void ZRN_DevicePropertiesVideoOverlay::ReleaseObjectImage(const ZRN_VideoOverlayObject* object) {
    const ZRN_VideoOverlayObjectText* text = AsText(object);
    if (!text) return;
    const std::wstring name = text->GetImageName();
    if (name.empty()) return;
    for (const ZRN_VideoOverlayObject* other : m_objects) {
        const ZRN_VideoOverlayObjectText* otherText = AsText(other);
        if (other != object && otherText && otherText->GetImageName() == name) return;
    }
    auto it = m_images.find(name);
    if (it == m_images.end()) return;
    ZRN_Image* image = it->second;
    m_images.erase(it);
    RefreshImageLinks(true);
    delete image;
}

ZRN_Status ZRN_DevicePropertiesVideoOverlay::RemoveObject(ZRN_VideoOverlayObject** object) {
    if (!object) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Lock lock(m_lock);
    auto it = m_objects.begin();
    while (it != m_objects.end() && *it != *object) ++it;
    if (!*object || it == m_objects.end()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Must run before the object is deleted, since the image name is read from it.
    ReleaseObjectImage(*object);
    m_objects.erase(it);
    delete *object;
    *object = nullptr;
    SetModified(true);
    return ZRN_STATUS_OK;
}

// Public indexes are bound on demand: the first pass looks for an object that already has the
// index, the second gives it to the first object still at -1. In the other order two objects could
// get the same index. With objects at 5, -1 and -1, a request for 7 binds the second one. Null
// means that no object was free.
ZRN_VideoOverlayObject* ZRN_DevicePropertiesVideoOverlay::GetObjectByPublicIndex(int32_t index) {
    ZRN_Lock lock(m_lock);
    for (ZRN_VideoOverlayObject* object : m_objects) {
        if (object->GetPublicIndex() == index) return object;
    }
    for (ZRN_VideoOverlayObject* object : m_objects) {
        if (object->GetPublicIndex() == -1) {
            object->SetPublicIndex(index);
            return object;
        }
    }
    return nullptr;
}

void ZRN_DevicePropertiesVideoOverlay::ClearAll() {
    ZRN_Lock lock(m_lock);
    // Objects go first, because they were given pointers to the font and image lists.
    for (ZRN_VideoOverlayObject* object : m_objects) delete object;
    m_objects.clear();
    for (ZRN_Font* font : m_fonts) delete font;
    m_fonts.clear();
    for (auto& entry : m_images) delete entry.second;
    m_images.clear();
    SetModified(false);
}

// Gives each text object the address of this group's font list. The flag is read before the list
// is handed over: with markDirty false, an object that was unmodified ends unmodified, and the
// flag of an already modified one is not cleared here.
void ZRN_DevicePropertiesVideoOverlay::RefreshFontLinks(bool markDirty) {
    ZRN_Lock lock(m_lock);
    for (ZRN_VideoOverlayObject* object : m_objects) {
        ZRN_VideoOverlayObjectText* text = AsText(object);
        if (!text) continue;
        const bool wasModified = text->IsModified(true);
        text->SetFontList(&m_fonts);
        if (!markDirty && !wasModified) text->SetModified(false);
    }
}

// Works as RefreshFontLinks does, for the map of images by name.
void ZRN_DevicePropertiesVideoOverlay::RefreshImageLinks(bool markDirty) {
    ZRN_Lock lock(m_lock);
    for (ZRN_VideoOverlayObject* object : m_objects) {
        ZRN_VideoOverlayObjectText* text = AsText(object);
        if (!text) continue;
        const bool wasModified = text->IsModified(true);
        text->SetImageList(&m_images);
        if (!markDirty && !wasModified) text->SetModified(false);
    }
}

// Exchanges whole containers, so no font, image or object is copied; native size, default font
// size and aspect stay as they are. Only this group's lock is held during the swap, so other must
// not be in use on another thread, as holds for the group built in Read.
void ZRN_DevicePropertiesVideoOverlay::SwapContent(ZRN_DevicePropertiesVideoOverlay& other) {
    ZRN_Lock mine(m_lock);
    ZRN_DevicePropertiesBase::operator=(other);
    m_fonts.swap(other.m_fonts);
    m_images.swap(other.m_images);
    m_objects.swap(other.m_objects);
    // The swap moves the objects but not the list addresses they were given, so both sides are
    // pointed at their own lists again. Otherwise the objects kept here would refer to lists that
    // vanish with the other group.
    RefreshFontLinks(false);
    RefreshImageLinks(false);
    other.RefreshFontLinks(false);
    other.RefreshImageLinks(false);
}

ZRN_Status ZRN_DevicePropertiesVideoOverlay::Read(ZRN_XmlReader& reader, ZRN_Token* parent) {
    // Everything is read into a fresh group first, so that a damaged element leaves what this
    // group holds untouched.
    std::unique_ptr<ZRN_DevicePropertiesVideoOverlay> fresh(new (std::nothrow) ZRN_DevicePropertiesVideoOverlay());
    if (!fresh) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // The fresh group starts with this group's base values, because SwapContent assigns them back;
    // what the element does not set is thus kept.
    fresh->ZRN_DevicePropertiesBase::operator=(*this);
    fresh->m_defaultFontSize = m_defaultFontSize;
    fresh->m_wideAspect = m_wideAspect;
    const ZRN_Status status = fresh->ReadContent(reader, parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // From here the fresh group holds the former content and deletes it when it goes out of scope.
    SwapContent(*fresh);
    SetModified(false);
    return ZRN_STATUS_OK;
}

// Runs on the fresh group made by Read. A new font or text is put in its list before its own Read
// runs, so that after a failure the group's destructor frees it. Links are made once at the end,
// when the lists are complete.
ZRN_Status ZRN_DevicePropertiesVideoOverlay::ReadContent(ZRN_XmlReader& reader, ZRN_Token* parent) {
    ZRN_Status status = ReadAttributes(parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    const bool emptyElement = parent && parent->IsEmptyElement();
    ZRN_TokenVideoOverlay token;
    while (!emptyElement) {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (id == ID_OVERLAY) break;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        const bool empty = kind == ZRN_XmlElement::ZRN_KIND_EMPTY;
        switch (id) {
        case ID_FONT: {
            // A font without its glyphs is no font.
            if (empty) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            ZRN_Font* font = new (std::nothrow) ZRN_Font();
            if (!font) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            m_fonts.push_back(font);
            status = font->Read(reader);
            break;
        }
        case ID_TEXT: {
            ZRN_VideoOverlayObjectText* text = new (std::nothrow) ZRN_VideoOverlayObjectText();
            if (!text) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            m_objects.push_back(text);
            // An empty text element is allowed and gives a text with default values; it has no
            // content to consume.
            if (!empty) status = text->Read(reader);
            break;
        }
        case ID_IMAGE:
            if (empty) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            status = ReadImageObject(reader);
            break;
        case ID_TEXTPAN:
            if (empty) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            status = ReadPanObject(reader);
            break;
        case ID_IMAGELIST:
            if (empty) {
                for (auto& entry : m_images) delete entry.second;
                m_images.clear();
                break;
            }
            status = ReadImageList(reader);
            break;
        default:
            // "overlay" inside itself, or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    RefreshFontLinks(false);
    RefreshImageLinks(false);
    SetModified(false);
    return ZRN_STATUS_OK;
}

// Turns an older image object into a text object: placement, color and alpha multiplier are
// carried over, the bitmap is copied into an image of this group, and the text refers to that
// image by name.
ZRN_Status ZRN_DevicePropertiesVideoOverlay::ReadImageObject(ZRN_XmlReader& reader) {
    ZRN_VideoOverlayObjectImage old;
    ZRN_Status status = old.Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    ZRN_VideoOverlayObjectText* text = new (std::nothrow) ZRN_VideoOverlayObjectText();
    if (!text) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    m_objects.push_back(text);
    text->CopyPlacement(old);
    text->SetForeColor(old.GetColorKey());
    text->SetAlphaMultiplier(old.GetAlphaMultiplier());
    std::unique_ptr<ZRN_Image> image(new (std::nothrow) ZRN_Image());
    if (!image) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Without a bitmap the image stays empty but is still stored, so the name used in the text
    // exists.
    if (const ZRN_Image* bitmap = old.GetBitmap()) {
        status = image->CopyFrom(*bitmap);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // Stored without handing the lists round: the end of the read links every text object.
    const std::wstring name = std::to_wstring(m_images.size());
    // The name is the number of images held before this one: "0" for an empty map, then "1".
    ZRN_Image*& slot = m_images[name];
    delete slot;
    slot = image.release();
    // The image is named in the text, so that it is still shown after the text is written and
    // read again.
    text->SetImageField(name.c_str());
    text->ParseText();
    text->SetModified(false);
    return ZRN_STATUS_OK;
}

// Turns an older pan object into a text object with the content %PAN%, keeping placement, font
// index and the three colors.
ZRN_Status ZRN_DevicePropertiesVideoOverlay::ReadPanObject(ZRN_XmlReader& reader) {
    ZRN_VideoOverlayObjectTextPan old;
    const ZRN_Status status = old.Read(reader);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    ZRN_VideoOverlayObjectText* text = new (std::nothrow) ZRN_VideoOverlayObjectText();
    if (!text) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    m_objects.push_back(text);
    text->CopyPlacement(old);
    text->SetFontIndex(old.GetFontIndex());
    text->SetForeColor(old.GetForeColor());
    text->SetBackColor(old.GetBackColor());
    text->SetBorderColor(old.GetBorderColor());
    text->SetText(L"%PAN%");
    text->SetModified(false);
    return ZRN_STATUS_OK;
}

// Replaces the images held so far. Names and images are collected apart and paired by position at
// the end, so the names may come before or after the images. Until then the images are held by
// unique_ptr, so a failed read frees them.
ZRN_Status ZRN_DevicePropertiesVideoOverlay::ReadImageList(ZRN_XmlReader& reader) {
    for (auto& entry : m_images) delete entry.second;
    m_images.clear();
    std::deque<std::wstring> names;
    std::vector<std::unique_ptr<ZRN_Image>> images;
    ZRN_TokenImageList token;
    while (true) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (id == ID_LIST_IMAGELIST) break;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        const bool empty = kind == ZRN_XmlElement::ZRN_KIND_EMPTY;
        switch (id) {
        case ID_LIST_IMAGELIST: return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        case ID_LIST_NAMES:
            names.clear();
            status = token.GetValueList(names, kNameListForm);
            if (status == ZRN_STATUS_OK) status = token.ReadEndIfNotEmpty(reader);
            break;
        case ID_LIST_IMAGE:
        case ID_LIST_BITMAP: {
            std::unique_ptr<ZRN_Image> image(id == ID_LIST_IMAGE ? new (std::nothrow) ZRN_Image()
                                                                 : new (std::nothrow) ZRN_Bitmap());
            if (!image) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            // An empty image element still takes a place in the list, so the names after it do not
            // shift.
            if (!empty) status = image->Read(reader);
            images.push_back(std::move(image));
            break;
        }
        default:
            // Unlike in the overlay element, an unknown child is skipped whole, so its content is
            // not taken for children of the list.
            if (!empty) status = token.SkipElement(reader);
            break;
        }
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    while (names.size() < images.size()) names.push_back(std::to_wstring(names.size()));
    // Missing names have been filled with their position, and surplus names are cut: one name
    // "logo" with three images gives "logo", "1" and "2".
    names.resize(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        // A name given twice keeps its first image; the later one is deleted with the list.
        if (m_images.count(names[i]) != 0) continue;
        m_images[names[i]] = images[i].release();
    }
    return ZRN_STATUS_OK;
}

// Names and images are written in two runs over the same map, so both come out in the same order
// and ReadImageList can pair them by position.
ZRN_Status ZRN_DevicePropertiesVideoOverlay::WriteImageList(ZRN_XmlWriter& writer) {
    ZRN_TokenImageList token;
    ZRN_Status status = token.SetIdentifier(ID_LIST_IMAGELIST).WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    std::deque<std::wstring> names;
    for (const auto& entry : m_images) names.push_back(entry.first);
    status = token.SetValueList(ID_LIST_NAMES, names, kNameListForm).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    for (const auto& entry : m_images) {
        // An entry without an image keeps its place as an empty image, so names and images
        // still pair up when read.
        if (entry.second) {
            status = entry.second->Write(writer);
        } else {
            ZRN_Image empty;
            status = empty.Write(writer);
        }
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideoOverlay::Write(ZRN_XmlWriter& writer) {
    ZRN_Lock lock(m_lock);
    ZRN_TokenVideoOverlay token;
    ZRN_Status status = StartElement(token, ID_OVERLAY, writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Written in list order, because text objects refer to fonts by index and reading appends them
    // in file order.
    for (const ZRN_Font* font : m_fonts) {
        status = font->Write(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // No list element is written for an empty map; a fresh group starts without images, so reading
    // gives the same result.
    if (!m_images.empty()) {
        status = WriteImageList(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    for (ZRN_VideoOverlayObject* object : m_objects) {
        status = object->Write(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    SetModified(false);
    return ZRN_STATUS_OK;
}
