#pragma once

// The window-system side of the overlay: where the taskbars are, making a
// window click-through, and laying a window over a taskbar. Plain C++ with
// native handles as integers, so the Windows side builds and runs without Qt.
//
// Two ways in:
//  - the one-shot operations below (get_taskbar_rect, find_taskbars, ...),
//    which look at the desktop afresh on every call;
//  - TaskbarTracker, which keeps what it learnt between calls and is meant to
//    be asked every 100 ms, or on X11 whenever its connection has events to
//    read: a tick where nothing happened costs nothing (on X11 not one
//    request to the server), and on X11 a quiet desktop asks for no tick.
//
// The Qt side (overlay/taskbar_overlays.h) shares one tracker among the
// overlays, one per taskbar: the primary overlay's tick calls update(), adds and drops overlays as taskbars come and go, and each
// overlay hides while its taskbar's fullscreen flag is set or is placed over
// its taskbar. On Windows, TaskbarCreated and WM_DISPLAYCHANGE
// (is_taskbar_rediscovery_message) ask for rediscover() at once.
//
// place() is cheap to call every tick: it sends nothing while the window
// already lies there and no taskbar has been stacked above it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace lumistrip {

class PictureSurface;  // overlay/picture_surface.h (Qt)

// A taskbar rectangle in screen pixels; right and bottom are exclusive.
struct TaskbarRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
    bool operator==(const TaskbarRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const TaskbarRect& o) const { return !(*this == o); }
};

// The primary taskbar's rectangle: the first of find_taskbars().
std::optional<TaskbarRect> get_taskbar_rect();

// Lets mouse input pass through the window to whatever lies beneath.
void make_window_clickthrough(std::uintptr_t handle);

// Moves and sizes the window to the rectangle and puts it on top of everything.
void place_window(std::uintptr_t handle, const TaskbarRect& rect);

// Marks `handle` as one of the program's overlays before it is first shown:
// X11 types it as a dock (a compositor's usual rules then draw no shadow
// under it, as under the panel) and tags it with a property of the program's
// own, so that no tracker, in this copy of the program or another, takes it
// for a panel. Nothing on Windows.
void mark_overlay_window(std::uintptr_t handle);

// True where the overlay must bypass the window manager to lie on the panel
// (X11: window managers keep managed windows off a panel's strut).
bool overlay_bypasses_window_manager();

// True where the overlay's tracking tick stops while the overlay is switched
// off, so that nothing wakes the program for it (X11). Windows keeps it
// ticking: under wine, a program left with no timer at all did not take the
// keys of its tray menu (tests/wine/program_wine.sh, "Enable Overlay off and
// on"), so the tick stays as it always was there.
bool tick_rests_while_switched_off();

// The edge of its monitor a taskbar lies along.
enum class TaskbarEdge { bottom, left, right, top };

// The three operations as one object, so the overlay can be driven by a fake
// in tests and by nothing at all where there is no window system. The
// platform's object answers through a TaskbarTracker of its own, so calling
// it every 100 ms costs nothing while nothing changes.
class TaskbarLayer {
public:
    virtual ~TaskbarLayer() = default;
    virtual std::optional<TaskbarRect> get_taskbar_rect() = 0;
    virtual void make_window_clickthrough(std::uintptr_t handle) = 0;
    virtual void place_window(std::uintptr_t handle, const TaskbarRect& rect) = 0;
    // Whether a fullscreen window covers the taskbar's monitor now, as the
    // last get_taskbar_rect() saw it: the taskbar itself steps back then.
    virtual bool fullscreen_over_taskbar() { return false; }
    // The edge of its monitor the taskbar lies along, as the last
    // get_taskbar_rect() saw it: the overlay lays itself out along it.
    virtual TaskbarEdge taskbar_edge() { return TaskbarEdge::bottom; }
    // Where the window system takes the overlay's pixels as pictures (a
    // Wayland layer surface) rather than from its window, that surface, as
    // the last get_taskbar_rect() found it; null where the window is the way.
    virtual PictureSurface* picture_surface() { return nullptr; }
};

// The platform's layer when a window system is present, otherwise a layer
// that never finds a taskbar.
std::unique_ptr<TaskbarLayer> make_taskbar_layer(bool window_system_present);

