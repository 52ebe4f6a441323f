// The editing grid, read back from the lines the memory device recorded.
#include <gtest/gtest.h>
#include <vector>
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneGrid.h"
#include "video/VideoDeviceMemory.h"

namespace {

struct Line {
    double x0, y0, x1, y1;
};

// Vertical and horizontal lines the grid draws on a 720 x 480 view of the same back buffer.
void Draw(ZRN_VideoSceneGrid& grid, std::vector<Line>& vertical, std::vector<Line>& horizontal) {
    ZRN_VideoDeviceMemory device(720, 480, 720, 480);
    ZRN_VideoRenderContext context(&device, 255);
    grid.Render(context);
    for (const auto& c : device.GetCommands()) {
        if (c.kind != ZRN_VideoDeviceMemory::ZRN_CMD_LINE) continue;
        EXPECT_EQ(ZRN_VideoSceneGrid::LINE_COLOR, c.color);
        const Line line{c.values[0], c.values[1], c.values[2], c.values[3]};
        (line.x0 == line.x1 ? vertical : horizontal).push_back(line);
    }
}

void SetUpGrid(ZRN_VideoSceneGrid& grid) {
    grid.SetViewRect(ZRN_Rect(0, 0, 720, 480));
    grid.Layout();
}

}  // namespace

TEST(VideoSceneGrid, BorderModesDrawTheirLines) {
    struct Case {
        int32_t mode;
        size_t lines;
        double left, top, right, bottom;  // first and last line positions
    } cases[] = {
        {0, 3, 180, 120, 540, 360},  // no border: the outer lines are left out
        {1, 5, 36, 24, 684, 456},    // action-safe border, 5 %
        {2, 5, 72, 48, 648, 432},    // title-safe border, 10 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ZRN_VideoSceneGrid grid;
        SetUpGrid(grid);
        grid.SetLines(5, 5);
        grid.SetBorderMode(c.mode);
        std::vector<Line> vertical, horizontal;
        Draw(grid, vertical, horizontal);
        ASSERT_EQ(c.lines, vertical.size());
        ASSERT_EQ(c.lines, horizontal.size());
        EXPECT_EQ(c.left, vertical.front().x0);
        EXPECT_EQ(c.right, vertical.back().x0);
        EXPECT_EQ(c.top, horizontal.front().y0);
        EXPECT_EQ(c.bottom, horizontal.back().y0);
        if (c.mode == 1) {
            // Lines run from border to border, one pixel past the far edge.
            EXPECT_EQ(24, vertical.front().y0);
            EXPECT_EQ(457, vertical.front().y1);
            EXPECT_EQ(36, horizontal.front().x0);
            EXPECT_EQ(685, horizontal.front().x1);
        }
    }
}

TEST(VideoSceneGrid, LineCountsAndMarginsAreClamped) {
    ZRN_VideoSceneGrid grid;
        SetUpGrid(grid);
    grid.SetLines(0, 40);
    EXPECT_EQ(1, grid.GetLinesX());
    EXPECT_EQ(16, grid.GetLinesY());
    std::vector<Line> vertical, horizontal;
    Draw(grid, vertical, horizontal);
    EXPECT_TRUE(vertical.empty());  // one line in a direction draws none
    EXPECT_EQ(16u, horizontal.size());

    struct Case {
        int32_t percent;
        ZRN_Rect expected;
    } cases[] = {
        {40, ZRN_Rect(360, 240, 360, 240)},  // 100 / 40 = 2: collapses to the centre
        {0, ZRN_Rect(0, 0, 720, 480)},       // no margin instead of a division by zero
        {-5, ZRN_Rect(0, 0, 720, 480)},      // clamped to 0
        {7, ZRN_Rect(51, 34, 669, 446)},     // one fourteenth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        grid.SetTitleSafe(c.percent, c.percent);
        EXPECT_EQ(c.expected, grid.GetTitleSafeRect());
    }
}
