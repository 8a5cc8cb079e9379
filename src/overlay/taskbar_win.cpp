#include "overlay/taskbar.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <tuple>

namespace lumistrip {
namespace {

constexpr const wchar_t* PRIMARY_CLASS = L"Shell_TrayWnd";
constexpr const wchar_t* SECONDARY_CLASS = L"Shell_SecondaryTrayWnd";

TaskbarRect to_rect(const RECT& r) { return TaskbarRect{r.left, r.top, r.right, r.bottom}; }

bool overlaps(const TaskbarRect& a, const TaskbarRect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

std::optional<TaskbarRect> monitor_rect(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
    return to_rect(info.rcMonitor);
}

// The edge of its monitor a taskbar lies along, by its shape and place.
TaskbarEdge edge_of(const TaskbarRect& r, const TaskbarRect& m) {
    if (r.right - r.left >= r.bottom - r.top)
        return r.top <= m.top && r.bottom < m.bottom ? TaskbarEdge::top : TaskbarEdge::bottom;
    return r.left <= m.left ? TaskbarEdge::left : TaskbarEdge::right;
}

// A visible taskbar window with a place on a monitor.
std::optional<Taskbar> describe(HWND w) {
    if (!IsWindowVisible(w)) return std::nullopt;
    RECT r;
    if (!GetWindowRect(w, &r) || r.right <= r.left || r.bottom <= r.top) return std::nullopt;
    const auto monitor = monitor_rect(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST));
    if (!monitor) return std::nullopt;
    Taskbar t;
    t.id = reinterpret_cast<std::uintptr_t>(w);
    t.rect = to_rect(r);
    t.monitor = *monitor;
    t.edge = edge_of(t.rect, t.monitor);
    return t;
}

std::vector<Taskbar> windows_of_class(const wchar_t* klass) {
    std::vector<Taskbar> found;
    HWND w = nullptr;
    // Bounded, in case windows come and go under the walk.
    for (int i = 0; i < 64; ++i) {
        w = FindWindowExW(nullptr, w, klass, nullptr);
        if (!w) break;
        if (auto t = describe(w)) found.push_back(*t);
    }
    return found;
}

bool has_class(HWND w, const wchar_t* klass) {
    wchar_t name[64] = {};
    return GetClassNameW(w, name, 64) > 0 && lstrcmpW(name, klass) == 0;
}

// The desktop and the shell: never a fullscreen application, whatever their size.
bool is_desktop_or_shell(HWND w) {
    if (w == GetDesktopWindow() || w == GetShellWindow()) return true;
    for (const wchar_t* klass : {L"Progman", L"WorkerW", PRIMARY_CLASS, SECONDARY_CLASS})
        if (has_class(w, klass)) return true;
    return false;
}

bool notification_state_is_fullscreen() {
    QUERY_USER_NOTIFICATION_STATE state{};
    if (FAILED(SHQueryUserNotificationState(&state))) return false;
    return state == QUNS_BUSY || state == QUNS_RUNNING_D3D_FULL_SCREEN || state == QUNS_PRESENTATION_MODE;
}

// The window's client area in screen pixels. MapWindowPoints with two points
// takes them as a rectangle, so a right-to-left (mirrored) window's comes out
// with left and right in order; its 0 is also a success when the client area
// starts at the screen's origin, which the last error tells apart.
std::optional<TaskbarRect> client_on_screen(HWND w) {
    RECT r;
    if (!GetClientRect(w, &r)) return std::nullopt;
    SetLastError(0);
    if (MapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2) == 0 && GetLastError() != 0)
        return std::nullopt;
    return to_rect(r);
}

}  // namespace

std::vector<Taskbar> find_taskbars() {
    // Shell_TrayWnd first (there is one), then the other monitors' from left
    // to right and top to bottom.
    std::vector<Taskbar> list = windows_of_class(PRIMARY_CLASS);
    if (list.size() > 1) list.resize(1);
    std::vector<Taskbar> secondary = windows_of_class(SECONDARY_CLASS);
    std::stable_sort(secondary.begin(), secondary.end(), [](const Taskbar& a, const Taskbar& b) {
        return std::make_tuple(a.monitor.left, a.monitor.top, a.id) <
               std::make_tuple(b.monitor.left, b.monitor.top, b.id);
    });
    list.insert(list.end(), secondary.begin(), secondary.end());
    if (!list.empty()) list.front().primary = true;
    return list;
}

bool fullscreen_over(const Taskbar& taskbar) {
    HWND foreground = GetForegroundWindow();
    if (!foreground || is_desktop_or_shell(foreground) || !IsWindowVisible(foreground) || IsIconic(foreground))
        return false;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const HMONITOR monitor = MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST);
    if (!monitor || !GetMonitorInfoW(monitor, &info) || to_rect(info.rcMonitor) != taskbar.monitor) return false;
    if (const auto client = client_on_screen(foreground)) {
        const ForegroundWindow window{*client, IsZoomed(foreground) != FALSE};
        if (window_fills_monitor(window, to_rect(info.rcMonitor), to_rect(info.rcWork))) return true;
    }
    // Direct3D exclusive mode and presentation mode need not show in the
    // window's rectangle; the shell knows.
    return notification_state_is_fullscreen();
}

void make_window_clickthrough(std::uintptr_t handle) {
    HWND window = reinterpret_cast<HWND>(handle);
    // GetWindowLongW returns 0 both for "no extended style" and for failure;
    // the last error tells them apart.
    SetLastError(0);
    const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != 0) return;
    SetWindowLongW(window, GWL_EXSTYLE, style | WS_EX_LAYERED | WS_EX_TRANSPARENT);
}

