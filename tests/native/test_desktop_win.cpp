// The Windows layer on a desktop: the taskbar of wine's "shell" desktop
// (1920x1080, taskbar along the bottom), test windows made click-through and
// laid over it, and the settings broadcast as a window receives it.
// NoTaskbar.* runs with no display at all, where no taskbar window exists.

#include "overlay/taskbar.h"
#include "winsys/registry.h"
#include "winsys/theme_manager.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace lumistrip;

namespace {

const TaskbarRect SHELL_TASKBAR{0, 1060, 1920, 1080};

// Under wine the desktop, and its taskbar with it, comes up for the first
// process that asks for the desktop window after the last one went away;
// finding a window by its class does not ask. Any program that shows a
// window, as ours does before it looks for the taskbar, has asked.
void bring_up_desktop() { GetDesktopWindow(); }

// The desktop's taskbar, waiting for the shell to finish laying it out.
std::optional<TaskbarRect> wait_for_taskbar() {
    bring_up_desktop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        const auto rect = get_taskbar_rect();
        if ((rect && rect->right > rect->left && rect->bottom > rect->top) ||
            std::chrono::steady_clock::now() > deadline)
            return rect;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// What one window saw of WM_SETTINGCHANGE.
struct Seen {
    WPARAM wparam = 1;
    std::wstring text;
    std::optional<std::uint32_t> apps;  // the theme values at that moment
    std::optional<std::uint32_t> system;
};
std::vector<Seen> g_seen;

// Where the test windows go when maximised, when set: as Windows maximises a
// window while the taskbar hides itself.
std::optional<RECT> g_maximised_at;

LRESULT CALLBACK record_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_GETMINMAXINFO && g_maximised_at) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMaxPosition = {g_maximised_at->left, g_maximised_at->top};
        info->ptMaxSize = {g_maximised_at->right - g_maximised_at->left, g_maximised_at->bottom - g_maximised_at->top};
        info->ptMaxTrackSize = info->ptMaxSize;
        return 0;
    }
    if (msg == WM_SETTINGCHANGE) {
        Seen s;
        s.wparam = wparam;
        if (lparam) s.text = reinterpret_cast<const wchar_t*>(lparam);
        s.apps = registry_read_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE);
        s.system = registry_read_number(REGISTRY_THEME_PATH, SYSTEM_THEME_VALUE);
        g_seen.push_back(s);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// A plain top-level window of this thread, destroyed at the end.
class TestWindow {
public:
    explicit TestWindow(DWORD ex_style, RECT r = {10, 10, 110, 60}, DWORD style = WS_POPUP) {
        static const ATOM cls = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = record_proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"LumistripTestWindow";
            return RegisterClassW(&wc);
        }();
        hwnd_ = CreateWindowExW(ex_style, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(cls)), L"test", style,
                                r.left, r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    ~TestWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND hwnd() const { return hwnd_; }
    std::uintptr_t handle() const { return reinterpret_cast<std::uintptr_t>(hwnd_); }

private:
    HWND hwnd_ = nullptr;
};

TEST(TaskbarOnShellDesktop, RectIsTheShellTaskbar) {
    const auto rect = wait_for_taskbar();
    ASSERT_TRUE(rect.has_value()) << "no Shell_TrayWnd on this desktop";
    EXPECT_EQ(*rect, SHELL_TASKBAR) << rect->left << "," << rect->top << "," << rect->right << "," << rect->bottom;
    // The layer object answers the same.
    EXPECT_EQ(make_taskbar_layer(true)->get_taskbar_rect(), rect);
    EXPECT_EQ(make_taskbar_layer(false)->get_taskbar_rect(), std::nullopt);
}

TEST(TaskbarOnShellDesktop, ClickthroughAddsLayeredAndTransparent) {
    const DWORD starts[] = {0, WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_EX_LAYERED};
    for (const DWORD start : starts) {
        SCOPED_TRACE(start);
        TestWindow w(start);
        ASSERT_NE(w.hwnd(), nullptr);
        const LONG before = GetWindowLongW(w.hwnd(), GWL_EXSTYLE);
        make_window_clickthrough(w.handle());
        const LONG after = GetWindowLongW(w.hwnd(), GWL_EXSTYLE);
        EXPECT_EQ(after, before | WS_EX_LAYERED | WS_EX_TRANSPARENT);
        make_window_clickthrough(w.handle());  // twice changes nothing more
        EXPECT_EQ(GetWindowLongW(w.hwnd(), GWL_EXSTYLE), after);
    }
}

