// The taskbar layer on its own, for the desktop tests and for measuring it.
//
//   taskbar_probe list
//       find_taskbars() once, one line per taskbar (see print_taskbar).
//   taskbar_probe watch SECONDS [--overlay] [--legacy] [--state FILE]
//       Runs the layer for SECONDS (0: until ended) as the program does,
//       printing each change: a tick whenever the tracker's connection has
//       events, and every 100 ms while it has more to settle. --overlay keeps a window of its own over the primary
//       taskbar, as the program's overlay is kept (override-redirect, mapped
//       through a second connection as Qt's is), hidden while a fullscreen
//       window covers it. --legacy does the tick with the one-shot
//       operations instead of the tracker every 100 ms, for comparison. --state rewrites
//       FILE with the current list after every change. SIGUSR1 prints the
//       tracker's cost so far as one "stats ..." line; the end prints it too.
//       SIGUSR2 makes the next tick a rediscover(), printed as a
//       "rediscovered ..." line.
//   taskbar_probe window X Y WIDTH HEIGHT [--dock] [--late-dock] [--override] [--fullscreen]
//                        [--above] [--stay-on-top] [--name NAME]
//       Shows a window there until ended, and prints "window 0x..." once it
//       is mapped: a dock window (_NET_WM_WINDOW_TYPE_DOCK; with --late-dock
//       typed so half a second after it was mapped, printing "typed"), an
//       override-redirect one, a normal one asking to be fullscreen or
//       always on top (_NET_WM_STATE_ABOVE). --stay-on-top makes it raise
//       itself whenever another window is stacked above it, as some
//       always-on-top windows do, printing "raised" each time.
//   taskbar_probe restacks WINDOW SECONDS
//       Counts for SECONDS how often WINDOW (a child of the root) is
//       restacked without being moved or sized, and prints "restacks N".
//
// DISPLAY comes from the environment.

#include "overlay/taskbar.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace lumistrip;

namespace {

volatile std::sig_atomic_t g_report = 0;
volatile std::sig_atomic_t g_rediscover = 0;
volatile std::sig_atomic_t g_stop = 0;

const char* edge_name(TaskbarEdge e) {
    switch (e) {
    case TaskbarEdge::bottom: return "bottom";
    case TaskbarEdge::left: return "left";
    case TaskbarEdge::right: return "right";
    case TaskbarEdge::top: return "top";
    }
    return "?";
}

// "taskbar ID L T R B monitor L T R B edge EDGE primary 0|1 fullscreen 0|1"
std::string describe(const Taskbar& t, bool fullscreen) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "taskbar 0x%lx %ld %ld %ld %ld monitor %ld %ld %ld %ld edge %s primary %d fullscreen %d",
                  static_cast<unsigned long>(t.id), t.rect.left, t.rect.top, t.rect.right, t.rect.bottom,
                  t.monitor.left, t.monitor.top, t.monitor.right, t.monitor.bottom, edge_name(t.edge),
                  t.primary ? 1 : 0, fullscreen ? 1 : 0);
    return line;
}

double cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

void print_stats(const TaskbarTrackerStats& s, double seconds) {
    std::printf("stats seconds %.1f ticks %llu quiet_ticks %llu requests %llu round_trips %llu idle_requests %llu "
                "rescans %llu moves %llu raises %llu cpu_ms %.1f\n",
                seconds, static_cast<unsigned long long>(s.ticks), static_cast<unsigned long long>(s.quiet_ticks),
                static_cast<unsigned long long>(s.requests), static_cast<unsigned long long>(s.round_trips),
                static_cast<unsigned long long>(s.idle_requests), static_cast<unsigned long long>(s.rescans),
                static_cast<unsigned long long>(s.moves), static_cast<unsigned long long>(s.raises), cpu_ms());
    std::fflush(stdout);
}

void write_state(const std::string& path, const std::vector<std::string>& lines) {
    if (path.empty()) return;
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "count " << lines.size() << "\n";
        for (const std::string& l : lines) out << l << "\n";
    }
    std::rename(temporary.c_str(), path.c_str());
}

// The stand-in for the program's overlay: an override-redirect window on a
// connection of its own, as Qt's window is on Qt's.
class StandInOverlay {
public:
    StandInOverlay() : d_(XOpenDisplay(nullptr)) {
        if (!d_) return;
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = 0x3060c0;
        w_ = XCreateWindow(d_, DefaultRootWindow(d_), 0, 0, 10, 10, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWBackPixel, &a);
        XStoreName(d_, w_, "taskbar_probe overlay");
        XFlush(d_);
    }
    ~StandInOverlay() {
        if (d_) XCloseDisplay(d_);
    }
    std::uintptr_t id() const { return w_; }
    void show(bool visible) {
        if (!d_ || visible == shown_) return;
        if (visible)
            XMapWindow(d_, w_);
        else
            XUnmapWindow(d_, w_);
        XFlush(d_);
        shown_ = visible;
    }

private:
    Display* d_;
    Window w_ = 0;
    bool shown_ = false;
};

