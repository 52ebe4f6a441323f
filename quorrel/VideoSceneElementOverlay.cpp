/*
 * Places one overlay object in the scene and draws it as a textured rectangle. Rectangles pass
 * both ways between object space and display space: SetRect pushes the element's to the object,
 * while Layout, SetDisplayFormat and SetNativeResolution derive the element's from the object.
 * Update advances the object and reports whether it is dirty, which tells the scene to call Layout
 * before Render. Render has the object rasterised again when the texture is absent or something is
 * dirty, then stretches the texture over the display rectangle. The element owns the texture but
 * not the object.
 */
#include "VideoSceneElementOverlay.h"
#include <cmath>
#include "core/LogSite.h"
#include "overlay/Image.h"
#include "overlay/VideoOverlayObject.h"
#include "scene/VideoRenderContext.h"
#include "video/PixelFormat.h"
#include "video/Texture.h"
#include "video/VideoDevice.h"

ZRN_SOURCE_FILE();

ZRN_VideoSceneElementOverlay::ZRN_VideoSceneElementOverlay(ZRN_VideoOverlayObject* object) : m_object(object) {}

ZRN_VideoSceneElementOverlay::~ZRN_VideoSceneElementOverlay() { delete m_texture; }

void ZRN_VideoSceneElementOverlay::DetachObject() {
    // Without an object, IsVisible goes by the element's own flag, GetObjectSpace returns false,
    // which turns Layout and both syncs into no-ops, and Render fails as an invalid call.
    m_object = nullptr;
    delete m_texture;
    m_texture = nullptr;
}

bool ZRN_VideoSceneElementOverlay::IsVisible() {
    // The element's own flag (hidden while the in-place editor stands over it) and the object's:
    // shown and hidden phases, time-outs, a "%PRESET%" without a name, a text hidden through the
    // device side.
    return m_visible && (!m_object || m_object->IsVisible());
}

bool ZRN_VideoSceneElementOverlay::NeedsRender() {
    if (ZRN_VideoSceneElement::NeedsRender()) return true;
    // The update lock holds back only the object's dirtiness; a reason found by the base class
    // still forces a render.
    return !m_updateLocked && m_object && m_object->IsDirty();
}

// On false the outputs are left untouched, so callers set them to zero first; SetNativeResolution
// relies on those zeros to recognise an unknown old space.
bool ZRN_VideoSceneElementOverlay::GetObjectSpace(double& width, double& height) const {
    if (!m_object) return false;
    int32_t scale = 0, ratio = 0;
    m_object->GetAspect(scale, ratio);
    if (scale == 0 || ratio == 0) return false;
    width = scale;
    height = ratio;
    return true;
}

void ZRN_VideoSceneElementOverlay::SyncFromObject() {
    double sw = 0, sh = 0;
    if (!GetObjectSpace(sw, sh)) return;
    ZRN_Rect r = m_object->GetRect();
    r.Scale(m_displaySize.m_cx / sw, m_displaySize.m_cy / sh);
    // The base method is named on purpose: the override would write the rectangle back, and the
    // rounding to whole display units would shift the object. On a display 640 wide, an object
    // left of 2500 out of 10000 becomes 160.
    ZRN_VideoSceneElement::SetRect(r);
}

void ZRN_VideoSceneElementOverlay::SyncToObject() {
    double sw = 0, sh = 0;
    // A display size of zero would be a divisor below, so until there is one the object keeps its
    // rectangle.
    if (!GetObjectSpace(sw, sh) || m_displaySize.m_cx == 0 || m_displaySize.m_cy == 0) return;
    ZRN_Rect r = m_rect;
    r.Scale(sw / m_displaySize.m_cx, sh / m_displaySize.m_cy);
    m_object->SetRect(r);
}

void ZRN_VideoSceneElementOverlay::SetRect(const ZRN_Rect& rect) {
    ZRN_VideoSceneElement::SetRect(rect);
    SyncToObject();
}