TEST(TaskbarOnShellDesktop, ClickthroughOfAGoneWindowDoesNothing) {
    HWND gone;
    {
        TestWindow w(WS_EX_TOOLWINDOW);
        gone = w.hwnd();
    }
    make_window_clickthrough(reinterpret_cast<std::uintptr_t>(gone));
    make_window_clickthrough(0);
    EXPECT_FALSE(IsWindow(gone));
}

TEST(TaskbarOnShellDesktop, PlaceMovesAndSizesOnTop) {
    const auto taskbar = wait_for_taskbar();
    ASSERT_TRUE(taskbar.has_value());
    const TaskbarRect targets[] = {*taskbar, {100, 200, 500, 240}, {0, 0, 1920, 48}};
    for (const TaskbarRect& target : targets) {
        SCOPED_TRACE(std::to_string(target.left) + "," + std::to_string(target.top));
        TestWindow w(WS_EX_TOOLWINDOW);
        ASSERT_NE(w.hwnd(), nullptr);
        make_window_clickthrough(w.handle());
        make_taskbar_layer(true)->place_window(w.handle(), target);
        RECT r;
        ASSERT_TRUE(GetWindowRect(w.hwnd(), &r));
        EXPECT_EQ((TaskbarRect{r.left, r.top, r.right, r.bottom}), target);
        EXPECT_NE(GetWindowLongW(w.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        EXPECT_NE(GetWindowLongW(w.hwnd(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0);  // placing keeps click-through
    }
}

class Broadcast : public ::testing::Test {
protected:
    void SetUp() override {
        registry_delete_key(REGISTRY_THEME_PATH);
        ASSERT_TRUE(registry_write_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE, 1));
        ASSERT_TRUE(registry_write_number(REGISTRY_THEME_PATH, SYSTEM_THEME_VALUE, 1));
        g_seen.clear();
    }
    void TearDown() override { registry_delete_key(REGISTRY_THEME_PATH); }
};

// Handles this thread's messages until `done` holds, for at most 5 s.
bool pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(10);
    }
    return true;
}

// The call returns before any window has heard: a window of the calling
// thread itself gets the message only once that thread looks at its
// messages again, which a broadcast sent from the caller would never allow.
// Windows that hang or answer slowly therefore hold up neither the start nor
// "Exit", and every window still hears it.
TEST_F(Broadcast, ReturnsAtOnceAndEveryTopLevelWindowHearsImmersiveColorSet) {
    TestWindow first(0);
    TestWindow hidden(WS_EX_TOOLWINDOW);  // never shown: still a top-level window
    ASSERT_NE(first.hwnd(), nullptr);
    ShowWindow(first.hwnd(), SW_SHOWNOACTIVATE);
    wait_for_settings_broadcasts(5000);
    broadcast_settings_change();
    EXPECT_TRUE(g_seen.empty());
    ASSERT_TRUE(pump_until([] { return g_seen.size() == 2; })) << g_seen.size();
    for (const Seen& s : g_seen) {
        EXPECT_EQ(s.wparam, 0u);
        EXPECT_EQ(s.text, L"ImmersiveColorSet");
    }
}

TEST_F(Broadcast, SentAfterBothWritesOfEachApplyAndRestore) {
    TestWindow w(0);
    ASSERT_NE(w.hwnd(), nullptr);
    ThemeManager m;
    m.apply_dark_mode();
    ASSERT_TRUE(pump_until([] { return g_seen.size() == 1; }));
    EXPECT_EQ(g_seen[0].apps, 0u);
    EXPECT_EQ(g_seen[0].system, 0u);
    m.restore_original_theme();
    ASSERT_TRUE(pump_until([] { return g_seen.size() == 2; }));
    EXPECT_EQ(g_seen[1].apps, 1u);
    EXPECT_EQ(g_seen[1].system, 1u);
    m.restore_original_theme();  // unmanaged: nothing is written or sent
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    pump_until([until] { return std::chrono::steady_clock::now() > until; });
    EXPECT_EQ(g_seen.size(), 2u);
    registry_delete_key(KEPT_THEME_PATH);
}

// ---------------------------------------------------------------------------
// Every taskbar, the tracker, and the fullscreen check.

const TaskbarRect SHELL_MONITOR{0, 0, 1920, 1080};
constexpr const wchar_t* PRIMARY = L"Shell_TrayWnd";
constexpr const wchar_t* SECONDARY = L"Shell_SecondaryTrayWnd";

// A window of a taskbar's class made by the test: Explorer's taskbar on
// another monitor, or a restarted Explorer's. Window classes belong to their
// process, so ours can share a name with Explorer's.
class TaskbarStandIn {
public:
    TaskbarStandIn(const wchar_t* klass, const TaskbarRect& r) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = klass;
        RegisterClassW(&wc);  // fails harmlessly from the second time on
        hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, klass, L"", WS_POPUP, static_cast<int>(r.left),
                                static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                                static_cast<int>(r.bottom - r.top), nullptr, nullptr, GetModuleHandleW(nullptr),
                                nullptr);
        ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    }
    ~TaskbarStandIn() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    TaskbarStandIn(const TaskbarStandIn&) = delete;
    TaskbarStandIn& operator=(const TaskbarStandIn&) = delete;
    HWND hwnd() const { return hwnd_; }
    std::uintptr_t handle() const { return reinterpret_cast<std::uintptr_t>(hwnd_); }

