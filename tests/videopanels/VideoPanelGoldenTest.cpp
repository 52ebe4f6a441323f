// The video panels with a camera attached against their reference pictures: the Video panel in
// edit mode with a text and an image overlay (taken from the display, OpenGL picture included),
// and the Video Outputs panel; and an overlay as the display shows it in the panel and full screen.
#include <QScreen>
#include <cstdlib>
#include <string>
#include <vector>
#include "VideoOutputsSupport.h"
#include "VideoPanelSupport.h"
#include "VideoSceneElementOverlay.h"
#include "VideoWindowFullScreen.h"
#include "support/GoldenImage.h"
#include "support/TempFolder.h"

namespace {

// A 24-bit BMP file of width x height in two colours (left and right half), from the file format.
std::wstring WriteTwoColourBmp(const std::string& path, int width, int height) {
    const int row = (width * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + uint32_t(row * height);
    std::vector<uint8_t> bytes(size, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, size), put32(10, 54), put32(14, 40), put32(18, uint32_t(width)), put32(22, uint32_t(height));
    bytes[26] = 1, bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &bytes[54 + size_t(y * row + x * 3)];
            pixel[0] = x < width / 2 ? 0x20 : 0xE0;  // blue
            pixel[1] = 0x80;                          // green
            pixel[2] = x < width / 2 ? 0xE0 : 0x20;  // red
        }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return {};
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return std::wstring(path.begin(), path.end());
}

// A 24-bit BMP file of one colour.
std::wstring WriteOneColourBmp(const std::string& path, int width, int height, uint8_t red, uint8_t green,
                               uint8_t blue) {
    const int row = (width * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + uint32_t(row * height);
    std::vector<uint8_t> bytes(size, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
    };
    bytes[0] = 'B', bytes[1] = 'M';
    put32(2, size), put32(10, 54), put32(14, 40), put32(18, uint32_t(width)), put32(22, uint32_t(height));
    bytes[26] = 1, bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = &bytes[54 + size_t(y * row + x * 3)];
            pixel[0] = blue, pixel[1] = green, pixel[2] = red;
        }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return {};
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return std::wstring(path.begin(), path.end());
}

// Read off the display, so it runs with no other test beside it.
class VideoPanelScreenGui : public VideoPanelFixture {};

bool SameColour(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

std::string RgbText(QRgb c) {
    return "(" + std::to_string(qRed(c)) + ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ")";
}

class VideoOutputsGoldenGui : public VideoOutputsGui {};

}  // namespace

TEST_F(VideoPanelScreenGui, EditModeWithOverlaysMatchesItsReference) {
    if (!ZrnOnX11()) GTEST_SKIP() << "reference pictures are taken on the X11 display";
    ZRN_Camera* camera = AddCamera(9);
    ZRN_VideoDialog* panel = AddPanel();
    ZRN_VideoSceneEdit* scene = panel->GetScene();
    ASSERT_NE(nullptr, scene);
    m_model->SetEditMode(camera, true);
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_NEW_TEXT));
    TempFolder folder;
    m_hooks.fileAnswers.push_back(WriteTwoColourBmp(folder.Path() + "/logo.bmp", 64, 32));
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_NEW_BITMAP));
    ASSERT_EQ(2u, scene->GetOverlayElementCount());
    Pump(100);
    panel->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO)->repaint();
    Pump(200);
    // From the display: the video window's picture is drawn by OpenGL, which a widget grab misses.
    const QPoint at = panel->mapTo(&m_frame, QPoint(0, 0));
    const QImage picture = m_frame.screen()->grabWindow(m_frame.winId(), at.x(), at.y(), panel->width(), panel->height()).toImage();
    EXPECT_TRUE(MatchesGolden(picture, "tests/videopanels/golden/video_edit.png"));
}

