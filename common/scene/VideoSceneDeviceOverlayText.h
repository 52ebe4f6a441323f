#pragma once
#include <cstdint>
#include <string>
#include "core/Color.h"
#include "core/CriticalSection.h"
#include "scene/VideoSceneElement.h"

class ZRN_VideoDeviceFont;

// A text drawn by the device's font: the status texts of video components and the frame-rate
// text. Its font height is met at a view of 720 x 480 pixels and scales with the view.
class ZRN_VideoSceneDeviceOverlayText : public ZRN_VideoSceneElement {
public:
    explicit ZRN_VideoSceneDeviceOverlayText(const std::wstring& name) : m_name(name) {}
    ~ZRN_VideoSceneDeviceOverlayText() override;

    ZRN_Status Layout() override;
    ZRN_Status SetViewRect(const ZRN_Rect& rect) override;
    ZRN_Status SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                ZRN_VideoFrameAllocator* allocator) override;
    void SetRect(const ZRN_Rect& rect) override;
    ZRN_Status Render(ZRN_VideoRenderContext& context) override;

    // Each under the element's lock.
    void SetText(const std::wstring& text) {
        ZRN_Lock lock(m_lock);
        m_text = text;
        m_dirty = true;
    }
    void SetColor(const ZRN_Color& color) {
        ZRN_Lock lock(m_lock);
        m_color = color;
        m_dirty = true;
    }
    void SetFontHeight(int32_t height) {
        ZRN_Lock lock(m_lock);
        m_fontHeight = height;
        m_fontDirty = true;
    }
    std::wstring GetText() {
        ZRN_Lock lock(m_lock);
        return m_text;
    }
    ZRN_Color GetColor() {
        ZRN_Lock lock(m_lock);
        return m_color;
    }
    int32_t GetFontHeight() {
        ZRN_Lock lock(m_lock);
        return m_fontHeight;
    }
    ZRN_Rect GetLayoutRect() {
        ZRN_Lock lock(m_lock);
        return m_layoutRect;
    }
    // The element's visibility, under its lock.
    void SetVisible(bool visible) override {
        ZRN_Lock lock(m_lock);
        m_visible = visible;
    }
    bool IsVisible() override {
        ZRN_Lock lock(m_lock);
        return m_visible;
    }
    // Deletes the device font (the device is going); the next render makes a new one.
    void ReleaseFont();

    const std::wstring& GetName() const { return m_name; }
    bool IsStatus() const { return m_status; }
    void SetStatus(bool status) { m_status = status; }

private:
    const std::wstring m_name;
    std::wstring m_text;
    ZRN_Color m_color{ZRN_Color::ZRN_COLOR_BLACK};
    int32_t m_fontHeight = 36;
    ZRN_VideoDeviceFont* m_font = nullptr;
    bool m_fontDirty = false;
    bool m_layoutDirty = false;
    // The layout rectangle in back-buffer pixels, and the back buffer over window scale it was made at.
    ZRN_Rect m_layoutRect;
    double m_layoutKx = 0.0, m_layoutKy = 0.0;
    ZRN_CriticalSection m_lock;
    bool m_status = false;
};