private:
    HWND hwnd_ = nullptr;
};

std::uintptr_t handle_of(HWND w) { return reinterpret_cast<std::uintptr_t>(w); }

// The shell's own taskbar, visible or not.
HWND shell_taskbar() {
    HWND w = nullptr;
    while ((w = FindWindowExW(nullptr, w, PRIMARY, nullptr))) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid != GetCurrentProcessId()) return w;
    }
    return nullptr;
}

// Hides the shell's taskbar, as if Explorer had gone, and shows it again at the end.
class ShellTaskbarHidden {
public:
    explicit ShellTaskbarHidden(HWND shell) : shell_(shell) { ShowWindow(shell_, SW_HIDE); }
    ~ShellTaskbarHidden() {
        ShowWindow(shell_, SW_SHOWNA);
        wait_for_taskbar();
    }
    ShellTaskbarHidden(const ShellTaskbarHidden&) = delete;
    ShellTaskbarHidden& operator=(const ShellTaskbarHidden&) = delete;

private:
    HWND shell_;
};

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<Taskbar> untracked(const std::vector<TrackedTaskbar>& list) {
    std::vector<Taskbar> result;
    for (const TrackedTaskbar& t : list) result.push_back(t.taskbar);
    return result;
}

TEST(TaskbarsOnShellDesktop, TheShellTaskbarFirstThenASecondaryOne) {
    ASSERT_TRUE(wait_for_taskbar().has_value());
    TaskbarStandIn secondary(SECONDARY, {0, 0, 1920, 40});
    ASSERT_NE(secondary.hwnd(), nullptr);

    const auto list = find_taskbars();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (Taskbar{handle_of(shell_taskbar()), SHELL_TASKBAR, SHELL_MONITOR, TaskbarEdge::bottom, true}));
    EXPECT_EQ(list[1], (Taskbar{secondary.handle(), {0, 0, 1920, 40}, SHELL_MONITOR, TaskbarEdge::top, false}));
    EXPECT_EQ(get_taskbar_rect(), SHELL_TASKBAR);

    TaskbarTracker tracker;
    const TaskbarChanges first = tracker.update();
    EXPECT_EQ(first.added, (std::vector<std::uintptr_t>{list[0].id, list[1].id}));
    EXPECT_EQ(untracked(tracker.taskbars()), list);
    ASSERT_NE(tracker.find(secondary.handle()), nullptr);
    EXPECT_FALSE(tracker.update().any());
    EXPECT_EQ(tracker.stats().ticks, 2u);
    EXPECT_EQ(tracker.stats().quiet_ticks, 1u);
}

TEST(TaskbarsOnShellDesktop, AHiddenTaskbarIsNone) {
    ASSERT_TRUE(wait_for_taskbar().has_value());
    TaskbarStandIn secondary(SECONDARY, {0, 0, 1920, 40});
    ShowWindow(secondary.hwnd(), SW_HIDE);
    EXPECT_EQ(find_taskbars().size(), 1u);
}

// A top-level window that asks the tracker to look again when the shell
// says so, as the program's native event filter does.
TaskbarTracker* g_tracker = nullptr;
std::vector<TaskbarChanges> g_rediscovered;