// ---------------------------------------------------------------------------
// Every taskbar on every monitor.
//
// Which windows are taskbars:
//  - Windows: the visible windows of class "Shell_TrayWnd" (the primary
//    monitor's) and "Shell_SecondaryTrayWnd" (one on each other monitor).
//  - X11: the viewable EWMH dock windows (_NET_WM_WINDOW_TYPE_DOCK) that lie
//    along an edge of their monitor (the RandR monitor they overlap most) and
//    span at least half of its width, or of its height for a side panel, and
//    are at least kMinimumTaskbarThickness pixels thick. Small dock
//    applications, floating docks, on-screen keyboards and desktop widgets
//    typed as docks that do not span half the edge, and the few pixels an
//    auto-hiding panel keeps on the screen while hidden are left alone.
//    Listed or not in _NET_CLIENT_LIST: some window managers leave docks out
//    of it or do not manage them at all, and a panel may be override-redirect.
//    The program's own overlays are never taskbars (see mark_overlay_window).
//
// Order: the primary monitor's taskbars first (on X11 bottom, left, right,
// then top edge, since a bar along the top is more often a menu or status
// bar), then the other monitors' in the same way. The first of the list is
// the primary taskbar, the one get_taskbar_rect() reports, even when it lies
// on another monitor because the primary one has none.

struct Taskbar {
    std::uintptr_t id = 0;  // the taskbar's window (HWND, or the panel's X window); the same while it lives
    TaskbarRect rect;       // where it lies, screen pixels
    TaskbarRect monitor;    // the whole monitor it lies on
    TaskbarEdge edge = TaskbarEdge::bottom;
    bool primary = false;   // the first of the list
    bool operator==(const Taskbar& o) const {
        return id == o.id && rect == o.rect && monitor == o.monitor && edge == o.edge && primary == o.primary;
    }
    bool operator!=(const Taskbar& o) const { return !(*this == o); }
};

// Every taskbar, looked for afresh (several calls to the window system; the
// tracker below is the cheap way to ask often). Empty when there is none.
std::vector<Taskbar> find_taskbars();

// True while a fullscreen window covers the monitor of `taskbar`, so that its
// overlay should step aside, looked at afresh:
//  - Windows: the foreground window (not the desktop or the shell: Progman,
//    WorkerW, the taskbars) covers the whole monitor as
//    window_fills_monitor() below says, or SHQueryUserNotificationState
//    reports a fullscreen application (busy or Direct3D) or presentation mode
//    on the foreground window's monitor.
//  - X11: a viewable window with _NET_WM_STATE_FULLSCREEN (and not hidden)
//    lies on the taskbar's monitor and is stacked above the panel in
//    _NET_CLIENT_LIST_STACKING.
bool fullscreen_over(const Taskbar& taskbar);

// The Windows rule for "the foreground window fills its monitor", as plain
// arithmetic on what the window and its monitor tell (GetClientRect mapped to
// the screen, IsZoomed, GetMonitorInfo).
//
// The client area is what counts, not the window's rectangle: a maximised
// window's rectangle hangs over every edge of its work area by its invisible
// resize borders, and a window with a caption shows that caption inside the
// monitor. A maximised window fills only the work area; when that is the
// whole monitor (the taskbar hides itself and reserves nothing), a
// maximised window whose client area reaches every edge is still an
// ordinary window (a custom frame, as browsers and editors draw, makes all
// of it client area), not a fullscreen one. Where the work area is smaller,
// a maximised window that covers the whole monitor anyway has taken the
// taskbar's place, and counts.
struct ForegroundWindow {
    TaskbarRect client;      // the client area, in screen pixels
    bool maximised = false;  // IsZoomed
};
bool window_fills_monitor(const ForegroundWindow& window, const TaskbarRect& monitor, const TaskbarRect& work_area);

// The X11 rule above as plain arithmetic: which of these dock windows are
// taskbars, in the order described above. Monitors are taken in the given
// order after the one marked primary (the first when none is).
// 8 px: a panel people read and click is far thicker (xfce4-panel's and
// LXPanel's size settings start at 16 px), while an auto-hiding panel keeps
// a stub of 1-3 px mapped along the edge (6 px at twice the scale), which
// must not turn the strip into a sliver.
constexpr long kMinimumTaskbarThickness = 8;
struct DockWindow {
    std::uintptr_t id = 0;
    TaskbarRect rect;
};
struct MonitorArea {
    TaskbarRect rect;
    bool primary = false;
};
std::vector<Taskbar> taskbars_among_docks(const std::vector<DockWindow>& docks,
                                          const std::vector<MonitorArea>& monitors);

