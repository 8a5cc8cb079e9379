/*
 * Works out where the taskbars are and hands the overlay one rectangle to lie on. Dock windows and
 * bands of reserved screen space are matched to monitors by largest overlap, given an edge and
 * sorted, so that the front of the list is the main taskbar wherever a caller wants just one. The
 * layer classes pass that front entry on, and a comparison of two tracked lists tells what was
 * added, moved or removed. The geometry functions keep no state; what lasts between ticks sits in
 * the tracker of the native layer.
 */
#include "overlay/taskbar.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace lumistrip {
namespace {

// The platform's layer, answering through a tracker so that the overlay's
// 100 ms tick costs nothing while nothing changes.
class NativeTaskbar final : public TaskbarLayer {
public:
    // The one query that updates the tracker. The edge and fullscreen queries read the list as
    // this call left it, so a tick has to call this first or they answer for the tick before.
    std::optional<TaskbarRect> get_taskbar_rect() override {
        tracker_.update();
        const auto& list = tracker_.taskbars();
        // Without a compositor the strip would be opaque over the taskbar.
        if (list.empty() || !tracker_.compositing()) return std::nullopt;
        return list.front().taskbar.rect;
    }
    void make_window_clickthrough(std::uintptr_t handle) override { lumistrip::make_window_clickthrough(handle); }
    void place_window(std::uintptr_t handle, const TaskbarRect& rect) override { tracker_.place(handle, rect); }
    bool fullscreen_over_taskbar() override {
        const auto& list = tracker_.taskbars();
        return !list.empty() && list.front().fullscreen;
    }
    TaskbarEdge taskbar_edge() override {
        const auto& list = tracker_.taskbars();
        return list.empty() ? TaskbarEdge::bottom : list.front().taskbar.edge;
    }

private:
    TaskbarTracker tracker_;
};

// Stands in where there is no window system: with no rectangle to lie on, the overlay's tick keeps
// it hidden.
class NoTaskbar final : public TaskbarLayer {
public:
    std::optional<TaskbarRect> get_taskbar_rect() override { return std::nullopt; }
    void make_window_clickthrough(std::uintptr_t) override {}
    void place_window(std::uintptr_t, const TaskbarRect&) override {}
};

long width(const TaskbarRect& r) { return r.right - r.left; }
long height(const TaskbarRect& r) { return r.bottom - r.top; }

// Rectangles that are apart give a negative width or height. Both are tested before multiplying,
// since two negatives would make a positive area. The cast comes first because long may have only
// 32 bits.
long long overlap_area(const TaskbarRect& a, const TaskbarRect& b) {
    const long w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    if (w <= 0 || h <= 0) return 0;
    return static_cast<long long>(w) * h;
}

bool covers(const TaskbarRect& outer, const TaskbarRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

// A maximised window counts only where the work area leaves part of the monitor free. On a 1080
// high monitor with a work area ending at 1040, a client area reaching 1080 has gone over the
// taskbar; with a work area of the full 1080, any maximised window would reach that far.
bool window_fills_monitor(const ForegroundWindow& window, const TaskbarRect& monitor, const TaskbarRect& work_area) {
    if (!covers(window.client, monitor)) return false;
    return !window.maximised || !covers(work_area, monitor);
}

// The pointer leads into the list itself, so it must not be kept once that list changes.
const TrackedTaskbar* TaskbarSource::find(std::uintptr_t id) const {
    for (const TrackedTaskbar& t : taskbars())
        if (t.taskbar.id == id) return &t;
    return nullptr;
}

std::unique_ptr<TaskbarLayer> make_taskbar_layer(bool window_system_present) {
    if (window_system_present) return std::make_unique<NativeTaskbar>();
    return std::make_unique<NoTaskbar>();
}

// Searches anew at each call, with neither the tracker nor the compositing test of the layer's
// method.
std::optional<TaskbarRect> get_taskbar_rect() {
    const auto list = find_taskbars();
    if (list.empty()) return std::nullopt;
    return list.front().rect;
}

// The monitor with the largest overlap; on a tie the earlier one stays, and without any overlap
// there is none.
std::optional<TaskbarRect> monitor_of(const TaskbarRect& rect, const std::vector<MonitorArea>& monitors) {
    std::optional<TaskbarRect> best;
    long long best_area = 0;
    for (const MonitorArea& m : monitors) {
        const long long area = overlap_area(rect, m.rect);
        if (area > best_area) {
            best_area = area;
            best = m.rect;
        }
    }
    return best;
}

std::vector<Taskbar> taskbars_among_docks(const std::vector<DockWindow>& docks,
                                          const std::vector<MonitorArea>& monitors) {
    // The primary monitor goes first, the others keep their order.
    std::size_t primary = 0;
    for (std::size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].primary) {
            primary = i;
            break;
        }
    // With the primary at index 2 of four, indices 0, 1, 2, 3 get ranks 1, 2, 0, 3.
    auto rank_of = [&](std::size_t i) { return i == primary ? 0 : (i < primary ? i + 1 : i); };

    struct Found {
        std::size_t rank;
        Taskbar taskbar;
    };
    std::vector<Found> found;
    for (const DockWindow& dock : docks) {
        const TaskbarRect& d = dock.rect;
        // Thinner than any panel that can be read or clicked: the stub an
        // auto-hiding panel leaves along the edge while it is hidden.
        if (std::min(width(d), height(d)) < kMinimumTaskbarThickness) continue;
        std::optional<std::size_t> index;
        long long best_area = 0;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            const long long area = overlap_area(d, monitors[i].rect);
            if (area > best_area) {
                best_area = area;
                index = i;
            }
        }
        if (!index) continue;
        const TaskbarRect& m = monitors[*index].rect;

        std::optional<TaskbarEdge> edge;
        if (width(d) >= height(d)) {
            // A horizontal bar: at least half the monitor wide, at its bottom or top.
            if (2 * width(d) < width(m)) continue;
            // A bar that reaches both bottom and top counts as bottom, since that is tested first.
            // Reaching past the monitor's border is accepted too.
            if (d.bottom >= m.bottom)
                edge = TaskbarEdge::bottom;
            else if (d.top <= m.top)
                edge = TaskbarEdge::top;
        } else {
            if (2 * height(d) < height(m)) continue;
            if (d.left <= m.left)
                edge = TaskbarEdge::left;
            else if (d.right >= m.right)
                edge = TaskbarEdge::right;
        }
        if (!edge) continue;  // a floating dock
        found.push_back({rank_of(*index), Taskbar{dock.id, d, m, *edge, false}});
    }

