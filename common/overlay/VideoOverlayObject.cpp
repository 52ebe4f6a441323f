/*
 * Keeps the state common to all overlay objects and guards it with one re-entrant lock per object.
 * Setters change a field and raise flags: one for unsaved changes, one for a stale texture and one
 * for a full repaint, with a further flag that tells whether a change came after the last drawing
 * began. Update flips visibility by elapsed time, and the scaling and transparency helpers serve
 * the derived classes. Reading and writing map the same fields to XML, where a rectangle is stored
 * as position and size instead of four edges.
 */
#include "overlay/VideoOverlayObject.h"
#include <cmath>
#include "core/LogSite.h"
#include "overlay/Image.h"
#include "xml/TokenVideoOverlayObject.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "object" table.
enum : int32_t {
    ID_OBJECT = 0,
    ID_X = 1,
    ID_Y = 2,
    ID_WIDTH = 3,
    ID_HEIGHT = 4,
    ID_NATIVERESOLUTION = 5,
    ID_DISPLAYTIMEOUT = 6,
    ID_SHOWINTERVALMS = 7,
    ID_HIDEINTERVALMS = 8,
    ID_ALPHAMULTIPLIER = 9,
    ID_PUBLICINDEX = 10,
};

constexpr int32_t kDefaultNativeWidth = 720;
constexpr int32_t kDefaultNativeHeight = 480;
// Height over width in units of 1/10000: 480 / 720 x 10000 = 6666.67, rounded to 6667.
constexpr int32_t kDefaultAspectRatio = 6667;

// Edge arithmetic of rectangles read from files wraps instead of overflowing.
int32_t WrapAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// Undoes WrapAdd exactly, so a width survives a read and a write even when the edge wrapped:
// 2147483647 + 1 gives -2147483648, and subtracting 2147483647 from that gives 1 again.
int32_t WrapSub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// value x numerator / denominator rounded half away from zero, held inside int32.
int32_t ScaleRound(int32_t value, int32_t numerator, int32_t denominator) {
    // For example 100 x 1920 / 720 = 266.67 gives 267. A zero denominator does not trap in
    // floating point: 0 / 0 becomes NaN, which the next test turns into 0, and other values become
    // infinite and are clamped.
    const double r = std::round(double(value) * double(numerator) / double(denominator));
    if (!(r == r)) return 0;
    if (r >= double(INT32_MAX)) return INT32_MAX;
    if (r <= double(INT32_MIN)) return INT32_MIN;
    return static_cast<int32_t>(r);
}
}  // namespace

ZRN_VideoOverlayObject::ZRN_VideoOverlayObject() = default;

ZRN_VideoOverlayObject::~ZRN_VideoOverlayObject() = default;

void ZRN_VideoOverlayObject::CopyBase(const ZRN_VideoOverlayObject& other) {
    if (&other == this) return;
    // Both locks are held during the copy, the source's first, so the fields form one consistent
    // state. Two objects copying from each other at once would take the locks in opposite order,
    // so this suits a target that no other thread can reach yet.
    ZRN_Lock theirs(other.m_lock);
    ZRN_Lock mine(m_lock);
    m_showIntervalMs = other.m_showIntervalMs;
    m_hideIntervalMs = other.m_hideIntervalMs;
    m_rect = other.m_rect;
    m_nativeWidth = other.m_nativeWidth;
    m_nativeHeight = other.m_nativeHeight;
    m_aspectScale = other.m_aspectScale;
    m_aspectRatio = other.m_aspectRatio;
    m_alphaMultiplier = other.m_alphaMultiplier;
    m_publicIndex = other.m_publicIndex;
    m_phaseTimer = other.m_phaseTimer;
    m_phaseTimerStarted = other.m_phaseTimerStarted;
    m_modified = other.m_modified;
    m_dirty = other.m_dirty;
    m_visible = other.m_visible;
    m_redraw = other.m_redraw;
}