ZRN_Status ZRN_VideoSceneElementOverlay::SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                                          ZRN_VideoFrameAllocator* allocator) {
    ZRN_VideoSceneElement::SetDisplayFormat(displaySize, format, allocator);
    // The object's rectangle is the lasting one: after a change of display size the element's is
    // worked out from it again. This needs the new m_displaySize, so the base call comes first.
    SyncFromObject();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneElementOverlay::Layout() {
    double sw = 0, sh = 0;
    if (!GetObjectSpace(sw, sh)) return ZRN_STATUS_OK;
    ZRN_Lock lock(m_object->GetLock());
    const ZRN_Rect bounds(0, 0, int32_t(sw), int32_t(sh));
    ZRN_Size size;
    m_object->GetNaturalSize(size, nullptr);
    const ZRN_Size native = m_object->GetNativeResolution();
    double w = size.m_cx, h = size.m_cy;
    // The natural size counts pixels of the native grid and is scaled to object space: 72 pixels
    // of a grid 720 wide become 72 * 10000 / 720 = 1000 units. Without a native resolution it is
    // used as it is.
    if (native.m_cx != 0 && native.m_cy != 0) {
        w = std::round(w * sw / native.m_cx);
        h = std::round(h * sh / native.m_cy);
    }
    const ZRN_Rect old = m_object->GetRect();
    ZRN_Rect r(old.m_left, old.m_top, old.m_left + int32_t(w), old.m_top + int32_t(h));
    r.MoveInside(bounds);
    if (r != old) {
        const bool wasModified = m_object->IsModified(true);
        m_object->SetRect(r);
        // A change of size alone follows from the content, so the modified flag goes back to its
        // value before SetRect. If the corner had to move to stay inside, the flag is left as
        // SetRect made it.
        if (r.m_left == old.m_left && r.m_top == old.m_top) m_object->SetModified(wasModified);
    }
    SyncFromObject();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneElementOverlay::SetNativeResolution(int32_t width, int32_t height) {
    if (!m_object) return ZRN_STATUS_OK;
    double oldW = 0, oldH = 0;
    // Read before the object takes the new resolution, as the position is scaled from the old
    // space to the new. If the height goes from 7500 to 5625, a top of 3000 becomes 2250. The
    // offset keeps the size, which Layout then works out anew.
    GetObjectSpace(oldW, oldH);
    m_object->SetNativeResolution(width, height);
    double newW = 0, newH = 0;
    if (GetObjectSpace(newW, newH) && oldW != 0 && oldH != 0) {
        ZRN_Rect r = m_object->GetRect();
        const int32_t left = int32_t(std::round(r.m_left * newW / oldW));
        const int32_t top = int32_t(std::round(r.m_top * newH / oldH));
        r.Offset(left - r.m_left, top - r.m_top);
        m_object->SetRect(r);
    }
    Layout();
    SyncFromObject();
    return ZRN_STATUS_OK;
}

bool ZRN_VideoSceneElementOverlay::Update(ZRN_Camera* camera, const ZRN_TickTimer& timer, const ZRN_Timestamp& localTime) {
    if (!m_object) return false;
    m_object->Update(camera, timer, localTime);
    // Rasterise clears this flag after a successful draw, so an element that is not drawn can
    // report true again at later calls.
    return m_object->IsDirty();
}

ZRN_Status ZRN_VideoSceneElementOverlay::Rasterise(ZRN_VideoRenderContext& context) {
    ZRN_VideoDevice* device = context.m_device;
    if (!m_object || !device) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Size size;
    m_object->GetNaturalSize(size, nullptr);
    // The picture shows no more of the object than its native overlay grid: Layout keeps the
    // rectangle inside it, so a text wider or taller than the grid is cut at its edge, and its
    // texture is no larger than the part shown.
    const ZRN_Size native = m_object->GetNativeResolution();
    if (native.m_cx > 0 && size.m_cx > native.m_cx) size.m_cx = native.m_cx;
    if (native.m_cy > 0 && size.m_cy > native.m_cy) size.m_cy = native.m_cy;
    ZRN_VideoFormatInfo format;
    if (m_texture) m_texture->GetFormat(format);
    bool created = false;
    if (!m_texture || format.m_width != size.m_cx || format.m_height != size.m_cy) {
        delete m_texture;
        m_texture = nullptr;
        // A size the device refused (logged then) is not asked for again at every frame.
        if (device == m_refusedBy && size == m_refusedSize) return ZRN_STATUS_OPERATION_FAILED;
        ZRN_Status st = device->CreateTexture(size.m_cx, size.m_cy, ZRN_PF_ARGB_8888, true, m_texture);
        if (st != ZRN_STATUS_OK || !m_texture) {
            m_texture = nullptr;
            m_refusedBy = device;
            m_refusedSize = size;
            return ZRN_FAIL(st != ZRN_STATUS_OK ? st : ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        }
        // The refusal test needs device and size to match, and the device is not null there, so
        // clearing the device is enough to forget the refusal.
        m_refusedBy = nullptr;
        created = true;
    }
    uint8_t* bits = nullptr;
    ZRN_Status st = m_texture->Lock(bits, format);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The image is laid over the locked bits with the pitch the lock reported, as a texture row
    // can be longer than its visible pixels.
    ZRN_Image image;
    st = image.Create(format.m_width, format.m_height, ZRN_Image::ZRN_PF_ARGB_8888, format.m_pitch, bits);
    if (st == ZRN_STATUS_OK) st = m_object->RasterizeLocked(image, nullptr, nullptr, created);
    // Cleared on success only, so that a failed drawing is tried again at the next render.
    if (st == ZRN_STATUS_OK) {
        m_dirty = false;
        m_object->SetDirty(false);
    }
    // Comes before the status check, so a failed drawing does not leave the texture locked.
    m_texture->Unlock(bits);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneElementOverlay::Render(ZRN_VideoRenderContext& context) {
    if (!m_object) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_VideoDevice* device = context.m_device;
    if (!device) return ZRN_STATUS_OK;
    if (!m_texture || NeedsRender()) Rasterise(context);
    if (m_selected) DrawFrame(context);
    // Only an opaque object at full opacity is drawn without blending. A transparent object at 255
    // blends by the texture's alpha alone; at 192 that alpha is also multiplied by 192/255, about
    // 0.75.
    const bool blend = !(m_object->GetTransparency() == ZRN_VideoOverlayObject::ZRN_TRANSPARENCY_OPAQUE &&
                         context.m_opacity == 255);
    const bool modulate = context.m_opacity < 255;
    if (blend) {
        device->SetAlphaBlendEnable(true);
        device->SetSourceBlend(ZRN_VideoDevice::ZRN_BLEND_SOURCE_ALPHA);
        device->SetDestBlend(ZRN_VideoDevice::ZRN_BLEND_INVERSE_SOURCE_ALPHA);
        if (modulate) {
            const uint32_t o = uint32_t(context.m_opacity) & 0xFF;
            device->SetTextureFactor(ZRN_Color(o, o, o, o));
            device->SetTextureAlphaModulate(true);
        }
    }
    // There is no texture if the device refused its size; the element is then skipped without
    // failing the scene.
    if (m_texture)
        device->DrawTexture(m_texture, float(m_rect.m_left), float(m_rect.m_top), float(m_rect.Width()),
                            float(m_rect.Height()));
    // The device is shared with whatever is drawn next, so blending, factor and modulation are put
    // back.
    if (blend) {
        device->SetAlphaBlendEnable(false);
        if (modulate) {
            device->SetTextureFactor(ZRN_Color(255, 255, 255, 255));
            device->SetTextureAlphaModulate(false);
        }
    }
    return ZRN_STATUS_OK;
}
