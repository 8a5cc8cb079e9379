// Which dock windows are taskbars, in what order, which foreground windows
// fill their monitor, and what a change between two lists is: the layer's
// arithmetic, without a window system. The tracker without one finds nothing.

#include "overlay/taskbar.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <ostream>

namespace lumistrip {

// Readable failures.
std::ostream& operator<<(std::ostream& out, const TaskbarRect& r) {
    return out << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}
std::ostream& operator<<(std::ostream& out, const Taskbar& t) {
    return out << "{id " << t.id << " " << t.rect << " on " << t.monitor << " edge " << static_cast<int>(t.edge)
               << (t.primary ? " primary}" : "}");
}

}  // namespace lumistrip

using namespace lumistrip;

namespace {

const TaskbarRect SCREEN{0, 0, 1280, 800};
const TaskbarRect LEFT{0, 0, 1280, 800};
const TaskbarRect RIGHT{1280, 0, 2560, 800};

std::vector<std::uintptr_t> ids(const std::vector<Taskbar>& list) {
    std::vector<std::uintptr_t> result;
    for (const Taskbar& t : list) result.push_back(t.id);
    return result;
}

TEST(TaskbarRule, TheBottomPanelOfOneMonitor) {
    const auto list = taskbars_among_docks({{7, {0, 760, 1280, 800}}}, {{SCREEN, false}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (Taskbar{7, {0, 760, 1280, 800}, SCREEN, TaskbarEdge::bottom, true}));
}

TEST(TaskbarRule, SmallAndFloatingDocksAreLeftAlone) {
    const std::vector<DockWindow> docks = {
        {1, {1216, 736, 1280, 800}},  // a 64x64 dock application in the corner
        {2, {0, 300, 1280, 340}},     // wide, but floating in the middle
        {3, {400, 740, 1000, 790}},   // a dock near the bottom, not on it
        {4, {0, 760, 639, 800}},      // along the bottom, under half the width
        {5, {0, 200, 48, 500}},       // along the left, under half the height
        {6, {300, 300, 300, 340}},    // nothing
    };
    EXPECT_TRUE(taskbars_among_docks(docks, {{SCREEN, true}}).empty());
}

// One dock at a time on a 1280x800 monitor: a taskbar or not. An
// auto-hiding panel (xfce4-panel's) keeps a stub of a few pixels mapped while
// hidden; an on-screen keyboard or a desktop widget may be typed as a dock.
struct DockCase {
    const char* what;
    TaskbarRect rect;
    bool taskbar;
};

TEST(TaskbarRule, ThinStubsAndNarrowDocksAreNotTaskbars) {
    const DockCase cases[] = {
        {"auto-hide stub along the bottom, 3 px", {0, 797, 1280, 800}, false},
        {"auto-hide stub along the top, 3 px", {0, 0, 1280, 3}, false},
        {"auto-hide stub along the left, 3 px", {0, 0, 3, 800}, false},
        {"auto-hide stub at twice the scale, 6 px", {0, 794, 1280, 800}, false},
        {"7 px along the bottom", {0, 793, 1280, 800}, false},
        {"8 px along the bottom: the thinnest taskbar", {0, 792, 1280, 800}, true},
        {"8 px along the right", {1272, 0, 1280, 800}, true},
        {"the same panel shown, 40 px", {0, 760, 1280, 800}, true},
        {"on-screen keyboard along the bottom, under half the width", {340, 550, 940, 800}, false},
        {"on-screen keyboard over the whole width", {0, 550, 1280, 800}, true},
        {"desktop widget typed as a dock along the right edge", {1030, 40, 1280, 360}, false},
    };
    for (const DockCase& c : cases) {
        const auto list = taskbars_among_docks({{1, c.rect}}, {{SCREEN, true}});
        EXPECT_EQ(list.size(), c.taskbar ? 1u : 0u) << c.what;
    }
}

TEST(TaskbarRule, HalfTheMonitorIsEnough) {
    const auto list =
        taskbars_among_docks({{1, {320, 760, 960, 800}}, {2, {1232, 0, 1280, 400}}}, {{SCREEN, true}});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 1u);
    EXPECT_EQ(list[0].edge, TaskbarEdge::bottom);
    EXPECT_EQ(list[1].id, 2u);
    EXPECT_EQ(list[1].edge, TaskbarEdge::right);
}

TEST(TaskbarRule, EveryEdgeCounts) {
    const std::vector<DockWindow> docks = {
        {1, {0, 0, 1280, 24}},      // top
        {2, {0, 24, 48, 800}},      // left
        {3, {1232, 24, 1280, 760}}, // right
        {4, {0, 760, 1280, 800}},   // bottom
    };
    const auto list = taskbars_among_docks(docks, {{SCREEN, true}});
    // The bottom first, then the sides, a top bar last.
    EXPECT_EQ(ids(list), (std::vector<std::uintptr_t>{4, 2, 3, 1}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].edge, TaskbarEdge::bottom);
    EXPECT_EQ(list[1].edge, TaskbarEdge::left);
    EXPECT_EQ(list[2].edge, TaskbarEdge::right);
    EXPECT_EQ(list[3].edge, TaskbarEdge::top);
    EXPECT_TRUE(list[0].primary);
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_FALSE(list[i].primary);
}

TEST(TaskbarRule, ATopBarAloneIsTheTaskbar) {
    const auto list = taskbars_among_docks({{9, {0, 0, 1280, 30}}, {3, {600, 736, 664, 800}}}, {{SCREEN, true}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 9u);
    EXPECT_TRUE(list[0].primary);
}

TEST(TaskbarRule, APanelPartlyOffItsEdgeStillLiesAlongIt) {
    // An auto-hiding panel slid mostly off the screen.
    const auto list = taskbars_among_docks({{1, {0, 796, 1280, 836}}}, {{SCREEN, true}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].edge, TaskbarEdge::bottom);
}

TEST(TaskbarRule, ThePrimaryMonitorsPanelFirst) {
    const std::vector<DockWindow> docks = {{1, {0, 760, 1280, 800}}, {2, {1280, 760, 2560, 800}}};
    auto list = taskbars_among_docks(docks, {{LEFT, false}, {RIGHT, true}});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (Taskbar{2, {1280, 760, 2560, 800}, RIGHT, TaskbarEdge::bottom, true}));
    EXPECT_EQ(list[1], (Taskbar{1, {0, 760, 1280, 800}, LEFT, TaskbarEdge::bottom, false}));

    // No monitor marked primary: the first monitor's.
    list = taskbars_among_docks(docks, {{LEFT, false}, {RIGHT, false}});
    EXPECT_EQ(ids(list), (std::vector<std::uintptr_t>{1, 2}));
    // The order of the docks does not matter.
    list = taskbars_among_docks({docks[1], docks[0]}, {{LEFT, true}, {RIGHT, false}});
    EXPECT_EQ(ids(list), (std::vector<std::uintptr_t>{1, 2}));
}

TEST(TaskbarRule, MonitorsAfterThePrimaryKeepTheirOrder) {
    const TaskbarRect third{2560, 0, 3840, 800};
    const std::vector<DockWindow> docks = {
        {1, {0, 760, 1280, 800}}, {2, {1280, 760, 2560, 800}}, {3, {2560, 760, 3840, 800}}};
    EXPECT_EQ(ids(taskbars_among_docks(docks, {{LEFT, false}, {RIGHT, false}, {third, true}})),
              (std::vector<std::uintptr_t>{3, 1, 2}));
    EXPECT_EQ(ids(taskbars_among_docks(docks, {{third, false}, {RIGHT, true}, {LEFT, false}})),
              (std::vector<std::uintptr_t>{2, 3, 1}));
}

TEST(TaskbarRule, WithoutAPanelOnThePrimaryMonitorTheNextIsFirst) {
    const auto list = taskbars_among_docks({{5, {1280, 760, 2560, 800}}}, {{LEFT, true}, {RIGHT, false}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 5u);
    EXPECT_EQ(list[0].monitor, RIGHT);
    EXPECT_TRUE(list[0].primary);
}

TEST(TaskbarRule, ADockBelongsToTheMonitorItOverlapsMost) {
    // Mostly on the right monitor, along its bottom.
    const auto list = taskbars_among_docks({{1, {1200, 760, 2560, 800}}}, {{LEFT, true}, {RIGHT, false}});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].monitor, RIGHT);
    // Monitors of different heights: the panel of the smaller one lies along its own bottom.
    const TaskbarRect low{1280, 0, 2560, 600};
    const auto low_list = taskbars_among_docks({{2, {1280, 560, 2560, 600}}}, {{LEFT, true}, {low, false}});
    ASSERT_EQ(low_list.size(), 1u);
    EXPECT_EQ(low_list[0].monitor, low);
    EXPECT_EQ(low_list[0].edge, TaskbarEdge::bottom);
}