void place_window(std::uintptr_t handle, const TaskbarRect& rect) {
    SetWindowPos(reinterpret_cast<HWND>(handle), HWND_TOPMOST, static_cast<int>(rect.left),
                 static_cast<int>(rect.top), static_cast<int>(rect.right - rect.left),
                 static_cast<int>(rect.bottom - rect.top), SWP_NOACTIVATE);
}

// Explorer's taskbar is found by its class, never among the program's own windows.
void mark_overlay_window(std::uintptr_t) {}

bool overlay_bypasses_window_manager() { return false; }

bool tick_rests_while_switched_off() { return false; }

unsigned taskbar_created_message() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

bool is_taskbar_rediscovery_message(unsigned message) {
    return message == WM_DISPLAYCHANGE || (message != 0 && message == taskbar_created_message());
}

// ---------------------------------------------------------------------------

struct TaskbarTracker::Impl {
    explicit Impl(bool window_system_present) : present(window_system_present) {}

    bool present;
    std::vector<TrackedTaskbar> list;
    TaskbarTrackerStats stats;

    // Looking is cheap here (FindWindow, GetWindowRect, the foreground
    // window: calls into the window manager of this session), so every tick
    // looks afresh and a rediscovery is simply a tick now.
    TaskbarChanges update(bool afresh) {
        ++stats.ticks;
        if (!present) return {};
        if (afresh) ++stats.rescans;
        std::vector<TrackedTaskbar> now;
        for (const Taskbar& t : find_taskbars()) now.push_back({t, fullscreen_over(t)});
        TaskbarChanges changes = taskbar_changes(list, now);
        if (!changes.any()) ++stats.quiet_ticks;
        list = std::move(now);
        return changes;
    }

    // The highest of the taskbars lying under `rect` that is stacked above
    // `w`, or null. That is the one reason to raise the overlay: Explorer
    // brings its taskbar to the top of the topmost windows when it is
    // clicked. Any other window above the overlay (another program's
    // always-on-top window, a call or picture-in-picture window, a drag
    // image) stays above it: raising over those would hide them under the
    // strip or start a fight over the top. Above a topmost window there are
    // only other topmost windows, so the walk is short, and it compares
    // handles only.
    HWND taskbar_above(HWND w, const TaskbarRect& rect) const {
        HWND highest = nullptr;
        HWND above = GetWindow(w, GW_HWNDPREV);
        for (int steps = 0; above && steps < 512; above = GetWindow(above, GW_HWNDPREV), ++steps) {
            for (const TrackedTaskbar& t : list)
                if (reinterpret_cast<HWND>(t.taskbar.id) == above && overlaps(t.taskbar.rect, rect)) highest = above;
        }
        return highest;
    }

    void place(HWND w, const TaskbarRect& rect) {
        if (!present || !IsWindow(w)) return;
        RECT r;
        const bool move = !GetWindowRect(w, &r) || to_rect(r) != rect;
        const bool topmost = (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        const HWND taskbar = taskbar_above(w, rect);
        const bool raise = !topmost || taskbar;
        if (!move && !raise) return;
        // Just above the taskbar, below whatever lies above it, so that a
        // window that was over the taskbar stays over the strip too: below the
        // nearest topmost window above the taskbar, which keeps ours topmost
        // (placed below a window that is not, it would stop being topmost).
        // The taskbar's own windows that lie on it without being topmost
        // (wine's tooltips) are passed over. With none, the top of the
        // topmost windows.
        HWND after = HWND_TOPMOST;
        if (taskbar) {
            HWND over = GetWindow(taskbar, GW_HWNDPREV);
            for (int steps = 0; over && steps < 512 && !(GetWindowLongW(over, GWL_EXSTYLE) & WS_EX_TOPMOST); ++steps)
                over = GetWindow(over, GW_HWNDPREV);
            if (over && over != w) after = over;
        }
        UINT flags = SWP_NOACTIVATE;
        if (!raise) flags |= SWP_NOZORDER;
        SetWindowPos(w, after, static_cast<int>(rect.left), static_cast<int>(rect.top),
                     static_cast<int>(rect.right - rect.left), static_cast<int>(rect.bottom - rect.top), flags);
        ++stats.requests;
        if (move) ++stats.moves;
        if (raise) ++stats.raises;
    }
};

TaskbarTracker::TaskbarTracker(bool window_system_present) : impl_(std::make_unique<Impl>(window_system_present)) {}
TaskbarTracker::~TaskbarTracker() = default;

TaskbarChanges TaskbarTracker::update() { return impl_->update(false); }
TaskbarChanges TaskbarTracker::rediscover() { return impl_->update(true); }

const std::vector<TrackedTaskbar>& TaskbarTracker::taskbars() const { return impl_->list; }

void TaskbarTracker::place(std::uintptr_t window, const TaskbarRect& rect) {
    impl_->place(reinterpret_cast<HWND>(window), rect);
}

// Nothing is kept of the windows placed here: only the taskbars are looked for above them.
void TaskbarTracker::forget_window(std::uintptr_t) {}

// DWM composes the desktop at all times since Windows 8.
bool TaskbarTracker::compositing() const { return true; }

// Nothing tells of a change: the taskbars are looked at on every tick.
int TaskbarTracker::wake_descriptor() const { return -1; }
bool TaskbarTracker::pending() const { return true; }

const TaskbarTrackerStats& TaskbarTracker::stats() const { return impl_->stats; }

}  // namespace lumistrip
