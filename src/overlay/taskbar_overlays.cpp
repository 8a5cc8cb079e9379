#include "overlay/taskbar_overlays.h"

#include "overlay/taskbar_overlay.h"
#include "overlay/taskbar_source.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace lumistrip {
namespace {

bool runs_on_window_system() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}

// One overlay's window-system side: its taskbar as the shared source last
// saw it. The primary overlay's (taskbar 0: whichever comes first) brings
// the source up to date on its tick.
class TrackedLayer final : public TaskbarLayer {
public:
    TrackedLayer(TaskbarOverlays& overlays, std::uintptr_t taskbar) : overlays_(overlays), taskbar_(taskbar) {}

    std::optional<TaskbarRect> get_taskbar_rect() override {
        const TrackedTaskbar* found = nullptr;
        TaskbarSource* source = taskbar_ == 0 ? overlays_.update_taskbars() : overlays_.source();
        // Without a compositor the strip would be opaque over the taskbar: hidden.
        if (source && source->compositing()) {
            if (taskbar_ == 0) {
                if (!source->taskbars().empty()) found = &source->taskbars().front();
            } else {
                found = source->find(taskbar_);
            }
        }
        fullscreen_ = found && found->fullscreen;
        surface_ = found ? source->surface(found->taskbar.id) : nullptr;
        if (!found) return std::nullopt;
        edge_ = found->taskbar.edge;
        return found->taskbar.rect;
    }
    void make_window_clickthrough(std::uintptr_t handle) override { lumistrip::make_window_clickthrough(handle); }
    void place_window(std::uintptr_t handle, const TaskbarRect& rect) override {
        if (TaskbarSource* source = overlays_.source()) source->place(handle, rect);
    }
    bool fullscreen_over_taskbar() override { return fullscreen_; }
    TaskbarEdge taskbar_edge() override { return edge_; }
    PictureSurface* picture_surface() override { return surface_; }

private:
    TaskbarOverlays& overlays_;
    const std::uintptr_t taskbar_;
    bool fullscreen_ = false;
    TaskbarEdge edge_ = TaskbarEdge::bottom;
    PictureSurface* surface_ = nullptr;
};

// Explorer sends "TaskbarCreated" to every top-level window when it has made
// the taskbar again, and Windows sends WM_DISPLAYCHANGE; either asks for a
// look at once, after the message has been handled.
class RediscoveryFilter final : public QAbstractNativeEventFilter {
public:
    explicit RediscoveryFilter(TaskbarOverlays* overlays) : overlays_(overlays) {}
    bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
#ifdef Q_OS_WIN
        if (type == "windows_generic_MSG" &&
            is_taskbar_rediscovery_message(static_cast<const MSG*>(message)->message) && !pending_) {
            // A broadcast reaches each of our windows: one look for all.
            pending_ = true;
            QMetaObject::invokeMethod(
                overlays_,
                [this] {
                    pending_ = false;
                    overlays_->rediscover();
                },
                Qt::QueuedConnection);
        }
#else
        (void)type;
        (void)message;
#endif
        return false;
    }

private:
    TaskbarOverlays* overlays_;
    bool pending_ = false;
};

}  // namespace

