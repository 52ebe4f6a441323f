/*
 * Splits a window's client area into grid cells and finds the cell under a point. SetGrid and
 * SetCellSpan store the shape; Layout combines it with m_width and m_height into viewport records,
 * which HitTest and FindCellViewport search from the front, so the first match wins. A new grid
 * size sets m_dirty, which makes HitTest lay out before it searches.
 */
#include "video/MultiViewport.h"
#include <cmath>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_MultiViewport::SetGrid(int32_t columns, int32_t rows) {
    if (columns == m_columns && rows == m_rows) return ZRN_STATUS_OK;
    // A negative size is no grid.
    if (columns < 0) columns = 0;
    if (rows < 0) rows = 0;
    m_columns = columns;
    m_rows = rows;
    m_spans.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), Span{});
    m_dirty = true;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MultiViewport::SetCellSpan(int32_t row, int32_t column, int32_t columnSpan, int32_t rowSpan) {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    // Spans lie in row-major order: with 4 columns, column 1 of row 2 is element 1 + 2 * 4 = 9.
    m_spans[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(m_columns)] =
        Span{columnSpan, rowSpan};
    return ZRN_STATUS_OK;
}

ZRN_MultiViewport::Span ZRN_MultiViewport::GetSpan(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) return Span{};
    return m_spans[static_cast<size_t>(column) + static_cast<size_t>(row) * static_cast<size_t>(m_columns)];
}

ZRN_Status ZRN_MultiViewport::Layout() {
    // FindCellViewport reads this list while it is being built, so records of an earlier layout
    // must be gone first.
    m_viewports.clear();
    if (m_columns == 0 || m_rows == 0) return ZRN_STATUS_OK;
    // Half a pixel rounds up.
    const int32_t cellWidth = static_cast<int32_t>(std::floor(double(m_width) / m_columns + 0.5));
    const int32_t cellHeight = static_cast<int32_t>(std::floor(double(m_height) / m_rows + 0.5));
    m_viewports.reserve(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows));
    for (int32_t i = 0; i < m_rows; ++i) {
        for (int32_t j = 0; j < m_columns; ++j) {
            // Each cell starts where its left and upper neighbours end, and a neighbour may itself
            // lie under a wider cell. If cell 0 spans two columns of 100 pixels, the search for
            // column 1 finds cell 0, so column 2 starts at 200.
            const Span span = GetSpan(j, i);
            Viewport v;
            Viewport left;
            if (j > 0 && FindCellViewport(j - 1, i, left) == ZRN_STATUS_OK) v.x = left.x + left.width;
            else v.x = j * cellWidth;
            Viewport above;
            if (i > 0 && FindCellViewport(j, i - 1, above) == ZRN_STATUS_OK) v.y = above.y + above.height;
            else v.y = i * cellHeight;
            // The last column and row take the remainder.
            v.width = int64_t(j) + span.columns < m_columns ? static_cast<int32_t>(int64_t(span.columns) * cellWidth)
                                                          : m_width - v.x;
            v.height = int64_t(i) + span.rows < m_rows ? static_cast<int32_t>(int64_t(span.rows) * cellHeight)
                                                       : m_height - v.y;
            v.column = j;
            v.row = i;
            m_viewports.push_back(v);
        }
    }
    m_dirty = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MultiViewport::HitTest(int32_t x, int32_t y, Viewport& viewport) {
    if (m_dirty) Layout();
    for (const Viewport& v : m_viewports) {
        // Right and bottom edges are exclusive, so a point on a shared border belongs to the cell
        // that starts there.
        if (v.x <= x && x < v.x + v.width && v.y <= y && y < v.y + v.height) {
            viewport = v;
            return ZRN_STATUS_OK;
        }
    }
    return ZRN_STATUS_INVALID_PARAMETER;
}

ZRN_Status ZRN_MultiViewport::FindCellViewport(int32_t column, int32_t row, Viewport& viewport) const {
    for (const Viewport& v : m_viewports) {
        const Span span = GetSpan(v.column, v.row);
        if (v.column <= column && int64_t(column) < int64_t(v.column) + span.columns && v.row <= row &&
            int64_t(row) < int64_t(v.row) + span.rows) {
            viewport = v;
            return ZRN_STATUS_OK;
        }
    }
    return ZRN_STATUS_INVALID_PARAMETER;
}
