// Letterboxing of the single-channel scene and keeping overlays inside display space.
#include <gtest/gtest.h>
#include "VideoSceneSingleChannel.h"
#include "core/Rect.h"

namespace {

class Scene : public ZRN_VideoSceneSingleChannel {};

ZRN_VideoFormatInfo Format(int32_t width, int32_t height) {
    ZRN_VideoFormatInfo format;
    format.m_width = width;
    format.m_height = height;
    format.m_pixelType = 8;
    format.m_pitch = width * 4;
    return format;
}

}  // namespace

TEST(VideoSceneSingleChannel, LayoutLetterboxesTheDisplayArea) {
    struct Case {
        int32_t frameWidth, frameHeight;
        int32_t displayWidth, displayHeight;
        int32_t windowWidth, windowHeight;
        ZRN_Rect video;
        ZRN_Rect covering;
    } cases[] = {
        // 16:9 in 4:3: bands above and below.
        {1920, 1080, 10000, 5625, 800, 600, ZRN_Rect(0, 75, 800, 525), ZRN_Rect(0, -938, 10000, 6562)},
        // One field shown at double height fills the window.
        {640, 240, 10000, 3750, 640, 480, ZRN_Rect(0, 0, 640, 480), ZRN_Rect(0, 0, 10000, 3750)},
        // 4:3 in a wide window: bands left and right.
        {720, 480, 10000, 6667, 1000, 500, ZRN_Rect(125, 0, 874, 500), ZRN_Rect(-1667, 0, 11667, 6667)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight << " in " << c.windowWidth << "x"
                                        << c.windowHeight);
        Scene scene;
        scene.OnResize(nullptr, c.windowWidth, c.windowHeight);
        ASSERT_EQ(ZRN_STATUS_OK,
                  scene.SetDisplayFormat(ZRN_Size(c.displayWidth, c.displayHeight), Format(c.frameWidth, c.frameHeight),
                                         nullptr));
        EXPECT_EQ(c.video, scene.GetVideoRect());
        EXPECT_EQ(c.covering, scene.GetCoveringRect());
        EXPECT_EQ(ZRN_Rect(0, 0, c.displayWidth, c.displayHeight), scene.GetLiveVideo().GetRect());
        // Window corners of the video map to the display corners and back.
        int32_t x = 0, y = 0;
        scene.WindowToDisplay(c.video.m_left, c.video.m_top, x, y);
        EXPECT_EQ(0, x);
        EXPECT_EQ(0, y);
        EXPECT_EQ(c.video, scene.DisplayToWindowRect(ZRN_Rect(0, 0, c.displayWidth, c.displayHeight)));
    }
}

TEST(VideoSceneSingleChannel, MoveInsideKeepsAGrowingTextInDisplaySpace) {
    const ZRN_Rect bounds(0, 0, 10000, 6667);
    struct Case {
        ZRN_Rect in, out;
    } cases[] = {
        {ZRN_Rect(9000, 100, 10500, 400), ZRN_Rect(8500, 100, 10000, 400)},    // grew past the right edge
        {ZRN_Rect(-200, 6500, 800, 6800), ZRN_Rect(0, 6367, 1000, 6667)},      // off left and bottom
        {ZRN_Rect(500, 100, 12500, 400), ZRN_Rect(0, 100, 10000, 400)},        // wider than the space: clipped
        {ZRN_Rect(100, 100, 200, 200), ZRN_Rect(100, 100, 200, 200)},          // inside: unchanged
    };
    for (const Case& c : cases) {
        ZRN_Rect r = c.in;
        r.MoveInside(bounds);
        EXPECT_EQ(c.out, r);
    }
}