TaskbarOverlays::TaskbarOverlays(Settings& settings, SourceMaker make_source)
    : settings_(settings), make_source_(std::move(make_source)) {
    if (!make_source_) {
        const bool present = runs_on_window_system();
        make_source_ = [this, present] { return make_taskbar_source(settings_, present); };
    }
    qRegisterMetaType<StripProblem>("lumistrip::StripProblem");
    no_taskbar_timer_ = new QTimer(this);
    no_taskbar_timer_->setObjectName(QStringLiteral("no_taskbar_timer"));
    no_taskbar_timer_->setSingleShot(true);
    no_taskbar_timer_->setInterval(3000);
    connect(no_taskbar_timer_, &QTimer::timeout, this, [this] {
        no_taskbar_for_long_ = true;
        follow_source();
    });
    tick_timer_ = new QTimer(this);
    tick_timer_->setObjectName(QStringLiteral("tick_timer"));
    tick_timer_->setInterval(100);
    connect(tick_timer_, &QTimer::timeout, this, &TaskbarOverlays::tick);
    primary_ = std::make_unique<TaskbarOverlay>(settings_, std::make_unique<TrackedLayer>(*this, 0));
    // After the primary overlay's own: it has hidden itself when this runs.
    connect(&settings_, &Settings::changed, this, &TaskbarOverlays::follow_setting);
#ifdef Q_OS_WIN
    rediscovery_filter_ = std::make_unique<RediscoveryFilter>(this);
    QCoreApplication::instance()->installNativeEventFilter(rediscovery_filter_.get());
#endif
}

