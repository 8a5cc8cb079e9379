#include "overlay/taskbar_source.h"

namespace lumistrip {

std::unique_ptr<TaskbarSource> make_taskbar_source(Settings&, bool window_system_present) {
    return std::make_unique<TaskbarTracker>(window_system_present);
}

bool wayland_session() { return false; }

}  // namespace lumistrip
