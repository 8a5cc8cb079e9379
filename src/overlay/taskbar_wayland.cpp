#include "overlay/taskbar_wayland.h"

#include "overlay/layer_strip_wayland.h"

#include <algorithm>
#include <array>
#include <optional>

namespace lumistrip {
namespace {

std::optional<TaskbarEdge> chosen_edge(PanelEdgeChoice choice) {
    switch (choice) {
    case PanelEdgeChoice::Automatic:
        return std::nullopt;
    case PanelEdgeChoice::Bottom:
        return TaskbarEdge::bottom;
    case PanelEdgeChoice::Top:
        return TaskbarEdge::top;
    case PanelEdgeChoice::Left:
        return TaskbarEdge::left;
    case PanelEdgeChoice::Right:
        return TaskbarEdge::right;
    }
    return std::nullopt;
}

bool across_width(TaskbarEdge edge) { return edge == TaskbarEdge::bottom || edge == TaskbarEdge::top; }

// The same order as on X11: a bar along the top is more often a menu or status bar.
constexpr std::array<TaskbarEdge, 4> kEdgeOrder{TaskbarEdge::bottom, TaskbarEdge::left, TaskbarEdge::right,
                                                TaskbarEdge::top};

}  // namespace

std::vector<WaylandStrip> wayland_strips(const std::vector<WaylandOutput>& outputs,
                                         const std::vector<WaylandPanel>* told, PanelEdgeChoice choice) {
    std::vector<WaylandStrip> strips;
    for (const WaylandOutput& output : outputs) {
        std::vector<WaylandPanel> here;
        if (told)
            for (const WaylandPanel& p : *told)
                if (p.output.isEmpty() || p.output == output.name) here.push_back(p);
        const bool any_told = !here.empty();
        here.erase(std::remove_if(here.begin(), here.end(), [](const WaylandPanel& p) { return p.hidden; }),
                   here.end());
        if (any_told && here.empty()) continue;  // every panel hides now

        const bool measured = output.usable.isValid() && !output.usable.isEmpty() && output.logical.isValid();
        const int rows = measured ? output.logical.height() - output.usable.height() : 0;
        const int columns = measured ? output.logical.width() - output.usable.width() : 0;
        const auto told_thickness = [&](TaskbarEdge e) {
            for (const WaylandPanel& p : here)
                if (p.edge == e && p.thickness > 0) return p.thickness;
            return 0;
        };

        std::vector<TaskbarEdge> edges;
        if (const auto chosen = chosen_edge(choice)) {
            edges.push_back(*chosen);
        } else {
            for (TaskbarEdge e : kEdgeOrder)
                if (std::any_of(here.begin(), here.end(), [e](const WaylandPanel& p) { return p.edge == e; }))
                    edges.push_back(e);
            if (edges.empty()) edges.push_back(rows <= 0 && columns > 0 ? TaskbarEdge::left : TaskbarEdge::bottom);
        }

        for (TaskbarEdge edge : edges) {
            int thickness = told_thickness(edge);
            if (thickness == 0 && choice != PanelEdgeChoice::Automatic)
                for (const WaylandPanel& p : here)
                    if (p.thickness > 0) {
                        thickness = p.thickness;
                        break;
                    }
            if (thickness == 0) {
                // The band measured across this edge's axis, less a panel's
                // told along the opposite edge; with two untold, no telling
                // which part is whose.
                const TaskbarEdge opposite = edge == TaskbarEdge::bottom ? TaskbarEdge::top
                                             : edge == TaskbarEdge::top  ? TaskbarEdge::bottom
                                             : edge == TaskbarEdge::left ? TaskbarEdge::right
                                                                         : TaskbarEdge::left;
                const bool shared = std::find(edges.begin(), edges.end(), opposite) != edges.end();
                const int other = shared ? told_thickness(opposite) : 0;
                if (!shared || other > 0) thickness = (across_width(edge) ? rows : columns) - other;
            }
            if (thickness < kMinimumTaskbarThickness) continue;
            strips.push_back({output.name, edge, thickness});
        }
    }
    return strips;
}

struct WaylandTaskbars::Output {
    QString name;
    QSize logical;
    std::unique_ptr<LayerStrip> measure;
};

struct WaylandTaskbars::Strip {
    WaylandStrip placed;
    std::uintptr_t id = 0;
    std::unique_ptr<LayerStrip> surface;
};

WaylandTaskbars::WaylandTaskbars(Settings& settings, std::unique_ptr<PanelQuery> query)
    : settings_(settings), query_(std::move(query)), watcher_(std::make_unique<LayerStrip>()) {
    connect(watcher_.get(), &LayerStrip::outputs_changed, this, &WaylandTaskbars::follow_outputs);
    connect(watcher_.get(), &LayerStrip::ready, this, [this] { ready_ = true; });
    connect(watcher_.get(), &LayerStrip::lost, this, [this] {
        outputs_.clear();
        dirty_ = true;
    });
    if (query_) connect(query_.get(), &PanelQuery::panels_changed, this, [this] { dirty_ = true; });
    connect(&settings_, &Settings::changed, this, [this](const QString& key) {
        if (key == QLatin1String(keys::panel_edge.name)) dirty_ = true;
    });
}

WaylandTaskbars::~WaylandTaskbars() = default;

bool WaylandTaskbars::overlays_supported() const {
    // Taken as offered until the compositor has listed what it offers.
    return watcher_->connected() && (!ready_ || watcher_->supported());
}

void WaylandTaskbars::follow_outputs() {
    const std::vector<LayerStrip::Output> now = watcher_->outputs();
    outputs_.erase(std::remove_if(outputs_.begin(), outputs_.end(),
                                  [&](const std::unique_ptr<Output>& o) {
                                      return std::none_of(now.begin(), now.end(), [&](const LayerStrip::Output& n) {
                                          return n.name == o->name;
                                      });
                                  }),
                   outputs_.end());
    for (const LayerStrip::Output& n : now) {
        auto it = std::find_if(outputs_.begin(), outputs_.end(), [&](auto& o) { return o->name == n.name; });
        if (it == outputs_.end()) {
            auto o = std::make_unique<Output>();
            o->name = n.name;
            o->measure = std::make_unique<LayerStrip>();
            connect(o->measure.get(), &LayerStrip::usable_size_changed, this, [this] {
                dirty_ = true;
                // A panel that changed height or hid may also have moved.
                if (query_) query_->refresh();
            });
            o->measure->measure(n.name);
            outputs_.push_back(std::move(o));
            it = std::prev(outputs_.end());
        }
        (*it)->logical = n.pixels / std::max(1, n.scale);
    }
    if (query_) query_->refresh();
    dirty_ = true;
}

void WaylandTaskbars::recompute() {
    dirty_ = false;
    std::vector<WaylandOutput> known;
    for (const auto& o : outputs_) known.push_back({o->name, o->logical, o->measure->usable_size()});
    const bool told = query_ && query_->answered();
    const std::vector<WaylandStrip> wanted =
        wayland_strips(known, told ? &query_->panels() : nullptr, settings_.get(keys::panel_edge));

    const auto same_place = [](const WaylandStrip& a, const WaylandStrip& b) {
        return a.output == b.output && a.edge == b.edge;
    };
    // Strips whose panel went go with their surface.
    strips_.erase(std::remove_if(strips_.begin(), strips_.end(),
                                 [&](const std::unique_ptr<Strip>& s) {
                                     return std::none_of(wanted.begin(), wanted.end(), [&](const WaylandStrip& w) {
                                         return same_place(w, s->placed);
                                     });
                                 }),
                  strips_.end());
    std::vector<std::unique_ptr<Strip>> kept;
    std::vector<TrackedTaskbar> found;
    for (const WaylandStrip& w : wanted) {
        auto it = std::find_if(strips_.begin(), strips_.end(),
                               [&](const std::unique_ptr<Strip>& s) { return s && same_place(w, s->placed); });
        std::unique_ptr<Strip> strip;
        if (it != strips_.end()) {
            strip = std::move(*it);
            // Thicker or thinner: the same surface, sized anew.
            if (strip->placed.thickness != w.thickness) strip->surface->place(w.output, w.edge, w.thickness);
        } else {
            strip = std::make_unique<Strip>();
            strip->surface = std::make_unique<LayerStrip>();
            strip->surface->place(w.output, w.edge, w.thickness);
            auto [id, added] = ids_.try_emplace({w.output, static_cast<int>(w.edge)}, next_id_);
            if (added) ++next_id_;
            strip->id = id->second;
        }
        strip->placed = w;

        const auto output = std::find_if(outputs_.begin(), outputs_.end(), [&](auto& o) { return o->name == w.output; });
        const QSize logical = output != outputs_.end() ? (*output)->logical : QSize();
        // Logical pixels of the output, which has no place among the others
        // that a client can know.
        const long width = logical.width(), height = logical.height(), t = w.thickness;
        TaskbarRect rect{0, height - t, width, height};
        if (w.edge == TaskbarEdge::top) rect = {0, 0, width, t};
        if (w.edge == TaskbarEdge::left) rect = {0, 0, t, height};
        if (w.edge == TaskbarEdge::right) rect = {width - t, 0, width, height};
        TrackedTaskbar tracked;
        tracked.taskbar = {strip->id, rect, {0, 0, width, height}, w.edge, found.empty()};
        found.push_back(tracked);
        kept.push_back(std::move(strip));
    }
    strips_ = std::move(kept);
    taskbars_ = std::move(found);
}

TaskbarChanges WaylandTaskbars::update() {
    if (!dirty_) return {};
    const std::vector<TrackedTaskbar> before = taskbars_;
    recompute();
    return taskbar_changes(before, taskbars_);
}

TaskbarChanges WaylandTaskbars::rediscover() {
    if (query_) query_->refresh();
    dirty_ = true;
    return update();
}

PictureSurface* WaylandTaskbars::surface(std::uintptr_t taskbar) {
    for (const auto& strip : strips_)
        if (strip->id == taskbar) return strip->surface.get();
    return nullptr;
}

}  // namespace lumistrip
