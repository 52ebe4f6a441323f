#pragma once
// A window manager on the test's own display (openbox, as a user's desktop frames the windows:
// a border and a title bar), started by the test and ended with it.
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QWidget>
#include <xcb/xcb.h>
#include <sys/types.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include "support/PeerProcess.h"
#include "support/TempFolder.h"

class TestWindowManager {
public:
    // Starts openbox on the display of DISPLAY and waits until it handles the windows mapped from
    // then on; false when it did not come up within the time. The manager takes the screen (and
    // shows it on the root window) well before it reads the windows' requests: a window mapped in
    // between stays unmapped for good. openbox runs its start-up command once it is ready; that
    // command marks a file of the test's own.
    bool Start(int ms = 30000) {
        xcb_connection_t* c = Connection();
        if (!c || !getenv("DISPLAY") || m_folder.Path().empty()) return false;
        // A manager ended just before (the previous test's) leaves the screen only once the X
        // server has seen its end: the new one would find the screen taken and give up.
        if (!QTest::qWaitFor([c] { return !ScreenOwned(c); }, ms)) return false;
        // A window manager that ended leaves its mark on the root window: the new one sets it anew.
        xcb_delete_property(c, Root(c), CheckAtom(c));
        xcb_flush(c);
        const std::string ready = m_folder.Path() + "/ready";
        if (!m_process.Start({"openbox", "--sm-disable", "--startup", "touch '" + ready + "'"}, 600)) return false;
        return QTest::qWaitFor([&] { return access(ready.c_str(), F_OK) == 0 || !m_process.IsRunning(); }, ms) &&
               m_process.IsRunning() && Manages();
    }

