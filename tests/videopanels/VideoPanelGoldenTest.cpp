// The video panels with a camera attached against their reference pictures: the Video panel in
// edit mode with a text and an image overlay (taken from the display, OpenGL picture included),
// and the Video Outputs panel.
#include <QScreen>
#include "VideoOutputsSupport.h"
#include "VideoPanelSupport.h"
#include "VideoSceneElementOverlay.h"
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

// Read off the display, so it runs with no other test beside it.
class VideoPanelScreenGui : public VideoPanelFixture {};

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

TEST_F(VideoOutputsGoldenGui, PanelMatchesItsReference) {
    if (!ZrnOnX11()) GTEST_SKIP() << "reference pictures are taken on the X11 display";
    Panel* panel = Open(6, Encoder::ZRN_CODEC_H264);
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
    QCoreApplication::processEvents();
    EXPECT_TRUE(MatchesGolden(panel->grab().toImage(), "tests/videopanels/golden/video_outputs.png"));
}
