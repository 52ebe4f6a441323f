#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "support/PeerProcess.h"

// Starts an X server of this program's own (Xvfb, 1600 x 1200) and points DISPLAY at it, for
// tests that need the keyboard focus and the pointer to themselves while other test programs use
// the shared display. The server dies with the program.
inline bool StartPrivateDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    static PeerProcess* server = new PeerProcess();  // kept until the program ends
    const bool started = server->Start(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"}, 600);
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (started && poll(&wait, 1, 20000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) return false;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

// The GUI application of the test program, made on first use on xcb (Xvfb with Mesa's OpenGL),
// on a display of its own when asked for one. It stays until the program ends.
inline QApplication* GfxApp(bool privateDisplay = false) {
    static QApplication* app = nullptr;
    if (!app) {
        if (privateDisplay) {
            EXPECT_TRUE(StartPrivateDisplay());
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char name[] = "gfx_tests";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        // The tests read back what the devices presented.
        ZRN_VideoDeviceGL::SetKeepPresentedPictures(true);
    }
    return app;
}

// A shown window of OpenGL surface type, the native window a device draws on.
inline std::unique_ptr<QWindow> MakeGLWindow(int width = 320, int height = 240) {
    auto window = std::make_unique<QWindow>();
    window->setSurfaceType(QSurface::OpenGLSurface);
    window->setFormat(ZRN_VideoDeviceGL::GetSurfaceFormat());
    window->resize(width, height);
    window->show();
    // Drawn before the X server maps it, a picture would be lost: the window would show black.
    if (!QTest::qWaitForWindowExposed(window.get(), 10000)) ADD_FAILURE() << "the window was never exposed";
    return window;
}

// Where the devices made while it lives convert 4:2:0 pictures to RGB; back to the renderer's
// choice afterwards.
struct ConversionScope {
    explicit ConversionScope(ZRN_VideoDeviceGL::ZRN_eConversion conversion) {
        ZRN_VideoDeviceGL::SetConversion(conversion);
    }
    ~ConversionScope() { ZRN_VideoDeviceGL::SetConversion(ZRN_VideoDeviceGL::ZRN_CONVERSION_BY_RENDERER); }
    ConversionScope(const ConversionScope&) = delete;
    ConversionScope& operator=(const ConversionScope&) = delete;
};

// A display and a device on a window of its own.
struct GfxDevice {
    GfxDevice(int width = 320, int height = 240) {
        GfxApp();
        window = MakeGLWindow(width, height);
        if (display.Open() != ZRN_STATUS_OK) return;
        ZRN_VideoDevice* made = nullptr;
        if (display.CreateDevice(window.get(), made) == ZRN_STATUS_OK) device = static_cast<ZRN_VideoDeviceGL*>(made);
    }
    ~GfxDevice() {
        ZRN_VideoDevice* made = device;
        if (made) display.ReleaseDevice(made);
        display.Close();
    }
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    std::vector<uint32_t> Read(int32_t x, int32_t y, int32_t w, int32_t h) {
        std::vector<uint32_t> pixels;
        EXPECT_EQ(device->ReadBackBuffer(x, y, w, h, pixels), ZRN_STATUS_OK);
        return pixels;
    }
    ZRN_Color Pixel(int32_t x, int32_t y) {
        std::vector<uint32_t> one = Read(x, y, 1, 1);
        return one.empty() ? ZRN_Color() : ZRN_Color(one[0]);
    }

    ZRN_VideoDisplayGL display;
    std::unique_ptr<QWindow> window;
    ZRN_VideoDeviceGL* device = nullptr;
};

// Whether two colours agree within a tolerance on red, green and blue (and alpha when asked).
inline bool Near(const ZRN_Color& a, const ZRN_Color& b, int tolerance, bool alpha = false) {
    auto close = [&](uint32_t x, uint32_t y) { return std::abs(int(x) - int(y)) <= tolerance; };
    return close(a.GetRed(), b.GetRed()) && close(a.GetGreen(), b.GetGreen()) && close(a.GetBlue(), b.GetBlue()) &&
           (!alpha || close(a.GetAlpha(), b.GetAlpha()));
}

inline std::string ColorText(const ZRN_Color& c) {
    char text[40];
    std::snprintf(text, sizeof(text), "(%u, %u, %u, %u)", c.GetRed(), c.GetGreen(), c.GetBlue(), c.GetAlpha());
    return text;
}

// Compares a picture (rows from the top, ZRN_Color words) with tests/gfx/golden/<name>.png, each
// of red, green and blue within the tolerance. With ZRN_UPDATE_GOLDEN set the picture is written as
// the new golden instead. A picture that differs is written beside the temporary folder's others
// for a look.
inline ::testing::AssertionResult MatchesGolden(const std::string& name, const std::vector<uint32_t>& pixels,
                                                int width, int height, int tolerance = 3) {
    const std::string path = std::string(ZRN_SOURCE_DIR) + "/tests/gfx/golden/" + name + ".png";
    QImage actual(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        std::memcpy(actual.scanLine(y), &pixels[size_t(y) * size_t(width)], size_t(width) * 4);
    if (std::getenv("ZRN_UPDATE_GOLDEN")) {
        actual.save(QString::fromStdString(path), "PNG");
        return ::testing::AssertionSuccess() << "golden written";
    }
    QImage golden(QString::fromStdString(path));
    if (golden.isNull()) return ::testing::AssertionFailure() << "no golden picture " << path;
    golden = golden.convertToFormat(QImage::Format_RGBA8888);
    if (golden.width() != width || golden.height() != height)
        return ::testing::AssertionFailure() << name << ": golden is " << golden.width() << " x " << golden.height();
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < height; ++y) {
        const uint32_t* g = reinterpret_cast<const uint32_t*>(golden.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (!Near(ZRN_Color(g[x]), ZRN_Color(pixels[size_t(y) * size_t(width) + size_t(x)]), tolerance)) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    const std::string saved = (std::filesystem::temp_directory_path() / ("zrn-gfx-" + name + "-actual.png")).string();
    actual.save(QString::fromStdString(saved), "PNG");
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ, first at (" << firstX << ", "
                                         << firstY << "); the picture drawn is in " << saved;
}
