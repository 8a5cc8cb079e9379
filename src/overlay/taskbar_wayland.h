#pragma once

// The taskbars of a Wayland session, where a client cannot see the panels'
// surfaces: one per panel along an edge of an output, found by
// measuring what the panels leave free (LayerStrip::measure) and asking the
// compositor which edge that is (PanelQuery), or as the "Panel edge" setting
// says. Each taskbar's overlay is shown through a layer surface of its own
// (surface()), placed over the band on the layer above the panels; the
// compositor keeps it there and out of fullscreen windows' way, so place()
// has nothing to do and no taskbar is ever covered by a fullscreen window.
//
// Everything is learnt from the compositor's events; update() only reads
// what they changed since the call before.

#include "config/settings.h"
#include "overlay/taskbar.h"
#include "overlay/wayland_panels.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace lumistrip {

class LayerStrip;

// One output as the tracker knows it.
struct WaylandOutput {
    QString name;
    QSize logical;  // the output's size in logical pixels
    QSize usable;   // what its panels leave free; empty until measured
};

// Where an output's strip goes.
struct WaylandStrip {
    QString output;
    TaskbarEdge edge = TaskbarEdge::bottom;
    int thickness = 0;  // logical pixels
    bool operator==(const WaylandStrip& o) const {
        return output == o.output && edge == o.edge && thickness == o.thickness;
    }
};

// The strips for these outputs, in their order, one per edge with a panel:
//  - the edges: `choice` alone unless Automatic; else every edge the
//    compositor tells of a panel on (bottom, left, right, top), hidden ones
//    left out; else, from the measurement alone, the bottom where the
//    panels keep rows free and the left where they keep only columns;
//  - no strip where every panel told of on that output is hidden;
//  - the thickness: the one told for the panel on that edge (with a chosen
//    edge, any told), else the measured band across that edge (the logical
//    size minus the usable size), less what a panel told along the opposite
//    edge keeps; none where two panels share the band untold;
//  - no strip thinner than kMinimumTaskbarThickness.
// `told` is null where nothing tells (or nothing has answered yet).
std::vector<WaylandStrip> wayland_strips(const std::vector<WaylandOutput>& outputs,
                                         const std::vector<WaylandPanel>* told, PanelEdgeChoice choice);

class WaylandTaskbars final : public QObject, public TaskbarSource {
    Q_OBJECT
public:
    // Connects to the compositor (WAYLAND_DISPLAY) and asks `query` (null:
    // nothing tells) where its panels are.
    WaylandTaskbars(Settings& settings, std::unique_ptr<PanelQuery> query);
    ~WaylandTaskbars() override;

    TaskbarChanges update() override;
    TaskbarChanges rediscover() override;
    const std::vector<TrackedTaskbar>& taskbars() const override { return taskbars_; }
    void place(std::uintptr_t, const TaskbarRect&) override {}
    void forget_window(std::uintptr_t) override {}
    // False once the compositor has answered without a layer shell, or
    // there is no compositor to talk to.
    bool overlays_supported() const override;
    PictureSurface* surface(std::uintptr_t taskbar) override;

private:
    struct Output;
    struct Strip;
    void follow_outputs();
    // Brings taskbars_ and the strips' places in line with what is known.
    void recompute();

    Settings& settings_;
    std::unique_ptr<PanelQuery> query_;
    // Lists the outputs; each output has a connection of its own that
    // measures it, and each strip one that shows its overlay.
    std::unique_ptr<LayerStrip> watcher_;
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::unique_ptr<Strip>> strips_;
    // The same id for a panel's edge of an output while the program runs.
    std::map<std::pair<QString, int>, std::uintptr_t> ids_;
    std::uintptr_t next_id_ = 1;
    std::vector<TrackedTaskbar> taskbars_;
    bool ready_ = false;  // the compositor has listed what it offers
    bool dirty_ = true;
};

}  // namespace lumistrip
