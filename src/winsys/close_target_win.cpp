#include "winsys/close_target.h"

#include "winsys/utf16_win.h"

#include <windows.h>

#include <string>
#include <utility>

namespace lumistrip {

struct CloseTargetAccess {
    static void close(CloseTarget& target) {
        if (target.closing_ || !target.on_close_) return;
        target.closing_ = true;
        target.on_close_();
    }
};

namespace {

// Posted to itself on WM_CLOSE.
constexpr UINT CLOSE_NOW = WM_APP + 1;

std::wstring class_name() {
    std::wstring name;
    utf8_to_wide(CLOSE_TARGET_CLASS, name);
    return name;
}

LRESULT CALLBACK close_target_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CLOSE:
        // The sender (another process, blocked in SendMessage) gets its answer
        // now; Exit then runs from this thread's own loop, not inside its call.
        PostMessageW(window, CLOSE_NOW, 0, 0);
        return 0;
    case CLOSE_NOW:
        if (auto* target = reinterpret_cast<CloseTarget*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            CloseTargetAccess::close(*target);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

}  // namespace

CloseTarget::CloseTarget(std::function<void()> on_close) : on_close_(std::move(on_close)) {
    const std::wstring name = class_name();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW klass{};
    klass.cbSize = sizeof klass;
    klass.lpfnWndProc = close_target_proc;
    klass.hInstance = instance;
    klass.lpszClassName = name.c_str();
    // A second target in the same process (the tests make several) finds the
    // class registered already.
    if (!RegisterClassExW(&klass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
    // Never shown; a tool window stays out of the taskbar and Alt+Tab even so.
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, name.c_str(), L"Lumistrip", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, instance, nullptr);
    if (!window) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = reinterpret_cast<std::uintptr_t>(window);
}

CloseTarget::~CloseTarget() {
    if (!window_) return;
    HWND window = reinterpret_cast<HWND>(window_);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);  // a CLOSE_NOW still queued finds no target
    DestroyWindow(window);
    // Fails while another target's window lives; that one unregisters it.
    UnregisterClassW(class_name().c_str(), GetModuleHandleW(nullptr));
}

}  // namespace lumistrip
