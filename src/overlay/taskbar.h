#pragma once

// The window-system side of the overlay: where the taskbar is, making a window
// click-through, and laying a window over the taskbar. Plain C++ with native
// handles as integers, so the Windows side builds and runs without Qt.

#include <cstdint>
#include <memory>
#include <optional>

namespace lumistrip {

// A taskbar rectangle in screen pixels; right and bottom are exclusive.
struct TaskbarRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
    bool operator==(const TaskbarRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// The platform's taskbar: "Shell_TrayWnd" on Windows, the EWMH dock window on X11.
std::optional<TaskbarRect> get_taskbar_rect();

// Lets mouse input pass through the window to whatever lies beneath.
void make_window_clickthrough(std::uintptr_t handle);

// Moves and sizes the window to the rectangle and puts it on top of everything.
void place_window(std::uintptr_t handle, const TaskbarRect& rect);

// True where the overlay must bypass the window manager to lie on the panel
// (X11: window managers keep managed windows off a panel's strut).
bool overlay_bypasses_window_manager();

// The three operations as one object, so the overlay can be driven by a fake
// in tests and by nothing at all where there is no window system.
class TaskbarLayer {
public:
    virtual ~TaskbarLayer() = default;
    virtual std::optional<TaskbarRect> get_taskbar_rect() = 0;
    virtual void make_window_clickthrough(std::uintptr_t handle) = 0;
    virtual void place_window(std::uintptr_t handle, const TaskbarRect& rect) = 0;
};

// The platform's layer when a window system is present, otherwise a layer
// that never finds a taskbar.
std::unique_ptr<TaskbarLayer> make_taskbar_layer(bool window_system_present);

}  // namespace lumistrip
