#!/usr/bin/python3
"""RTSP server on loopback for the tests and benchmarks of the RTSP client.

Mounts: /h264 and /jpeg live from a test pattern, /jpegq50 (JPEG with the standard tables of Q 50,
sent without tables), /mp4v from a pre-encoded MPEG-4 file (--mp4v FILE), any number of H.264 clips
in MP4 files played once (--h264-file PATH=FILE, units over 600 bytes sent in fragmentation units,
or PATH=FILE,stap: the units in front of a slice aggregated with it where they fit), and any number of live
mounts of a white ball moving over a background of one colour (--ball PATH=RRGGBB, JPEG, or
PATH=RRGGBB,h264), so that a test tells the streams apart and sees them move. Authentication: none,
basic or digest for the users given with --user NAME:PASSWORD (any number). Prints "PORT <n>" when
it listens (on --port when given), and ends after --timeout seconds, when its standard input closes,
or with its parent. Live pictures are 320x240 unless --size WxH says otherwise; they come --fps a second, or one every
--frame-interval seconds.
"""
import argparse
import ctypes
import fractions
import signal
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstRtsp", "1.0")
gi.require_version("GstRtspServer", "1.0")
from gi.repository import GLib, Gst, GstRtsp, GstRtspServer  # noqa: E402

REALM = "ZOV"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--auth", choices=["none", "basic", "digest"], default="none")
    parser.add_argument("--user", action="append", default=[])
    parser.add_argument("--mp4v", default="")
    parser.add_argument("--fps", type=int, default=60)
    # Seconds between two live pictures, for a stream slower than one picture a second (overrides
    # --fps): 5 sends one picture every five seconds.
    parser.add_argument("--frame-interval", type=float, default=0)
    # A fixed port (0: any free one), so that a test can stop the server and start it again where
    # its client expects it.
    parser.add_argument("--port", type=int, default=0)
    # The size of the live pictures (default 320x240).
    parser.add_argument("--size", default="320x240")
    # Print "CLIENT" for every RTSP connection accepted, so that a test can count them.
    parser.add_argument("--report-clients", action="store_true")
    # Another path for a mount, as PATH=MOUNT (for instance /cvVideo=/h264), for clients that
    # build their stream URL themselves.
    parser.add_argument("--alias", action="append", default=[])
    # A live mount of a ball over a background colour, as PATH=RRGGBB (JPEG) or PATH=RRGGBB,h264.
    parser.add_argument("--ball", action="append", default=[])
    # An H.264 clip in an MP4 file, as PATH=FILE or PATH=FILE,stap.
    parser.add_argument("--h264-file", action="append", default=[])
    args = parser.parse_args()

    # End with the parent (the test), whatever happens to it.
    try:
        ctypes.CDLL("libc.so.6").prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG
    except OSError:
        pass

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(args.port))
    mounts = server.get_mount_points()
    if args.report_clients:
        server.connect("client-connected", lambda _server, _client: print("CLIENT", flush=True))

    width, _, height = args.size.partition("x")
    rate = "%d/1" % args.fps
    if args.frame_interval > 0:
        interval = fractions.Fraction(args.frame_interval).limit_denominator(1000)
        rate = "%d/%d" % (interval.denominator, interval.numerator)
    caps = "video/x-raw,format=I420,width=%d,height=%d,framerate=%s" % (int(width), int(height), rate)
    live = "videotestsrc is-live=true pattern=ball ! " + caps + " ! "
    pipelines = {
        "/h264": live + "x264enc tune=zerolatency speed-preset=ultrafast threads=1 key-int-max=30 bframes=0 "
        "! rtph264pay name=pay0 pt=96 config-interval=1 aggregate-mode=zero-latency",
        "/jpeg": live + "jpegenc quality=85 ! rtpjpegpay name=pay0 pt=26",
        "/jpegq50": live + "jpegenc quality=50 ! rtpjpegpay name=pay0 pt=26 quality=50",
    }
    for ball in args.ball:
        path, _, value = ball.partition("=")
        colour, _, codec = value.partition(",")
        source = ("videotestsrc is-live=true pattern=ball background-color=0xff%06x foreground-color=0xffffffff ! "
                  % int(colour, 16)) + caps + " ! "
        if codec == "h264":
            pipelines[path] = source + ("x264enc tune=zerolatency speed-preset=ultrafast threads=1 key-int-max=10 "
                                        "bframes=0 ! rtph264pay name=pay0 pt=96 config-interval=1 "
                                        "aggregate-mode=zero-latency")
        else:
            pipelines[path] = source + "jpegenc quality=85 ! rtpjpegpay name=pay0 pt=26"

    if args.mp4v:
        pipelines["/mp4v"] = ("filesrc location=%s ! qtdemux ! mpeg4videoparse ! rtpmp4vpay name=pay0 pt=96"
                              % args.mp4v)

    for clip in args.h264_file:
        path, _, value = clip.partition("=")
        location, _, mode = value.partition(",")
        packing = "mtu=1400 aggregate-mode=zero-latency" if mode == "stap" else "mtu=600 aggregate-mode=none"
        pipelines[path] = ("filesrc location=%s ! qtdemux ! h264parse ! rtph264pay name=pay0 pt=96 config-interval=-1 %s"
                           % (location, packing))

    for alias in args.alias:
        path, _, mount = alias.partition("=")
        if mount in pipelines:
            pipelines[path] = pipelines[mount]

    factories = []
    for path, launch in pipelines.items():
        factory = GstRtspServer.RTSPMediaFactory()
        factory.set_launch("( " + launch + " )")
        factory.set_shared(False)
        mounts.add_factory(path, factory)
        factories.append(factory)

    if args.auth != "none":
        auth = GstRtspServer.RTSPAuth()
        auth.set_realm(REALM)
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "user")
        for entry in args.user:
            name, _, password = entry.partition(":")
            if args.auth == "basic":
                auth.add_basic(GstRtspServer.RTSPAuth.make_basic(name, password), token)
            else:
                auth.add_digest(name, password, token)
        auth.set_supported_methods(GstRtsp.RTSPAuthMethod.BASIC if args.auth == "basic"
                                   else GstRtsp.RTSPAuthMethod.DIGEST)
        server.set_auth(auth)
        role = Gst.Structure.new_from_string(
            "user, media.factory.access=(boolean)true, media.factory.construct=(boolean)true")
        for factory in factories:
            factory.add_role_from_structure(role)

    loop = GLib.MainLoop()
    if server.attach(None) == 0:
        print("ERROR attach failed", flush=True)
        return 1
    print("PORT %d" % server.get_bound_port(), flush=True)

    GLib.timeout_add_seconds(args.timeout, loop.quit)
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IOCondition.HUP | GLib.IOCondition.IN | GLib.IOCondition.ERR,
                      lambda *unused: loop.quit() or False)
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or False)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
