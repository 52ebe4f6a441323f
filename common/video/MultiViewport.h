#pragma once
#include <cstdint>
#include <vector>
#include "core/Status.h"

// The cells of one video window: a grid of columns x rows in which a cell may span several
// columns and rows. Every layout gives each cell one viewport record in row-major order (a cell
// covered by another cell's span gets one too). No lock of its own: its owner serialises calls.
class ZRN_MultiViewport {
public:
    // A viewport in client pixels followed by the cell it belongs to.
    struct Viewport {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
        float minZ = 0.0f;
        float maxZ = 1.0f;
        int32_t column = 0;
        int32_t row = 0;
    };
    struct Span {
        int32_t columns = 1;
        int32_t rows = 1;
    };

    ZRN_MultiViewport() = default;
    virtual ~ZRN_MultiViewport() = default;

    // The same size keeps the spans; another resets every span to 1 x 1 and marks the grid dirty.
    ZRN_Status SetGrid(int32_t columns, int32_t rows);
    // ZRN_STATUS_INVALID_PARAMETER (logged) for a cell outside the grid.
    ZRN_Status SetCellSpan(int32_t row, int32_t column, int32_t columnSpan, int32_t rowSpan);
    // Rebuilds the viewports for the width and height; without columns or rows there are none.
    ZRN_Status Layout();
    // The first viewport that holds the point (lays out first when dirty); 200 when none.
    ZRN_Status HitTest(int32_t x, int32_t y, Viewport& viewport);
    // The first viewport whose cell range holds the cell; 200 when none. Does not lay out.
    ZRN_Status FindCellViewport(int32_t column, int32_t row, Viewport& viewport) const;

    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    const std::vector<Viewport>& GetViewports() const { return m_viewports; }
    Span GetSpan(int32_t column, int32_t row) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_dirty = false;

private:
    int32_t m_columns = 0;
    int32_t m_rows = 0;
    std::vector<Viewport> m_viewports;
    std::vector<Span> m_spans;
};
