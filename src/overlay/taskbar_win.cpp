#include "overlay/taskbar.h"

#include <windows.h>

namespace lumistrip {

std::optional<TaskbarRect> get_taskbar_rect() {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar) return std::nullopt;
    RECT r;
    if (!GetWindowRect(taskbar, &r)) return std::nullopt;
    return TaskbarRect{r.left, r.top, r.right, r.bottom};
}

void make_window_clickthrough(std::uintptr_t handle) {
    HWND window = reinterpret_cast<HWND>(handle);
    // GetWindowLongW returns 0 both for "no extended style" and for failure;
    // the last error tells them apart.
    SetLastError(0);
    const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != 0) return;
    SetWindowLongW(window, GWL_EXSTYLE, style | WS_EX_LAYERED | WS_EX_TRANSPARENT);
}

void place_window(std::uintptr_t handle, const TaskbarRect& rect) {
    SetWindowPos(reinterpret_cast<HWND>(handle), HWND_TOPMOST, static_cast<int>(rect.left),
                 static_cast<int>(rect.top), static_cast<int>(rect.right - rect.left),
                 static_cast<int>(rect.bottom - rect.top), SWP_NOACTIVATE);
}

bool overlay_bypasses_window_manager() { return false; }

}  // namespace lumistrip
