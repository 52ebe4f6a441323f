#include <gtest/gtest.h>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <functional>
#include <thread>
#include "core/Clock.h"
#include "gfx/GfxTestSupport.h"
#include "platform/gfx/VideoHostWindow.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoScene.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000) {
    for (int waited = 0; waited < milliseconds; waited += 5) {
        if (done()) return true;
        QTest::qWait(5);
    }
    return done();
}

// A host that counts what reaches its handlers.
class CountingHost : public ZRN_VideoHostWindow {
public:
    ZRN_Status OnPaint(QWidget* window) override {
        ++paints;
        return ZRN_VideoHostWindow::OnPaint(window);
    }
    void OnTimer(QWidget* window, int32_t id) override {
        if (id == ZRN_TIMER_SCENE) ++sceneTimers;
        ZRN_VideoHostWindow::OnTimer(window, id);
    }
    std::atomic<int> paints{0};
    void OnMouseMove(QWidget*, int32_t, int32_t, uint32_t) override { ++moves; }
    int sceneTimers = 0;
    int moves = 0;
};

// A scene that fills the top-left quarter of the back buffer in red and counts the timers that
// reach it.
class SquareScene : public ZRN_VideoScene {
public:
    ZRN_Status OnFrame(ZRN_VideoComponent*, ZRN_VideoFrame*) override { return ZRN_STATUS_OK; }
    ZRN_Status Render(ZRN_VideoRenderContext& context) override {
        const ZRN_Size size = context.m_device->GetBackBufferSize();
        const ZRN_Rect square(0, 0, size.m_cx / 2, size.m_cy / 2);
        return context.m_device->ColorFill(ZRN_Color(255, 0, 0, 255), &square);
    }
    void OnTimer(int32_t id, uint32_t time) override {
        ++timers;
        ZRN_VideoScene::OnTimer(id, time);
    }
    int timers = 0;
};

// A top-level widget made a video window, shown and focused, with the clock 100 times faster. The
// focus and the pointer are the display's own: a program that starts here gets a display to itself.
class HostWindowScreenGui : public ::testing::Test {
protected:
    HostWindowScreenGui() : app(GfxApp(true)) {}
    void SetUp() override {
        ZRN_Clock::SetScale(100);
        window.resize(200, 150);
        ASSERT_EQ(host.Attach(&window), ZRN_STATUS_OK);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        Focus(&window);
    }
    void TearDown() override {
        host.Detach();
        ZRN_Clock::Reset();
    }
    // The window system's activation, then the widget's focus inside the window.
    static void Focus(QWidget* widget) {
        widget->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(widget));
        widget->setFocus();
        EXPECT_TRUE(WaitFor([widget] { return widget->hasFocus(); }));
    }
    QPoint Inside() { return window.mapToGlobal(QPoint(100, 75)); }
    // Puts the pointer over the window and waits for the motion that the window system reports,
    // so that it comes in before the test's own mouse events.
    void PointerInside() {
        if (QCursor::pos() == Inside()) return;
        const int before = host.moves;
        QCursor::setPos(Inside());
        EXPECT_TRUE(WaitFor([&] { return host.moves > before; }));
    }
    void Move() {
        QMouseEvent move(QEvent::MouseMove, QPointF(100, 75), QPointF(Inside()), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &move);
    }
    bool Hidden() { return !host.IsCursorShown() && window.cursor().shape() == Qt::BlankCursor; }
    // What the cursor timer looks at, for a failure's message.
    std::string State() {
        const QPoint at = QCursor::pos(), corner = window.mapToGlobal(QPoint(0, 0));
        return "focus " + std::to_string(window.hasFocus()) + ", pointer " + std::to_string(at.x()) + "," +
               std::to_string(at.y()) + ", window at " + std::to_string(corner.x()) + "," + std::to_string(corner.y()) +
               ", shown " + std::to_string(host.IsCursorShown()) + ", timer " +
               std::to_string(host.IsTimerRunning(ZRN_VideoHostWindow::ZRN_TIMER_CURSOR));
    }

    QApplication* app;
    QWidget window;
    CountingHost host;
};

}  // namespace

TEST_F(HostWindowScreenGui, CursorHidesAfterIdleTimeAndComesBackWithTheMouse) {
    PointerInside();
    Move();
    EXPECT_TRUE(host.IsCursorShown());
    EXPECT_TRUE(host.IsTimerRunning(ZRN_VideoHostWindow::ZRN_TIMER_CURSOR));
    ASSERT_TRUE(WaitFor([&] { return Hidden(); })) << State();
    EXPECT_FALSE(host.IsTimerRunning(ZRN_VideoHostWindow::ZRN_TIMER_CURSOR));
    // The next move shows it without a timer; the one after starts the timer again.
    Move();
    EXPECT_TRUE(host.IsCursorShown());
    EXPECT_NE(window.cursor().shape(), Qt::BlankCursor);
    EXPECT_FALSE(host.IsTimerRunning(ZRN_VideoHostWindow::ZRN_TIMER_CURSOR));
    Move();
    EXPECT_TRUE(host.IsTimerRunning(ZRN_VideoHostWindow::ZRN_TIMER_CURSOR));
    // Alt shows a hidden cursor.
    ASSERT_TRUE(WaitFor([&] { return Hidden(); })) << State();
    QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &alt);
    EXPECT_TRUE(host.IsCursorShown());
}