// Setters call this while already holding the lock, which works because the lock is re-entrant.
// Keeping the change and its flags under one hold means that no reader sees a new value with old
// flags.
void ZRN_VideoOverlayObject::Mark() {
    ZRN_Lock lock(m_lock);
    m_redraw = true;
    m_modified = true;
    m_dirty = true;
    m_markedSinceRaster = true;
}

void ZRN_VideoOverlayObject::BeginRaster() {
    ZRN_Lock lock(m_lock);
    // From here on a change counts as newer than the drawing, so this has to run under the same
    // lock hold as the drawing itself.
    m_markedSinceRaster = false;
}

bool ZRN_VideoOverlayObject::EndRedraw() {
    ZRN_Lock lock(m_lock);
    // With the order BeginRaster, SetRect, EndRedraw the request stays, because the finished
    // drawing shows the old state; the next pass repaints in full.
    if (m_markedSinceRaster) return false;
    m_redraw = false;
    return true;
}

void ZRN_VideoOverlayObject::GetNaturalSize(ZRN_Size& out, const ZRN_Size*) { out = ZRN_Size(32, 32); }

bool ZRN_VideoOverlayObject::IsModified(bool) {
    ZRN_Lock lock(m_lock);
    return m_modified;
}

// With a show interval of 5000 and a hide interval of 1000, an object first updated at 0 hides at
// 5000 and shows again at 6000.
void ZRN_VideoOverlayObject::Update(ZRN_Camera*, const ZRN_TickTimer& now, const ZRN_Timestamp&) {
    ZRN_Lock lock(m_lock);
    if (!m_phaseTimerStarted) {
        m_phaseTimer = now;
        m_phaseTimerStarted = true;
    }
    const uint32_t interval = m_visible ? m_showIntervalMs : m_hideIntervalMs;
    // The phase start is left alone here, so if the interval is later made finite, the time
    // already spent in this phase counts.
    if (interval == ZRN_INTERVAL_FOREVER) return;
    if (now.MillisecondsSince(m_phaseTimer) >= interval) {
        m_visible = !m_visible;
        // The new phase starts at the time of this update and not at the moment it was due: if the
        // update comes at 5300 instead of 5000, the next interval runs from 5300.
        m_phaseTimer = now;
    }
}

void ZRN_VideoOverlayObject::OnRendered() {}