// A picture overlay as the display shows it, in the Video panel and after F11. Full screen shows
// the scene with its editing off, so the overlay looks as the panel shows it outside edit mode
// (dimmed over the video), whichever mode the panel was in; leaving it gives the panel its look back.
TEST_F(VideoPanelScreenGui, AnOverlayInFullScreenLooksAsInThePanelOutsideEditMode) {
    if (!ZrnOnX11()) GTEST_SKIP() << "the picture is read off the X11 display";
    ZRN_Camera* camera = AddCamera(9);
    ZRN_VideoDialog* panel = AddPanel();
    ZRN_VideoSceneEdit* scene = panel->GetScene();
    ASSERT_NE(nullptr, scene);
    m_model->SetEditMode(camera, true);
    TempFolder folder;
    m_hooks.fileAnswers.push_back(WriteOneColourBmp(folder.Path() + "/logo.bmp", 120, 80, 200, 50, 118));
    ASSERT_TRUE(panel->ExecuteCommand(ZRN_VideoDialog::ID_NEW_BITMAP));
    ASSERT_EQ(1u, scene->GetOverlayElementCount());
    ZRN_VideoSceneElementOverlay* element = scene->GetOverlayElement(0);
    scene->ClearSelection();
    auto* device = static_cast<ZRN_VideoDeviceGL*>(panel->GetDevice());
    QWidget* video = panel->GetDlgItem(ZRN_VideoDialog::IDC_VIDEO);
    const QRgb picture = qRgb(200, 50, 118);
    // The overlay's centre in the window that shows the scene: what the device drew there, and
    // what the display shows once it has the picture presented (read until the two agree).
    auto sample = [&](QWidget* window, QRgb& drawn, QRgb& shown) {
        window->repaint();
        const ZRN_Rect r = scene->DisplayToWindowRect(element->GetRect());
        const QPoint centre((r.m_left + r.m_right) / 2, (r.m_top + r.m_bottom) / 2);
        std::vector<uint32_t> pixel;
        if (device->ReadBackBuffer(centre.x(), centre.y(), 1, 1, pixel) != ZRN_STATUS_OK) return false;
        const ZRN_Color colour(pixel[0]);
        drawn = qRgb(int(colour.GetRed()), int(colour.GetGreen()), int(colour.GetBlue()));
        const QPoint at = window->mapToGlobal(centre);
        shown = window->screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixel(0, 0);
        return SameColour(drawn, shown, 2);
    };
    QRgb outsideEdit = 0;
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit mode" : "pan/tilt mode");
        m_model->SetEditMode(camera, edit);
        QRgb drawn = 0, inPanel = 0;
        ASSERT_TRUE(WaitFor([&] { return sample(video, drawn, inPanel); }, 5000))
            << RgbText(drawn) << " drawn, " << RgbText(inPanel) << " shown";
        if (edit) {
            EXPECT_TRUE(SameColour(picture, inPanel, 2)) << RgbText(inPanel);
        } else {
            EXPECT_FALSE(SameColour(picture, inPanel, 2)) << RgbText(inPanel) << ": not dimmed";
            outsideEdit = inPanel;
        }

        QTest::keyClick(video, Qt::Key_F11);
        ASSERT_TRUE(panel->GetVideoWindow().IsFullScreen());
        QWidget* full = panel->GetVideoWindow().GetFullScreenWindow()->GetWidget();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(full));
        EXPECT_FALSE(scene->IsEditMode());
        QRgb inFullScreen = 0;
        EXPECT_TRUE(WaitFor(
            [&] { return sample(full, drawn, inFullScreen) && SameColour(outsideEdit, inFullScreen, 2); }, 5000))
            << RgbText(outsideEdit) << " in the panel outside edit mode, " << RgbText(inFullScreen)
            << " in full screen";

        // Escape gives the panel its scene back, in the mode it had.
        QTest::keyClick(full, Qt::Key_Escape);
        ASSERT_FALSE(panel->GetVideoWindow().IsFullScreen());
        EXPECT_EQ(edit, scene->IsEditMode());
        QRgb again = 0;
        EXPECT_TRUE(WaitFor([&] { return sample(video, drawn, again) && SameColour(inPanel, again, 2); }, 5000))
            << RgbText(again);
    }
}

TEST_F(VideoOutputsGoldenGui, PanelMatchesItsReference) {
    if (!ZrnOnX11()) GTEST_SKIP() << "reference pictures are taken on the X11 display";
    Panel* panel = Open(6, Encoder::ZRN_CODEC_H264);
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
    QCoreApplication::processEvents();
    EXPECT_TRUE(MatchesGolden(panel->grab().toImage(), "tests/videopanels/golden/video_outputs.png"));
}
