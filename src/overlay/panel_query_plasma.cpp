#include "overlay/wayland_panels.h"

namespace lumistrip {

std::unique_ptr<PanelQuery> make_plasma_panel_query() { return nullptr; }

}  // namespace lumistrip