ZRN_Status ZRN_VideoOverlayObject::Rasterize(ZRN_Image&, const ZRN_Size*, const ZRN_Size*, bool) {
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOverlayObject::RasterizeLocked(ZRN_Image& target, const ZRN_Size* maxSize, const ZRN_Size* display,
                                                   bool force) {
    ZRN_Lock lock(m_lock);
    return Rasterize(target, maxSize, display, force);
}

// Does not touch the dirty flag. Passing false clears only the modified flag; a pending redraw
// stays pending.
void ZRN_VideoOverlayObject::SetModified(bool modified) {
    ZRN_Lock lock(m_lock);
    m_modified = modified;
    if (modified) {
        m_redraw = true;
        m_markedSinceRaster = true;
    }
}

bool ZRN_VideoOverlayObject::IsDirty() const {
    ZRN_Lock lock(m_lock);
    return m_dirty;
}

void ZRN_VideoOverlayObject::SetDirty(bool dirty) {
    ZRN_Lock lock(m_lock);
    m_dirty = dirty;
}

bool ZRN_VideoOverlayObject::IsVisible() const {
    ZRN_Lock lock(m_lock);
    return m_visible;
}

void ZRN_VideoOverlayObject::SetVisible(bool visible) {
    ZRN_Lock lock(m_lock);
    // The phase timer keeps running, so the next Update measures the interval of the new state
    // from the old phase start.
    m_visible = visible;
}

bool ZRN_VideoOverlayObject::IsRedrawPending() const {
    ZRN_Lock lock(m_lock);
    return m_redraw;
}

uint32_t ZRN_VideoOverlayObject::GetAlphaMultiplier() const {
    ZRN_Lock lock(m_lock);
    return m_alphaMultiplier;
}

void ZRN_VideoOverlayObject::SetAlphaMultiplier(uint32_t alpha) {
    ZRN_Lock lock(m_lock);
    m_alphaMultiplier = alpha;
    Mark();
}

int32_t ZRN_VideoOverlayObject::GetPublicIndex() const {
    ZRN_Lock lock(m_lock);
    return m_publicIndex;
}

void ZRN_VideoOverlayObject::SetPublicIndex(int32_t index) {
    ZRN_Lock lock(m_lock);
    m_publicIndex = index;
    m_redraw = true;
    m_modified = true;
    m_markedSinceRaster = true;
}

uint32_t ZRN_VideoOverlayObject::GetShowIntervalMs() const {
    ZRN_Lock lock(m_lock);
    return m_showIntervalMs;
}

uint32_t ZRN_VideoOverlayObject::GetHideIntervalMs() const {
    ZRN_Lock lock(m_lock);
    return m_hideIntervalMs;
}

ZRN_Rect ZRN_VideoOverlayObject::GetRect() const {
    ZRN_Lock lock(m_lock);
    return m_rect;
}

void ZRN_VideoOverlayObject::SetRect(const ZRN_Rect& rect) {
    ZRN_Lock lock(m_lock);
    // Setting the same rectangle again must not raise the flags, or it would cause a needless
    // repaint.
    if (rect == m_rect) return;
    m_rect = rect;
    Mark();
}

ZRN_Size ZRN_VideoOverlayObject::GetNativeResolution() const {
    ZRN_Lock lock(m_lock);
    return ZRN_Size(m_nativeWidth, m_nativeHeight);
}

void ZRN_VideoOverlayObject::GetAspect(int32_t& scale, int32_t& ratio) const {
    ZRN_Lock lock(m_lock);
    scale = m_aspectScale;
    ratio = m_aspectRatio;
}

// Takes no lock for its own assignments, so callers must hold it. Resolution and aspect are set
// together here to keep them in step, and Mark runs even if the values are unchanged.
void ZRN_VideoOverlayObject::SetNativeFields(int32_t width, int32_t height, int32_t ratio) {
    m_nativeWidth = width;
    m_nativeHeight = height;
    m_aspectScale = ZRN_ASPECT_SCALE;
    m_aspectRatio = ratio;
    Mark();
}

void ZRN_VideoOverlayObject::SetNativeResolution(int32_t width, int32_t height) {
    ZRN_Lock lock(m_lock);
    if (width == 0 || height == 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Overlay - Invalid native resolution %d x %d", width, height);
        SetNativeFields(kDefaultNativeWidth, kDefaultNativeHeight, kDefaultAspectRatio);
        return;
    }
    // Adding 0.5 before the cast rounds positive ratios: 1280 x 720 gives 720 x 7.8125 + 0.5 =
    // 5625.5, cut to 5625. Only zero is rejected above, so negative sizes get this far.
    const double ratio = double(height) * (double(ZRN_ASPECT_SCALE) / double(width)) + 0.5;
    int32_t truncated = 0;
    // Converting a double outside the int32 range is undefined behaviour, so extreme sizes are
    // clamped before the cast.
    if (ratio >= double(INT32_MAX)) {
        truncated = INT32_MAX;
    } else if (ratio <= double(INT32_MIN)) {
        truncated = INT32_MIN;
    } else {
        truncated = static_cast<int32_t>(ratio);
    }
    SetNativeFields(width, height, truncated);
}

// The ratio comes from the table and is not computed. For 704 x 240 the table says 3334, while
// SetNativeResolution would arrive at 3409, so the two calls are not interchangeable for that
// size.
void ZRN_VideoOverlayObject::SetNativeResolutionByType(int32_t type) {
    struct Row {
        int32_t width, height, ratio;
    };
    static const Row kRows[] = {
        {kDefaultNativeWidth, kDefaultNativeHeight, kDefaultAspectRatio},  // 0 and every code without a row
        {640, 480, 7500}, {640, 240, 3750}, {320, 240, 7500}, {1920, 1080, 5625}, {1280, 720, 5625}, {704, 240, 3334},
    };
    // The code is the row index, so the order of the rows must not change. Codes such as -1, 0 and
    // 7 all select the first row.
    const Row& row = type >= 1 && type <= 6 ? kRows[type] : kRows[0];
    ZRN_Lock lock(m_lock);
    SetNativeFields(row.width, row.height, row.ratio);
}

void ZRN_VideoOverlayObject::CopyPlacement(const ZRN_VideoOverlayObject& other) {
    if (&other == this) return;
    ZRN_Rect rect;
    int32_t width, height, scale, ratio;
    {
        ZRN_Lock theirs(other.m_lock);
        rect = other.m_rect;
        width = other.m_nativeWidth;
        height = other.m_nativeHeight;
        scale = other.m_aspectScale;
        ratio = other.m_aspectRatio;
    }
    ZRN_Lock lock(m_lock);
    m_rect = rect;
    m_nativeWidth = width;
    m_nativeHeight = height;
    m_aspectScale = scale;
    m_aspectRatio = ratio;
    Mark();
}

// Each axis is scaled on its own, so the shape can change: 100 x 50 with a native 720 x 480 and a
// display of 1440 x 480 becomes 200 x 50. If either axis rounds to 0, both are replaced: 1 x 50 on
// a 240 x 480 display would be 0 x 50 and becomes 32 x 32.
void ZRN_VideoOverlayObject::ScaleToDisplay(ZRN_Size& out, int32_t width, int32_t height, const ZRN_Size* display) const {
    ZRN_Lock lock(m_lock);
    out = ZRN_Size(width, height);
    if (display && m_nativeWidth != 0 && m_nativeHeight != 0) {
        out.m_cx = ScaleRound(width, display->m_cx, m_nativeWidth);
        out.m_cy = ScaleRound(height, display->m_cy, m_nativeHeight);
    }
    if (out.m_cx == 0 || out.m_cy == 0) out = ZRN_Size(32, 32);
}

// A fully transparent pixel does not end the search, because a partly transparent one may follow
// and outranks it: alphas 255, 0, 255 give keyed, while 255, 0, 128 give translucent. An opaque
// picture is therefore read to its last pixel, which makes the result worth caching.
int32_t ZRN_VideoOverlayObject::ScanTransparency(const ZRN_Image& image) {
    int32_t found = ZRN_TRANSPARENCY_OPAQUE;
    auto judge = [&found](const ZRN_Color& color) {
        const uint32_t alpha = color.GetAlpha();
        if (alpha == 0) {
            found = ZRN_TRANSPARENCY_KEYED;
        } else if (alpha < 255) {
            found = ZRN_TRANSPARENCY_TRANSLUCENT;
            return false;
        }
        return true;
    };
    const int32_t entries = image.GetPaletteSize();
    // The palette alone decides, so an entry counts even if no pixel uses it. It also spares the
    // walk over the pixels.
    if (entries > 0) {
        for (int32_t i = 0; i < entries; ++i) {
            if (!judge(image.GetPaletteEntry(i))) break;
        }
        return found;
    }
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            if (!judge(image.GetPixel(x, y))) return found;
        }
    }
    return found;
}