TaskbarOverlays::~TaskbarOverlays() {
    if (rediscovery_filter_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(rediscovery_filter_.get());
    // Not left watching the descriptor of a source that is gone.
    stop_listening();
    // The overlays' layers refer to this object: they go first.
    retiring_.clear();
    others_.clear();
    primary_.reset();
}

std::vector<TaskbarOverlay*> TaskbarOverlays::all() const {
    std::vector<TaskbarOverlay*> list{primary_.get()};
    for (const auto& [id, overlay] : others_) list.push_back(overlay.get());
    return list;
}

TaskbarOverlay* TaskbarOverlays::overlay_of(std::uintptr_t taskbar) const {
    if (source_ && !source_->taskbars().empty() && source_->taskbars().front().taskbar.id == taskbar)
        return primary_.get();
    const auto it = others_.find(taskbar);
    return it == others_.end() ? nullptr : it->second.get();
}

void TaskbarOverlays::hide_all() {
    for (TaskbarOverlay* overlay : all())
        if (overlay) overlay->hide_overlay();
    for (const auto& overlay : retiring_) overlay->hide_overlay();
}

TaskbarSource* TaskbarOverlays::update_taskbars() {
    if (!settings_.get(keys::overlay_enabled)) return nullptr;
    const bool made = !source_;
    if (made) source_ = make_source_();
    // The primary overlay has lain on their taskbars since the tick before.
    retire_overlays();
    if (source_->update().any()) match_taskbars();
    if (made) listen_to_source();
    if (wake_ && (source_->pending() || !retiring_.empty())) tick_soon();
    follow_source();
    return source_.get();
}

void TaskbarOverlays::listen_to_source() {
    const int descriptor = source_->wake_descriptor();
    if (descriptor < 0) return;
    wake_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    connect(wake_, &QSocketNotifier::activated, this, &TaskbarOverlays::tick);
    for (TaskbarOverlay* overlay : all()) overlay->set_own_tick(false);
    // The overlays show and settle on the next few ticks.
    tick_soon();
}

void TaskbarOverlays::stop_listening() {
    delete wake_;
    wake_ = nullptr;
    tick_timer_->stop();
}

void TaskbarOverlays::tick_soon() {
    if (!wake_) return;
    // The timer reads whatever comes meanwhile: a burst of events (a panel
    // sliding in, a window dragged) costs ten ticks a second at most.
    wake_->setEnabled(false);
    if (!tick_timer_->isActive()) tick_timer_->start();
}

void TaskbarOverlays::tick() {
    // The primary overlay's tick brings the source up to date for the others.
    primary_->reposition_to_taskbar();
    for (const auto& [id, overlay] : others_) overlay->reposition_to_taskbar();
    if (!wake_ || !source_) return;
    if (source_->pending() || !retiring_.empty()) {
        tick_soon();
    } else {
        tick_timer_->stop();
        wake_->setEnabled(true);
    }
}

void TaskbarOverlays::rediscover() {
    if (!settings_.get(keys::overlay_enabled)) return;
    if (!source_) source_ = make_source_();
    source_->rediscover();
    match_taskbars();
    follow_source();
    for (TaskbarOverlay* overlay : all()) overlay->reposition_to_taskbar();
}

void TaskbarOverlays::follow_source() {
    StripProblem now = StripProblem::none;
    if (source_ && settings_.get(keys::overlay_enabled)) {
        if (!source_->taskbars().empty()) {
            no_taskbar_timer_->stop();
            no_taskbar_for_long_ = false;
        } else if (!no_taskbar_for_long_ && !no_taskbar_timer_->isActive()) {
            no_taskbar_timer_->start();
        }
        if (!source_->overlays_supported())
            now = StripProblem::no_layer_shell;
        else if (!source_->compositing())
            now = StripProblem::no_compositor;
        else if (no_taskbar_for_long_)
            now = StripProblem::no_taskbar;
    } else {
        no_taskbar_timer_->stop();
        no_taskbar_for_long_ = false;
    }
    if (now == problem_) return;
    problem_ = now;
    Q_EMIT problem_changed(problem_);
}

void TaskbarOverlays::match_taskbars() {
    const std::vector<TrackedTaskbar>& taskbars = source_->taskbars();
    std::vector<std::uintptr_t> gone;
    std::vector<std::uintptr_t> taken_over;
    for (const auto& [id, overlay] : others_) {
        const TrackedTaskbar* found = source_->find(id);
        if (!found)
            gone.push_back(id);
        else if (found == &taskbars.front())
            taken_over.push_back(id);
    }
    for (std::uintptr_t id : gone) remove_overlay(id);
    // The first taskbar is the primary overlay's, also when it was another's
    // (the primary one's taskbar went). That overlay stays until the next
    // tick, while the primary one moves over it and paints, so the strip
    // never blinks off.
    for (std::uintptr_t id : taken_over) {
        const auto it = others_.find(id);
        retiring_.push_back(std::move(it->second));
        others_.erase(it);
    }

    for (std::size_t i = 1; i < taskbars.size(); ++i) {
        const std::uintptr_t id = taskbars[i].taskbar.id;
        if (others_.count(id)) continue;
        auto overlay = std::make_unique<TaskbarOverlay>(settings_, std::make_unique<TrackedLayer>(*this, id));
        if (wake_) overlay->set_own_tick(false);
        overlay->apply_settings();
        if (settings_.get(keys::overlay_enabled)) overlay->show_overlay();
        others_.emplace(id, std::move(overlay));
    }
}

void TaskbarOverlays::remove_overlay(std::uintptr_t taskbar) {
    const auto it = others_.find(taskbar);
    if (it == others_.end()) return;
    forget(*it->second);
    others_.erase(it);
}

void TaskbarOverlays::retire_overlays() {
    for (const auto& overlay : retiring_) forget(*overlay);
    retiring_.clear();
}

void TaskbarOverlays::forget(TaskbarOverlay& overlay) {
    if (source_ && overlay.internalWinId()) source_->forget_window(overlay.internalWinId());
}

void TaskbarOverlays::follow_setting(const QString& key) {
    if (key != QLatin1String(keys::overlay_enabled.name) || settings_.get(keys::overlay_enabled)) return;
    // Switched off: the primary overlay has hidden itself; the others go,
    // and so does the tracker, until the overlay is switched on again.
    std::vector<std::uintptr_t> ids;
    for (const auto& [id, overlay] : others_) ids.push_back(id);
    for (std::uintptr_t id : ids) remove_overlay(id);
    retire_overlays();
    forget(*primary_);
    stop_listening();
    primary_->set_own_tick(true);
    source_.reset();
    follow_source();
}

void TaskbarOverlays::update_visualizer_data(const BarHeights& data) {
    for (TaskbarOverlay* overlay : all()) overlay->update_visualizer_data(data);
}

}  // namespace lumistrip