LRESULT CALLBACK rediscovery_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (g_tracker && is_taskbar_rediscovery_message(msg)) {
        g_rediscovered.push_back(g_tracker->rediscover());
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

TEST(TaskbarsOnShellDesktop, FoundAgainWhenTheTaskbarsAreMadeAgain) {
    ASSERT_TRUE(wait_for_taskbar().has_value());
    HWND shell = shell_taskbar();
    ASSERT_NE(shell, nullptr);

    WNDCLASSW wc{};
    wc.lpfnWndProc = rediscovery_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumistripRediscovery";
    RegisterClassW(&wc);
    HWND receiver = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(receiver, nullptr);
    TaskbarTracker tracker;
    g_tracker = &tracker;
    g_rediscovered.clear();

    auto secondary = std::make_unique<TaskbarStandIn>(SECONDARY, TaskbarRect{0, 0, 1920, 40});
    const std::uintptr_t old_secondary = secondary->handle();
    tracker.update();
    ASSERT_EQ(tracker.taskbars().size(), 2u);

    {
        // Explorer goes: its taskbar disappears, and so does the other monitor's.
        ShellTaskbarHidden hidden(shell);
        ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(shell); }));
        secondary.reset();
        TaskbarChanges gone = tracker.update();
        EXPECT_EQ(gone.removed, (std::vector<std::uintptr_t>{handle_of(shell), old_secondary}));
        EXPECT_TRUE(tracker.taskbars().empty());
        EXPECT_EQ(get_taskbar_rect(), std::nullopt);

        // A new Explorer makes new ones and says so to every top-level window.
        TaskbarStandIn primary(PRIMARY, SHELL_TASKBAR);
        TaskbarStandIn again(SECONDARY, {0, 0, 1920, 40});
        DWORD_PTR result = 0;
        SendMessageTimeoutW(HWND_BROADCAST, taskbar_created_message(), 0, 0, SMTO_NORMAL, 2000, &result);
        ASSERT_TRUE(wait_until([] { return !g_rediscovered.empty(); })) << "TaskbarCreated did not arrive";
        ASSERT_EQ(g_rediscovered.size(), 1u);
        EXPECT_EQ(g_rediscovered[0].added, (std::vector<std::uintptr_t>{primary.handle(), again.handle()}));
        ASSERT_EQ(tracker.taskbars().size(), 2u);
        EXPECT_EQ(tracker.taskbars()[0].taskbar,
                  (Taskbar{primary.handle(), SHELL_TASKBAR, SHELL_MONITOR, TaskbarEdge::bottom, true}));
        EXPECT_EQ(tracker.stats().rescans, 1u);

        // The displays changed: looked at again, nothing new.
        SendMessageW(receiver, WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
        ASSERT_EQ(g_rediscovered.size(), 2u);
        EXPECT_FALSE(g_rediscovered[1].any());
        EXPECT_EQ(tracker.stats().rescans, 2u);
    }
    // The shell's own taskbar is back; the stand-ins are gone.
    const TaskbarChanges back = tracker.update();
    EXPECT_EQ(back.added, (std::vector<std::uintptr_t>{handle_of(shell)}));
    EXPECT_EQ(back.removed.size(), 2u);
    g_tracker = nullptr;
    DestroyWindow(receiver);
}

// A window of this thread made the foreground one, with its messages handled
// until the window manager agrees.
bool bring_to_front(HWND w) {
    ShowWindow(w, SW_SHOW);
    SetForegroundWindow(w);
    return wait_until([w] { return GetForegroundWindow() == w; }, std::chrono::seconds(5));
}