ZRN_Status ZRN_VideoOverlayObject::Read(ZRN_XmlReader& reader) { return ReadObject(reader, false); }

ZRN_Status ZRN_VideoOverlayObject::ReadObject(ZRN_XmlReader& reader, bool emptyElement) {
    ZRN_Lock lock(m_lock);
    // An element without a native resolution thus gets 720 x 480. The other fields have no such
    // reset: a child that is absent leaves its field as it was, except width and height, which
    // count as 0.
    SetNativeFields(kDefaultNativeWidth, kDefaultNativeHeight, kDefaultAspectRatio);
    // Held back until the loop ends, because x and y may come after them: with x 10 and width 100
    // the right edge is 110 in whichever order they arrive.
    int32_t width = 0;
    int32_t height = 0;
    ZRN_TokenVideoOverlayObject token;
    while (!emptyElement) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            if (id == ID_OBJECT) break;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        switch (id) {
        case ID_X: m_rect.m_left = token.GetInt32(); break;
        case ID_Y: m_rect.m_top = token.GetInt32(); break;
        case ID_WIDTH: width = token.GetInt32(); break;
        case ID_HEIGHT: height = token.GetInt32(); break;
        case ID_NATIVERESOLUTION: {
            int32_t w = 0, h = 0;
            status = token.GetSize(w, h);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            // A size with a zero side does not fail the read; it falls back to the default
            // resolution there.
            SetNativeResolution(w, h);
            break;
        }
        case ID_DISPLAYTIMEOUT: {
            const uint32_t timeout = token.GetUint32();
            // Shares its field with the show interval, so the later of the two elements wins. Here
            // 0 stands for no end, whereas a show interval of 0 is stored as it is. Write emits
            // only the show interval.
            m_showIntervalMs = timeout == 0 ? ZRN_INTERVAL_FOREVER : timeout;
            break;
        }
        case ID_SHOWINTERVALMS: m_showIntervalMs = token.GetUint32(); break;
        case ID_HIDEINTERVALMS: m_hideIntervalMs = token.GetUint32(); break;
        case ID_ALPHAMULTIPLIER: m_alphaMultiplier = token.GetUint32(); break;
        // Written "%u": 4294967295 is -1.
        case ID_PUBLICINDEX: m_publicIndex = static_cast<int32_t>(token.GetUint32()); break;
        default:
            // "object" inside itself, or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    m_rect.m_right = WrapAdd(m_rect.m_left, width);
    m_rect.m_bottom = WrapAdd(m_rect.m_top, height);
    // Setting the native fields has marked the object as modified, yet it now matches the
    // document, so that flag is cleared. It stays dirty because its texture still has to be drawn.
    m_modified = false;
    m_dirty = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOverlayObject::Write(ZRN_XmlWriter& writer) {
    ZRN_Lock lock(m_lock);
    ZRN_TokenVideoOverlayObject token;
    token.SetIdentifier(ID_OBJECT).WriteStart(writer);
    token.SetValueInt32(ID_X, m_rect.m_left).Write(writer);
    token.SetValueInt32(ID_Y, m_rect.m_top).Write(writer);
    token.SetValueInt32(ID_WIDTH, WrapSub(m_rect.m_right, m_rect.m_left)).Write(writer);
    token.SetValueInt32(ID_HEIGHT, WrapSub(m_rect.m_bottom, m_rect.m_top)).Write(writer);
    token.SetValueUint32(ID_SHOWINTERVALMS, m_showIntervalMs).Write(writer);
    token.SetValueUint32(ID_HIDEINTERVALMS, m_hideIntervalMs).Write(writer);
    token.SetValueUint32(ID_ALPHAMULTIPLIER, m_alphaMultiplier).Write(writer);
    token.SetValueUint32(ID_PUBLICINDEX, static_cast<uint32_t>(m_publicIndex)).Write(writer);
    // The 0 x 0 of a newly constructed object is not written; reading such an element back gives
    // 720 x 480.
    if (m_nativeWidth != 0 || m_nativeHeight != 0) {
        token.SetValuePoint(ID_NATIVERESOLUTION, m_nativeWidth, m_nativeHeight).Write(writer);
    }
    const ZRN_Status status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Reached only when the end tag was written, so a failure reported there leaves the object
    // marked as modified.
    m_modified = false;
    return ZRN_STATUS_OK;
}
