#include "support/fake_taskbar.h"

namespace lumistrip::testing {

std::optional<TaskbarRect> FakeTaskbar::get_taskbar_rect() {
    ++rect_queries;
    return rect;
}

void FakeTaskbar::make_window_clickthrough(std::uintptr_t) { ++clickthrough_calls; }

void FakeTaskbar::place_window(std::uintptr_t, const TaskbarRect& r) { placements.push_back(r); }

}  // namespace lumistrip::testing
