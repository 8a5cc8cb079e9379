#include "overlay/wayland_panels.h"

namespace lumistrip {

std::unique_ptr<PanelQuery> PanelQuery::for_session() {
    if (auto query = make_sway_panel_query()) return query;
    if (auto query = make_hyprland_panel_query()) return query;
    return make_plasma_panel_query();
}

void PanelQuery::take(std::vector<WaylandPanel> panels) {
    const bool first = !answered_;
    answered_ = true;
    if (!first && panels == panels_) return;
    panels_ = std::move(panels);
    Q_EMIT panels_changed();
}

}  // namespace lumistrip
