#!/usr/bin/python3
"""A GStreamer pipeline run for a benchmark as the reference it measures against.

Runs the pipeline given in gst-launch syntax (one argument); the pipeline's sink is an
fpsdisplaysink named "fps" (text-overlay=false, the real sink as its video-sink). Prints
"PID <n>" at the start, so that the benchmark reads the process's processor time in /proc, then
"RENDERED <n> <seconds>" every 200 ms with the frames the sink has shown so far and the monotonic
time they were read at. Ends after --timeout seconds, when its standard input closes, at the end
of the stream, on an error (printed as "ERROR <text>") or with its parent.
"""
import argparse
import ctypes
import os
import signal
import sys
import time

import gi

gi.require_version("Gst", "1.0")
from gi.repository import GLib, Gst  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("pipeline")
    args = parser.parse_args()
    # End with the benchmark that started it.
    ctypes.CDLL("libc.so.6").prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG
    Gst.init(None)
    print("PID %d" % os.getpid(), flush=True)
    try:
        pipeline = Gst.parse_launch(args.pipeline)
    except GLib.Error as error:
        print("ERROR %s" % error.message, flush=True)
        return 1
    sink = pipeline.get_by_name("fps")
    if sink is None:
        print("ERROR the pipeline has no fpsdisplaysink named fps", flush=True)
        return 1
    loop = GLib.MainLoop()

    def on_message(_bus, message):
        if message.type == Gst.MessageType.ERROR:
            error, _debug = message.parse_error()
            print("ERROR %s" % error.message, flush=True)
            loop.quit()
        elif message.type == Gst.MessageType.EOS:
            loop.quit()
        return True

    def report():
        print("RENDERED %d %.3f" % (sink.get_property("frames-rendered"), time.monotonic()), flush=True)
        return True

    bus = pipeline.get_bus()
    bus.add_signal_watch()
    bus.connect("message", on_message)
    GLib.timeout_add(200, report)
    GLib.timeout_add_seconds(args.timeout, loop.quit)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.HUP | GLib.IOCondition.IN | GLib.IOCondition.ERR,
                      lambda *unused: loop.quit() or False)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or False)
    pipeline.set_state(Gst.State.PLAYING)
    loop.run()
    pipeline.set_state(Gst.State.NULL)
    return 0


if __name__ == "__main__":
    sys.exit(main())
