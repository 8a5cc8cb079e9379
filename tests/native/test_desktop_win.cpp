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
#include <thread>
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

LRESULT CALLBACK record_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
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
    explicit TestWindow(DWORD ex_style, RECT r = {10, 10, 110, 60}) {
        static const ATOM cls = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = record_proc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"LumistripTestWindow";
            return RegisterClassW(&wc);
        }();
        hwnd_ = CreateWindowExW(ex_style, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(cls)), L"test", WS_POPUP,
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

TEST_F(Broadcast, EveryTopLevelWindowHearsImmersiveColorSet) {
    TestWindow first(0);
    TestWindow hidden(WS_EX_TOOLWINDOW);  // never shown: still a top-level window
    ASSERT_NE(first.hwnd(), nullptr);
    ShowWindow(first.hwnd(), SW_SHOWNOACTIVATE);
    const auto start = std::chrono::steady_clock::now();
    broadcast_settings_change();
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(g_seen.size(), 2u);
    for (const Seen& s : g_seen) {
        EXPECT_EQ(s.wparam, 0u);
        EXPECT_EQ(s.text, L"ImmersiveColorSet");
    }
    // Every window answered, so nothing waited for the 1000 ms timeout.
    EXPECT_LT(took, std::chrono::milliseconds(900));
}

TEST_F(Broadcast, SentAfterBothWritesOfEachApplyAndRestore) {
    TestWindow w(0);
    ASSERT_NE(w.hwnd(), nullptr);
    ThemeManager m;
    m.apply_dark_mode();
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].apps, 0u);
    EXPECT_EQ(g_seen[0].system, 0u);
    m.restore_original_theme();
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].apps, 1u);
    EXPECT_EQ(g_seen[1].system, 1u);
    m.restore_original_theme();  // unmanaged: nothing is written or sent
    EXPECT_EQ(g_seen.size(), 2u);
}

TEST(NoTaskbar, WithoutADisplayThereIsNone) {
    bring_up_desktop();
    EXPECT_EQ(get_taskbar_rect(), std::nullopt);
    EXPECT_EQ(make_taskbar_layer(true)->get_taskbar_rect(), std::nullopt);
}

}  // namespace
