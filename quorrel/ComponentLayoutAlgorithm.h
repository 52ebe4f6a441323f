#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>
#include "ComponentLayoutCell.h"
#include "ComponentLayoutParams.h"

class ZRN_Component;

// Places the components of one host in its flow grid. Every cell starts from a default size
// derived from the client area, grows to its component's minimum size, is limited by its maximum
// size, stretches to its column's width or row's height where its component has no limit, and
// sits right after its left or upper neighbour when that neighbour is at least as tall (as wide),
// on the column or row line otherwise. Spare room goes to the cells without a limit; finally
// every cell is pulled out to the right and bottom edges where it overlaps nothing. One object
// serves one pass.
class ZRN_ComponentLayoutAlgorithm {
public:
    ZRN_ComponentLayoutAlgorithm() = default;
    virtual ~ZRN_ComponentLayoutAlgorithm() = default;

    // One pass: moves every component into its cell and, when cells is given, replaces its
    // content by all rows x columns cells, row by row. Nothing happens for a client of 0 x 0 or
    // an empty grid. Every component's column and row must lie inside the grid.
    void Layout(const std::deque<ZRN_Component*>& components, const ZRN_ComponentLayoutParams& params,
                std::vector<ZRN_ComponentLayoutCell>* cells);

private:
    ZRN_ComponentLayoutCell& Cell(int32_t column, int32_t row) {
        return m_cells[static_cast<size_t>(row) * m_p.columns + column];
    }
    ZRN_ComponentLayoutCell& LeftNeighbour(int32_t column, int32_t row);
    ZRN_ComponentLayoutCell& UpperNeighbour(int32_t column, int32_t row);
    bool Overlaps(const ZRN_ComponentLayoutCell& cell) const;
    void Measure(const std::deque<ZRN_Component*>& components);
    void Stretch();
    void Place(int32_t& totalWidth, int32_t& totalHeight);
    void Distribute(int32_t extraX, int32_t extraY);
    void Fit();

    ZRN_ComponentLayoutParams m_p;
    int32_t m_defaultColumnWidth = 0;
    int32_t m_defaultRowHeight = 0;
    bool m_single = false;
    std::vector<int32_t> m_columnWidth;
    std::vector<int32_t> m_rowHeight;
    std::vector<int32_t> m_flexWidthCount;   // per row
    std::vector<int32_t> m_flexHeightCount;  // per column
    std::vector<ZRN_ComponentLayoutCell> m_cells;
};
