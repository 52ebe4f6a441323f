#pragma once
#include "core/Color.h"
#include "overlay/VideoOverlayObject.h"

class ZRN_Bitmap;

// The picture overlay of the older layout: a bitmap it owns and a colour key. The overlay group
// turns every one it reads into a text object that shows an image of its image list, so one
// lives only between reading and that conversion.
class ZRN_VideoOverlayObjectImage : public ZRN_VideoOverlayObject {
public:
    ZRN_VideoOverlayObjectImage();
    ~ZRN_VideoOverlayObjectImage() override;

    // A copy with a clone of the bitmap (no bitmap, after a log line, when that fails).
    ZRN_VideoOverlayObject* Clone() const override;
    ZRN_eType GetType() const override { return ZRN_TYPE_IMAGE; }
    // The bitmap's size, scaled to the display when one is given; 32 x 32 without a bitmap.
    void GetNaturalSize(ZRN_Size& out, const ZRN_Size* display) override;
    // The rest of an "image" element: the bitmap read before is deleted first; the colour key is
    // stored as read (the pixels read already carry their alpha).
    ZRN_Status Read(ZRN_XmlReader& reader) override;
    // "image" with the "object" element, the colour key and the bitmap when there is one.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    int32_t GetTransparency() override;

    // Takes the bitmap (null deletes the one held).
    void SetBitmap(ZRN_Bitmap* bitmap);
    const ZRN_Image* GetBitmap() const;
    // Pixels that equal the key once their alpha is 255 become fully transparent, every other
    // pixel opaque; a BGR_888 bitmap becomes ARGB_8888 first.
    void SetColorKey(const ZRN_Color& key);
    ZRN_Color GetColorKey() const;

private:
    ZRN_VideoOverlayObjectImage(const ZRN_VideoOverlayObjectImage& other);

    ZRN_Image* m_bitmap = nullptr;
    ZRN_Color m_colorKey{ZRN_Color::ZRN_COLOR_TRANSPARENT};
    int32_t m_transparency = ZRN_TRANSPARENCY_UNKNOWN;
};
