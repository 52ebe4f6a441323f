#pragma once
// A window manager on the test's own display (openbox, as a user's desktop frames the windows:
// a border and a title bar), started by the test and ended with it.
#include <QGuiApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <xcb/xcb.h>
#include <cstdlib>
#include "support/PeerProcess.h"

class TestWindowManager {
public:
    // Starts openbox on the display of DISPLAY and waits until it manages the screen; false when
    // it did not come up within the time.
    bool Start(int ms = 10000) {
        xcb_connection_t* c = Connection();
        if (!c || !getenv("DISPLAY")) return false;
        // A window manager that ended leaves its mark on the root window: the new one sets it anew.
        xcb_delete_property(c, Root(c), CheckAtom(c));
        xcb_flush(c);
        if (!m_process.Start({"openbox", "--sm-disable"}, 600)) return false;
        return QTest::qWaitFor([this] { return Manages() || !m_process.IsRunning(); }, ms) && Manages();
    }

    // The top left corner of the window's client area on the screen as the X server has it (the
    // frame's decoration excluded); (-1, -1) when it cannot be read.
    static QPoint ClientCorner(QWidget* window) {
        xcb_connection_t* c = Connection();
        if (!c || !window) return {-1, -1};
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(window->winId()), Root(c), 0, 0), nullptr);
        if (!at) return {-1, -1};
        const QPoint corner(at->dst_x, at->dst_y);
        free(at);
        return corner;
    }

private:
    static xcb_connection_t* Connection() {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        return x11 ? x11->connection() : nullptr;
    }
    static xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

    static xcb_atom_t CheckAtom(xcb_connection_t* c) {
        static const char kName[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
        if (!atom) return XCB_ATOM_NONE;
        const xcb_atom_t check = atom->atom;
        free(atom);
        return check;
    }

    // The root window names a window manager's check window (EWMH) that exists.
    static bool Manages() {
        xcb_connection_t* c = Connection();
        if (!c) return false;
        xcb_get_property_reply_t* property =
            xcb_get_property_reply(c, xcb_get_property(c, 0, Root(c), CheckAtom(c), XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (!property) return false;
        xcb_window_t check = XCB_WINDOW_NONE;
        if (xcb_get_property_value_length(property) == 4) check = *static_cast<xcb_window_t*>(xcb_get_property_value(property));
        free(property);
        if (check == XCB_WINDOW_NONE) return false;
        xcb_get_window_attributes_reply_t* alive =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, check), nullptr);
        free(alive);
        return alive != nullptr;
    }

    PeerProcess m_process;
};