// Sleeps until the next tick is due (setting `due`), a signal comes or
// `end` passes. The legacy tick and a tracker that has more to settle tick
// at `next`; a settled tracker when its connection has events.
void wait_for_news(TaskbarTracker& tracker, bool legacy, std::chrono::steady_clock::time_point next,
                   std::chrono::steady_clock::time_point end, bool& due) {
    using clock = std::chrono::steady_clock;
    const bool timed = legacy || tracker.pending() || tracker.wake_descriptor() < 0;
    const auto until = timed ? std::min(next, end) : end;
    int timeout = -1;
    if (until != clock::time_point::max()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - clock::now()).count();
        timeout = static_cast<int>(std::max<long long>(0, left));
    }
    pollfd fd{legacy ? -1 : tracker.wake_descriptor(), POLLIN, 0};
    const int n = poll(&fd, 1, timeout);
    if (n > 0) due = true;
    else if (n == 0 && timed && until == next) due = true;
    else if (n < 0 && errno != EINTR) due = true;
}

int watch(int argc, char** argv) {
    if (argc < 3) return 2;
    const double seconds = std::atof(argv[2]);
    bool with_overlay = false, legacy = false;
    std::string state;
    for (int i = 3; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--overlay")) with_overlay = true;
        if (!std::strcmp(argv[i], "--legacy")) legacy = true;
        if (!std::strcmp(argv[i], "--state") && i + 1 < argc) state = argv[++i];
    }
    std::signal(SIGUSR1, [](int) { g_report = 1; });
    std::signal(SIGUSR2, [](int) { g_rediscover = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });

    TaskbarTracker tracker;
    std::optional<StandInOverlay> overlay;
    if (with_overlay) {
        overlay.emplace();
        std::printf("overlay 0x%lx\n", static_cast<unsigned long>(overlay->id()));
    }
    write_state(state, {});

    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto next = start;
    std::vector<std::string> last;
    bool first = true;
    // Whether to tick now: the time came, or the connection has events.
    bool due = true;
    while (!g_stop) {
        const double elapsed = std::chrono::duration<double>(clock::now() - start).count();
        if (seconds > 0 && elapsed >= seconds) break;
        if (g_report) {
            g_report = 0;
            print_stats(tracker.stats(), elapsed);
        }
        if (!due && !g_rediscover) {
            const auto end = seconds > 0 ? start + std::chrono::duration_cast<clock::duration>(
                                                       std::chrono::duration<double>(seconds))
                                         : clock::time_point::max();
            wait_for_news(tracker, legacy, next, end, due);
            continue;
        }
        due = false;

        std::vector<std::string> lines;
        if (legacy) {
            // What the overlay's tick did before the tracker: look afresh,
            // move and raise every time.
            const auto rect = get_taskbar_rect();
            if (rect) lines.push_back(describe(Taskbar{0, *rect, {}, TaskbarEdge::bottom, true}, false));
            if (overlay) {
                overlay->show(rect.has_value());
                if (rect) place_window(overlay->id(), *rect);
            }
        } else {
            TaskbarChanges changes;
            if (g_rediscover) {
                g_rediscover = 0;
                changes = tracker.rediscover();
                std::printf("rediscovered added %zu removed %zu moved %zu fullscreen %zu\n", changes.added.size(),
                            changes.removed.size(), changes.moved.size(), changes.fullscreen.size());
                std::fflush(stdout);
            } else {
                changes = tracker.update();
            }
            for (const TrackedTaskbar& t : tracker.taskbars()) lines.push_back(describe(t.taskbar, t.fullscreen));
            if (overlay) {
                const auto& list = tracker.taskbars();
                const bool show = !list.empty() && !list.front().fullscreen;
                if (show) tracker.place(overlay->id(), list.front().taskbar.rect);
                overlay->show(show);
            }
            if (changes.any())
                std::printf("changes added %zu removed %zu moved %zu fullscreen %zu\n", changes.added.size(),
                            changes.removed.size(), changes.moved.size(), changes.fullscreen.size());
            std::fflush(stdout);
        }
        if (first || lines != last) {
            std::printf("at %.1f taskbars %zu\n", elapsed, lines.size());
            for (const std::string& l : lines) std::printf("%s\n", l.c_str());
            std::fflush(stdout);
            write_state(state, lines);
            last = lines;
            first = false;
        }
        next = clock::now() + std::chrono::milliseconds(100);
    }
    print_stats(tracker.stats(), std::chrono::duration<double>(clock::now() - start).count());
    return 0;
}

