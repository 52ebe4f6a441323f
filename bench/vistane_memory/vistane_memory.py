#!/usr/bin/python3
"""Memory of the display program over a long run of a full grid.

Starts a display of its own (Xvfb 1600x1200 and openbox), a session bus, the RTSP server of the
tests on 127.0.0.1 with live H.264 streams, makes clips with the ffmpeg tool, writes a 4x4 display
file that plays on opening (the first rows live streams, the others files), and starts the release
build of the display program on it with settings folders of its own. It then samples the
program's resident memory every --interval seconds for --minutes minutes, checks that every cell
shows moving pictures at the start and at the end, prints the samples and the memory at the
marks, and the ratio of the memory at the end to that at --base minutes. Every process it started
is stopped by its id at the end.

A file cell is not rewound at the end of its file: the clips are made as long as the run (a short
clip copied end to end, which takes seconds), so that every file cell plays throughout.

    bench/vistane_memory/vistane_memory.py [--minutes 30] [--interval 15] [--program PATH]

Exit status 0 when the memory at the end is within --limit (5 %) of that at --base minutes and
every cell was live, 1 otherwise, 2 when something could not be started. With --hold S the program
is held still for S seconds every --hold-every minutes, as a busy machine holds it up now and then,
so that runs on machines of different loads compare; the memory before each hold, what each added,
and what the last five added together are printed at the end.
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
COLUMNS = ROWS = 4


class Bench:
    def __init__(self, args):
        self.args = args
        self.folder = tempfile.mkdtemp(prefix="vistane-memory-")
        self.children = []  # (name, Popen), stopped last to first
        self.env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)

    def path(self, name):
        return os.path.join(self.folder, name)

    def spawn(self, name, argv, **kwargs):
        log = open(self.path(name + ".log"), "wb")
        kwargs.setdefault("stdout", log)
        kwargs.setdefault("stderr", log)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(argv, env=self.env, **kwargs)
        self.children.append((name, process))
        return process

    def stop_all(self):
        for name, process in reversed(self.children):
            if process.poll() is not None:
                continue
            if process.stdin:
                process.stdin.close()
            # A program held still (--hold) takes the signal only once it runs again.
            process.send_signal(signal.SIGCONT)
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                print("%s (pid %d) did not end on SIGTERM: killed" % (name, process.pid))
                process.kill()
                process.wait(timeout=20)
        self.children = []

    # The display, its window manager and a session bus.
    def start_session(self):
        read_end, write_end = os.pipe()
        self.spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                   pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()
        runtime = self.path("runtime")
        os.makedirs(runtime, mode=0o700)
        for name in ("config", "data", "cache"):
            os.makedirs(self.path(name))
        self.env.update(XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=self.path("config"),
                        XDG_DATA_HOME=self.path("data"), XDG_CACHE_HOME=self.path("cache"))
        bus = self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                         stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        # openbox shows that it took the screen before it reads the windows' requests, and a window
        # mapped in between is never mapped: the program starts once openbox has run its start-up
        # command.
        ready = self.path("openbox-ready")
        openbox = self.spawn("openbox", ["openbox", "--sm-disable", "--startup", "touch '%s'" % ready])
        deadline = time.monotonic() + 30
        while not os.path.exists(ready) and openbox.poll() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        if not os.path.exists(ready):
            raise RuntimeError("openbox did not start")

    def start_streams(self):
        a = self.args
        balls = []
        for i in range(a.live):
            # One background colour per stream, so that a screenshot tells them apart.
            colour = "%02x%02x%02x" % (40 + 25 * i, 200 - 20 * i, 90 + 15 * (i % 4))
            balls += ["--ball", "/live%d=%s,h264" % (i + 1, colour)]
        timeout = int(a.minutes * 60 + 900)
        server = self.spawn("rtsp", ["/usr/bin/python3", os.path.join(ROOT, "tests", "peers", "rtsp_server.py"),
                                     "--timeout", str(timeout), "--size", a.live_size, "--fps", str(a.live_fps)] + balls,
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = server.stdout.readline().decode()
        match = re.match(r"PORT (\d+)", line)
        if not match:
            raise RuntimeError("the RTSP server did not start: %r" % line)
        return ["rtsp://127.0.0.1:%s/live%d" % (match.group(1), i + 1) for i in range(a.live)]

    def make_clips(self):
        a = self.args
        seconds = int(a.minutes * 60 + 300)
        sources = ["testsrc2=size=%s:rate=%d" % (a.file_size, a.file_fps),
                   "testsrc=size=%s:rate=%d" % (a.file_size, a.file_fps),
                   "mandelbrot=size=%s:rate=%d" % (a.file_size, a.file_fps),
                   "rgbtestsrc=size=%s:rate=%d,hue=H=2*PI*t/5" % (a.file_size, a.file_fps)]
        paths = []
        for i in range(a.files):
            kind = i % len(sources)
            long_clip = self.path("clip%d.mp4" % kind)
            if not os.path.exists(long_clip):
                short = self.path("short%d.mp4" % kind)
                subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", sources[kind], "-t", "20",
                                "-c:v", "libx264", "-preset", "veryfast", "-crf", "32", "-g", "50", "-pix_fmt", "yuv420p", short],
                               check=True, timeout=300)
                loops = seconds // 20 + 1
                subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-stream_loop", str(loops), "-i", short,
                                "-c", "copy", long_clip], check=True, timeout=300)
            # A cell per path: cells of one path would share one source.
            path = self.path("cell%d.mp4" % (i + 1))
            os.symlink(long_clip, path)
            paths.append(path)
        return paths

    def write_display(self, urls):
        elements = []
        for index, url in enumerate(urls):
            elements.append("<element><location>%d,%d</location><size>1,1</size><url>%s</url>"
                            "<streamtcp>%s</streamtcp></element>"
                            % (index % COLUMNS, index // COLUMNS, url,
                               "true" if self.args.tcp and url.startswith("rtsp:") else "false"))
        text = ("<?ZOV internal XML format version 1.0?>\n<zov>\n"
                "   <softwareversion>2.7.0.r 2014/09/24 00:00:00</softwareversion>\n"
                "   <filedate>2014/09/24 00:00:00</filedate>\n"
                "<display><window id=\"mainwindow\"><location>0,0,1600,1200</location><maximized>true</maximized>"
                "<toolbar>true</toolbar><statusbar>true</statusbar></window><view site=\"mainwindow\">"
                "<autoplay>true</autoplay><matrix>%d,%d</matrix>%s</view></display></zov>\n"
                % (COLUMNS, ROWS, "".join(elements)))
        path = self.path("grid.zovdisplay")
        with open(path, "w") as out:
            out.write(text)
        return path


def memory(pid):
    """VmRSS, Pss, Pss_Anon and Anonymous in kB, and the thread count, of a running process."""
    values = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(("VmRSS:", "Threads:")):
                name, value = line.split(":", 1)
                values[name] = int(value.split()[0])
    try:
        with open("/proc/%d/smaps_rollup" % pid) as rollup:
            for line in rollup:
                name, _, rest = line.partition(":")
                if name in ("Pss", "Pss_Anon", "Anonymous"):
                    values[name] = int(rest.split()[0])
    except OSError:
        pass
    return values


def mappings(pid):
    """Resident kB per mapping (address range and name) from /proc/PID/smaps."""
    result = {}
    current = None
    with open("/proc/%d/smaps" % pid) as smaps:
        for line in smaps:
            head = line.split()
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                current = (head[0], head[5] if len(head) > 5 else "[anon]")
                result[current] = 0
            elif head and head[0] == "Rss:" and current:
                result[current] = int(head[1])
    return result


def by_name(maps):
    """Resident kB per mapping name; anonymous mappings apart by size class."""
    totals = {}
    for (_, name), rss in maps.items():
        totals[name] = totals.get(name, 0) + rss
    return totals


def grab(env):
    """The whole screen as 8-bit RGB rows (1600 pixels each), read by the ffmpeg tool."""
    return subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "x11grab", "-video_size", "1600x1200",
                           "-i", env["DISPLAY"], "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                          env=env, check=True, timeout=60, capture_output=True).stdout


def window_geometry(env, window):
    """(x, y, width, height) on the root of a viewable window, else None."""
    info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True, timeout=30).stdout
    if "IsViewable" not in info:
        return None
    values = {}
    for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
        match = re.search(r"%s:\s+(-?\d+)" % name, info)
        if not match:
            return None
        values[name] = int(match.group(1))
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])


def video_area(env, pid):
    """The program's video window on the root (x, y, width, height): the largest viewable window
    inside the program's main window (the video window is a native window of its own)."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)], env=env, capture_output=True,
                           text=True, timeout=30).stdout.split()
    best = None
    for top in found:
        tree = subprocess.run(["xwininfo", "-tree", "-id", top], env=env, capture_output=True, text=True,
                              timeout=30).stdout
        for window in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.MULTILINE):
            geometry = window_geometry(env, window)
            if geometry and (best is None or geometry[2] * geometry[3] > best[2] * best[3]):
                best = geometry
    # Too small for a grid: not the video window yet.
    return best if best and best[2] >= 4 * COLUMNS * 8 and best[3] >= 4 * ROWS * 8 else None


