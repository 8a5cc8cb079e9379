// The window through which the installer and the uninstaller end the program:
// found by its class as another process finds it, hidden and top-level, and a
// WM_CLOSE answered at once, with the program's own exit run afterwards from
// this thread's message loop, once.

#include "winsys/close_target.h"
#include "winsys/utf16_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>

using namespace lumistrip;

namespace {

HWND find_close_target() {
    std::wstring name;
    utf8_to_wide(CLOSE_TARGET_CLASS, name);
    return FindWindowW(name.c_str(), nullptr);
}

// Runs this thread's messages until none is waiting.
void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

TEST(CloseTarget, FoundByItsClassWhileItLives) {
    ASSERT_EQ(find_close_target(), nullptr) << "a close target of another process is up";
    HWND found;
    {
        CloseTarget target([] {});
        found = find_close_target();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(found), target.window());
        // Top-level (FindWindow sees no message-only window), never shown, ours.
        EXPECT_EQ(GetAncestor(found, GA_PARENT), GetDesktopWindow());
        EXPECT_FALSE(IsWindowVisible(found));
        EXPECT_EQ(GetWindowThreadProcessId(found, nullptr), GetCurrentThreadId());
    }
    EXPECT_EQ(find_close_target(), nullptr);
    EXPECT_FALSE(IsWindow(found));
}

TEST(CloseTarget, CloseIsAnsweredFirstAndRunsOnce) {
    int closes = 0;
    CloseTarget target([&] { ++closes; });
    HWND window = find_close_target();
    ASSERT_NE(window, nullptr);
    // The sender's call returns before the exit has run...
    EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(closes, 0);
    // ...which the loop then runs, once however often it is asked.
    SendMessageW(window, WM_CLOSE, 0, 0);
    pump();
    EXPECT_EQ(closes, 1);
    SendMessageW(window, WM_CLOSE, 0, 0);
    pump();
    EXPECT_EQ(closes, 1);
    // Still there: the exit itself decides when the window goes.
    EXPECT_TRUE(IsWindow(window));
}

TEST(CloseTarget, CloseFromAnotherThreadRunsOnTheOwnersThread) {
    DWORD ran_on = 0;
    CloseTarget target([&] { ran_on = GetCurrentThreadId(); });
    HWND window = find_close_target();
    ASSERT_NE(window, nullptr);
    // As the installer does it: a send with a time-out, from elsewhere.
    LRESULT answer = 1;
    DWORD_PTR result = 1;
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        answer = SendMessageTimeoutW(window, WM_CLOSE, 0, 0, SMTO_NORMAL, 5000, &result);
        sent = true;
    });
    // A thread blocked in a send is served while this one takes its messages.
    while (!sent) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        pump();
    }
    sender.join();
    pump();
    EXPECT_NE(answer, 0) << "the send timed out";
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(ran_on, GetCurrentThreadId());
}

TEST(CloseTarget, AQueuedCloseFindsNoTargetOnceItIsGone) {
    int closes = 0;
    {
        CloseTarget target([&] { ++closes; });
        SendMessageW(find_close_target(), WM_CLOSE, 0, 0);
    }
    pump();
    EXPECT_EQ(closes, 0);
}

}  // namespace
