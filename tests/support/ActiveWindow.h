#pragma once
#include <QTest>
#include <QWidget>

// Makes a window the active one and waits until it is. The GUI tests share one display, and
// another test that activates its own window takes the focus away: the request is repeated a
// few times before the wait gives up.
inline bool MakeActiveWindow(QWidget* window) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        window->raise();
        window->activateWindow();
        if (QTest::qWaitForWindowActive(window, 2000)) return true;
    }
    return false;
}