TEST(FullscreenOnShellDesktop, APopupCoveringTheMonitorButNotANormalWindow) {
    ASSERT_TRUE(wait_for_taskbar().has_value());
    const auto list = find_taskbars();
    ASSERT_FALSE(list.empty());
    const Taskbar primary = list[0];
    TaskbarTracker tracker;
    tracker.update();

    {
        TestWindow popup(0, {0, 0, 1920, 1080});
        ASSERT_TRUE(bring_to_front(popup.hwnd())) << "the popup did not become the foreground window";
        EXPECT_TRUE(fullscreen_over(primary));
        const TaskbarChanges c = tracker.update();
        EXPECT_EQ(c.fullscreen, (std::vector<std::uintptr_t>{primary.id}));
        ASSERT_NE(tracker.find(primary.id), nullptr);
        EXPECT_TRUE(tracker.find(primary.id)->fullscreen);
        EXPECT_FALSE(tracker.update().any());
    }
    {
        // A window of an ordinary size.
        TestWindow normal(0, {200, 150, 840, 630});
        ASSERT_TRUE(bring_to_front(normal.hwnd()));
        EXPECT_FALSE(fullscreen_over(primary));
        const TaskbarChanges c = tracker.update();
        EXPECT_EQ(c.fullscreen, (std::vector<std::uintptr_t>{primary.id}));
        EXPECT_FALSE(tracker.find(primary.id)->fullscreen);

        // A popup bigger than the monitor covers it too; one a pixel short does not.
        TestWindow bigger(0, {-10, -10, 1930, 1090});
        ASSERT_TRUE(bring_to_front(bigger.hwnd()));
        EXPECT_TRUE(fullscreen_over(primary));
        TestWindow short_one(0, {0, 0, 1920, 1079});
        ASSERT_TRUE(bring_to_front(short_one.hwnd()));
        EXPECT_FALSE(fullscreen_over(primary));
    }
}

TaskbarRect window_rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return {r.left, r.top, r.right, r.bottom};
}

