#pragma once

// The overlay's window-system side as the test wants it: a taskbar where the
// test puts it (or none), and a record of what the overlay asked for.

#include "overlay/taskbar.h"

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

    // What get_taskbar_rect answers; none: there is no taskbar.
    std::optional<TaskbarRect> rect;
    // What fullscreen_over_taskbar answers.
    bool fullscreen = false;
    // Every call, in order.
    int rect_queries = 0;
    int clickthrough_calls = 0;
    std::vector<TaskbarRect> placements;
};

}  // namespace lumistrip::testing