    // The top left corner of the window's client area on the screen as the X server has it (the
    // frame's decoration excluded); (-1, -1) when it cannot be read.
    static QPoint ClientCorner(QWidget* window) { return window ? ClientCorner(Id(window)) : QPoint(-1, -1); }
    static QPoint ClientCorner(xcb_window_t id) {
        xcb_connection_t* c = Connection();
        if (!c || id == XCB_WINDOW_NONE) return {-1, -1};
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, Root(c), 0, 0), nullptr);
        if (!at) return {-1, -1};
        const QPoint corner(at->dst_x, at->dst_y);
        free(at);
        return corner;
    }

    // The window's client area on the screen as the X server has it once the window manager placed
    // it: the corner on the root window and the size; an invalid rectangle when it cannot be read.
    static QRect ClientArea(QWidget* window) { return window ? ClientArea(Id(window)) : QRect(); }
    static QRect ClientArea(xcb_window_t id) {
        xcb_connection_t* c = Connection();
        if (!c || id == XCB_WINDOW_NONE) return {};
        xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
        if (!size) return {};
        const QSize extent(size->width, size->height);
        free(size);
        const QPoint corner = ClientCorner(id);
        return corner == QPoint(-1, -1) ? QRect() : QRect(corner, extent);
    }

    // The names of the states the window manager has set on the window (_NET_WM_STATE, as xprop
    // shows them); empty when it set none.
    static std::vector<std::string> NetWmState(QWidget* window) {
        return window ? NetWmState(Id(window)) : std::vector<std::string>();
    }
    static std::vector<std::string> NetWmState(xcb_window_t id) {
        std::vector<std::string> names;
        xcb_connection_t* c = Connection();
        if (!c || id == XCB_WINDOW_NONE) return names;
        const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
        xcb_get_property_reply_t* property =
            xcb_get_property_reply(c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (!property) return names;
        const int count = xcb_get_property_value_length(property) / int(sizeof(xcb_atom_t));
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property));
        for (int i = 0; i < count; ++i) {
            xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
            if (!name) continue;
            names.emplace_back(xcb_get_atom_name_name(name), size_t(xcb_get_atom_name_name_length(name)));
            free(name);
        }
        free(property);
        return names;
    }

    // The widths of the frame the window manager draws around the window (_NET_FRAME_EXTENTS:
    // left, right, top, bottom); empty when it gave none.
    static std::vector<uint32_t> FrameExtents(QWidget* window) {
        return window ? FrameExtents(Id(window)) : std::vector<uint32_t>();
    }
    static std::vector<uint32_t> FrameExtents(xcb_window_t id) {
        std::vector<uint32_t> extents;
        xcb_connection_t* c = Connection();
        if (!c || id == XCB_WINDOW_NONE) return extents;
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
        if (!property) return extents;
        if (xcb_get_property_value_length(property) == 16) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(property));
            extents.assign(values, values + 4);
        }
        free(property);
        return extents;
    }

    // Asks the window manager to add or remove a state of the window (_NET_WM_STATE_FULLSCREEN,
    // ...), or two at once (the maximized one is _NET_WM_STATE_MAXIMIZED_VERT and _HORZ, as the
    // manager's maximize button, a double click on the title or a key of its own asks for it), as a
    // pager or a key of the window manager's own does; false when it could not be sent.
    static bool RequestState(QWidget* window, bool add, const std::string& name, const std::string& second = {}) {
        xcb_connection_t* c = Connection();
        if (!c || !window) return false;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = static_cast<xcb_window_t>(window->winId());
        message.type = Atom(c, "_NET_WM_STATE");
        message.data.data32[0] = add ? 1 : 0;
        message.data.data32[1] = Atom(c, name);
        message.data.data32[2] = second.empty() ? xcb_atom_t(XCB_ATOM_NONE) : Atom(c, second);
        message.data.data32[3] = 2;  // from a pager, as the user asked for it
        if (message.type == XCB_ATOM_NONE || message.data.data32[1] == XCB_ATOM_NONE) return false;
        if (!second.empty() && message.data.data32[2] == XCB_ATOM_NONE) return false;
        const xcb_void_cookie_t sent = xcb_send_event_checked(
            c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&message));
        xcb_generic_error_t* error = xcb_request_check(c, sent);
        free(error);
        return error == nullptr;
    }

    // Writes the window's _NET_WM_STATE as the window manager reports a state, without asking the
    // manager for anything: a report that comes late, after requests that followed the one it
    // answers. False when it could not be written.
    static bool ReportState(QWidget* window, const std::vector<std::string>& names) {
        xcb_connection_t* c = Connection();
        if (!c || !window) return false;
        std::vector<xcb_atom_t> atoms;
        for (const std::string& name : names) {
            atoms.push_back(Atom(c, name));
            if (atoms.back() == XCB_ATOM_NONE) return false;
        }
        const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
        if (state == XCB_ATOM_NONE) return false;
        return Done(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                                                   state, XCB_ATOM_ATOM, 32, static_cast<uint32_t>(atoms.size()),
                                                   atoms.data()));
    }

    // Moves the window's client area to the corner as a user moving the window does it (the
    // window manager is asked and places it); false when the request failed.
    static bool MoveClient(QWidget* window, const QPoint& corner) { return window && MoveClient(Id(window), corner); }
    static bool MoveClient(xcb_window_t id, const QPoint& corner) {
        xcb_connection_t* c = Connection();
        if (!c || id == XCB_WINDOW_NONE) return false;
        const uint32_t values[] = {uint32_t(corner.x()), uint32_t(corner.y())};
        return Done(c, xcb_configure_window_checked(c, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values));
    }

    // The windows of another process that the window manager manages (_NET_CLIENT_LIST), by the
    // process id the windows name (_NET_WM_PID), in the order the manager lists them.
    static std::vector<xcb_window_t> ClientsOf(pid_t pid) {
        std::vector<xcb_window_t> found;
        xcb_connection_t* c = Connection();
        if (!c) return found;
        xcb_get_property_reply_t* list = xcb_get_property_reply(
            c, xcb_get_property(c, 0, Root(c), Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (!list) return found;
        const int count = xcb_get_property_value_length(list) / int(sizeof(xcb_window_t));
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
        for (int i = 0; i < count; ++i) {
            xcb_get_property_reply_t* owner =
                xcb_get_property_reply(c, xcb_get_property(c, 0, ids[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (!owner) continue;
            if (xcb_get_property_value_length(owner) == 4 && *static_cast<const uint32_t*>(xcb_get_property_value(owner)) == uint32_t(pid))
                found.push_back(ids[i]);
            free(owner);
        }
        free(list);
        return found;
    }

    // Asks for the window's client area to take the size, as a user dragging the window's corner
    // does (the window manager is asked, and holds the window to the least size it was told);
    // false when the request failed.
    static bool ResizeClient(QWidget* window, const QSize& size) {
        xcb_connection_t* c = Connection();
        if (!c || !window || size.isEmpty()) return false;
        const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
        return Done(c, xcb_configure_window_checked(c, static_cast<xcb_window_t>(window->winId()),
                                                    XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values));
    }

private:
    static xcb_window_t Id(QWidget* window) { return static_cast<xcb_window_t>(window->winId()); }

    // Whether the X server carried out the checked request.
    static bool Done(xcb_connection_t* c, xcb_void_cookie_t request) {
        xcb_generic_error_t* error = xcb_request_check(c, request);
        free(error);
        return error == nullptr;
    }

    static xcb_atom_t Atom(xcb_connection_t* c, const std::string& name) {
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.c_str()), nullptr);
        if (!atom) return XCB_ATOM_NONE;
        const xcb_atom_t found = atom->atom;
        free(atom);
        return found;
    }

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

    // Some client owns the window manager's selection of the screen (ICCCM).
    static bool ScreenOwned(xcb_connection_t* c) {
        static const char kName[] = "WM_S0";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
        if (!atom) return true;
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr);
        free(atom);
        const bool owned = !owner || owner->owner != XCB_WINDOW_NONE;
        free(owner);
        return owned;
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

    TempFolder m_folder;
    PeerProcess m_process;
};
