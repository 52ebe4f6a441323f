// The video window: mouse routing in pan/tilt/zoom and edit mode, the wheel, full screen, the
// focus, the colour commands and the texts painted in place of the picture.
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdlib>
#include "PanTiltZoomController.h"
#include "QuorrelSceneFixture.h"
#include "TextEdit.h"
#include "VideoWindow.h"
#include "VideoWindowFullScreen.h"
#include "core/TextHelpers.h"
#include "support/StringText.h"
#include "video/VideoDeviceMemory.h"

namespace {

constexpr int32_t kPan = ZRN_CameraParameters::ZRN_AXIS_PAN;
constexpr int32_t kZoom = ZRN_CameraParameters::ZRN_AXIS_ZOOM;

// The fixture's scene in a video window on a memory device, inside a main window that also
// holds an edit box to take the focus.
class VideoWindowGui : public SceneFixture {
protected:
    // Builds the window but attaches no scene, because some tests need the state before that or
    // set the edit mode first.
    void SetUp() override {
        SceneFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the code below would go on with an incomplete fixture.
        if (HasFatalFailure()) return;
        m_main = std::make_unique<QWidget>();
        m_main->setWindowTitle(QStringLiteral("Quorrel Test"));
        auto* layout = new QVBoxLayout(m_main.get());
        // The layout makes m_main the parent of this widget and of the edit box, so both are
        // deleted with it and the raw pointers must not be used after TearDown.
        m_video = new QWidget();
        m_video->setMinimumSize(400, 300);
        m_edit = new QLineEdit();
        layout->addWidget(m_video);
        layout->addWidget(m_edit);
        m_main->resize(420, 360);
        ASSERT_EQ(ZRN_STATUS_OK, m_window.Create(m_video));
        m_main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_main.get()));
        m_device = std::make_unique<ZRN_VideoDeviceMemory>(400, 300, 400, 300);
        m_camera->GetCameraParameters()->m_zoomTeleMagnification = 2300;
    }
    // The window gives up the scene and leaves its widget before m_main deletes that widget. The
    // device is a member and lives until the fixture itself is destroyed.
    void TearDown() override {
        m_window.AttachScene(nullptr, nullptr);
        m_window.Detach();
        m_main.reset();
        SceneFixture::TearDown();
    }
    void Attach() {
        ASSERT_EQ(ZRN_STATUS_OK, m_window.AttachScene(m_scenePtr.get(), m_device.get()));
        // The layout may make the widget larger than its 400 by 300 minimum, so the scene takes
        // the actual size and mouse positions match the picture.
        m_window.ResizeScene(m_video->width(), m_video->height());
    }
    // Sends the event directly, so its effect can be checked on return. A delta of 120 is one
    // notch of an ordinary wheel.
    void Wheel(int32_t delta) {
        const QPointF at(10, 10);
        QWheelEvent event(at, m_video->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_video, &event);
    }
    // The window remembers the text of its last paint, so it has to be painted before the text is
    // asked for.
    std::wstring Painted() {
        m_video->repaint();
        return m_window.GetPaintedText();
    }

    ZRN_VideoWindow m_window;
    std::unique_ptr<QWidget> m_main;
    QWidget* m_video = nullptr;
    QLineEdit* m_edit = nullptr;
    std::unique_ptr<ZRN_VideoDeviceMemory> m_device;
};

}  // namespace

TEST(VideoWindow, ColourCommands) {
    struct Case {
        // Type -1 stands for a command that sets no overlay colour. 32867 and 33223 each lie one
        // past a valid command, 32866 and 33222.
        int32_t command, type;
    } cases[] = {{32846, 0}, {32866, 0}, {32907, 0}, {32910, 0}, {32884, 1}, {32960, 1}, {32906, 1},
                 {33200, 2}, {33221, 2}, {33222, 2}, {32867, -1}, {33223, -1}};
    for (const Case& c : cases) EXPECT_EQ(c.type, ZRN_VideoWindow::GetOverlayColorTypeForCommand(c.command)) << c.command;
    EXPECT_EQ(ZRN_Color(ZRN_Color::ZRN_COLOR_RED), ZRN_VideoWindow::GetOverlayColorForCommand(32849));
    EXPECT_EQ(ZRN_Color(ZRN_Color::ZRN_COLOR_TRANSPARENT), ZRN_VideoWindow::GetOverlayColorForCommand(33220));
    EXPECT_EQ(ZRN_Color(ZRN_Color::ZRN_COLOR_BLUE), ZRN_VideoWindow::GetOverlayColorForCommand(32884));
    // Mouse keys of the host to the scene's key flags: a left drag with Shift is 0x06.
    EXPECT_EQ(0x06, ZRN_VideoWindow::SceneKeyFlags(ZRN_VideoHostWindow::ZRN_KEY_LBUTTON | ZRN_VideoHostWindow::ZRN_KEY_SHIFT));
    // Three keys give three bits, 0x01, 0x08 and 0x10, none of them in the 0x06 of the left button
    // with Shift.
    EXPECT_EQ(0x19, ZRN_VideoWindow::SceneKeyFlags(ZRN_VideoHostWindow::ZRN_KEY_CONTROL | ZRN_VideoHostWindow::ZRN_KEY_RBUTTON |
                                                   ZRN_VideoHostWindow::ZRN_KEY_MBUTTON));
}

