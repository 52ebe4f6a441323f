// Start of the controller program to its first painted main window, against an empty QMainWindow
// program started the same way. Each run starts a fresh process of either program on the display
// given by DISPLAY, with the same environment and a private settings folder; both show their
// window maximized, as the controller does on its default profile. The clock runs from just before
// the process is spawned to the first drawing that reaches the X server on the program's first
// mapped top-level window, which the X DAMAGE extension reports. Then the process is ended.
//
// The controller's profile is written once beforehand by the controller's own settings code, with
// the layout question answered, so every run is the everyday start of this build (a profile of
// another build would be wiped, and the question would hold the start).
//
// The runs of the two programs alternate. Counters: the medians of both, and their ratio, whose
// target is 2 at most.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>
#include <QCoreApplication>
#include <QSize>
#include "QuorrelProgram.h"
#include "xml/SettingsQuorrel.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The X connection that watches the programs' windows.
class WindowWatch {
public:
    ~WindowWatch() {
        if (m_connection) xcb_disconnect(m_connection);
    }

    bool Open() {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "start bench: no X display (DISPLAY=%s)\n", getenv("DISPLAY") ? getenv("DISPLAY") : "");
            return false;
        }
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "start bench: the X server has no DAMAGE extension\n");
            return false;
        }
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::unique_ptr<xcb_damage_query_version_reply_t, decltype(&free)> version(
            xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr), &free);
        if (!version) return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
        m_root = screens.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        return true;
    }

    // Forgets the windows of the last run.
    void Reset() {
        Drain();
        m_created.clear();
        m_main = XCB_NONE;
    }

    // Waits for the first drawing on the first top-level window mapped since Reset; false when
    // none came in time or the program ended first. The window's size at that moment is kept.
    bool WaitFirstPaint(pid_t program, Clock::time_point& painted) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool done = Handle(event);
                free(event);
                if (done) {
                    painted = Clock::now();
                    ReadSize();
                    return true;
                }
            }
            if (xcb_connection_has_error(m_connection)) return false;
            if (waitpid(program, nullptr, WNOHANG) == program) {
                std::fprintf(stderr, "start bench: the program ended before it painted\n");
                return false;
            }
            poll(&fd, 1, 100);
        }
        std::fprintf(stderr, "start bench: no painted window within 30 s\n");
        return false;
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    void ReadSize() {
        m_width = m_height = 0;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_main), nullptr), &free);
        if (!geometry) return;
        m_width = geometry->width;
        m_height = geometry->height;
    }

    // True for the first drawing on the main window.
    bool Handle(xcb_generic_event_t* event) {
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            // Watched from its creation on: a window may be drawn on as soon as it is mapped.
            auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->parent != m_root) return false;
            xcb_damage_create(m_connection, xcb_generate_id(m_connection), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(m_connection);
            m_created.insert(created->window);
        } else if (type == XCB_MAP_NOTIFY) {
            auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (m_main == XCB_NONE && m_created.count(mapped->window)) m_main = mapped->window;
        } else if (type == m_damageEvent) {
            auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            return m_main != XCB_NONE && damaged->drawable == m_main;
        }
        return false;
    }

    void Drain() {
        xcb_flush(m_connection);
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) free(event);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    uint8_t m_damageEvent = 0;
    std::unordered_set<xcb_window_t> m_created;
    xcb_window_t m_main = XCB_NONE;
    int m_width = 0;
    int m_height = 0;
};

// The private folders and the environment that both programs start with.
struct StartEnvironment {
    std::string folder;
    std::vector<std::string> variables;

