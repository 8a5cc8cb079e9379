#pragma once

// The overlay: a borderless, click-through, always-on-top window kept over the
// taskbar, painting the picture layer, the visualizer bars and a glass edge.
// It follows its own settings as Settings announces their changes.

#include "config/settings.h"
#include "overlay/picture_layer.h"
#include "overlay/taskbar.h"
#include "visualizer/bar_heights.h"
#include "visualizer/bar_renderer.h"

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
    void force_position(const TaskbarRect& rect);

public Q_SLOTS:
    // The tracking tick: every 100 ms while the overlay is switched on, and
    // once inside show_overlay.
    void reposition_to_taskbar();
    // Takes the bar heights of one audio block.
    void update_visualizer_data(const lumistrip::BarHeights& data);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A GIF plays only while the window is shown.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A setting changed through Settings; only the overlay's own are followed.
    void follow_setting(const QString& key);
    void read_picture_settings(const Config& cfg);
    // Smooths the bar heights once and draws them in the chosen theme, over
    // `region` of the window.
    void paint_visualizer(QPainter& painter, const QRegion& region);
    void paint_glass_effect(QPainter& painter);

    Settings& settings_;
    std::unique_ptr<TaskbarLayer> layer_;
    PictureLayer* picture_;  // a child of the overlay
    BarRenderer bars_;
    QTimer* reposition_timer_ = nullptr;
    // A repaint for the bars is asked for and not yet painted.
    bool bars_pending_ = false;
};

}  // namespace lumistrip
