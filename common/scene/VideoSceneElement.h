#pragma once
#include <cstdint>
#include "core/Rect.h"
#include "core/Size.h"
#include "core/Status.h"
#include "video/VideoFormatInfo.h"

class ZRN_VideoFrameAllocator;
class ZRN_VideoRenderContext;

// A drawable part of a scene. Its rectangle is in display units (the overlay coordinate space,
// display size wide and high); its view rectangle, the part of the window it is drawn into, in
// window pixels.
class ZRN_VideoSceneElement {
public:
    ZRN_VideoSceneElement() = default;
    virtual ~ZRN_VideoSceneElement() = default;
    ZRN_VideoSceneElement(const ZRN_VideoSceneElement&) = delete;
    ZRN_VideoSceneElement& operator=(const ZRN_VideoSceneElement&) = delete;

    // Dirty and not update-locked.
    virtual bool NeedsRender();
    virtual void SetVisible(bool visible);
    virtual bool IsVisible();
    virtual void SetEditMode(bool editMode);
    virtual void SetRect(const ZRN_Rect& rect);
    // Recomputes derived geometry after a change of rectangle, view or text.
    virtual ZRN_Status Layout();
    virtual ZRN_Status SetNativeResolution(int32_t width, int32_t height);
    virtual ZRN_Status SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                        ZRN_VideoFrameAllocator* allocator);
    virtual ZRN_Status SetViewRect(const ZRN_Rect& rect);
    virtual ZRN_Status Render(ZRN_VideoRenderContext& context);
    // The selection frame around the element: red bands at the context's opacity.
    virtual ZRN_Status DrawFrame(ZRN_VideoRenderContext& context);

    bool IsEditMode() const { return m_editMode; }
    void SetSelected(bool selected) {
        if (m_selected != selected) m_selected = selected;
    }
    bool IsSelected() const { return m_selected; }
    void SetDirty(bool dirty) { m_dirty = dirty; }
    void SetUpdateLocked(bool locked) { m_updateLocked = locked; }
    const ZRN_Rect& GetRect() const { return m_rect; }
    const ZRN_Rect& GetViewRect() const { return m_viewRect; }
    const ZRN_Size& GetDisplaySize() const { return m_displaySize; }
    const ZRN_VideoFormatInfo& GetFormat() const { return m_format; }
    ZRN_VideoFrameAllocator* GetAllocator() const { return m_allocator; }

protected:
    ZRN_VideoFrameAllocator* m_allocator = nullptr;
    ZRN_VideoFormatInfo m_format;
    ZRN_Size m_displaySize;
    bool m_visible = true;
    bool m_editMode = false;
    bool m_selected = false;
    ZRN_Rect m_rect;
    bool m_dirty = false;
    bool m_updateLocked = false;
    ZRN_Rect m_viewRect;
};
