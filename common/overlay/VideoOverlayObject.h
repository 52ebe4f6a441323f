#pragma once
#include <cstdint>
#include "core/CriticalSection.h"
#include "core/Rect.h"
#include "core/Size.h"
#include "core/Status.h"
#include "core/TickTimer.h"

class ZRN_Camera;
class ZRN_Image;
class ZRN_Timestamp;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// One item of a camera's video overlay: where it sits in the native overlay grid (the pixel grid
// of the camera's overlay, not window pixels), how long it shows and hides, how opaque it is, and
// the number by which device-side requests address it. The overlay group owns the objects; the
// scene asks each one for its size, lets it rasterise itself into a texture when it is dirty and
// blends that texture over the video.
//
// Threads: the render path (Update, GetNaturalSize, Rasterize, GetTransparency) runs on the UI
// thread while the camera code sets texts, colours and visibility from a communication thread.
// Every operation takes the object's re-entrant lock, so the two never interleave; a caller that
// needs several calls to see one state holds GetLock() around them. The overlay group's lock is
// always taken before an object's.
class ZRN_VideoOverlayObject {
public:
    enum ZRN_eType : int32_t {
        ZRN_TYPE_TEXT = 0,  // also the panning text
        ZRN_TYPE_IMAGE = 1,
    };
    // Transparency classes (GetTransparency); 0 while not yet known.
    enum : int32_t {
        ZRN_TRANSPARENCY_UNKNOWN = 0,
        ZRN_TRANSPARENCY_OPAQUE = 1,
        ZRN_TRANSPARENCY_KEYED = 2,        // some pixels fully transparent, none partly
        ZRN_TRANSPARENCY_TRANSLUCENT = 3,  // some pixel partly transparent, or an alpha multiplier below 255
    };
    // A show or hide interval that never ends.
    static constexpr uint32_t ZRN_INTERVAL_FOREVER = 0xFFFFFFFFu;
    static constexpr int32_t ZRN_ASPECT_SCALE = 10000;

    ZRN_VideoOverlayObject();
    virtual ~ZRN_VideoOverlayObject();
    ZRN_VideoOverlayObject(const ZRN_VideoOverlayObject&) = delete;
    ZRN_VideoOverlayObject& operator=(const ZRN_VideoOverlayObject&) = delete;

    // A new object of the same class and content; null when memory runs out.
    virtual ZRN_VideoOverlayObject* Clone() const = 0;
    virtual ZRN_eType GetType() const = 0;
    // 32 x 32 here.
    virtual void GetNaturalSize(ZRN_Size& out, const ZRN_Size* display);
    virtual bool IsModified(bool deep);
    // The show/hide phase: on the first update the phase starts; a visible object hides once its
    // show interval has passed since the phase started, a hidden one shows once its hide
    // interval has passed, and each change starts a new phase.
    virtual void Update(ZRN_Camera* camera, const ZRN_TickTimer& now, const ZRN_Timestamp& localTime);
    // Called by the scene after it drew the object's texture; nothing here.
    virtual void OnRendered();
    // The rest of an "object" element (its start tag already read), up to its end tag.
    virtual ZRN_Status Read(ZRN_XmlReader& reader);
    // The whole "object" element.
    virtual ZRN_Status Write(ZRN_XmlWriter& writer);
    virtual int32_t GetTransparency() = 0;
    // Draws the object into the target (0 and nothing drawn here).
    virtual ZRN_Status Rasterize(ZRN_Image& target, const ZRN_Size* maxSize, const ZRN_Size* display, bool force);

    // Rasterize with the lock held for the whole drawing.
    ZRN_Status RasterizeLocked(ZRN_Image& target, const ZRN_Size* maxSize, const ZRN_Size* display, bool force);
    ZRN_CriticalSection& GetLock() const { return m_lock; }

    // modified := m; a true m also asks for a full redraw.
    void SetModified(bool modified);
    bool IsDirty() const;
    void SetDirty(bool dirty);
    bool IsVisible() const;
    void SetVisible(bool visible);
    // Whether the next rasterisation clears and repaints everything.
    bool IsRedrawPending() const;

    uint32_t GetAlphaMultiplier() const;
    void SetAlphaMultiplier(uint32_t alpha);
    int32_t GetPublicIndex() const;
    // Stores the index; asks for a redraw and marks the object modified (not dirty).
    void SetPublicIndex(int32_t index);
    uint32_t GetShowIntervalMs() const;
    uint32_t GetHideIntervalMs() const;

    ZRN_Rect GetRect() const;
    // Nothing when the rectangle is the current one.
    void SetRect(const ZRN_Rect& rect);
    ZRN_Size GetNativeResolution() const;
    void GetAspect(int32_t& scale, int32_t& ratio) const;
    // Both non-zero: that size, ratio h x (10000 / w) rounded; else a log line and 720 x 480.
    void SetNativeResolution(int32_t width, int32_t height);
    // The output resolution codes of the video outputs (1 640 x 480, 2 640 x 240, 3 320 x 240,
    // 4 1920 x 1080, 5 1280 x 720, 6 704 x 240, others 720 x 480) with their fixed ratios.
    void SetNativeResolutionByType(int32_t type);
    // Takes the other object's rectangle, native resolution and aspect (for conversions of
    // objects of the older layout).
    void CopyPlacement(const ZRN_VideoOverlayObject& other);

protected:
    // Copies every base field but the lock from the other object (for Clone).
    void CopyBase(const ZRN_VideoOverlayObject& other);
    // redraw, modified and dirty := true (under the lock).
    void Mark();
    // The "object" element after its start tag; an empty element reads no children.
    ZRN_Status ReadObject(ZRN_XmlReader& reader, bool emptyElement);
    // Natural size of a picture of the given size, scaled by display / native when a display size
    // is given and the native resolution is set; a zero result gives 32 x 32.
    void ScaleToDisplay(ZRN_Size& out, int32_t width, int32_t height, const ZRN_Size* display) const;
    // The transparency class of a picture's pixels (palette entries when it has a palette).
    static int32_t ScanTransparency(const ZRN_Image& image);
    // Rasterize notes that it drew the current state; OnRendered then clears the redraw request
    // unless the object was marked in between (a text set from another thread after the drawing
    // keeps the full redraw for the next one). True when the redraw was cleared.
    void BeginRaster();
    bool EndRedraw();

private:
    void SetNativeFields(int32_t width, int32_t height, int32_t ratio);

    mutable ZRN_CriticalSection m_lock;
    uint32_t m_showIntervalMs = ZRN_INTERVAL_FOREVER;
    uint32_t m_hideIntervalMs = ZRN_INTERVAL_FOREVER;
    ZRN_Rect m_rect;
    int32_t m_nativeWidth = 0;
    int32_t m_nativeHeight = 0;
    int32_t m_aspectScale = 0;
    int32_t m_aspectRatio = 0;
    uint32_t m_alphaMultiplier = 255;
    int32_t m_publicIndex = -1;
    ZRN_TickTimer m_phaseTimer;
    bool m_phaseTimerStarted = false;
    bool m_modified = false;
    bool m_dirty = false;
    bool m_visible = true;
    bool m_redraw = false;
    bool m_markedSinceRaster = false;
};
