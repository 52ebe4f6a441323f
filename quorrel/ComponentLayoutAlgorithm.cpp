/*
 * Works out a rectangle for each grid cell and moves the components into them. Layout drives the
 * pass over shared state: the cells in row order, the largest size per column and row, and the
 * counts of flexible cells. Measure fills all of these, so it has to run first; Stretch and Place
 * then turn them into sizes and positions. Distribute raises the column and row sizes with the
 * room Place left over, which is why Stretch and Place run again before Fit settles the outer
 * edges.
 */
#include "ComponentLayoutAlgorithm.h"
#include <algorithm>
#include "Component.h"

namespace {
// A maximum equal to this value means no limit. It is tested by equality, so nothing may be added
// to it beforehand.
constexpr int32_t kNoLimit = 0x7FFFFFFF;
}  // namespace

// Walks left to the nearest occupied cell. Column 0 is returned untested when the walk finds none,
// so callers must check occupied on the result.
ZRN_ComponentLayoutCell& ZRN_ComponentLayoutAlgorithm::LeftNeighbour(int32_t column, int32_t row) {
    for (int32_t c = column - 1; c >= 1; --c) {
        if (Cell(c, row).occupied) return Cell(c, row);
    }
    return Cell(0, row);
}

ZRN_ComponentLayoutCell& ZRN_ComponentLayoutAlgorithm::UpperNeighbour(int32_t column, int32_t row) {
    for (int32_t r = row - 1; r >= 1; --r) {
        if (Cell(column, r).occupied) return Cell(column, r);
    }
    return Cell(column, 0);
}

// Edges that merely touch do not overlap: a cell at x 10 is clear of one at x 0 with width 10. The
// cell itself is recognised by its address, so the argument must be an element of m_cells, not a
// copy.
bool ZRN_ComponentLayoutAlgorithm::Overlaps(const ZRN_ComponentLayoutCell& cell) const {
    if (cell.width <= 0 || cell.height <= 0) return false;
    for (const ZRN_ComponentLayoutCell& other : m_cells) {
        if (&other == &cell || other.width <= 0 || other.height <= 0) continue;
        if (cell.x < other.x + other.width && other.x < cell.x + cell.width && cell.y < other.y + other.height &&
            other.y < cell.y + cell.height)
            return true;
    }
    return false;
}

void ZRN_ComponentLayoutAlgorithm::Measure(const std::deque<ZRN_Component*>& components) {
    const ZRN_ComponentLayoutParams& p = m_p;
    for (ZRN_Component* component : components) {
        const int32_t c = component->GetColumn();
        const int32_t r = component->GetRow();
        ZRN_ComponentLayoutCell& cell = Cell(c, r);
        // The 64-bit product cannot overflow, and the division drops the fraction: 50 percent of
        // 301 gives 150.
        const int32_t w0 = static_cast<int32_t>(int64_t{component->GetWidthPct()} * m_defaultColumnWidth / 100);
        const int32_t h0 = static_cast<int32_t>(int64_t{component->GetHeightPct()} * m_defaultRowHeight / 100);
        QSize min = component->GetMinSize(w0, h0);
        QSize max = component->GetMaxSize(w0, h0);
        // With both limits at 0 the cell shrinks to its insets and caption and is not counted as
        // flexible. A lone component is measured as if it were open.
        if (component->GetState() == ZRN_Component::ZRN_STATE_CONTRACTED && !m_single) {
            min = QSize(0, 0);
            max = QSize(0, 0);
        }
        const int32_t minW = min.width() + p.insetLeft + p.insetRight;
        const int32_t minH = min.height() + p.insetTop + p.insetBottom + p.captionHeight;
        cell.column = c;
        cell.row = r;
        cell.component = component;
        cell.occupied = true;
        if (max.width() == kNoLimit) {
            cell.width = w0;
            cell.flexWidth = true;
            ++m_flexWidthCount[r];
        } else {
            cell.width = std::min(w0, max.width());
        }
        if (max.height() == kNoLimit) {
            cell.height = h0;
            cell.flexHeight = true;
            ++m_flexHeightCount[c];
        } else {
            cell.height = std::min(h0, max.height());
        }
        // Applied after the maximum, so the minimum wins when the two conflict.
        cell.width = std::max(cell.width, minW);
        cell.height = std::max(cell.height, minH);
        m_columnWidth[c] = std::max(m_columnWidth[c], cell.width);
        m_rowHeight[r] = std::max(m_rowHeight[r], cell.height);
    }
}

