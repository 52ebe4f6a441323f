#pragma once
#include "core/Size.h"
#include "scene/VideoSceneElement.h"

class ZRN_Camera;
class ZRN_Texture;
class ZRN_TickTimer;
class ZRN_Timestamp;
class ZRN_VideoDevice;
class ZRN_VideoOverlayObject;

// One overlay object of the camera's overlay group as a scene element. The object (owned by the
// group) keeps its rectangle in object units (10000 wide, its aspect high); the element keeps the
// same rectangle in display units and a texture the object rasterises itself into.
class ZRN_VideoSceneElementOverlay : public ZRN_VideoSceneElement {
public:
    explicit ZRN_VideoSceneElementOverlay(ZRN_VideoOverlayObject* object);
    ~ZRN_VideoSceneElementOverlay() override;

    // Shown when the element is and its object is.
    bool IsVisible() override;
    bool NeedsRender() override;
    // Also writes the position back to the object.
    void SetRect(const ZRN_Rect& rect) override;
    // Sizes the object to its content, kept inside object space.
    ZRN_Status Layout() override;
    ZRN_Status SetNativeResolution(int32_t width, int32_t height) override;
    ZRN_Status SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                ZRN_VideoFrameAllocator* allocator) override;
    ZRN_Status Render(ZRN_VideoRenderContext& context) override;
    // Show and hide phases and field values; true when the object must be drawn again.
    virtual bool Update(ZRN_Camera* camera, const ZRN_TickTimer& timer, const ZRN_Timestamp& localTime);

    ZRN_Status Rasterise(ZRN_VideoRenderContext& context);
    // The element's rectangle from the object's, without writing back.
    void SyncFromObject();
    // The object's rectangle from the element's.
    void SyncToObject();
    // Forgets the object and deletes the texture (before the element is deleted).
    void DetachObject();

    ZRN_VideoOverlayObject* GetObject() const { return m_object; }
    ZRN_Texture* GetTexture() const { return m_texture; }

private:
    // Object space: 10000 by the aspect's height; false when unknown.
    bool GetObjectSpace(double& width, double& height) const;

    ZRN_VideoOverlayObject* m_object;
    ZRN_Texture* m_texture = nullptr;
    // The device that refused the texture size last, and that size.
    ZRN_VideoDevice* m_refusedBy = nullptr;
    ZRN_Size m_refusedSize;
};