TEST_F(VideoWindowGui, PaintsWhyThereIsNoPicture) {
    // The states follow one another: nothing attached, a device without a scene, both attached,
    // then full screen. The order matters, since each step builds on the one before.
    EXPECT_EQ(StringText(ZRN_VideoWindow::ZRN_STRING_NO_DISPLAY), Painted());
    EXPECT_NE(std::wstring::npos, Painted().find(L"OpenGL 3.3"));
    m_window.AttachScene(nullptr, m_device.get());
    EXPECT_EQ(StringText(ZRN_VideoWindow::ZRN_STRING_OTHER_WINDOW), Painted());
    Attach();
    // An empty text means the picture was drawn instead, which the present count below confirms.
    EXPECT_EQ(L"", Painted());
    EXPECT_GT(m_device->GetPresentCount(), 0);
    m_window.SetFullScreen(true);
    EXPECT_EQ(StringText(ZRN_VideoWindow::ZRN_STRING_FULL_SCREEN), Painted());
}

TEST_F(VideoWindowGui, LeftDragSteersOutsideEditMode) {
    // The fixture's scene is in edit mode by default, where a left press would go to the overlays.
    Scene().SetEditMode(false);
    Attach();
    const ZRN_Rect video = Scene().GetVideoRect();
    // The right edge lies just outside the rectangle, so one is taken off to hit the last column
    // of the picture. Half way down, the drag points only sideways.
    const QPoint right(video.m_right - 1, (video.m_top + video.m_bottom) / 2);
    QTest::mousePress(m_video, Qt::LeftButton, Qt::NoModifier, right);
    // Pressing alone steers, without a mouse move, and at the very edge the speed is close to its
    // highest.
    EXPECT_GT(m_camera->Axis(kPan).m_speed.load(), 65000);
    QTest::mouseRelease(m_video, Qt::LeftButton, Qt::NoModifier, right);
    EXPECT_EQ(1, m_camera->Axis(kPan).m_mode.load());  // stopped

    // Forgets the commands so far, so that WasCommanded reports only what the drag with Shift
    // causes.
    m_camera->MarkSent();
    QTest::mousePress(m_video, Qt::LeftButton, Qt::ShiftModifier, right);
    QTest::mouseRelease(m_video, Qt::LeftButton, Qt::ShiftModifier, right);
    EXPECT_FALSE(m_camera->WasCommanded(kPan));
}

TEST_F(VideoWindowGui, EditModeDragReachesTheScene) {
    Attach();
    const ZRN_Rect before = Element(2)->GetRect();
    // The element's rectangle is in display units and the mouse works in window pixels, so it is
    // converted first; the press then lands 2 pixels inside the corner.
    const ZRN_Rect window = Scene().DisplayToWindowRect(before);
    const QPoint from(window.m_left + 2, window.m_top + 2);
    m_camera->MarkSent();
    QTest::mousePress(m_video, Qt::LeftButton, Qt::ShiftModifier, from);
    // Built by hand because QTest::mouseMove takes no modifiers, and the scene must see Shift and
    // the left button held during the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(-40, 0)), m_video->mapToGlobal(QPointF(from + QPoint(-40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(m_video, &move);
    QTest::mouseRelease(m_video, Qt::LeftButton, Qt::ShiftModifier, from + QPoint(-40, 0));
    EXPECT_EQ((std::vector<size_t>{2}), Selected());
    // Only the direction is checked, since 40 window pixels are a different distance in display
    // units.
    EXPECT_LT(Element(2)->GetRect().m_left, before.m_left);
    EXPECT_FALSE(m_camera->WasCommanded(kPan));
}

TEST_F(VideoWindowGui, WheelZoomsInBothModes) {
    Attach();
    for (bool edit : {true, false}) {
        Scene().SetEditMode(edit);
        // Set again for each mode, so both start from 1000: one notch up gives 1300, and one notch
        // down takes the same 300 off again.
        m_camera->Axis(kZoom).m_readPosition = 1000;
        Wheel(120);
        EXPECT_EQ(1300, m_camera->Axis(kZoom).m_position.load());
        Wheel(-120);
        EXPECT_EQ(1000, m_camera->Axis(kZoom).m_position.load());
    }
}

