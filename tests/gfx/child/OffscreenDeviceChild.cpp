// Makes a video window and asks for its device on Qt's offscreen platform, which has no OpenGL:
// the device is refused with its log line, and the window goes on without one. Prints what it saw
// and ends with 0 when all of it held.
#include <stdlib.h>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include "core/Log.h"
#include "core/LogEntry.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "platform/gfx/VideoHostWindow.h"
#include "video/VideoDevice.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ZRN_Log log;
    log.SetFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
    ZRN_Log::SetInstance(&log);
    int failures = 0;
    {
        QWidget window;
        window.resize(200, 150);
        ZRN_VideoHostWindow host;
        if (host.Attach(&window) != ZRN_STATUS_OK) ++failures;
        window.show();
        ZRN_VideoDisplayGL display;
        if (display.Open() != ZRN_STATUS_OK) ++failures;
        ZRN_VideoDevice* device = nullptr;
        const ZRN_Status st = display.CreateDevice(host.GetNativeWindow(), device);
        std::printf("device refused: %d\n", int(st));
        if (st != ZRN_STATUS_OPERATION_FAILED || device) ++failures;
        bool logged = false;
        for (size_t i = 0; i < log.GetEntryCount(); ++i) {
            ZRN_LogEntry entry;
            if (log.GetEntry(int32_t(i), entry) == ZRN_STATUS_OK &&
                entry.m_text.find(L"OpenGL 3.3 is not available") != std::wstring::npos)
                logged = true;
        }
        std::printf("logged: %s\n", logged ? "yes" : "no");
        if (!logged) ++failures;
        // Without a device the window paints nothing and goes on.
        host.Invalidate(nullptr);
        QTest::qWait(50);
        host.Detach();
    }
    ZRN_Log::SetInstance(nullptr);
    return failures == 0 ? 0 : 1;
}
