#pragma once

// The overlay: a borderless, click-through, always-on-top window kept over the
// taskbar, painting the picture layer, the visualizer bars and a glass edge.

#include "config/config.h"
#include "config/settings.h"
#include "overlay/taskbar.h"
#include "visualizer/bar_heights.h"

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QMovie;
class QPainter;
class QTimer;

namespace lumistrip {

class TaskbarOverlay : public QWidget {
    Q_OBJECT

public:
    // `layer` is the window-system side; by default the platform's own when
    // the application runs on a window system, and none otherwise.
    explicit TaskbarOverlay(Config& config, std::unique_ptr<TaskbarLayer> layer = nullptr);
    explicit TaskbarOverlay(Settings& settings, std::unique_ptr<TaskbarLayer> layer = nullptr);
    ~TaskbarOverlay() override;

    // The one way to tell the overlay that the configuration changed.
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

    // The picture layer painted afresh: the scaled or the tiled layouts.
    void paint_picture_layer(QPainter& painter, const QPixmap& source);
    void paint_scaled(QPainter& painter, const QPixmap& source);
    void paint_tiled(QPainter& painter, const QPixmap& source);
    void paint_mirror_tiled(QPainter& painter, const QPixmap& source);
    void paint_seamless_tiled(QPainter& painter, const QPixmap& source);
    void paint_glass_effect(QPainter& painter);
    // The feathered tile of `source` for Seamless, made once per source picture.
    QPixmap _get_blended_tile(const QPixmap& source);
    // Smooths the bar heights once and draws them in the chosen theme
    // (src/visualizer/visualizer_renderer.cpp).
    void paint_visualizer(QPainter& painter);

    // State that the settings, the tracking and the visualizer work on.
    Config* _cfg;
    QMovie* movie = nullptr;  // a child of the overlay while set
    std::optional<QPixmap> pixmap;
    QString display_mode = QStringLiteral("Stretch");
    static constexpr int BLEND_WIDTH = 40;

    struct BlendedTile {
        qint64 key;  // QPixmap::cacheKey of the source
        QPixmap tile;
    };
    std::optional<BlendedTile> _blended_tile_cache;

    // The composed picture layer and everything it was painted from. Repaints
    // that change none of these (the visualizer's, about 47 a second) blit it.
    struct PictureLayer {
        qint64 source_key;
        QSize size;
        qreal pixel_ratio;
        QString mode;
        QPointF offsets;
        QImage image;
    };
    std::optional<PictureLayer> _picture_layer_cache;
    BarHeights visualizer_data;
    BarHeights prev_visualizer_data;
    QTimer* reposition_timer = nullptr;

public Q_SLOTS:
    // The tracking tick: every 100 ms and once inside show_overlay.
    void reposition_to_taskbar();
    // Takes the bar heights of one audio block.
    void update_visualizer_data(const lumistrip::BarHeights& data);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int configured_bar_count() const;
    QPixmap current_source() const;
    // bg_x_offset and bg_y_offset as fractions in [0, 1].
    QPointF fit_offsets() const;
    // The picture layer of the current source, from the cache or painted now;
    // none when there is nothing to paint.
    const QImage* picture_layer();

    std::unique_ptr<TaskbarLayer> layer_;
};

}  // namespace lumistrip
