#pragma once

// The overlay: a borderless, click-through, always-on-top window kept over the
// taskbar, painting the picture layer, the visualizer bars and a glass edge.
// It follows its own settings as Settings announces their changes, and lays
// itself out along its taskbar's edge (overlay/panel_edge.h).
//
// Where the window system takes pictures instead (its taskbar layer offers a
// PictureSurface: Wayland), the window itself never shows: the overlay paints
// the same layers into an image, opacity included, and hands the surface
// what changed, at most one picture per frame the surface shows.

#include "config/settings.h"
#include "overlay/picture_layer.h"
#include "overlay/picture_surface.h"
#include "overlay/taskbar.h"
#include "visualizer/bar_heights.h"
#include "visualizer/bar_renderer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QPainter;
class QTimer;

namespace lumistrip {

class TaskbarOverlay : public QWidget {
    Q_OBJECT

public:
    // `layer` is the window-system side; by default the platform's own when
    // the application runs on a window system, and none otherwise.
    explicit TaskbarOverlay(Settings& settings, std::unique_ptr<TaskbarLayer> layer = nullptr);
    ~TaskbarOverlay() override;

    // Reads again what the overlay keeps of the configuration: the picture's
    // mode and Fit offsets and the number of bars. `cfg` is the Config behind
    // the overlay's Settings. Nothing kept is painted again for values that
    // did not change.
    void set_config(Config& cfg);
    // Makes `path` the picture source: a GIF animation for names ending in
    // .gif (any case), a still picture otherwise, nothing when it is empty or missing.
    void load_file(const QString& path);
    // Opacity, configuration and picture file, in that order.
    void apply_settings();
    void set_opacity(double value);
    void show_overlay();
    void hide_overlay();
    // Shown over its taskbar now: the window, or the picture surface.
    bool showing() const;
    // The surface it shows through, or null while it shows its window.
    PictureSurface* surface() const { return surface_; }
    void force_position(const TaskbarRect& rect);
    // The edge of the screen the taskbar lies along; the tracking tick takes
    // it from the taskbar layer. Bottom until told otherwise.
    void set_edge(TaskbarEdge edge);
    TaskbarEdge edge() const { return edge_; }
    // Whether the overlay's own 100 ms timer ticks it (the default). Off
    // while its owner ticks it instead, when the window system has news.
    void set_own_tick(bool on);

public Q_SLOTS:
    // The tracking tick: every 100 ms while the overlay is switched on (or
    // whenever its owner says, see set_own_tick), and once inside show_overlay.
    void reposition_to_taskbar();
    // Takes the bar heights of one audio block.
    void update_visualizer_data(const lumistrip::BarHeights& data);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A GIF plays only while the window is shown.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Repaints `region` of the window (or the surface) soon; all of it without one.
    void repaint_later(const QRegion& region);
    void repaint_later();
    // The running picture moved on to its next frame: repaints what changed.
    void show_next_frame();
    void set_shown(bool shown);
    // Shows through `surface` from now on (null: none now). Once an overlay
    // has had a surface its window never shows.
    void use_surface(PictureSurface* surface);
    // The window's size, or the surface's.
    QSize window_size() const;
    // Paints what changed into the surface's picture and hands it over.
    void paint_surface();
    // Layers over `region` of a window of `window` size (bottom panel or turned).
    void paint_window(QPainter& painter, const QRegion& region, QSize window, qreal ratio);
    // A setting changed through Settings; only the overlay's own are followed.
    void follow_setting(const QString& key);
    void read_picture_settings(const Config& cfg);
    // The area the layers are laid out in: the window's, or for a side
    // panel its width and height swapped.
    QSize strip() const;
    // Picture, bars and glass edge over `region` of an area of `area` (the
    // window's, or the strip's) painted by `painter` at `ratio`.
    void paint_layers(QPainter& painter, const QRegion& region, QSize area, qreal ratio);
    // The layers painted into the strip and turned onto the window.
    void paint_turned(QPainter& painter, const QRegion& region, QSize window, qreal ratio);
    // Smooths the bar heights once and draws them in the chosen theme, over
    // `region` of an area of `area`.
    void paint_visualizer(QPainter& painter, const QRegion& region, QSize area);
    void paint_glass_effect(QPainter& painter, int width);

    Settings& settings_;
    std::unique_ptr<TaskbarLayer> layer_;
    PictureLayer* picture_;  // a child of the overlay
    BarRenderer bars_;
    // The bars' look, read at set_config and again when one of its settings
    // changes, not at every paint.
    BarStyle bar_style_{};
    QTimer* reposition_timer_ = nullptr;
    bool own_tick_ = true;
    // A repaint for the bars is asked for and not yet painted.
    bool bars_pending_ = false;
    TaskbarEdge edge_ = TaskbarEdge::bottom;
    // Off a bottom panel: the strip in device pixels, and the same turned
    // onto the window. Kept only to spare an allocation per repaint: each
    // repaint paints and copies again all it shows.
    QImage strip_image_;
    QImage turned_image_;

    double opacity_ = 1.0;
    // Showing through a surface: which, whether shown, the picture kept
    // between paints, what changed since (window coordinates), and whether
    // the last picture is still on its way to the screen.
    QPointer<PictureSurface> surface_;
    bool uses_surface_ = false;
    bool surface_shown_ = false;
    QImage surface_image_;
    QRegion surface_damage_;
    bool surface_busy_ = false;
    bool surface_paint_posted_ = false;
};

}  // namespace lumistrip
