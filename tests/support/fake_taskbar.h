#pragma once

// The overlay's window-system side as the test wants it: a taskbar where the
// test puts it (or none), and a record of what the overlay asked for; and a
// desktop of several taskbars for the overlays that share one source.

#include "overlay/taskbar.h"
#include "overlay/taskbar_overlays.h"

#include <map>
#include <optional>
#include <vector>

namespace lumistrip::testing {

class FakeTaskbar final : public TaskbarLayer {
public:
    explicit FakeTaskbar(std::optional<TaskbarRect> rect = std::nullopt) : rect(rect) {}

    std::optional<TaskbarRect> get_taskbar_rect() override;
    void make_window_clickthrough(std::uintptr_t handle) override;
    void place_window(std::uintptr_t handle, const TaskbarRect& rect) override;
    bool fullscreen_over_taskbar() override { return fullscreen; }
    TaskbarEdge taskbar_edge() override { return edge; }
    PictureSurface* picture_surface() override { return surface; }

    // What get_taskbar_rect answers; none: there is no taskbar.
    std::optional<TaskbarRect> rect;
    // What fullscreen_over_taskbar answers.
    bool fullscreen = false;
    // What taskbar_edge answers.
    TaskbarEdge edge = TaskbarEdge::bottom;
    // What picture_surface answers.
    PictureSurface* surface = nullptr;
    // Every call, in order.
    int rect_queries = 0;
    int clickthrough_calls = 0;
    std::vector<TaskbarRect> placements;
};

// Taskbars as the test sets them, and what the overlays did with them. Its
// sources() make the TaskbarSource the overlays ask; each answers from here.
struct FakeDesktop {
    // What the next update() finds, in order (the first is the primary).
    std::vector<TrackedTaskbar> taskbars;
    // Each window placed, where it was placed last.
    std::map<std::uintptr_t, TaskbarRect> placed;
    std::vector<std::uintptr_t> forgotten;
    int updates = 0;
    int rediscoveries = 0;
    int sources_alive = 0;
    // Whether a compositing manager runs, as the next update() finds.
    bool compositing = true;
    // Whether the window system lets the strips lie over panels at all.
    bool overlays_supported = true;
    // Taskbars shown through a surface of their own (Wayland), by id.
    std::map<std::uintptr_t, PictureSurface*> surfaces;
    // A descriptor that is readable when the desktop has news (as an X11
    // connection is), read empty by every update(); -1: none, the overlays
    // tick on their timers. Set before the source is made.
    int wake_descriptor = -1;
    // Whether the source wants more ticks besides the ones after news.
    bool more_to_settle = false;

    TaskbarOverlays::SourceMaker sources();
    // A taskbar along the bottom of a 1280x800 monitor whose left edge is `monitor_left`.
    static TrackedTaskbar bottom_panel(std::uintptr_t id, long monitor_left, long height = 40);
};

}  // namespace lumistrip::testing
