#include "overlay/taskbar_source.h"

#include "overlay/taskbar_wayland.h"

namespace lumistrip {

std::unique_ptr<TaskbarSource> make_taskbar_source(Settings& settings, bool window_system_present) {
    // Through XWayland too: the X server there lists no Wayland panel.
    if (wayland_session()) return std::make_unique<WaylandTaskbars>(settings, PanelQuery::for_session());
    return std::make_unique<TaskbarTracker>(window_system_present);
}

bool wayland_session() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
}

}  // namespace lumistrip
