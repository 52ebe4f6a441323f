/*
 * Adds a bitmap and a colour key to the common overlay object. The object owns its bitmap and
 * frees it when it is replaced, reread or destroyed. The transparency class is computed on demand
 * and cached; replacing the bitmap drops the cached value, while applying a key rewrites the alpha
 * of the pixels or palette and sets the class directly. In XML the common fields form a nested
 * element handled by the base class, beside the key and the bitmap. All of this state is guarded
 * by the base class's lock.
 */
#include "overlay/VideoOverlayObjectImage.h"
#include <new>
#include "core/LogSite.h"
#include "overlay/Bitmap.h"
#include "xml/TokenVideoOverlayObjectImage.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "image" table.
enum : int32_t {
    ID_IMAGE = 0,
    ID_OBJECT = 1,
    ID_COLORKEY = 2,
    ID_BITMAP = 3,
};
}  // namespace

ZRN_VideoOverlayObjectImage::ZRN_VideoOverlayObjectImage() = default;

ZRN_VideoOverlayObjectImage::~ZRN_VideoOverlayObjectImage() { delete m_bitmap; }

ZRN_VideoOverlayObjectImage::ZRN_VideoOverlayObjectImage(const ZRN_VideoOverlayObjectImage& other)
    : ZRN_VideoOverlayObject() {
    // The base class cannot be copied, so it is default-constructed and then filled by CopyBase.
    CopyBase(other);
    ZRN_Lock lock(other.GetLock());
    m_colorKey = other.m_colorKey;
    m_transparency = other.m_transparency;
    if (other.m_bitmap) {
        // The bitmap is duplicated because each object deletes its own; sharing the pointer would
        // free it twice. If the duplicate cannot be made, the new object simply has no bitmap.
        m_bitmap = other.m_bitmap->Clone();
        if (!m_bitmap) ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
}

ZRN_VideoOverlayObject* ZRN_VideoOverlayObjectImage::Clone() const {
    return new (std::nothrow) ZRN_VideoOverlayObjectImage(*this);
}

void ZRN_VideoOverlayObjectImage::SetBitmap(ZRN_Bitmap* bitmap) {
    ZRN_Lock lock(GetLock());
    // Ownership passes to this object. Handing in the current bitmap again must not delete it, but
    // it still resets the transparency and marks the object, as its pixels may have been changed.
    if (bitmap != m_bitmap) delete m_bitmap;
    m_bitmap = bitmap;
    m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    Mark();
}

const ZRN_Image* ZRN_VideoOverlayObjectImage::GetBitmap() const {
    ZRN_Lock lock(GetLock());
    // The pointer stays owned by this object and dies with the next SetBitmap or Read, so a caller
    // on another thread has to hold GetLock() for as long as it uses it.
    return m_bitmap;
}

ZRN_Color ZRN_VideoOverlayObjectImage::GetColorKey() const {
    ZRN_Lock lock(GetLock());
    return m_colorKey;
}

void ZRN_VideoOverlayObjectImage::GetNaturalSize(ZRN_Size& out, const ZRN_Size* display) {
    ZRN_Lock lock(GetLock());
    if (!m_bitmap) {
        out = ZRN_Size(32, 32);
        return;
    }
    ScaleToDisplay(out, m_bitmap->GetWidth(), m_bitmap->GetHeight(), display);
}

int32_t ZRN_VideoOverlayObjectImage::GetTransparency() {
    ZRN_Lock lock(GetLock());
    if (!m_bitmap) return m_transparency;
    // Tested before the cache and not stored in it, so once the multiplier returns to 255 the
    // bitmap's own class applies again without a new scan.
    if (GetAlphaMultiplier() != 255) return ZRN_TRANSPARENCY_TRANSLUCENT;
    if (m_transparency != ZRN_TRANSPARENCY_UNKNOWN) return m_transparency;
    m_transparency = ScanTransparency(*m_bitmap);
    return m_transparency;
}

void ZRN_VideoOverlayObjectImage::SetColorKey(const ZRN_Color& key) {
    ZRN_Lock lock(GetLock());
    m_colorKey = key;
    if (m_bitmap) {
        if (m_bitmap->GetPixelFormat() == ZRN_Image::ZRN_PF_BGR_888) {
            // The key needs an alpha channel.
            ZRN_Image argb;
            ZRN_Status status = argb.Create(m_bitmap->GetWidth(), m_bitmap->GetHeight(), ZRN_Image::ZRN_PF_ARGB_8888);
            if (status == ZRN_STATUS_OK) status = argb.Blit(0, 0, *m_bitmap, 255);
            if (status == ZRN_STATUS_OK) status = m_bitmap->CopyFrom(argb);
            if (status != ZRN_STATUS_OK) ZRN_FAIL(status);
        }
    }
    // Starts as opaque, since every entry or pixel gets alpha 255 or 0 below; the first match
    // changes it to keyed.
    m_transparency = ZRN_TRANSPARENCY_OPAQUE;
    if (m_bitmap) {
        auto keyed = [this, &key](ZRN_Color color) {
            // The colour's own alpha is ignored but the key's is not: key 0xFF00FF00 matches a
            // pixel 0x0000FF00, while key 0x0000FF00 matches nothing.
            const bool matches = (color.GetValue() | 0xFF000000u) == key.GetValue();
            if (matches) {
                color.SetAlpha(0);
                m_transparency = ZRN_TRANSPARENCY_KEYED;
            } else {
                // Restores pixels hidden by an earlier key. Their colour was kept and only the
                // alpha set to 0, so keys can be changed repeatedly. Any partial transparency the
                // bitmap had is lost.
                color.SetAlpha(255);
            }
            return color;
        };
        const int32_t entries = m_bitmap->GetPaletteSize();
        if (entries > 0) {
            // Changing the entries recolours every pixel that uses them, so the pixels themselves
            // need no visit.
            for (int32_t i = 0; i < entries; ++i) m_bitmap->SetPaletteEntry(i, keyed(m_bitmap->GetPaletteEntry(i)));
        } else {
            for (int32_t y = 0; y < m_bitmap->GetHeight(); ++y) {
                for (int32_t x = 0; x < m_bitmap->GetWidth(); ++x) {
                    const ZRN_Color color = m_bitmap->GetPixel(x, y);
                    const ZRN_Color changed = keyed(color);
                    if (changed != color) m_bitmap->SetPixel(x, y, changed);
                }
            }
        }
    }
    Mark();
}

ZRN_Status ZRN_VideoOverlayObjectImage::Read(ZRN_XmlReader& reader) {
    ZRN_Lock lock(GetLock());
    // The old bitmap goes even if the read fails later, and a document without a bitmap leaves
    // none. The colour key, in contrast, keeps its value when its element is absent.
    delete m_bitmap;
    m_bitmap = nullptr;
    m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
    ZRN_TokenVideoOverlayObjectImage token;
    while (true) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (id == ID_IMAGE) break;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        const bool empty = kind == ZRN_XmlElement::ZRN_KIND_EMPTY;
        switch (id) {
        case ID_OBJECT:
            // ReadObject consumes the nested element up to its end tag. An empty element has no
            // end tag, so without the flag it would go on to swallow the siblings that follow.
            status = ReadObject(reader, empty);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        case ID_COLORKEY:
            m_colorKey = ZRN_Color(token.GetUint32());
            status = token.ReadEndIfNotEmpty(reader);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        case ID_BITMAP: {
            if (empty) continue;
            ZRN_Bitmap* bitmap = new (std::nothrow) ZRN_Bitmap();
            if (!bitmap) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            // Read into a separate object, so a failure frees only the incomplete one. If the
            // element occurs twice, the later bitmap replaces the earlier.
            status = bitmap->Read(reader);
            if (status != ZRN_STATUS_OK) {
                delete bitmap;
                return ZRN_FAIL(status);
            }
            delete m_bitmap;
            m_bitmap = bitmap;
            continue;
        }
        default:
            // "image" inside itself, or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
    }
    SetModified(false);
    // Set here as well, because a document without the nested object element never runs
    // ReadObject, and the new bitmap still has to be drawn.
    SetDirty(true);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOverlayObjectImage::Write(ZRN_XmlWriter& writer) {
    ZRN_Lock lock(GetLock());
    ZRN_TokenVideoOverlayObjectImage token;
    ZRN_Status status = token.SetIdentifier(ID_IMAGE).WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // The qualified call is essential: an unqualified one would be dispatched back to this
    // override and recurse without end.
    status = ZRN_VideoOverlayObject::Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValueUint32(ID_COLORKEY, m_colorKey.GetValue(), 1).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (m_bitmap) {
        status = m_bitmap->Write(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    SetModified(false);
    return ZRN_STATUS_OK;
}
