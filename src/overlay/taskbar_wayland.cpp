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

        std::optional<TaskbarEdge> edge = chosen_edge(choice);
        if (!edge) {
            for (TaskbarEdge e : kEdgeOrder) {
                if (std::any_of(here.begin(), here.end(), [e](const WaylandPanel& p) { return p.edge == e; })) {
                    edge = e;
                    break;
                }
            }
        }
        if (!edge) edge = rows <= 0 && columns > 0 ? TaskbarEdge::left : TaskbarEdge::bottom;

        int thickness = 0;
        for (const WaylandPanel& p : here)
            if (p.edge == *edge && p.thickness > 0) thickness = p.thickness;
        if (thickness == 0)
            for (const WaylandPanel& p : here)
                if (p.thickness > 0) {
                    thickness = p.thickness;
                    break;
                }
        if (thickness == 0) thickness = across_width(*edge) ? rows : columns;
        if (thickness < kMinimumTaskbarThickness) continue;
        strips.push_back({output.name, *edge, thickness});
    }
    return strips;
}

// One output: its measurement and the strip over its panel, on a connection
// of their own.
struct WaylandTaskbars::Output {
    QString name;
    QSize logical;
    std::unique_ptr<LayerStrip> strip;
    std::optional<WaylandStrip> placed;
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
            o->strip = std::make_unique<LayerStrip>();
            connect(o->strip.get(), &LayerStrip::usable_size_changed, this, [this] {
                dirty_ = true;
                // A panel that changed height or hid may also have moved.
                if (query_) query_->refresh();
            });
            o->strip->measure(n.name);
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
    for (const auto& o : outputs_) known.push_back({o->name, o->logical, o->strip->usable_size()});
    const bool told = query_ && query_->answered();
    const std::vector<WaylandStrip> strips =
        wayland_strips(known, told ? &query_->panels() : nullptr, settings_.get(keys::panel_edge));

    std::vector<TrackedTaskbar> found;
    for (const auto& o : outputs_) {
        const auto it = std::find_if(strips.begin(), strips.end(), [&](auto& s) { return s.output == o->name; });
        if (it == strips.end()) {
            if (o->placed) o->strip->remove();
            o->placed.reset();
            continue;
        }
        if (!o->placed || !(*o->placed == *it)) {
            o->strip->place(o->name, it->edge, it->thickness);
            o->placed = *it;
        }
        auto [id, added] = ids_.try_emplace(o->name, next_id_);
        if (added) ++next_id_;
        // Logical pixels of the output, which has no place among the others
        // that a client can know.
        const long w = o->logical.width(), h = o->logical.height(), t = it->thickness;
        TaskbarRect rect{0, h - t, w, h};
        if (it->edge == TaskbarEdge::top) rect = {0, 0, w, t};
        if (it->edge == TaskbarEdge::left) rect = {0, 0, t, h};
        if (it->edge == TaskbarEdge::right) rect = {w - t, 0, w, h};
        TrackedTaskbar tracked;
        tracked.taskbar = {id->second, rect, {0, 0, w, h}, it->edge, found.empty()};
        found.push_back(tracked);
    }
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
    for (const auto& [name, id] : ids_) {
        if (id != taskbar) continue;
        for (const auto& o : outputs_)
            if (o->name == name && o->placed) return o->strip.get();
    }
    return nullptr;
}

}  // namespace lumistrip
