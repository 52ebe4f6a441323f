#pragma once
#include <stdlib.h>
#include <QApplication>
#include <QString>
#include <filesystem>
#include <string>
#include "platform/ui/Resources.h"

// The controller's Qt application for a benchmark, made once: a private settings folder, neither
// D-Bus bus, and the controller's resources. With offscreenWithoutDisplay, Qt's offscreen
// platform is used when no display is given.
inline QApplication* BenchQuorrelApplication(bool offscreenWithoutDisplay) {
    static QApplication* app = [offscreenWithoutDisplay] {
        if (offscreenWithoutDisplay && !getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static std::string folder = (std::filesystem::temp_directory_path() / "zrn-quorrel-bench-XXXXXX").string();
        if (mkdtemp(folder.data())) {
            setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
            setenv("XDG_DATA_HOME", folder.c_str(), 1);
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zrn-no-bus", 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/zrn-no-bus", 1);
        static int argc = 1;
        static char name[] = "quorrel";
        static char* argv[] = {name, nullptr};
        auto* created = new QApplication(argc, argv);
        static ZRN_Resources resources;
        resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc"));
        ZRN_Resources::Install(&resources);
        return created;
    }();
    return app;
}