// The monitor among `monitors` that `rect` overlaps most (the first on a tie);
// none when it overlaps none.
std::optional<TaskbarRect> monitor_of(const TaskbarRect& rect, const std::vector<MonitorArea>& monitors);

// Windows: the message Explorer sends every top-level window when it has
// (re)created the taskbar, RegisterWindowMessageW(L"TaskbarCreated"). 0 elsewhere.
unsigned taskbar_created_message();

// True for a message after which the taskbars should be looked for at once
// (TaskbarCreated, WM_DISPLAYCHANGE), besides the 100 ms tick. Always false
// off Windows.
bool is_taskbar_rediscovery_message(unsigned message);

// ---------------------------------------------------------------------------
// The tracker: what find_taskbars() and fullscreen_over() say, kept up to date
// cheaply.
//
// X11: it has a connection of its own and learns about changes from the X
// server's events (the root window's client and stacking lists, top-level
// windows created, mapped, moved and restacked; each candidate's structure
// and properties; the compositing manager's selection changing hands). update() reads only what those events
// say changed; a tick after which nothing relevant happened sends no request.
// The events wait on the tracker's connection between calls, so call
// update() whenever wake_descriptor() is readable, and again while pending()
// (a quiet one reads them without asking the server anything), or let the
// tracker go while no overlay is wanted.
// Windows: update() looks at the taskbar windows each time (FindWindow,
// GetWindowRect: cheap local calls); place() leaves the window alone while it
// lies in place, topmost, with no taskbar stacked above it.
//
// One thread: the tracker is not safe to share between threads; use it on
// the thread that owns the overlays (Qt's GUI thread).

struct TrackedTaskbar {
    Taskbar taskbar;
    bool fullscreen = false;  // fullscreen_over(taskbar): its overlay should be hidden
};

// What an update() or rediscover() found changed since the call before.
struct TaskbarChanges {
    std::vector<std::uintptr_t> added;       // taskbars that appeared
    std::vector<std::uintptr_t> removed;     // taskbars that went
    std::vector<std::uintptr_t> moved;       // still there, with another rect, monitor, edge or primary flag
    std::vector<std::uintptr_t> fullscreen;  // still there, and the fullscreen flag flipped (either way)
    bool any() const { return !added.empty() || !removed.empty() || !moved.empty() || !fullscreen.empty(); }
};

// The tracker's cost so far, for measurements and tests.
struct TaskbarTrackerStats {
    std::uint64_t ticks = 0;  // update() and rediscover() calls
    // Of those, the ones with nothing new: X11, no event said anything needs
    // reading again; Windows, the look found what the one before did.
    std::uint64_t quiet_ticks = 0;
    // X11: protocol requests sent (any kind), and the ones among them that
    // waited for a reply. Windows: SetWindowPos calls; no round trips.
    std::uint64_t requests = 0;
    std::uint64_t round_trips = 0;
    // Requests sent by quiet ticks and by place() calls that moved and raised
    // nothing: the cost at rest, which should stay 0.
    std::uint64_t idle_requests = 0;
    std::uint64_t rescans = 0;  // times everything was read afresh
    std::uint64_t moves = 0;    // place() calls that moved or sized the window
    std::uint64_t raises = 0;   // place() calls that put it back over its taskbar (or on top, the first time)
};