TEST_F(HostWindowScreenGui, CursorStaysWhileAnotherWindowHasTheFocusOrThePointerIsOutside) {
    PointerInside();
    QWidget other;
    other.resize(100, 100);
    other.move(400, 400);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    Focus(&other);
    Move();
    // Many idle periods pass; the timer keeps coming back instead of hiding the cursor.
    QTest::qWait(200);
    EXPECT_TRUE(host.IsCursorShown());
    EXPECT_TRUE(host.IsTimerRunning(ZRN_VideoHostWindow::ZRN_TIMER_CURSOR));

    // Focused again, but the pointer is elsewhere: nothing hides and no timer runs.
    Focus(&window);
    QCursor::setPos(QPoint(450, 450));
    Move();
    ASSERT_TRUE(WaitFor([&] { return !host.IsTimerRunning(ZRN_VideoHostWindow::ZRN_TIMER_CURSOR); }));
    QTest::qWait(100);
    EXPECT_TRUE(host.IsCursorShown());
    EXPECT_FALSE(host.IsTimerRunning(ZRN_VideoHostWindow::ZRN_TIMER_CURSOR));
}

TEST_F(HostWindowScreenGui, SceneTimerOfAHostWithoutItsOwnHandlerStopsAtItsFirstExpiry) {
    SquareScene scene;
    scene.SetHost(host.GetSceneHost());
    int32_t id = 0;
    host.GetSceneHost()->StartTimer(id, 3000);
    EXPECT_EQ(id, ZRN_VideoHostWindow::ZRN_TIMER_SCENE);
    EXPECT_TRUE(host.IsTimerRunning(id));
    ASSERT_TRUE(WaitFor([&] { return host.sceneTimers > 0; }));
    QTest::qWait(150);
    EXPECT_EQ(host.sceneTimers, 1);
    EXPECT_FALSE(host.IsTimerRunning(id));
    EXPECT_EQ(scene.timers, 0);
    scene.ClearHost();
}

TEST_F(HostWindowScreenGui, PaintsTheSceneWhenInvalidatedFromAnyThreadAndAgainAfterALostContext) {
    ZRN_VideoDisplayGL display;
    ASSERT_EQ(display.Open(), ZRN_STATUS_OK);
    ZRN_VideoDevice* device = nullptr;
    ASSERT_EQ(display.CreateDevice(host.GetNativeWindow(), device), ZRN_STATUS_OK);
    ZRN_VideoDeviceGL* gl = static_cast<ZRN_VideoDeviceGL*>(device);
    SquareScene scene;
    host.SetDevice(device);
    host.SetBackgroundColor(ZRN_Color(0, 0, 255, 255));
    host.SetScene(&scene);
    scene.SetHost(host.GetSceneHost());
    auto pixel = [&](int32_t x, int32_t y) {
        std::vector<uint32_t> one;
        EXPECT_EQ(gl->ReadBackBuffer(x, y, 1, 1, one), ZRN_STATUS_OK);
        return one.empty() ? ZRN_Color() : ZRN_Color(one[0]);
    };

    // What reached the window itself: the whole back buffer, shown in it.
    auto shown = [&](int32_t x, int32_t y) {
        QWindow* surface = static_cast<QWindow*>(host.GetNativeWindow());
        const QImage grab = surface->screen()->grabWindow(surface->winId(), x, y, 1, 1).toImage();
        return grab.isNull() ? QColor() : grab.pixelColor(0, 0);
    };

    int before = host.paints;
    std::thread pipeline([&] { scene.Invalidate(nullptr); });
    pipeline.join();
    ASSERT_TRUE(WaitFor([&] { return host.paints > before; }));
    const ZRN_Size size = device->GetBackBufferSize();
    EXPECT_EQ(pixel(10, 10), ZRN_Color(255, 0, 0, 255));
    EXPECT_EQ(pixel(size.m_cx - 10, size.m_cy - 10), ZRN_Color(0, 0, 255, 255));
    EXPECT_TRUE(WaitFor([&] { return shown(50, 37) == QColor(255, 0, 0); })) << shown(50, 37).name().toStdString();
    EXPECT_EQ(shown(150, 112), QColor(0, 0, 255)) << shown(150, 112).name().toStdString();

    // A lost context is found by the next paint, which makes a new one and asks for another.
    gl->ForceContextLoss();
    before = host.paints;
    host.Invalidate(nullptr);
    ASSERT_TRUE(WaitFor([&] { return host.paints >= before + 2; }));
    EXPECT_EQ(pixel(10, 10), ZRN_Color(255, 0, 0, 255));

    scene.ClearHost();
    host.SetScene(nullptr);
    host.SetDevice(nullptr);
    EXPECT_EQ(display.ReleaseDevice(device), ZRN_STATUS_OK);
    EXPECT_EQ(device, nullptr);
}

TEST(DeviceOffscreen, MakingADeviceWithoutOpenGLFailsCleanly) {
    // A program of its own on Qt's offscreen platform, which has no OpenGL.
    CommandOutput child;
    ASSERT_TRUE(child.Run({ZRN_GFX_OFFSCREEN_CHILD}, 120, {{"QT_QPA_OFFSCREEN_NO_GLX", "1"}, {"DISPLAY", ""}}));
    EXPECT_EQ(child.exitCode, 0) << child.text;
    EXPECT_NE(child.text.find("device refused: 105"), std::string::npos) << child.text;
}
