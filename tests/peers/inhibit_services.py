#!/usr/bin/python3
"""Stand-ins for the login manager and the desktop's screen saver, each on a private bus.

Starts two private bus daemons (one plays the system bus, one the session bus), owns
org.freedesktop.login1 on the first and org.freedesktop.ScreenSaver on the second, and prints
one line: "<system bus address> <session bus address>". Inhibit of the login manager hands out
the write end of a pipe and keeps the inhibitor listed until that end is closed, as the real
service does; the screen saver counts its cookies until UnInhibit. Both services list what they
hold through CountInhibitors (an addition of this stand-in).

Ends when its standard input closes or after the lifetime given (seconds, default 120).
"""
import ctypes
import os
import select
import signal
import subprocess
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

LOGIND_XML = """
<node><interface name="org.freedesktop.login1.Manager">
  <method name="Inhibit">
    <arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="h" direction="out"/>
  </method>
  <method name="ListInhibitors"><arg type="a(ssssuu)" direction="out"/></method>
  <method name="CountInhibitors"><arg type="u" direction="out"/></method>
</interface></node>"""

SCREENSAVER_XML = """
<node><interface name="org.freedesktop.ScreenSaver">
  <method name="Inhibit">
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="UnInhibit"><arg type="u" direction="in"/></method>
  <method name="CountInhibitors"><arg type="u" direction="out"/></method>
</interface></node>"""


def die_with_parent():
    # PR_SET_PDEATHSIG: the bus goes when this script goes, however it ends.
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(1, signal.SIGKILL)


def start_bus():
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                              preexec_fn=die_with_parent)
    address = daemon.stdout.readline().strip()
    return daemon, address


def connect(address):
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def own(connection, name):
    reply = connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "RequestName", GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"),
                                 Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0] == 1


def main():
    lifetime = int(sys.argv[1]) if len(sys.argv) > 1 else 120
    system_daemon, system_address = start_bus()
    session_daemon, session_address = start_bus()
    loop = GLib.MainLoop()
    inhibitors = {}  # read end of the pipe -> (what, who, why, mode)
    cookies = {}
    next_cookie = [1]

    def on_hup(fd, _condition):
        inhibitors.pop(fd, None)
        return False

    def logind_call(_conn, _sender, _path, _iface, method, params, invocation):
        if method == "Inhibit":
            what, who, why, mode = params.unpack()
            read_end, write_end = os.pipe()
            inhibitors[read_end] = (what, who, why, mode)
            GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, read_end, GLib.IOCondition.HUP, on_hup)
            fds = Gio.UnixFDList.new()
            index = fds.append(write_end)
            os.close(write_end)
            invocation.return_value_with_unix_fd_list(GLib.Variant("(h)", (index,)), fds)
        elif method == "ListInhibitors":
            rows = [(w, who, why, mode, 0, 0) for (w, who, why, mode) in inhibitors.values()]
            invocation.return_value(GLib.Variant("(a(ssssuu))", (rows,)))
        elif method == "CountInhibitors":
            # An end closed just before this call counts as closed, whatever the order of events.
            for fd in list(inhibitors):
                poller = select.poll()
                poller.register(fd, select.POLLHUP)
                if poller.poll(0):
                    inhibitors.pop(fd, None)
            invocation.return_value(GLib.Variant("(u)", (len(inhibitors),)))

    def screensaver_call(_conn, _sender, _path, _iface, method, params, invocation):
        if method == "Inhibit":
            who, why = params.unpack()
            cookie = next_cookie[0]
            next_cookie[0] += 1
            cookies[cookie] = (who, why)
            invocation.return_value(GLib.Variant("(u)", (cookie,)))
        elif method == "UnInhibit":
            (cookie,) = params.unpack()
            if cookies.pop(cookie, None) is None:
                invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs", "no such cookie")
            else:
                invocation.return_value(None)
        elif method == "CountInhibitors":
            invocation.return_value(GLib.Variant("(u)", (len(cookies),)))

    system = connect(system_address)
    session = connect(session_address)
    logind_info = Gio.DBusNodeInfo.new_for_xml(LOGIND_XML).interfaces[0]
    screensaver_info = Gio.DBusNodeInfo.new_for_xml(SCREENSAVER_XML).interfaces[0]
    system.register_object("/org/freedesktop/login1", logind_info, logind_call, None, None)
    session.register_object("/org/freedesktop/ScreenSaver", screensaver_info, screensaver_call, None, None)
    ok = own(system, "org.freedesktop.login1") and own(session, "org.freedesktop.ScreenSaver")

    def on_stdin(_fd, _condition):
        loop.quit()
        return False

    GLib.unix_fd_add_full(GLib.PRIORITY_DEFAULT, 0, GLib.IOCondition.IN | GLib.IOCondition.HUP, on_stdin)
    GLib.timeout_add_seconds(lifetime, loop.quit)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print(f"{system_address} {session_address}" if ok else "failed", flush=True)
    if ok:
        loop.run()
    for daemon in (system_daemon, session_daemon):
        daemon.terminate()
        daemon.wait(5)


if __name__ == "__main__":
    main()