    bool Make() {
        folder = (std::filesystem::temp_directory_path() / "zrn-start-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) return false;
        for (char** v = environ; *v; ++v) {
            const std::string entry = *v;
            const std::string name = entry.substr(0, entry.find('='));
            if (name == "XDG_CONFIG_HOME" || name == "XDG_DATA_HOME" || name == "XDG_CACHE_HOME" ||
                name == "QT_QPA_PLATFORM")
                continue;
            variables.push_back(entry);
        }
        variables.push_back("XDG_CONFIG_HOME=" + folder + "/config");
        variables.push_back("XDG_DATA_HOME=" + folder + "/data");
        variables.push_back("XDG_CACHE_HOME=" + folder + "/cache");
        // Without a session bus neither program may try to launch one.
        if (!getenv("DBUS_SESSION_BUS_ADDRESS"))
            variables.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/zrn-no-bus");
        return true;
    }
    ~StartEnvironment() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
};

// Writes the controller's profile as this build leaves it once the layout question is answered.
bool WriteQuorrelProfile(const StartEnvironment& environment) {
    const std::string config = environment.folder + "/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    static int argc = 1;
    static char name[] = "quorrel";
    static char* argv[] = {name, nullptr};
    QCoreApplication core(argc, argv);
    bool written = false;
    {
        ZRN_QuorrelProgram app;
        if (app.GetResourceStatus() != ZRN_STATUS_OK) return false;
        ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
        app.InitRegistry(settings, 0);
        settings.m_showDefaultUISelector.Set(0);
        written = settings.Save() == ZRN_STATUS_OK;
        app.ExitInstance();
    }
    return written;
}

pid_t Spawn(const char* program, const StartEnvironment& environment) {
    std::vector<char*> env;
    for (const std::string& v : environment.variables) env.push_back(const_cast<char*>(v.c_str()));
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The programs' own output would only disturb the report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, env.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// One start of a program: milliseconds to its first painted window, or a negative value; the
// window's size in size.
double StartOnce(WindowWatch& watch, const char* program, const StartEnvironment& environment, QSize& size) {
    watch.Reset();
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn(program, environment);
    if (pid < 0) return -1;
    Clock::time_point painted;
    const bool ok = watch.WaitFirstPaint(pid, painted);
    size = QSize(watch.Width(), watch.Height());
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Lets the server take down the windows before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ok ? std::chrono::duration<double, std::milli>(painted - start).count() : -1;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What every repetition shares, made once in the process: the X connection (an X server that
// has no other client resets when its last one leaves, and a connection made while it resets is
// refused, so the watch stays connected from the first repetition to the end), the private
// folders and the controller's profile in them. error is empty when all is ready.
struct StartSetUp {
    WindowWatch watch;
    StartEnvironment environment;
    std::string error;
    StartSetUp() {
        if (!watch.Open() || !environment.Make())
            error = "no display with DAMAGE, or no private folder";
        else if (!WriteQuorrelProfile(environment))
            error = "the controller's profile could not be written";
    }
};

StartSetUp& SetUp() {
    static StartSetUp setUp;
    return setUp;
}

void BM_ProgramStart(benchmark::State& state) {
    StartSetUp& setUp = SetUp();
    if (!setUp.error.empty()) {
        state.SkipWithError(setUp.error.c_str());
        return;
    }
    WindowWatch& watch = setUp.watch;
    const StartEnvironment& environment = setUp.environment;
    // One start of each before measuring: the files of both programs are then in the page cache.
    QSize emptySize, quorrelSize;
    StartOnce(watch, ZRN_EMPTY_WINDOW_PROGRAM, environment, emptySize);
    StartOnce(watch, ZRN_QUORREL_PROGRAM, environment, quorrelSize);
    std::vector<double> empty, quorrel;
    for (auto _ : state) {
        const double e = StartOnce(watch, ZRN_EMPTY_WINDOW_PROGRAM, environment, emptySize);
        const double q = StartOnce(watch, ZRN_QUORREL_PROGRAM, environment, quorrelSize);
        if (e < 0 || q < 0) {
            state.SkipWithError("a program did not paint its window");
            return;
        }
        // Both must paint a window of the same size, or the comparison says nothing.
        if (emptySize != quorrelSize || emptySize.isEmpty()) {
            state.SkipWithError("the two programs' windows differ in size");
            return;
        }
        empty.push_back(e);
        quorrel.push_back(q);
        state.SetIterationTime(q / 1000.0);
    }
    const double e = Median(empty), q = Median(quorrel);
    state.counters["empty_ms"] = e;
    state.counters["quorrel_ms"] = q;
    state.counters["ratio"] = e > 0 ? q / e : 0;  // target: 2 at most
    state.counters["window_width"] = quorrelSize.width();
    state.counters["window_height"] = quorrelSize.height();
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(21);

}  // namespace
