#pragma once
#include <QWindow>

class ZRN_VideoHostWindow;

// The OpenGL surface of a video window: a child window that covers the host's widget, takes no
// input (the widget beneath gets every mouse and key event) and asks its host to repaint when it is
// exposed or when its device asks for an update (after a reset).
class ZRN_VideoSurfaceWindow : public QWindow {
public:
    ZRN_VideoSurfaceWindow(QWindow* parent, ZRN_VideoHostWindow* host);

protected:
    void exposeEvent(QExposeEvent* event) override;
    bool event(QEvent* event) override;

private:
    ZRN_VideoHostWindow* m_host;
};