// What the overlays need of a tracker: TaskbarTracker is the real one, tests
// drive a fake.
class TaskbarSource {
public:
    virtual ~TaskbarSource() = default;
    virtual TaskbarChanges update() = 0;
    virtual TaskbarChanges rediscover() = 0;
    virtual const std::vector<TrackedTaskbar>& taskbars() const = 0;
    virtual void place(std::uintptr_t window, const TaskbarRect& rect) = 0;
    virtual void forget_window(std::uintptr_t window) = 0;
    // Whether a compositing manager runs, as of the last update(). Without
    // one, translucency does not exist and the strip would cover its taskbar
    // with opaque pixels. Always true on Windows (DWM composes at all times
    // since Windows 8).
    virtual bool compositing() const { return true; }
    // False where the window system offers no way at all to lie over a panel
    // (a Wayland compositor without the layer shell).
    virtual bool overlays_supported() const { return true; }
    // The surface that shows the overlay of that taskbar where one is made
    // for it (Wayland), else null; it lives as long as the taskbar does.
    virtual PictureSurface* surface(std::uintptr_t taskbar) {
        (void)taskbar;
        return nullptr;
    }
    // Where the source hears of every change through events on a descriptor
    // of its own (X11: its connection to the server), that descriptor, valid
    // after the first update(): the overlays are ticked when it has something
    // to read, and then every 100 ms only while pending() says so. -1 where
    // the source must be asked every 100 ms (Windows, Wayland).
    virtual int wake_descriptor() const { return -1; }
    // Whether the source wants another tick soon: its last update() heard of
    // something, or something heard waits to be looked at.
    virtual bool pending() const { return true; }
    // The taskbar with that id among taskbars(), or null.
    const TrackedTaskbar* find(std::uintptr_t id) const;
};

class TaskbarTracker final : public TaskbarSource {
public:
    // Without a window system the tracker never finds a taskbar. Nothing is
    // read before the first update().
    explicit TaskbarTracker(bool window_system_present = true);
    ~TaskbarTracker() override;
    TaskbarTracker(const TaskbarTracker&) = delete;
    TaskbarTracker& operator=(const TaskbarTracker&) = delete;

    // Brings taskbars() up to date and says what changed. Call it every 100 ms.
    TaskbarChanges update() override;

    // Forgets everything and reads the desktop afresh now, e.g. on Windows
    // when Explorer has restarted (TaskbarCreated) or the displays changed.
    TaskbarChanges rediscover() override;

    // Every taskbar as of the last update(), in find_taskbars() order.
    const std::vector<TrackedTaskbar>& taskbars() const override;

    // Lays `window` (a top-level window) over `rect` and keeps it over the
    // taskbars there: it is moved only when it lies elsewhere, and raised only
    // when one of taskbars() that overlaps `rect` is stacked above it (Explorer
    // raises its taskbar on a click; a panel restarts), and then just above
    // that taskbar. Every other window stacked above it stays there: another
    // program's always-on-top window, a picture-in-picture or call window, a
    // screen locker, a drag icon, and the overlays of other taskbars. A
    // window whose place in the stack is not known yet (X11) and one that is
    // not topmost (Windows) go on top of everything.
    void place(std::uintptr_t window, const TaskbarRect& rect) override;
    // `window` is about to be destroyed. The tracker keeps nothing of the
    // windows it places, so it has nothing to forget.
    void forget_window(std::uintptr_t window) override;
    // X11: whether the _NET_WM_CM_S<screen> selection has an owner, followed
    // through XFixes selection events (no request while it stays the same);
    // true while unknown (before the first update(), no XFixes).
    bool compositing() const override;
    // X11: the tracker's connection, once the first update() has opened it.
    int wake_descriptor() const override;
    // X11: the last update() read events, or events wait read but unhandled.
    // Always true on Windows, which has no descriptor to wait on.
    bool pending() const override;

    const TaskbarTrackerStats& stats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Panels that a desktop draws inside its compositor (GNOME Shell's top bar
// and Ubuntu's dock, Cinnamon's panel) have no window, but keep their edge
// out of the work area. These are the bands that the work areas keep free
// along monitor edges with no dock window lying in them: each monitor's work
// area is the one of `work_areas` that overlaps it most (X11: the per-monitor
// _GTK_WORKAREAS_D<desktop> where the window manager sets them, else
// _NET_WORKAREA on a single monitor), and a band runs along the monitor's
// edge up to it (a side band between the top and bottom bands). The bands
// then go through taskbars_among_docks as docks would, with ids that no
// window has (RESERVED_BAND_ID set: X11 window ids use 29 bits).
inline constexpr std::uintptr_t RESERVED_BAND_ID = 0x80000000u;
std::vector<DockWindow> reserved_bands(const std::vector<TaskbarRect>& work_areas,
                                       const std::vector<MonitorArea>& monitors,
                                       const std::vector<DockWindow>& docks);

// Turns two lists of the same kind into what changed between them. Shared by
// the platforms' trackers.
TaskbarChanges taskbar_changes(const std::vector<TrackedTaskbar>& before, const std::vector<TrackedTaskbar>& after);

}  // namespace lumistrip
