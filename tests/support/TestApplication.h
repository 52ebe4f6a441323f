#pragma once
#include <stdlib.h>
#include <QApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleFactory>

// The one QApplication of a test program, made on first use and kept for the program's life.
// Without a display (and without QT_QPA_PLATFORM) it uses Qt's offscreen platform. The style is
// Fusion with its own palette, so pictures do not depend on the desktop's theme.
inline QApplication* ZrnTestApp() {
    static QApplication* app = [] {
        if (!getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "zrn-test";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(QApplication::style()->standardPalette());
        return created;
    }();
    return app;
}

// True when the program runs on the X11 platform (the Xvfb display of the test run).
inline bool ZrnOnX11() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }
