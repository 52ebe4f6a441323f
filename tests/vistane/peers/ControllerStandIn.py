#!/usr/bin/python3
"""A stand-in for the controller's automation service on the session bus.

Owns the controller's bus name, answers SelectDevice (with success, or the named error the mode
asks for) and ActivateWindow, and prints one line per call ("SelectDevice 4 0 Ethernet
10.1.2.3:55000", "ActivateWindow 0") after a first line "ready". Ends when its standard input
closes or its lifetime runs out.
"""
import argparse
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="ZOV.IQuorrel">
    <method name="SelectDevice">
      <arg type="i" name="p_lProtocol" direction="in"/>
      <arg type="i" name="p_lTransport" direction="in"/>
      <arg type="s" name="p_bsCommLink" direction="in"/>
      <arg type="s" name="p_bsAddress" direction="in"/>
    </method>
    <method name="ActivateWindow">
      <arg type="i" name="p_lCallingThreadId" direction="in"/>
    </method>
  </interface>
</node>
"""

ERRORS = {
    "busy": ("ZOV.Quorrel.Error.Busy", "The controller is busy"),
    "invalid": ("org.freedesktop.DBus.Error.InvalidArgs", "The address is not valid"),
    "other": ("ZOV.Quorrel.Error.Strange", "Something else"),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", default="ok", choices=["ok"] + sorted(ERRORS))
    parser.add_argument("--lifetime", type=int, default=60)
    args = parser.parse_args()
    loop = GLib.MainLoop()
    node = Gio.DBusNodeInfo.new_for_xml(XML)

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        values = parameters.unpack()
        print(method, *values, flush=True)
        if method == "SelectDevice" and args.mode in ERRORS:
            name, text = ERRORS[args.mode]
            invocation.return_dbus_error(name, text)
        else:
            invocation.return_value(None)

    def on_bus(connection, name):
        connection.register_object("/ZOV/Quorrel", node.interfaces[0], on_call, None, None)

    def on_name(connection, name):
        print("ready", flush=True)

    def on_lost(connection, name):
        print("lost", flush=True)
        loop.quit()

    Gio.bus_own_name(Gio.BusType.SESSION, "ZOV.Quorrel.v27", Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, lambda *a: loop.quit() or False)
    GLib.timeout_add_seconds(args.lifetime, lambda: loop.quit() or False)
    loop.run()


if __name__ == "__main__":
    main()
