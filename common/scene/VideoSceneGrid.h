#pragma once
#include <cstdint>
#include "core/Color.h"
#include "scene/VideoSceneElement.h"

// The editing grid: evenly spaced lines over the video, across the whole view (outer lines left
// out), or between the borders of the action-safe or title-safe area. Dragged overlays snap to
// its lines. Its rectangle is the view rectangle, in window pixels.
class ZRN_VideoSceneGrid : public ZRN_VideoSceneElement {
public:
    enum ZRN_eBorderMode : int32_t { ZRN_BORDER_NONE = 0, ZRN_BORDER_ACTION_SAFE = 1, ZRN_BORDER_TITLE_SAFE = 2 };
    static constexpr int32_t MAX_LINES = 16;
    static const ZRN_Color LINE_COLOR;

    ZRN_VideoSceneGrid() = default;

    // Recomputes both safe rectangles from the rectangle and the percentages.
    ZRN_Status Layout() override;
    ZRN_Status SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                ZRN_VideoFrameAllocator* allocator) override;
    // The view is the grid's rectangle too.
    ZRN_Status SetViewRect(const ZRN_Rect& rect) override;
    ZRN_Status Render(ZRN_VideoRenderContext& context) override;

    // Line counts both ways, border lines included; each clamped to 1..16. No layout.
    void SetLines(int32_t x, int32_t y);
    // Margins in percent, each clamped to 0..100; then Layout.
    void SetActionSafe(int32_t x, int32_t y);
    void SetTitleSafe(int32_t x, int32_t y);
    // 0 to 2; the caller refuses other modes.
    void SetBorderMode(int32_t mode) { m_borderMode = mode; }

    int32_t GetBorderMode() const { return m_borderMode; }
    int32_t GetLinesX() const { return m_linesX; }
    int32_t GetLinesY() const { return m_linesY; }
    const ZRN_Rect& GetActionSafeRect() const { return m_actionSafe; }
    const ZRN_Rect& GetTitleSafeRect() const { return m_titleSafe; }
    // The rectangle that the outer lines of the current border mode lie on (window pixels).
    const ZRN_Rect& GetReferenceRect() const;

private:
    static ZRN_Rect SafeRect(const ZRN_Rect& rect, int32_t percentX, int32_t percentY);

    ZRN_Rect m_actionSafe;
    ZRN_Rect m_titleSafe;
    int32_t m_borderMode = ZRN_BORDER_ACTION_SAFE;
    int32_t m_linesX = 5;
    int32_t m_linesY = 5;
    int32_t m_actionSafeX = 5;
    int32_t m_actionSafeY = 5;
    int32_t m_titleSafeX = 10;
    int32_t m_titleSafeY = 10;
};