// In the first run all positions are still 0, so both alignment tests pass. The second run uses
// the positions from Place, and a cell that is off its neighbour's line keeps its size in that
// direction.
void ZRN_ComponentLayoutAlgorithm::Stretch() {
    for (int32_t r = 0; r < m_p.rows; ++r) {
        for (int32_t c = 0; c < m_p.columns; ++c) {
            ZRN_ComponentLayoutCell& cell = Cell(c, r);
            if (!cell.occupied) continue;
            ZRN_Component* component = cell.component;
            const bool alignedX = r == 0 || !UpperNeighbour(c, r).occupied || cell.x == UpperNeighbour(c, r).x;
            if (alignedX && m_columnWidth[c] > cell.width &&
                component->GetMaxSize(m_columnWidth[c], cell.height).width() == kNoLimit) {
                // The percentage now applies to the column: 50 percent of a column 200 wide gives
                // 100. The flag below keeps a cell from being counted twice, as the count is the
                // divisor in Distribute.
                cell.width = static_cast<int32_t>(int64_t{m_columnWidth[c]} * component->GetWidthPct() / 100);
                if (!cell.flexWidth) {
                    cell.flexWidth = true;
                    ++m_flexWidthCount[r];
                }
            }
            const bool alignedY = c == 0 || !LeftNeighbour(c, r).occupied || cell.y == LeftNeighbour(c, r).y;
            if (alignedY && m_rowHeight[r] > cell.height &&
                component->GetMaxSize(cell.width, m_rowHeight[r]).height() == kNoLimit) {
                cell.height = static_cast<int32_t>(int64_t{m_rowHeight[r]} * component->GetHeightPct() / 100);
                if (!cell.flexHeight) {
                    cell.flexHeight = true;
                    ++m_flexHeightCount[c];
                }
            }
        }
    }
}

// Goes row by row and left to right because each cell reads neighbours that must already be
// placed. The totals include both margins, so they compare directly with the client size.
void ZRN_ComponentLayoutAlgorithm::Place(int32_t& totalWidth, int32_t& totalHeight) {
    const ZRN_ComponentLayoutParams& p = m_p;
    totalWidth = 0;
    totalHeight = 0;
    for (int32_t r = 0; r < p.rows; ++r) {
        for (int32_t c = 0; c < p.columns; ++c) {
            ZRN_ComponentLayoutCell& cell = Cell(c, r);
            if (c == 0) {
                cell.x = p.marginX;
            } else {
                const ZRN_ComponentLayoutCell& left = LeftNeighbour(c, r);
                // A left neighbour at least as tall covers the cell's whole height, so the cell
                // can sit right beside it. Otherwise it goes to the column line, past the widest
                // cells of the earlier columns: margin 4, widths 100 and 80 and gap 6 put column 2
                // at 4 + 180 + 12 = 196.
                if (left.occupied && left.height >= cell.height) {
                    cell.x = left.x + left.width + p.gapX;
                } else {
                    int32_t sum = 0;
                    for (int32_t k = 0; k < c; ++k) sum += m_columnWidth[k];
                    cell.x = p.marginX + sum + c * p.gapX;
                }
            }
            if (r == 0) {
                cell.y = p.marginY;
            } else {
                const ZRN_ComponentLayoutCell& upper = UpperNeighbour(c, r);
                if (upper.occupied && upper.width >= cell.width) {
                    cell.y = upper.y + upper.height + p.gapY;
                } else {
                    int32_t sum = 0;
                    for (int32_t k = 0; k < r; ++k) sum += m_rowHeight[k];
                    cell.y = p.marginY + sum + r * p.gapY;
                }
            }
            totalWidth = std::max(totalWidth, cell.x + cell.width);
            totalHeight = std::max(totalHeight, cell.y + cell.height);
        }
    }
    totalWidth += p.marginX;
    totalHeight += p.marginY;
}

