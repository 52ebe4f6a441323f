// The viewport grid: cell rectangles, spans, hit tests.
#include <gtest/gtest.h>
#include <vector>
#include "support/LogCapture.h"
#include "video/MultiViewport.h"

namespace {

// Members stand in the order of the braces in the expected lists below.
struct Cell {
    int32_t x, y, width, height;
};

// Keeps the grid's own order, so the results can be compared index by index.
std::vector<Cell> Cells(ZRN_MultiViewport& grid) {
    std::vector<Cell> cells;
    for (const auto& v : grid.GetViewports()) cells.push_back({v.x, v.y, v.width, v.height});
    return cells;
}

struct LayoutCase {
    const char* name;
    int32_t columns, rows, width, height;
    // The column comes first here, while SetCellSpan takes the row first.
    int32_t spanColumn, spanRow, spanColumns, spanRows;  // spanColumns 0: no span
    std::vector<Cell> expected;
};

class MultiViewportLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MultiViewportLayout, CellsInRowMajorOrder) {
    const LayoutCase& c = GetParam();
    ZRN_MultiViewport grid;
    ASSERT_EQ(grid.SetGrid(c.columns, c.rows), ZRN_STATUS_OK);
    if (c.spanColumns) {
        ASSERT_EQ(grid.SetCellSpan(c.spanRow, c.spanColumn, c.spanColumns, c.spanRows), ZRN_STATUS_OK);
    }
    // The area is set directly in the fields, so this has to happen before Layout divides it.
    grid.m_width = c.width;
    grid.m_height = c.height;
    ASSERT_EQ(grid.Layout(), ZRN_STATUS_OK);
    const std::vector<Cell> cells = Cells(grid);
    // Stops the test on a wrong count, as the loop indexes both lists.
    ASSERT_EQ(cells.size(), c.expected.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].x, c.expected[i].x) << i;
        EXPECT_EQ(cells[i].y, c.expected[i].y) << i;
        EXPECT_EQ(cells[i].width, c.expected[i].width) << i;
        EXPECT_EQ(cells[i].height, c.expected[i].height) << i;
    }
}

// Cell sizes are rounded and the last column or row takes the rest. 1000 / 3 gives 333, 333 and
// 334, with the last cell at 666, where rounding each edge would give 667. 101 / 2 is 50.5, so 51
// and 50. A cell covered by a span stays in the list with width 0 at the span's right edge, here x
// 200. Without columns Layout succeeds with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Grids, MultiViewportLayout,
    ::testing::Values(
        LayoutCase{"ThreeColumnsOn1000", 3, 1, 1000, 100, 0, 0, 0, 0, {{0, 0, 333, 100}, {333, 0, 333, 100}, {666, 0, 334, 100}}},
        LayoutCase{"SpanOverTheTopRow", 2, 2, 200, 100, 0, 0, 2, 1,
                   {{0, 0, 200, 50}, {200, 0, 0, 50}, {0, 50, 100, 50}, {100, 50, 100, 50}}},
        LayoutCase{"NoColumns", 0, 3, 200, 100, 0, 0, 0, 0, {}},
        LayoutCase{"HalfRoundsUp", 2, 2, 101, 101, 0, 0, 0, 0,
                   {{0, 0, 51, 51}, {51, 0, 50, 51}, {0, 51, 51, 50}, {51, 51, 50, 50}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultiViewport, SpanCoversItsNeighbourInHitTests) {
    ZRN_MultiViewport grid;
    grid.SetGrid(2, 2);
    grid.SetCellSpan(0, 0, 2, 1);
    grid.m_width = 200;
    grid.m_height = 100;
    ZRN_MultiViewport::Viewport v;
    // 150 lies in the covered cell and 199 is the last pixel inside; both belong to the cell at 0,
    // 0. No Layout call is needed before a hit test.
    for (int32_t x : {0, 150, 199}) {
        ASSERT_EQ(grid.HitTest(x, 10, v), ZRN_STATUS_OK);
        EXPECT_EQ(v.column, 0);
        EXPECT_EQ(v.row, 0);
    }
    ASSERT_EQ(grid.FindCellViewport(1, 0, v), ZRN_STATUS_OK);
    EXPECT_EQ(v.column, 0);
    // The second row starts at y 50 and has no span, so its right cell answers for itself.
    EXPECT_EQ(grid.HitTest(150, 60, v), ZRN_STATUS_OK);
    EXPECT_EQ(v.column, 1);
    EXPECT_EQ(v.row, 1);
    // The right edge is exclusive: 200 is one past the last pixel.
    EXPECT_EQ(grid.HitTest(200, 10, v), ZRN_STATUS_INVALID_PARAMETER);
}

TEST(MultiViewport, SameSizeKeepsSpansAnotherResetsThem) {
    ZRN_MultiViewport grid;
    grid.SetGrid(2, 2);
    // The span reaches past the 2 by 2 grid and is still stored as given.
    grid.SetCellSpan(1, 1, 3, 4);
    grid.SetGrid(2, 2);
    EXPECT_EQ(grid.GetSpan(1, 1).columns, 3);
    EXPECT_EQ(grid.GetSpan(1, 1).rows, 4);
    // One more column is enough to set the spans back to 1 by 1.
    grid.SetGrid(3, 2);
    EXPECT_EQ(grid.GetSpan(1, 1).columns, 1);
    EXPECT_EQ(grid.GetSpan(1, 1).rows, 1);
    EXPECT_TRUE(grid.m_dirty);
}

TEST(MultiViewport, SpanOutsideTheGridFailsWithALogLine) {
    LogCapture log;
    ZRN_MultiViewport grid;
    grid.SetGrid(2, 2);
    // Valid rows and columns are 0 and 1, so each call oversteps one of them by one and logs its
    // own line.
    EXPECT_EQ(grid.SetCellSpan(2, 0, 1, 1), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(grid.SetCellSpan(0, 2, 1, 1), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER"), 2u);
}

TEST(MultiViewport, EmptyGridHasNoViewports) {
    ZRN_MultiViewport grid;
    grid.SetGrid(0, 2);
    // A real area, so only the missing columns can make the hit test fail.
    grid.m_width = grid.m_height = 100;
    ZRN_MultiViewport::Viewport v;
    EXPECT_EQ(grid.HitTest(10, 10, v), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(grid.GetViewports().empty());
    // The flag stays set even after a hit test and a request for the viewports.
    EXPECT_TRUE(grid.m_dirty);
}

}  // namespace