    // By monitor, then by the edge's enum value, then longest first (hence the minus). The id
    // settles what is left, so the order does not hang on the order of the docks.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const auto span = [](const Taskbar& t) {
            return t.edge == TaskbarEdge::bottom || t.edge == TaskbarEdge::top ? width(t.rect) : height(t.rect);
        };
        return std::make_tuple(a.rank, static_cast<int>(a.taskbar.edge), -span(a.taskbar), a.taskbar.id) <
               std::make_tuple(b.rank, static_cast<int>(b.taskbar.edge), -span(b.taskbar), b.taskbar.id);
    });
    std::vector<Taskbar> result;
    result.reserve(found.size());
    for (Found& f : found) result.push_back(f.taskbar);
    // Marks the front entry even when the primary monitor has no taskbar and it lies on another.
    if (!result.empty()) result.front().primary = true;
    return result;
}

// Matched by id. A taskbar that moved and changed its fullscreen state at once is listed under
// both.
TaskbarChanges taskbar_changes(const std::vector<TrackedTaskbar>& before, const std::vector<TrackedTaskbar>& after) {
    TaskbarChanges changes;
    std::map<std::uintptr_t, const TrackedTaskbar*> old;
    for (const TrackedTaskbar& t : before) old[t.taskbar.id] = &t;
    for (const TrackedTaskbar& t : after) {
        const auto it = old.find(t.taskbar.id);
        if (it == old.end()) {
            changes.added.push_back(t.taskbar.id);
            continue;
        }
        if (it->second->taskbar != t.taskbar) changes.moved.push_back(t.taskbar.id);
        if (it->second->fullscreen != t.fullscreen) changes.fullscreen.push_back(t.taskbar.id);
        // What is still in the map after this loop has no counterpart in the new list.
        old.erase(it);
    }
    // Walks the old list, not the map, to report removals in their former order.
    for (const TrackedTaskbar& t : before)
        if (old.count(t.taskbar.id)) changes.removed.push_back(t.taskbar.id);
    return changes;
}

std::vector<DockWindow> reserved_bands(const std::vector<TaskbarRect>& work_areas,
                                       const std::vector<MonitorArea>& monitors,
                                       const std::vector<DockWindow>& docks) {
    std::vector<DockWindow> bands;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const TaskbarRect& m = monitors[i].rect;
        const TaskbarRect* area = nullptr;
        long long most = 0;
        for (const TaskbarRect& w : work_areas) {
            const long long a = overlap_area(w, m);
            if (a > most) {
                most = a;
                area = &w;
            }
        }
        if (!area) continue;
        // Clipped to the monitor, so that a work area reaching beyond it cannot stretch a band
        // onto a neighbour.
        const TaskbarRect w{std::max(area->left, m.left), std::max(area->top, m.top),
                            std::min(area->right, m.right), std::min(area->bottom, m.bottom)};
        // Bottom and top take the full width, left and right only the height between them, so no
        // corner is counted twice. A 1920 x 1080 monitor with a work area ending at 1040 yields a
        // bottom band from 1040 to 1080; the other three are empty and skipped.
        const std::pair<TaskbarEdge, TaskbarRect> edges[] = {
            {TaskbarEdge::bottom, {m.left, w.bottom, m.right, m.bottom}},
            {TaskbarEdge::left, {m.left, w.top, w.left, w.bottom}},
            {TaskbarEdge::right, {w.right, w.top, m.right, w.bottom}},
            {TaskbarEdge::top, {m.left, m.top, m.right, w.top}},
        };
        for (const auto& [edge, band] : edges) {
            if (width(band) <= 0 || height(band) <= 0) continue;
            // A panel window lies there: it is the taskbar, or it is not one.
            const bool taken = std::any_of(docks.begin(), docks.end(),
                                           [&](const DockWindow& d) { return overlap_area(d.rect, band) > 0; });
            if (taken) continue;
            // The edge takes the low two bits and the monitor's index those above: index 1 with
            // edge value 2 adds 6. The id stays the same between calls while the monitors keep
            // their order, which matching by id relies on.
            bands.push_back({RESERVED_BAND_ID | (i << 2) | static_cast<std::uintptr_t>(edge), band});
        }
    }
    return bands;
}

}  // namespace lumistrip