// Whether `w`, a child of the root, is the topmost mapped one.
bool on_top(Display* d, Window w) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return true;
    bool top = true;
    for (unsigned int i = count; i-- > 0;) {
        if (children[i] == w) break;
        XWindowAttributes a;
        if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable) {
            top = false;
            break;
        }
    }
    if (children) XFree(children);
    return top;
}

int window(int argc, char** argv) {
    if (argc < 6) return 2;
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const auto width = static_cast<unsigned>(std::atoi(argv[4]));
    const auto height = static_cast<unsigned>(std::atoi(argv[5]));
    bool dock = false, late_dock = false, override_redirect = false, fullscreen = false, above = false,
         stay_on_top = false;
    std::string name = "taskbar_probe window";
    for (int i = 6; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dock")) dock = true;
        if (!std::strcmp(argv[i], "--late-dock")) late_dock = true;
        if (!std::strcmp(argv[i], "--override")) override_redirect = true;
        if (!std::strcmp(argv[i], "--fullscreen")) fullscreen = true;
        if (!std::strcmp(argv[i], "--above")) above = true;
        if (!std::strcmp(argv[i], "--stay-on-top")) stay_on_top = true;
        if (!std::strcmp(argv[i], "--name") && i + 1 < argc) name = argv[++i];
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    XSetWindowAttributes a{};
    a.override_redirect = override_redirect ? True : False;
    a.background_pixel = 0xc04020;
    a.event_mask = StructureNotifyMask;
    const Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, width, height, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
    XStoreName(d, w, name.c_str());
    XClassHint klass{const_cast<char*>("taskbar_probe"), const_cast<char*>("TaskbarProbe")};
    XSetClassHint(d, w, &klass);
    // Where it asked to be, so the window manager keeps it there.
    XSizeHints hints{};
    hints.flags = USPosition | USSize | PPosition | PSize;
    hints.x = x;
    hints.y = y;
    hints.width = static_cast<int>(width);
    hints.height = static_cast<int>(height);
    XSetWMNormalHints(d, w, &hints);
    const auto type_as_dock = [d, w] {
        const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
        const Atom value = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    };
    if (dock) type_as_dock();
    if (fullscreen || above) {
        const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
        const Atom value = XInternAtom(d, fullscreen ? "_NET_WM_STATE_FULLSCREEN" : "_NET_WM_STATE_ABOVE", False);
        XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    }
    if (stay_on_top) XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XMapRaised(d, w);
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    bool told = false;
    const auto start = std::chrono::steady_clock::now();
    while (!g_stop) {
        if (late_dock && told && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) {
            type_as_dock();
            XFlush(d);
            std::printf("typed\n");
            std::fflush(stdout);
            late_dock = false;
        }
        bool restacked = false;
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && e.xmap.window == w && !told) {
                std::printf("window 0x%lx\n", static_cast<unsigned long>(w));
                std::fflush(stdout);
                told = true;
            }
            if ((e.type == ConfigureNotify && e.xconfigure.event != w && e.xconfigure.window != w) ||
                (e.type == MapNotify && e.xmap.event != w && e.xmap.window != w))
                restacked = true;
        }
        if (stay_on_top && told && restacked && !on_top(d, w)) {
            XRaiseWindow(d, w);
            XFlush(d);
            std::printf("raised\n");
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(d);
    return 0;
}

int restacks(int argc, char** argv) {
    if (argc < 4) return 2;
    const auto w = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    const double seconds = std::atof(argv[3]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    // A ConfigureNotify that keeps the window's geometry tells of a restack;
    // a move or a resize changes it.
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) return 1;
    int x = a.x, y = a.y, width = a.width, height = a.height;
    int count = 0;
    while (clock::now() < end) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ConfigureNotify && e.xconfigure.window == w) {
                const XConfigureEvent& c = e.xconfigure;
                if (c.x == x && c.y == y && c.width == width && c.height == height) ++count;
                x = c.x;
                y = c.y;
                width = c.width;
                height = c.height;
            }
            if (e.type == CirculateNotify && e.xcirculate.window == w) ++count;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("restacks %d\n", count);
    XCloseDisplay(d);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list") {
        for (const Taskbar& t : find_taskbars()) std::printf("%s\n", describe(t, fullscreen_over(t)).c_str());
        return 0;
    }
    if (command == "watch") return watch(argc, argv);
    if (command == "window") return window(argc, argv);
    if (command == "restacks") return restacks(argc, argv);
    std::fprintf(stderr,
                 "usage: %s list | watch SECONDS [--overlay] [--legacy] [--state FILE] |\n"
                 "       window X Y WIDTH HEIGHT [--dock] [--late-dock] [--override] [--fullscreen] [--above]\n"
                 "              [--stay-on-top] [--name NAME] |\n"
                 "       restacks WINDOW SECONDS\n",
                 argv[0]);
    return 2;
}