TEST(TaskbarRule, ADockOffEveryMonitorIsNone) {
    EXPECT_TRUE(taskbars_among_docks({{1, {3000, 760, 4280, 800}}}, {{LEFT, true}, {RIGHT, false}}).empty());
    EXPECT_TRUE(taskbars_among_docks({{1, {0, 760, 1280, 800}}}, {}).empty());
}

TEST(TaskbarRule, TiesGoByLengthThenWindow) {
    const auto list = taskbars_among_docks(
        {{9, {0, 760, 1280, 800}}, {4, {0, 720, 1280, 800}}, {6, {0, 760, 1000, 800}}}, {{SCREEN, true}});
    EXPECT_EQ(ids(list), (std::vector<std::uintptr_t>{4, 9, 6}));
}

// Compositor-drawn panels: the work area's reserved bands, with no window
// in them, become taskbars by the same rule as docks.
TEST(ReservedBands, TheEdgesTheWorkAreaKeepsFree) {
    struct Case {
        const char* name;
        std::vector<TaskbarRect> work_areas;
        std::vector<MonitorArea> monitors;
        std::vector<DockWindow> docks;
        std::vector<TaskbarRect> bands;     // reserved_bands, in its order
        std::vector<TaskbarRect> taskbars;  // taskbars_among_docks over docks and bands
    };
    const std::vector<Case> cases = {
        {"GNOME's top bar", {{0, 32, 1280, 800}}, {{SCREEN, true}}, {}, {{0, 0, 1280, 32}}, {{0, 0, 1280, 32}}},
        {"a top bar and a fixed dock on the left (Ubuntu)",
         {{64, 32, 1280, 800}},
         {{SCREEN, true}},
         {},
         {{0, 32, 64, 800}, {0, 0, 1280, 32}},
         {{0, 32, 64, 800}, {0, 0, 1280, 32}}},
        {"Cinnamon's bottom panel", {{0, 0, 1280, 760}}, {{SCREEN, true}}, {}, {{0, 760, 1280, 800}},
         {{0, 760, 1280, 800}}},
        {"a panel window in the band: the window counts, not the band",
         {{0, 0, 1280, 760}},
         {{SCREEN, true}},
         {{9, {0, 760, 1280, 800}}},
         {},
         {{0, 760, 1280, 800}}},
        {"a small dock that reserves its edge: neither is a taskbar",
         {{0, 0, 1280, 760}},
         {{SCREEN, true}},
         {{9, {500, 760, 700, 800}}},
         {},
         {}},
        {"nothing reserved", {SCREEN}, {{SCREEN, true}}, {}, {}, {}},
        {"no work area", {}, {{SCREEN, true}}, {}, {}, {}},
        {"per-monitor work areas: only the primary's top bar",
         {{1280, 0, 2560, 800}, {0, 32, 1280, 800}},
         {{LEFT, true}, {RIGHT, false}},
         {},
         {{0, 0, 1280, 32}},
         {{0, 0, 1280, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bands = reserved_bands(c.work_areas, c.monitors, c.docks);
        std::vector<TaskbarRect> rects;
        for (const DockWindow& b : bands) {
            rects.push_back(b.rect);
            EXPECT_TRUE(b.id & RESERVED_BAND_ID);
            for (const DockWindow& d : c.docks) EXPECT_NE(b.id, d.id);
        }
        EXPECT_EQ(rects, c.bands);
        std::vector<DockWindow> all = c.docks;
        all.insert(all.end(), bands.begin(), bands.end());
        std::vector<TaskbarRect> found;
        for (const Taskbar& t : taskbars_among_docks(all, c.monitors)) found.push_back(t.rect);
        EXPECT_EQ(found, c.taskbars);
    }
    // Each band keeps its id while it lasts, and two never share one.
    const auto a = reserved_bands({{64, 32, 1280, 800}}, {{SCREEN, true}}, {});
    const auto b = reserved_bands({{64, 32, 1280, 760}}, {{SCREEN, true}}, {});
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_NE(a[0].id, a[1].id);
    EXPECT_EQ(a[0].id, b[1].id);  // the left band, with a bottom band come before it
    EXPECT_EQ(a[1].id, b[2].id);  // the top band
}

TEST(MonitorOf, TheMostOverlapped) {
    const std::vector<MonitorArea> monitors = {{LEFT, false}, {RIGHT, true}};
    EXPECT_EQ(monitor_of({0, 0, 100, 100}, monitors), LEFT);
    EXPECT_EQ(monitor_of({1200, 0, 1400, 100}, monitors), RIGHT);
    EXPECT_EQ(monitor_of({1180, 0, 1380, 100}, monitors), LEFT);  // a tie: the first
    EXPECT_EQ(monitor_of({0, 0, 2560, 800}, monitors), LEFT);
    EXPECT_EQ(monitor_of({3000, 0, 3100, 100}, monitors), std::nullopt);
    EXPECT_EQ(monitor_of({10, 10, 10, 20}, monitors), std::nullopt);
}

// Which foreground windows fill their monitor, on a 1920x1080 monitor and a
// second one to its right, with a taskbar that reserves its 40 px (the work
// area ends above it) and with one that hides itself (the work area is the
// whole monitor). Windows 10 and 11 give a window with a sizing frame an
// invisible border of 8 px, which a maximised window hangs off every edge.
struct FillCase {
    const char* what;
    TaskbarRect client;
    bool maximised;
    TaskbarRect monitor;
    TaskbarRect work_area;
    bool fills;
};

TEST(WindowFillsMonitor, ClientAreaAndMaximisedWindows) {
    const TaskbarRect first{0, 0, 1920, 1080}, second{1920, 0, 3840, 1080};
    const TaskbarRect reserved{0, 0, 1920, 1040}, second_reserved{1920, 0, 3840, 1040};
    const FillCase cases[] = {
        {"borderless popup on the monitor", {0, 0, 1920, 1080}, false, first, reserved, true},
        {"the same, auto-hide taskbar", {0, 0, 1920, 1080}, false, first, first, true},
        {"borderless popup larger than the monitor", {-10, -10, 1930, 1090}, false, first, first, true},
        {"borderless popup a pixel short", {0, 0, 1920, 1079}, false, first, first, false},
        {"borderless popup a pixel narrow", {1, 0, 1920, 1080}, false, first, reserved, false},
        // Its window rectangle (-8,-8)-(1928,1088) covers the monitor; its
        // client area starts under the caption.
        {"maximised window with a caption, auto-hide", {0, 23, 1920, 1080}, true, first, first, false},
        {"maximised window with a caption", {0, 23, 1920, 1040}, true, first, reserved, false},
        // A custom frame: everything is client area, borders included.
        {"maximised custom-frame window, auto-hide", {-8, -8, 1928, 1088}, true, first, first, false},
        {"maximised custom-frame window", {-8, -8, 1928, 1048}, true, first, reserved, false},
        {"maximised custom-frame window, auto-hide, second monitor", {1912, -8, 3848, 1088}, true, second, second,
         false},
        // Maximised over the taskbar's reserved place anyway: it took the taskbar's place.
        {"maximised borderless window over a reserved taskbar", {0, 0, 1920, 1080}, true, first, reserved, true},
        {"the same on the second monitor", {1920, 0, 3840, 1080}, true, second, second_reserved, true},
        // Not maximised, every edge reached by its client area: fullscreen.
        {"custom-frame window sized over the monitor", {-8, -8, 1928, 1088}, false, first, first, true},
        {"window with a caption sized over the monitor", {-2, 20, 1922, 1090}, false, first, reserved, false},
        {"borderless popup on the other monitor", {1920, 0, 3840, 1080}, false, first, reserved, false},
        {"borderless popup on the second monitor", {1920, 0, 3840, 1080}, false, second, second, true},
        {"borderless popup over both monitors", {0, 0, 3840, 1080}, false, second, second_reserved, true},
        {"nothing", {0, 0, 0, 0}, false, first, first, false},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(window_fills_monitor({c.client, c.maximised}, c.monitor, c.work_area), c.fills) << c.what;
}

TrackedTaskbar tracked(std::uintptr_t id, TaskbarRect rect, bool fullscreen = false) {
    return {Taskbar{id, rect, SCREEN, TaskbarEdge::bottom, false}, fullscreen};
}

TEST(TaskbarChangesTest, WhatCameWentMovedAndFlipped) {
    const TaskbarRect a{0, 760, 1280, 800}, b{0, 752, 1280, 800};
    const std::vector<TrackedTaskbar> before = {tracked(1, a), tracked(2, a), tracked(3, a), tracked(4, a, true)};
    const std::vector<TrackedTaskbar> after = {tracked(2, b), tracked(3, a, true), tracked(4, a), tracked(5, a, true)};
    const TaskbarChanges c = taskbar_changes(before, after);
    EXPECT_EQ(c.added, (std::vector<std::uintptr_t>{5}));
    EXPECT_EQ(c.removed, (std::vector<std::uintptr_t>{1}));
    EXPECT_EQ(c.moved, (std::vector<std::uintptr_t>{2}));
    EXPECT_EQ(c.fullscreen, (std::vector<std::uintptr_t>{3, 4}));
    EXPECT_TRUE(c.any());
    EXPECT_FALSE(taskbar_changes(after, after).any());
    EXPECT_FALSE(taskbar_changes({}, {}).any());
}

TEST(TaskbarChangesTest, ThePrimaryFlagMovingCountsAsAMove) {
    std::vector<TrackedTaskbar> before = {tracked(1, SCREEN), tracked(2, SCREEN)};
    before[0].taskbar.primary = true;
    std::vector<TrackedTaskbar> after = {tracked(2, SCREEN)};
    after[0].taskbar.primary = true;
    const TaskbarChanges c = taskbar_changes(before, after);
    EXPECT_EQ(c.removed, (std::vector<std::uintptr_t>{1}));
    EXPECT_EQ(c.moved, (std::vector<std::uintptr_t>{2}));
}

TEST(TrackerWithoutWindowSystem, FindsNothingAndDoesNothing) {
    TaskbarTracker tracker(false);
    EXPECT_FALSE(tracker.update().any());
    EXPECT_FALSE(tracker.rediscover().any());
    EXPECT_TRUE(tracker.taskbars().empty());
    EXPECT_EQ(tracker.find(1), nullptr);
    tracker.place(12345, {0, 0, 10, 10});
    tracker.forget_window(12345);
    EXPECT_EQ(tracker.stats().ticks, 2u);
    EXPECT_EQ(tracker.stats().requests, 0u);
    EXPECT_EQ(tracker.stats().moves, 0u);
    EXPECT_EQ(tracker.stats().raises, 0u);
    EXPECT_EQ(make_taskbar_layer(false)->get_taskbar_rect(), std::nullopt);
}

TEST(RediscoveryMessages, TaskbarCreatedAndDisplayChange) {
#ifdef _WIN32
    const unsigned created = taskbar_created_message();
    EXPECT_NE(created, 0u);
    EXPECT_EQ(created, RegisterWindowMessageW(L"TaskbarCreated"));
    EXPECT_TRUE(is_taskbar_rediscovery_message(created));
    EXPECT_TRUE(is_taskbar_rediscovery_message(WM_DISPLAYCHANGE));
    EXPECT_FALSE(is_taskbar_rediscovery_message(WM_SETTINGCHANGE));
    EXPECT_FALSE(is_taskbar_rediscovery_message(0));
#else
    EXPECT_EQ(taskbar_created_message(), 0u);
    EXPECT_FALSE(is_taskbar_rediscovery_message(0));
    EXPECT_FALSE(is_taskbar_rediscovery_message(0x007E));
#endif
}

}  // namespace
