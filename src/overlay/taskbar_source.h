#pragma once

// The platform's source of taskbars for the overlays: the tracker of the
// window system the program runs on, chosen when the overlays first need it.

#include "config/settings.h"
#include "overlay/taskbar.h"

#include <memory>

namespace lumistrip {

// Windows: the taskbar windows. Linux: in a Wayland session the layer-shell
// strips (overlay/taskbar_wayland.h), else the X11 docks. With no window
// system present, a tracker that never finds a taskbar.
std::unique_ptr<TaskbarSource> make_taskbar_source(Settings& settings, bool window_system_present);

// True in a Wayland session (WAYLAND_DISPLAY or WAYLAND_SOCKET set), whether
// Qt runs on Wayland or through XWayland. Never on Windows.
bool wayland_session();

}  // namespace lumistrip
