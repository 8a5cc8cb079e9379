#include "support/fake_taskbar.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace lumistrip::testing {

std::optional<TaskbarRect> FakeTaskbar::get_taskbar_rect() {
    ++rect_queries;
    return rect;
}

void FakeTaskbar::make_window_clickthrough(std::uintptr_t) { ++clickthrough_calls; }

void FakeTaskbar::place_window(std::uintptr_t, const TaskbarRect& r) { placements.push_back(r); }

namespace {

class FakeSource final : public TaskbarSource {
public:
    explicit FakeSource(FakeDesktop& desktop) : desktop_(desktop) { ++desktop_.sources_alive; }
    ~FakeSource() override { --desktop_.sources_alive; }

    TaskbarChanges update() override {
        ++desktop_.updates;
        heard_ = false;
#ifndef _WIN32
        char bytes[64];
        while (desktop_.wake_descriptor >= 0 && ::read(desktop_.wake_descriptor, bytes, sizeof bytes) > 0)
            heard_ = true;
#endif
        TaskbarChanges changes = taskbar_changes(seen_, desktop_.taskbars);
        seen_ = desktop_.taskbars;
        compositing_ = desktop_.compositing;
        return changes;
    }
    TaskbarChanges rediscover() override {
        ++desktop_.rediscoveries;
        return update();
    }
    const std::vector<TrackedTaskbar>& taskbars() const override { return seen_; }
    bool compositing() const override { return compositing_; }
    bool overlays_supported() const override { return desktop_.overlays_supported; }
    int wake_descriptor() const override { return desktop_.wake_descriptor; }
    bool pending() const override { return heard_ || desktop_.more_to_settle; }
    PictureSurface* surface(std::uintptr_t taskbar) override {
        const auto it = desktop_.surfaces.find(taskbar);
        return it == desktop_.surfaces.end() ? nullptr : it->second;
    }
    void place(std::uintptr_t window, const TaskbarRect& rect) override { desktop_.placed[window] = rect; }
    void forget_window(std::uintptr_t window) override {
        desktop_.forgotten.push_back(window);
        desktop_.placed.erase(window);
    }

private:
    FakeDesktop& desktop_;
    std::vector<TrackedTaskbar> seen_;
    bool compositing_ = true;
    bool heard_ = false;
};

}  // namespace

TaskbarOverlays::SourceMaker FakeDesktop::sources() {
    return [this] { return std::make_unique<FakeSource>(*this); };
}

TrackedTaskbar FakeDesktop::bottom_panel(std::uintptr_t id, long monitor_left, long height) {
    TrackedTaskbar t;
    t.taskbar.id = id;
    t.taskbar.monitor = {monitor_left, 0, monitor_left + 1280, 800};
    t.taskbar.rect = {monitor_left, 800 - height, monitor_left + 1280, 800};
    return t;
}

}  // namespace lumistrip::testing