std::string text(const TaskbarRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(FullscreenOnShellDesktop, AMaximisedWindowIsNotFullscreenWhenTheTaskbarHides) {
    ASSERT_TRUE(wait_for_taskbar().has_value());
    const Taskbar primary = find_taskbars().at(0);
    // An auto-hide taskbar reserves nothing: the work area is the whole
    // monitor, and a maximised window lies over all of it, its sizing
    // borders off every edge. wine keeps its taskbar's place in the work
    // area whatever SPI_SETWORKAREA says, so the window is told that place
    // itself, as Windows tells it then.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_THICKFRAME, FALSE, 0);
    g_maximised_at = RECT{frame.left, frame.top, 1920 + frame.right, 1080 + frame.bottom};
    struct Reset {
        ~Reset() { g_maximised_at.reset(); }
    } reset;
    TestWindow window(0, {200, 150, 840, 630}, WS_OVERLAPPEDWINDOW);
    ASSERT_NE(window.hwnd(), nullptr);
    ShowWindow(window.hwnd(), SW_SHOWMAXIMIZED);
    ASSERT_TRUE(bring_to_front(window.hwnd()));
    ASSERT_TRUE(IsZoomed(window.hwnd()));
    const TaskbarRect r = window_rect(window.hwnd());
    ASSERT_TRUE(r.left < 0 && r.top < 0 && r.right > 1920 && r.bottom > 1080)
        << "the maximised window lies at " << text(r) << ", not over the whole monitor";
    EXPECT_FALSE(fullscreen_over(primary)) << "a maximised window at " << text(r);
    TaskbarTracker tracker;
    tracker.update();
    ASSERT_NE(tracker.find(primary.id), nullptr);
    EXPECT_FALSE(tracker.find(primary.id)->fullscreen);

    // The same window made a borderless popup over the monitor: fullscreen.
    ShowWindow(window.hwnd(), SW_RESTORE);
    SetWindowLongW(window.hwnd(), GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowPos(window.hwnd(), nullptr, 0, 0, 1920, 1080, SWP_NOZORDER | SWP_FRAMECHANGED);
    ASSERT_TRUE(bring_to_front(window.hwnd()));
    EXPECT_TRUE(fullscreen_over(primary)) << "a borderless popup at " << text(window_rect(window.hwnd()));
    EXPECT_EQ(tracker.update().fullscreen, (std::vector<std::uintptr_t>{primary.id}));
}

TEST(FullscreenOnShellDesktop, AMaximisedWindowBesideTheTaskbar) {
    ASSERT_TRUE(wait_for_taskbar().has_value());
    const Taskbar primary = find_taskbars().at(0);
    TestWindow window(0, {200, 150, 840, 630}, WS_OVERLAPPEDWINDOW);
    ShowWindow(window.hwnd(), SW_SHOWMAXIMIZED);
    ASSERT_TRUE(bring_to_front(window.hwnd()));
    ASSERT_TRUE(IsZoomed(window.hwnd()));
    EXPECT_FALSE(fullscreen_over(primary)) << "a maximised window at " << text(window_rect(window.hwnd()));
}

// Whether `a` lies above `b` in the z-order.
bool above(HWND a, HWND b) {
    for (HWND w = GetWindow(a, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w == b) return true;
    return false;
}

TEST(PlaceOnShellDesktop, LeavesAWindowAloneThatLiesInPlaceOnTop) {
    ASSERT_TRUE(wait_for_taskbar().has_value());
    TestWindow overlay(WS_EX_TOOLWINDOW);
    ASSERT_NE(overlay.hwnd(), nullptr);
    make_window_clickthrough(overlay.handle());
    ShowWindow(overlay.hwnd(), SW_SHOWNOACTIVATE);
    TaskbarTracker tracker;
    tracker.update();

    tracker.place(overlay.handle(), SHELL_TASKBAR);
    EXPECT_EQ(tracker.stats().moves, 1u);
    EXPECT_EQ(tracker.stats().raises, 1u);
    EXPECT_EQ(tracker.stats().requests, 1u);
    RECT r;
    ASSERT_TRUE(GetWindowRect(overlay.hwnd(), &r));
    EXPECT_EQ((TaskbarRect{r.left, r.top, r.right, r.bottom}), SHELL_TASKBAR);
    EXPECT_NE(GetWindowLongW(overlay.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_TRUE(above(overlay.hwnd(), shell_taskbar()));

    for (int i = 0; i < 5; ++i) tracker.place(overlay.handle(), SHELL_TASKBAR);
    EXPECT_EQ(tracker.stats().requests, 1u) << "placed again while it lay in place on top";

    // A topmost window elsewhere: left alone.
    TestWindow elsewhere(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, {100, 100, 300, 200});
    ShowWindow(elsewhere.hwnd(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(above(elsewhere.hwnd(), overlay.hwnd()));
    tracker.place(overlay.handle(), SHELL_TASKBAR);
    EXPECT_EQ(tracker.stats().raises, 1u);

    // Another program's always-on-top window over the taskbar (a call or
    // picture-in-picture window): it stays above the strip.
    TestWindow cover(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, {100, 1050, 300, 1075});
    ShowWindow(cover.hwnd(), SW_SHOWNOACTIVATE);
    ASSERT_TRUE(above(cover.hwnd(), overlay.hwnd()));
    for (int i = 0; i < 5; ++i) tracker.place(overlay.handle(), SHELL_TASKBAR);
    EXPECT_EQ(tracker.stats().raises, 1u) << "raised over a window that is not the taskbar";
    EXPECT_EQ(tracker.stats().requests, 1u);
    EXPECT_TRUE(above(cover.hwnd(), overlay.hwnd()));

    // Another place: moved, not raised.
    const TaskbarRect other{0, 1040, 1920, 1080};
    tracker.place(overlay.handle(), other);
    EXPECT_EQ(tracker.stats().moves, 2u);
    EXPECT_EQ(tracker.stats().raises, 1u);
    ASSERT_TRUE(GetWindowRect(overlay.hwnd(), &r));
    EXPECT_EQ((TaskbarRect{r.left, r.top, r.right, r.bottom}), other);
    EXPECT_TRUE(above(cover.hwnd(), overlay.hwnd()));
    tracker.place(overlay.handle(), SHELL_TASKBAR);
    EXPECT_EQ(tracker.stats().raises, 1u);

    // Two windows placed through one tracker do not count as above each other.
    TestWindow second(WS_EX_TOOLWINDOW);
    ShowWindow(second.hwnd(), SW_SHOWNOACTIVATE);
    tracker.place(second.handle(), SHELL_TASKBAR);
    const auto requests = tracker.stats().requests;
    for (int i = 0; i < 3; ++i) {
        tracker.place(overlay.handle(), SHELL_TASKBAR);
        tracker.place(second.handle(), SHELL_TASKBAR);
    }
    EXPECT_EQ(tracker.stats().requests, requests);
    EXPECT_EQ(tracker.stats().idle_requests, 0u);
}

// The z-order from the top down to the last of `named`, for failure
// messages: each window's name in `named`, or else its class, with a * when
// topmost and a - when hidden.
std::string z_order(const std::vector<std::pair<HWND, const char*>>& named) {
    std::string text;
    int left = static_cast<int>(named.size());
    for (HWND w = GetTopWindow(nullptr); w && left > 0; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassNameA(w, name, sizeof name);
        std::string shown = name;
        for (const auto& [h, n] : named)
            if (h == w) {
                shown = n;
                --left;
            }
        text += " " + shown + ((GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) ? "*" : "") +
                (IsWindowVisible(w) ? "" : "-");
    }
    return text;
}

// Brings `w` to the top of the topmost windows, as Explorer does with its
// taskbar when it is clicked. The taskbar is the shell's window: under wine
// the change may show a moment later, so the tests wait for it.
void to_top(HWND w) { SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
constexpr std::chrono::milliseconds SETTLE{2000};

TEST(PlaceOnShellDesktop, RaisedJustAboveTheTaskbarWhenItComesAbove) {
    ASSERT_TRUE(wait_for_taskbar().has_value());
    HWND shell = shell_taskbar();
    ASSERT_NE(shell, nullptr);
    // Windows' taskbar is topmost; wine's is not until the first to_top()
    // below makes it so, and is made ordinary again at the end.
    struct Ordinary {
        HWND w;
        ~Ordinary() { SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
    } ordinary{(GetWindowLongW(shell, GWL_EXSTYLE) & WS_EX_TOPMOST) ? nullptr : shell};
    TestWindow overlay(WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    make_window_clickthrough(overlay.handle());
    ShowWindow(overlay.hwnd(), SW_SHOWNOACTIVATE);
    TaskbarTracker tracker;
    tracker.update();
    tracker.place(overlay.handle(), SHELL_TASKBAR);
    ASSERT_TRUE(above(overlay.hwnd(), shell));
    const auto raises = tracker.stats().raises;

    // The taskbar comes above the strip: answered at the next place, once.
    to_top(shell);
    ASSERT_TRUE(wait_until([&] { return above(shell, overlay.hwnd()); }, SETTLE));
    ASSERT_NE(GetWindowLongW(shell, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    tracker.place(overlay.handle(), SHELL_TASKBAR);
    EXPECT_EQ(tracker.stats().raises, raises + 1);
    EXPECT_TRUE(above(overlay.hwnd(), shell));
    EXPECT_NE(GetWindowLongW(overlay.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    const auto requests = tracker.stats().requests;
    for (int i = 0; i < 5; ++i) tracker.place(overlay.handle(), SHELL_TASKBAR);
    EXPECT_EQ(tracker.stats().requests, requests);

    // A picture-in-picture window over the taskbar, and the taskbar raised
    // above the strip under it: the strip goes between the two, just above
    // the taskbar, and the other window stays on top.
    TestWindow pip(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, {1500, 900, 1900, 1070});
    ShowWindow(pip.hwnd(), SW_SHOWNOACTIVATE);
    const auto order = [&] { return z_order({{overlay.hwnd(), "overlay"}, {pip.hwnd(), "pip"}, {shell, "taskbar"}}); };
    to_top(shell);
    ASSERT_TRUE(wait_until([&] { return above(shell, pip.hwnd()); }, SETTLE)) << order();
    to_top(pip.hwnd());
    ASSERT_TRUE(wait_until([&] { return above(pip.hwnd(), shell); }, SETTLE)) << order();
    ASSERT_TRUE(above(shell, overlay.hwnd())) << order();
    tracker.place(overlay.handle(), SHELL_TASKBAR);
    EXPECT_EQ(tracker.stats().raises, raises + 2);
    EXPECT_TRUE(above(overlay.hwnd(), shell)) << order();
    EXPECT_TRUE(above(pip.hwnd(), overlay.hwnd())) << "raised over the window above the taskbar:" << order();
    EXPECT_NE(GetWindowLongW(overlay.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    // Another taskbar above the strip, not under it: left alone.
    TaskbarStandIn secondary(SECONDARY, {0, 0, 1920, 40});
    tracker.update();
    ASSERT_NE(tracker.find(secondary.handle()), nullptr);
    ASSERT_TRUE(above(secondary.hwnd(), overlay.hwnd()));
    tracker.place(overlay.handle(), SHELL_TASKBAR);
    EXPECT_EQ(tracker.stats().raises, raises + 2);
}

TEST(NoTaskbar, WithoutADisplayThereIsNone) {
    bring_up_desktop();
    EXPECT_EQ(get_taskbar_rect(), std::nullopt);
    EXPECT_EQ(make_taskbar_layer(true)->get_taskbar_rect(), std::nullopt);
    EXPECT_TRUE(find_taskbars().empty());
    TaskbarTracker tracker;
    EXPECT_FALSE(tracker.update().any());
    EXPECT_FALSE(tracker.rediscover().any());
    EXPECT_TRUE(tracker.taskbars().empty());
}

}  // namespace
