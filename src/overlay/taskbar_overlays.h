#pragma once

// One overlay per taskbar: the primary taskbar's overlay, which is always
// there, and one more for every other taskbar while it lives (a second
// monitor's taskbar, a panel on each monitor). All follow the same settings
// and draw the same visualizer heights.
//
// One tracker serves them all. The primary overlay's tick brings it up to
// date and then makes the other overlays match the taskbars found; each of
// the others reads on its own tick what that update found. Every overlay
// ticks on its own 100 ms timer, except where the tracker hears of every
// change through events (X11): then all of them are ticked together, at once
// when the events come and every 100 ms while the tracker has more to settle,
// and a quiet desktop wakes the program not once. While "Enable Overlay" is
// off, the tracker is let go: no tick asks for it, and its window-system
// events must not pile up unread.

#include "config/settings.h"
#include "overlay/taskbar.h"
#include "visualizer/bar_heights.h"

#include <QMetaType>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAbstractNativeEventFilter;
class QSocketNotifier;
class QTimer;

namespace lumistrip {

class TaskbarOverlay;

// Why no strip shows while the overlay is switched on, if there is a reason
// the user can act on.
enum class StripProblem {
    none,
    // A compositor runs, and no taskbar has been found for 3 s after the
    // overlay was switched on, or since the last one went.
    no_taskbar,
    // No compositing manager runs (X11): without one the strip would be
    // opaque over its taskbar, so every strip stays hidden until one starts.
    no_compositor,
    // A Wayland session whose compositor offers no layer shell (GNOME):
    // there is no way at all to lie over its panel.
    no_layer_shell,
};

class TaskbarOverlays : public QObject {
    Q_OBJECT

public:
    // Makes the source of taskbars when the overlays first need one.
    using SourceMaker = std::function<std::unique_ptr<TaskbarSource>()>;

    // `make_source` by default makes the platform's tracker on a window
    // system, and one that never finds a taskbar otherwise.
    explicit TaskbarOverlays(Settings& settings, SourceMaker make_source = nullptr);
    ~TaskbarOverlays() override;

    // The primary taskbar's overlay.
    TaskbarOverlay* primary() const { return primary_.get(); }
    // Every overlay, the primary one first, then by taskbar.
    std::vector<TaskbarOverlay*> all() const;
    // The overlay of the taskbar with that id (the primary one included), or null.
    TaskbarOverlay* overlay_of(std::uintptr_t taskbar) const;
    void hide_all();

    // The primary overlay's tick: the source brought up to date, the other
    // overlays made to match. Returns the source, or null while the overlay
    // is switched off.
    TaskbarSource* update_taskbars();
    // The source as of the last update, or null.
    TaskbarSource* source() const { return source_.get(); }

    // What keeps the strips from showing now; none also while switched off.
    StripProblem problem() const { return problem_; }
    Q_SIGNAL void problem_changed(lumistrip::StripProblem problem);

public Q_SLOTS:
    // Every taskbar looked for afresh at once, besides the tick: Explorer
    // has restarted (TaskbarCreated) or the displays changed.
    void rediscover();
    void update_visualizer_data(const lumistrip::BarHeights& data);

private:
    void follow_setting(const QString& key);
    // Overlays for every taskbar but the first, none for the ones gone.
    void match_taskbars();
    void remove_overlay(std::uintptr_t taskbar);
    // Lets go of the overlays whose taskbar the primary overlay took over.
    void retire_overlays();
    // The source stops keeping the overlay's window on top (it is going).
    void forget(TaskbarOverlay& overlay);
    // problem() from what the source found (or its absence), announced when it changed.
    void follow_source();
    // Where the new source tells of changes through events, the overlays
    // are ticked on them from now on rather than on their own timers.
    void listen_to_source();
    // Every overlay ticked, the primary one first; then a rest until the
    // source hears of something, unless it has more to settle.
    void tick();
    // Ticks every 100 ms until the source is settled.
    void tick_soon();
    void stop_listening();

    Settings& settings_;
    SourceMaker make_source_;
    std::unique_ptr<TaskbarSource> source_;
    std::unique_ptr<TaskbarOverlay> primary_;
    std::map<std::uintptr_t, std::unique_ptr<TaskbarOverlay>> others_;
    std::vector<std::unique_ptr<TaskbarOverlay>> retiring_;
    std::unique_ptr<QAbstractNativeEventFilter> rediscovery_filter_;
    // Readable when the source has events to read; null where the overlays
    // tick on their own timers.
    QSocketNotifier* wake_ = nullptr;
    // Runs while the source has more to settle.
    QTimer* tick_timer_ = nullptr;
    // Runs while no taskbar is found; when it runs out, that is a problem.
    QTimer* no_taskbar_timer_ = nullptr;
    bool no_taskbar_for_long_ = false;
    StripProblem problem_ = StripProblem::none;
};

}  // namespace lumistrip

Q_DECLARE_METATYPE(lumistrip::StripProblem)
