#pragma once

// Where a Wayland compositor's panels lie. A client cannot see other
// clients' surfaces there, so the strip's tracker measures how much of each
// output the panels keep (LayerStrip::measure) and asks the compositor's own
// interface, where it has one, which edge that is:
//  - sway: its IPC socket (SWAYSOCK), the bars' configuration, followed
//    through its events, and the bands that other panels (waybar) keep, from
//    the outputs' and workspaces' areas;
//  - Hyprland: its request socket (HYPRLAND_INSTANCE_SIGNATURE), the layer
//    surfaces of each monitor;
//  - KDE Plasma: the shell's scripting over D-Bus (org.kde.PlasmaShell
//    evaluateScript, panels()), whose panels are not layer surfaces at all.
// Elsewhere nothing tells, and the tracker takes the bottom edge.
//
// Every question is asked without blocking the GUI thread; answers arrive as
// panels_changed().

#include "overlay/taskbar.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace lumistrip {

struct WaylandPanel {
    // The output's connector name ("HEADLESS-1", "DP-2"); empty: on every output.
    QString output;
    TaskbarEdge edge = TaskbarEdge::bottom;
    // Logical pixels; 0 where the compositor does not say (the measurement does).
    int thickness = 0;
    // Hidden now (auto-hiding, switched off): no strip for it.
    bool hidden = false;
    bool operator==(const WaylandPanel& o) const {
        return output == o.output && edge == o.edge && thickness == o.thickness && hidden == o.hidden;
    }
    bool operator!=(const WaylandPanel& o) const { return !(*this == o); }
};

class PanelQuery : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PanelQuery() override = default;

    // The way the running session tells, or null where none does.
    static std::unique_ptr<PanelQuery> for_session();

    // Asks the compositor again (an output or a panel's measured size
    // changed); panels_changed() follows when the answer differs.
    virtual void refresh() = 0;
    // The panels as last told; empty before the first answer.
    const std::vector<WaylandPanel>& panels() const { return panels_; }
    // The compositor has answered at least once.
    bool answered() const { return answered_; }

Q_SIGNALS:
    void panels_changed();

protected:
    // For the compositors' queries: takes an answer and tells when it is new.
    void take(std::vector<WaylandPanel> panels);

private:
    std::vector<WaylandPanel> panels_;
    bool answered_ = false;
};

// Each compositor's query; null when the session is not that compositor's.
std::unique_ptr<PanelQuery> make_sway_panel_query();
std::unique_ptr<PanelQuery> make_hyprland_panel_query();
std::unique_ptr<PanelQuery> make_plasma_panel_query();

}  // namespace lumistrip