// Each row shares out the whole of extraX and each column the whole of extraY. The remainder goes
// to the first flexible cell: 10 over 3 cells gives 4, 3 and 3. The count cannot be 0 here,
// because the flag is set together with it.
void ZRN_ComponentLayoutAlgorithm::Distribute(int32_t extraX, int32_t extraY) {
    std::vector<bool> rowStarted(static_cast<size_t>(m_p.rows), false);
    std::vector<bool> columnStarted(static_cast<size_t>(m_p.columns), false);
    for (int32_t r = 0; r < m_p.rows; ++r) {
        for (int32_t c = 0; c < m_p.columns; ++c) {
            ZRN_ComponentLayoutCell& cell = Cell(c, r);
            if (cell.width != 0 && cell.flexWidth) {
                const int32_t count = m_flexWidthCount[r];
                const int32_t share = extraX / count;
                int32_t allotment = share;
                if (!rowStarted[r]) {
                    allotment += extraX - share * count;
                    rowStarted[r] = true;
                }
                cell.width += allotment;
                m_columnWidth[c] = std::max(m_columnWidth[c], cell.width);
            }
            if (cell.height != 0 && cell.flexHeight) {
                const int32_t count = m_flexHeightCount[c];
                const int32_t share = extraY / count;
                int32_t allotment = share;
                if (!columnStarted[c]) {
                    allotment += extraY - share * count;
                    columnStarted[c] = true;
                }
                cell.height += allotment;
                m_rowHeight[r] = std::max(m_rowHeight[r], cell.height);
            }
        }
    }
}

// Tries the full distance to the right and bottom margins and restores the old size on overlap.
// Cells earlier in row order have already grown, so they win contested room. The attempt can also
// cut: with client width 300, x 200 and margin 4, a cell 150 wide becomes 96.
void ZRN_ComponentLayoutAlgorithm::Fit() {
    const ZRN_ComponentLayoutParams& p = m_p;
    for (ZRN_ComponentLayoutCell& cell : m_cells) {
        const int32_t keptWidth = cell.width;
        cell.width = std::max(0, p.clientWidth - cell.x - p.marginX);
        if (Overlaps(cell)) cell.width = keptWidth;
        const int32_t keptHeight = cell.height;
        // An empty cell stays at height 0, so Overlaps ignores it whatever width it was given
        // above.
        if (cell.component && cell.component->GetState() != ZRN_Component::ZRN_STATE_CONTRACTED) {
            cell.height = std::max(0, p.clientHeight - cell.y - p.marginY);
            if (Overlaps(cell)) cell.height = keptHeight;
        }
    }
}

void ZRN_ComponentLayoutAlgorithm::Layout(const std::deque<ZRN_Component*>& components,
                                          const ZRN_ComponentLayoutParams& params,
                                          std::vector<ZRN_ComponentLayoutCell>* cells) {
    if ((params.clientWidth == 0 && params.clientHeight == 0) || params.columns <= 0 || params.rows <= 0) return;
    // Cell indexes with m_p.columns, so the parameters must be stored before a cell is touched.
    m_p = params;
    const ZRN_ComponentLayoutParams& p = m_p;
    m_single = components.size() <= 1;
    // Margins, gaps and insets come off before the split: 620 wide with margin 10, gap 20, two
    // columns and insets of 5 + 5 gives (620 - 20 - 20 - 20) / 2 = 280.
    m_defaultColumnWidth =
        (p.clientWidth - 2 * p.marginX - (p.columns - 1) * p.gapX - p.columns * (p.insetLeft + p.insetRight)) /
        p.columns;
    m_defaultRowHeight =
        (p.clientHeight - 2 * p.marginY - (p.rows - 1) * p.gapY - p.rows * (p.insetTop + p.insetBottom)) / p.rows;
    m_columnWidth.assign(static_cast<size_t>(p.columns), 0);
    m_rowHeight.assign(static_cast<size_t>(p.rows), 0);
    m_flexWidthCount.assign(static_cast<size_t>(p.rows), 0);
    m_flexHeightCount.assign(static_cast<size_t>(p.columns), 0);
    m_cells.assign(static_cast<size_t>(p.rows) * p.columns, ZRN_ComponentLayoutCell{});

    Measure(components);
    Stretch();
    int32_t totalWidth = 0, totalHeight = 0;
    Place(totalWidth, totalHeight);
    Distribute(std::max(0, p.clientWidth - totalWidth), std::max(0, p.clientHeight - totalHeight));
    Stretch();
    Place(totalWidth, totalHeight);
    Fit();

    for (ZRN_Component* component : components) {
        const ZRN_ComponentLayoutCell& cell = Cell(component->GetColumn(), component->GetRow());
        // The component gets the area inside the frame. After a cut in Fit the size can be
        // negative; ZRN_ComponentModelViewDialog::Move raises it to 0.
        component->Move(cell.x + p.insetLeft, cell.y + p.captionHeight + p.insetTop,
                        cell.width - p.insetLeft - p.insetRight,
                        cell.height - p.insetTop - p.insetBottom - p.captionHeight);
    }
    if (cells) *cells = m_cells;
}
