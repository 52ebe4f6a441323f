// The display program's grid as drawn under X (xcb, 24-bit), against a reference picture: a
// 3 x 2 grid of cells without video, the middle one of the lower row selected.
#include <gtest/gtest.h>
#include <QImage>
#include <vector>
#include "platform/gfx/VideoDeviceGL.h"
#include "support/GoldenImage.h"
#include "vistane/VistaneWindowSupport.h"

namespace {
// Opens the grid in a real window, clicks one cell and polls the device's back buffer until a full
// picture at the window's current size can be compared with the reference.
TEST(VistaneGridGui, DrawsTheGridAndTheSelectionAsTheReference) {
    Window w(DisplayFile("", "<matrix>3,2</matrix>"));
    ASSERT_TRUE(ZrnOnX11()) << "the reference is drawn on the X display of the test run";
    ASSERT_TRUE(w.opened);
    w.frame->showNormal();
    w.frame->resize(900, 600);
    QWidget* video = w.View().GetVideoWindow();
    // The first paint lays the grid out, so a click before it would have no cell to hit.
    ASSERT_TRUE(Until([&] { return video->width() > 0 && w.View().GetVideoHost().GetPresentCount() > 0; }, kPresentWaitMs));
    // Half the width falls in the middle of three columns and three quarters of the height in the
    // lower of two rows: at 900 x 600 the point (450, 450) lies in cell (1, 1).
    QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(video->width() / 2, video->height() * 3 / 4));
    ASSERT_EQ(w.Selected(), std::make_pair(1, 1));
    auto* device = static_cast<ZRN_VideoDeviceGL*>(w.View().GetVideoHost().GetDevice());
    ASSERT_NE(device, nullptr);
    // The picture once the window's size has reached the device and the selection is drawn.
    const uint32_t selected = w.View().GetVideoHost().GetPresentCount();
    ASSERT_TRUE(Until([&] { return w.View().GetVideoHost().GetPresentCount() > selected; }, kPresentWaitMs));
    QImage picture;
    ASSERT_TRUE(Until(
        [&] {
            w.View().GetVideoHost().Flush();
            std::vector<uint32_t> pixels;
            ZRN_Size size{};
            // The device is read on the host thread; the wait lets the lambda fill these locals by
            // reference.
            const ZRN_Status st = w.View().GetHostThread().RunAndWait([&] {
                size = device->GetBackBufferSize();
                device->ReadBackBuffer(0, 0, size.m_cx, size.m_cy, pixels);
            });
            if (st != ZRN_STATUS_OK || size.m_cx <= 0 || size.m_cy <= 0 ||
                pixels.size() != size_t(size.m_cx) * size_t(size.m_cy))
                return false;
            // Until the device's target matches the widget, the resize is still under way, so this
            // attempt is dropped and polled again.
            const ZRN_Size client = device->GetTargetSize();
            if (client.m_cx != video->width() || client.m_cy != video->height()) return false;
            picture = QImage(size.m_cx, size.m_cy, QImage::Format_RGB32);
            for (int y = 0; y < size.m_cy; ++y)
                for (int x = 0; x < size.m_cx; ++x) {
                    // Pixels lie row by row: at width 900, (2, 1) is index 902.
                    const ZRN_Color c(pixels[size_t(y) * size_t(size.m_cx) + size_t(x)]);
                    picture.setPixel(x, y, qRgb(c.GetRed(), c.GetGreen(), c.GetBlue()));
                }
            return true;
        },
        10000));
    EXPECT_TRUE(MatchesGolden(picture, "tests/vistane/golden/grid_3x2_selected.png", 8));
}
}  // namespace