TEST_F(VideoWindowGui, FullScreenOpensOnTheMainWindowsScreenAndLeaves) {
    Attach();
    // Four ways to leave act on the full-screen window. The last is F11 in the owner window, which
    // in that round also opens it.
    enum Leave { kDoubleClick, kEscape, kF11, kClose, kOwnerF11 };
    for (Leave leave : {kDoubleClick, kEscape, kF11, kClose, kOwnerF11}) {
        SCOPED_TRACE(int(leave));
        // Turned on again in each round, so that the checks below can show it goes off in full
        // screen and comes back afterwards.
        Scene().SetEditMode(true);
        if (leave == kOwnerF11)
            QTest::keyClick(m_video, Qt::Key_F11);
        else
            QTest::mouseDClick(m_video, Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
        // Must hold before going on, because the full-screen window is used through its pointer
        // next.
        ASSERT_TRUE(m_window.IsFullScreen());
        ZRN_VideoWindowFullScreen* full = m_window.GetFullScreenWindow();
        QWidget* widget = full->GetWidget();
        EXPECT_EQ(QStringLiteral("Full Screen Video - Quorrel Test"), widget->windowTitle());
        EXPECT_EQ(m_main->screen(), widget->screen());
        EXPECT_FALSE(Scene().IsEditMode());
        switch (leave) {
            case kDoubleClick:
                // No Shift here, while opening needed it: full screen has switched edit mode off
                // by now.
                QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
                break;
            case kEscape:
                QTest::keyClick(widget, Qt::Key_Escape);
                break;
            case kF11:
                QTest::keyClick(widget, Qt::Key_F11);
                break;
            case kClose:
                widget->close();
                break;
            case kOwnerF11:
                QTest::keyClick(m_video, Qt::Key_F11);
                break;
        }
        // Full screen ends at once, but the window object stays until the owner's next paint.
        // After that repaint, full and widget must not be used any more.
        EXPECT_FALSE(m_window.IsFullScreen());
        EXPECT_TRUE(Scene().IsEditMode());
        m_video->repaint();  // drops the closed full-screen window
        EXPECT_EQ(nullptr, m_window.GetFullScreenWindow());
    }
}

TEST_F(VideoWindowGui, TabLeavesOnlyWithoutAScene) {
    // A widget has the keyboard focus only while its window is the active one, so hasFocus would
    // fail without this.
    QApplication::setActiveWindow(m_main.get());
    m_video->setFocus();
    ASSERT_TRUE(m_video->hasFocus());
    Attach();
    QTest::keyClick(m_video, Qt::Key_Tab);
    EXPECT_TRUE(m_video->hasFocus());
    // With a scene attached Tab goes to the scene, which selects its first element, and the focus
    // stays where it was.
    EXPECT_EQ((std::vector<size_t>{0}), Selected());
    m_window.AttachScene(nullptr, nullptr);
    QTest::keyClick(m_video, Qt::Key_Tab);
    // Without a scene the key is left to Qt, which moves the focus on to the next widget, the edit
    // box.
    EXPECT_TRUE(m_edit->hasFocus());
}

namespace {
// Reads the editor off the screen: no other test beside it.
class VideoWindowScreenGui : public VideoWindowGui {};
}  // namespace

// The in-place editor shows over the video, which has a native window of its own covering the
// video window: what the screen shows where the editor is, is the editor with the typed text,
// and the editor widens as the text grows.
TEST_F(VideoWindowScreenGui, InPlaceEditorShowsTheTypedTextOverTheVideo) {
    Attach();
    Select({0});
    ASSERT_EQ(ZRN_STATUS_OK, Scene().BeginTextEdit(0));
    ZRN_TextEdit* editor = Scene().GetTextEdit();
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(editor->isVisible());
    const QString typed = QStringLiteral("Gate 4 WWWWW");
    QTest::keyClicks(editor, typed);
    // The text must equal the typed characters alone, so nothing of the element's earlier text may
    // remain.
    EXPECT_EQ(typed, editor->text());
    EXPECT_GE(editor->width(), editor->fontMetrics().horizontalAdvance(typed));
    ASSERT_GE(editor->height(), 8);
    // Gives the screen time to show the last key before it is captured.
    QTest::qWait(300);
    QApplication::processEvents();
    // The editor draws itself into this image whatever lies over it, so it is the picture expected
    // on the screen. One common format makes the pixels of both images comparable.
    const QImage own = editor->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = editor->mapToGlobal(QPoint(0, 0));
    // Window 0 means the whole screen, so this catches whatever is really on top at the editor's
    // place.
    const QImage shown =
        editor->screen()->grabWindow(0, at.x(), at.y(), editor->width(), editor->height()).toImage().convertToFormat(
            QImage::Format_RGB32);
    // The loop uses one image's size to read both, so the sizes must agree.
    ASSERT_EQ(own.size(), shown.size());
    int same = 0, dark = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
            const QRgb a = own.pixel(x, y), b = shown.pixel(x, y);
            // The three colour differences are added up: 8, 9 and 10 make 27 and still count as
            // the same, 10 each do not.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 30) ++same;
            if (qGray(b) < 100) ++dark;
        }
    }
    const int all = own.width() * own.height();
    // A tenth of the pixels may differ: with 2000 pixels, more than 1800 must match. The dark
    // pixels are checked as well, because an editor without text could match too.
    EXPECT_GT(same, all * 9 / 10) << "the screen does not show the editor";
    EXPECT_GT(dark, 10) << "no text to be seen";
    // Ends the edit while the window and scene are still attached, before TearDown separates them.
    Scene().EndTextEdit(false);
}
