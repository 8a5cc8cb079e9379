#include "overlay/taskbar.h"

namespace lumistrip {
namespace {

class NativeTaskbar final : public TaskbarLayer {
public:
    std::optional<TaskbarRect> get_taskbar_rect() override { return lumistrip::get_taskbar_rect(); }
    void make_window_clickthrough(std::uintptr_t handle) override { lumistrip::make_window_clickthrough(handle); }
    void place_window(std::uintptr_t handle, const TaskbarRect& rect) override {
        lumistrip::place_window(handle, rect);
    }
};

class NoTaskbar final : public TaskbarLayer {
public:
    std::optional<TaskbarRect> get_taskbar_rect() override { return std::nullopt; }
    void make_window_clickthrough(std::uintptr_t) override {}
    void place_window(std::uintptr_t, const TaskbarRect&) override {}
};

}  // namespace

std::unique_ptr<TaskbarLayer> make_taskbar_layer(bool window_system_present) {
    if (window_system_present) return std::make_unique<NativeTaskbar>();
    return std::make_unique<NoTaskbar>();
}

}  // namespace lumistrip