def live_cells(env, area, gap_s=1.5):
    """For each cell of the grid, whether it changes between two screenshots (a cell that plays
    nothing keeps its last picture, or its empty look, unchanged)."""
    first = grab(env)
    time.sleep(gap_s)
    second = grab(env)
    x0, y0, width, height = area
    cells = []
    for row in range(ROWS):
        for column in range(COLUMNS):
            left, right = x0 + column * width // COLUMNS, x0 + (column + 1) * width // COLUMNS
            top, bottom = y0 + row * height // ROWS, y0 + (row + 1) * height // ROWS
            changed = 0
            # Inside the cell's border, every other pixel of every other row.
            for y in range(top + 4, bottom - 4, 2):
                line = y * 1600 * 3
                for x in range(left + 4, right - 4, 2):
                    at = line + x * 3
                    if first[at:at + 3] != second[at:at + 3]:
                        changed += 1
            cells.append(changed >= 10)
    return cells


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=float, default=30)
    parser.add_argument("--base", type=float, default=None, help="minutes of the reference sample (default a third)")
    parser.add_argument("--interval", type=float, default=15, help="seconds between samples")
    parser.add_argument("--limit", type=float, default=5, help="allowed growth from --base to the end, in percent")
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "release", "bin", "vistane"))
    parser.add_argument("--live", type=int, default=8)
    parser.add_argument("--files", type=int, default=8)
    parser.add_argument("--live-size", default="640x480")
    parser.add_argument("--live-fps", type=int, default=30)
    parser.add_argument("--file-size", default="640x480")
    parser.add_argument("--file-fps", type=int, default=25)
    parser.add_argument("--tcp", action="store_true", help="live streams over the RTSP connection")
    parser.add_argument("--smaps", action="store_true", help="print the mappings that grew after --base")
    parser.add_argument("--hold", type=float, default=0,
                        help="seconds to hold the program still (SIGSTOP, then SIGCONT), as a busy machine does")
    parser.add_argument("--hold-every", type=float, default=3, help="minutes between holds (the first after as many)")
    parser.add_argument("--env", action="append", default=[], help="NAME=VALUE for the program (e.g. MALLOC_ARENA_MAX=2)")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    if args.live + args.files > COLUMNS * ROWS:
        parser.error("at most %d cells" % (COLUMNS * ROWS))
    base_s = (args.base if args.base is not None else args.minutes / 3) * 60
    end_s = args.minutes * 60
    if not os.access(args.program, os.X_OK):
        print("no program at %s; build it first: cmake --preset release && ninja -C build/release vistane"
              % args.program)
        return 2

    bench = Bench(args)
    signal.signal(signal.SIGTERM, lambda *unused: sys.exit(143))
    try:
        try:
            bench.start_session()
            urls = bench.start_streams()
            urls += bench.make_clips()
            display = bench.write_display(urls)
        except (RuntimeError, subprocess.SubprocessError, OSError) as error:
            print("could not start: %s" % error)
            return 2
        env = dict(bench.env)
        for item in args.env:
            name, _, value = item.partition("=")
            bench.env[name] = value
        print("cells: %d live streams (%s at %d fps, %s), %d files (%s at %d fps); folder %s"
              % (args.live, args.live_size, args.live_fps, "TCP" if args.tcp else "UDP", args.files, args.file_size,
                 args.file_fps, bench.folder))
        start = time.monotonic()
        program = bench.spawn("vistane", [args.program, display])
        bench.env = env
        pid = program.pid

        area = None
        deadline = start + 120
        while area is None and time.monotonic() < deadline and program.poll() is None:
            time.sleep(1)
            area = video_area(env, pid)
        if area is None:
            print("the program showed no video window (see %s)" % bench.path("vistane.log"))
            return 2
        print("video window at %d,%d size %dx%d" % area)

        samples = []  # (seconds, values, load)
        holds = []    # (seconds, VmRSS kB just before the hold)
        checks = []   # (seconds, cells)
        smaps_base = None
        next_sample = 0.0
        next_hold = args.hold_every * 60 if args.hold > 0 else float("inf")
        print("%7s %9s %9s %9s %9s %7s %6s" % ("s", "VmRSS MB", "Pss MB", "PssAnon", "Anon MB", "threads", "load1"))
        while True:
            now = time.monotonic() - start
            if program.poll() is not None:
                print("the program ended with status %s at %.0f s" % (program.returncode, now))
                return 1
            if now >= next_sample:
                values = memory(pid)
                load = os.getloadavg()[0]
                samples.append((now, values, load))
                print("%7.0f %9.1f %9.1f %9.1f %9.1f %7d %6.1f"
                      % (now, values.get("VmRSS", 0) / 1024, values.get("Pss", 0) / 1024,
                         values.get("Pss_Anon", 0) / 1024, values.get("Anonymous", 0) / 1024,
                         values.get("Threads", 0), load), flush=True)
                while next_sample <= now:
                    next_sample += args.interval
            if now >= next_hold and now + args.hold < end_s:
                holds.append((now, memory(pid).get("VmRSS", 0)))
                program.send_signal(signal.SIGSTOP)
                time.sleep(args.hold)
                program.send_signal(signal.SIGCONT)
                print("held for %.0f s at %.0f s" % (args.hold, now), flush=True)
                next_hold += args.hold_every * 60
                continue
            if args.smaps and smaps_base is None and now >= base_s:
                smaps_base = mappings(pid)
            # Liveness once the cells had time to start, and at the end.
            if not checks and now >= 60:
                checks.append((now, live_cells(env, area)))
                print("live cells at %.0f s: %d of %d" % (now, sum(checks[-1][1]), len(checks[-1][1])), flush=True)
            if now >= end_s:
                break
            time.sleep(min(1.0, max(0.05, next_sample - now)))
        checks.append((time.monotonic() - start, live_cells(env, area)))
        print("live cells at %.0f s: %d of %d" % (checks[-1][0], sum(checks[-1][1]), len(checks[-1][1])))
        if args.smaps and smaps_base is not None:
            grown = by_name(mappings(pid))
            before = by_name(smaps_base)
            rows = sorted(((grown.get(n, 0) - before.get(n, 0), n) for n in set(grown) | set(before)), reverse=True)
            print("resident kB grown per mapping name since %.0f s:" % base_s)
            for delta, name in rows[:10]:
                print("  %+9d %s" % (delta, name))

        def at(seconds):
            return min(samples, key=lambda s: abs(s[0] - seconds))

        print("marks (VmRSS / Pss MB):")
        for minutes in (0, 1, 5, 10, 20, 30):
            if minutes * 60 <= end_s + args.interval:
                s = at(minutes * 60)
                print("  %4.0f min (%5.0f s): %7.1f / %7.1f" % (minutes, s[0], s[1]["VmRSS"] / 1024,
                                                                s[1].get("Pss", 0) / 1024))
        if holds:
            # What each hold added: the memory before the next hold (or at the end) less that before it.
            after = [kb for _, kb in holds[1:]] + [samples[-1][1]["VmRSS"]]
            print("holds (VmRSS MB before, then added up to the next):")
            for (seconds, before), later in zip(holds, after):
                print("  %7.0f s: %7.1f  %+6.1f" % (seconds, before / 1024, (later - before) / 1024))
            last = holds[-5:]
            print("the last %d holds added %.1f MB (%.2f %%) to %.1f MB"
                  % (len(last), (after[-1] - last[0][1]) / 1024, (after[-1] - last[0][1]) * 100.0 / last[0][1],
                     after[-1] / 1024))
        base, end = at(base_s), samples[-1]
        ratio = end[1]["VmRSS"] / base[1]["VmRSS"]
        loads = [s[2] for s in samples]
        print("VmRSS at %.0f s / at %.0f s: %.3f (limit %.2f); load average %.1f to %.1f (%d processors)"
              % (end[0], base[0], ratio, 1 + args.limit / 100, min(loads), max(loads), os.cpu_count()))
        all_live = all(all(cells) for _, cells in checks)
        if not all_live:
            for seconds, cells in checks:
                dead = [i + 1 for i, ok in enumerate(cells) if not ok]
                if dead:
                    print("cells without moving pictures at %.0f s: %s" % (seconds, dead))
        return 0 if ratio <= 1 + args.limit / 100 and all_live else 1
    finally:
        bench.stop_all()
        if args.keep:
            print("kept %s" % bench.folder)
        else:
            shutil.rmtree(bench.folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
