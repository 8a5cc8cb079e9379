#include "overlay/taskbar_overlay.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace lumistrip {
namespace {

bool runs_on_window_system() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}

template <typename Key>
bool is(const QString& name, const Key& k) {
    return name == QLatin1String(k.name);
}

}  // namespace

TaskbarOverlay::TaskbarOverlay(Settings& settings, std::unique_ptr<TaskbarLayer> layer)
    : QWidget(nullptr),
      settings_(settings),
      layer_(layer ? std::move(layer) : make_taskbar_layer(runs_on_window_system())),
      picture_(new PictureLayer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    Qt::WindowFlags flags =
        Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput;
    if (overlay_bypasses_window_manager()) flags |= Qt::X11BypassWindowManagerHint;
    setWindowFlags(flags);
    setFocusPolicy(Qt::NoFocus);
    // Marked while its native window is new and not yet shown.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        mark_overlay_window(static_cast<std::uintptr_t>(winId()));

    set_opacity(settings_.get(keys::opacity));

    reposition_timer_ = new QTimer(this);
    reposition_timer_->setObjectName(QStringLiteral("reposition_timer"));
    connect(reposition_timer_, &QTimer::timeout, this, &TaskbarOverlay::reposition_to_taskbar);
    // It ticks while the overlay is switched on, and where the tick does not
    // rest, while it is off too (follow_setting).
    if (settings_.get(keys::overlay_enabled) || !tick_rests_while_switched_off()) reposition_timer_->start(100);

    // Every frame of a running GIF is a new picture to show.
    connect(picture_, &PictureLayer::frame_changed, this, qOverload<>(&QWidget::update));
    connect(&settings_, &Settings::changed, this, &TaskbarOverlay::follow_setting);

    hide();
    picture_->set_running(false);
    set_config(settings_.config());
}

TaskbarOverlay::~TaskbarOverlay() = default;

void TaskbarOverlay::read_picture_settings(const Config& cfg) {
    picture_->set_mode(read(cfg, keys::display_mode));
    picture_->set_fit_offsets(read(cfg, keys::bg_x_offset), read(cfg, keys::bg_y_offset));
}

void TaskbarOverlay::set_config(Config& cfg) {
    read_picture_settings(cfg);
    bars_.set_bar_count(static_cast<std::size_t>(read(cfg, keys::viz_bars)));
    update();
}

void TaskbarOverlay::follow_setting(const QString& key) {
    if (is(key, keys::opacity)) {
        set_opacity(settings_.get(keys::opacity));
    } else if (is(key, keys::file_path)) {
        load_file(settings_.get(keys::file_path));
    } else if (is(key, keys::display_mode) || is(key, keys::bg_x_offset) || is(key, keys::bg_y_offset)) {
        read_picture_settings(settings_.config());
        update();
    } else if (is(key, keys::viz_bars)) {
        bars_.set_bar_count(static_cast<std::size_t>(settings_.get(keys::viz_bars)));
        update();
    } else if (is(key, keys::overlay_enabled)) {
        // Switched off, nothing is tracked: the program sleeps until it is on again.
        if (settings_.get(keys::overlay_enabled)) {
            reposition_timer_->start(100);
            show_overlay();
        } else {
            if (tick_rests_while_switched_off()) reposition_timer_->stop();
            hide_overlay();
        }
    } else if (is(key, keys::viz_enabled) || is(key, keys::enable_glass_effect) || is(key, keys::viz_color) ||
               is(key, keys::viz_opacity) || is(key, keys::viz_theme) || is(key, keys::viz_position) ||
               is(key, keys::viz_width) || is(key, keys::viz_height)) {
        // Read at every paint; nothing kept depends on them.
        update();
    }
}

void TaskbarOverlay::update_visualizer_data(const BarHeights& data) {
    bars_.set_heights(data);
    // Hidden or without bars, nothing is painted, and nothing smoothed.
    if (!isVisible() || !settings_.get(keys::viz_enabled)) return;
    const QRegion changes = bars_.next_changes(size(), read_bar_style(settings_.config()));
    if (changes.isEmpty() && !bars_pending_) {
        // The same pixels again (silence among them): the smoothing of the
        // repaint, without the repaint.
        bars_.step();
        return;
    }
    // Only what moves; a repaint already asked for grows by it.
    bars_pending_ = true;
    update(changes);
}

void TaskbarOverlay::load_file(const QString& path) {
    picture_->load_file(path);
    update();
}

void TaskbarOverlay::apply_settings() {
    set_opacity(settings_.get(keys::opacity));
    set_config(settings_.config());
    load_file(settings_.get(keys::file_path));
}

void TaskbarOverlay::set_opacity(double value) { setWindowOpacity(value); }

void TaskbarOverlay::show_overlay() {
    show();
    reposition_to_taskbar();
    layer_->make_window_clickthrough(static_cast<std::uintptr_t>(winId()));
}

void TaskbarOverlay::hide_overlay() { hide(); }

void TaskbarOverlay::reposition_to_taskbar() {
    if (!settings_.get(keys::overlay_enabled)) return;
    const auto rect = layer_->get_taskbar_rect();
    // Gone with the taskbar, and out of the way of a fullscreen window (a
    // video, a game) as the taskbar itself is; back at the first tick after.
    if (!rect || layer_->fullscreen_over_taskbar()) {
        hide();
        return;
    }
    if (!isVisible()) show();
    force_position(*rect);
}

void TaskbarOverlay::force_position(const TaskbarRect& rect) {
    if (rect.right - rect.left > 0 && rect.bottom - rect.top > 0)
        layer_->place_window(static_cast<std::uintptr_t>(winId()), rect);
}

void TaskbarOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The held frame is painted with the window; the next one follows on time.
    picture_->set_running(true);
}

void TaskbarOverlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    picture_->set_running(false);
}

void TaskbarOverlay::paintEvent(QPaintEvent* event) {
    bars_pending_ = false;
    const QRegion& region = event->region();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The picture layer is kept between repaints; the layers above it are
    // painted every time. Only the repainted rectangles are blitted. Its
    // ratio is the one this paint reaches the device with: the window's on
    // screen, 1 when rendered into an image of plain pixels.
    const qreal ratio = painter.deviceTransform().m11();
    if (const QImage* layer = picture_->image(size(), ratio > 0 ? ratio : 1.0)) {
        if (layer->devicePixelRatio() == 1.0) {
            for (const QRect& r : region) painter.drawImage(r.topLeft(), *layer, r);
        } else {
            // A logical rectangle need not be whole device pixels: one blit
            // of all, clipped to the region.
            painter.drawImage(0, 0, *layer);
        }
    }

    if (settings_.get(keys::viz_enabled)) paint_visualizer(painter, region);
    if (settings_.get(keys::enable_glass_effect)) paint_glass_effect(painter);
}

void TaskbarOverlay::paint_visualizer(QPainter& painter, const QRegion& region) {
    const BarStyle style = read_bar_style(settings_.config());
    const QRegion changes = bars_.next_changes(size(), style);
    bars_.paint(painter, QSizeF(width(), height()), style, region.boundingRect());
    // Bars that moved outside this repaint (an expose of part of the window)
    // show old pixels there: the next repaint takes all of them.
    if (!changes.subtracted(region).isEmpty()) update(changes.boundingRect());
}

void TaskbarOverlay::paint_glass_effect(QPainter& painter) {
    const int W = width();
    painter.fillRect(QRect(0, 0, W, 1), QColor(0, 0, 0, 50));
    QLinearGradient highlight(QPointF(0, 1), QPointF(0, 4));
    highlight.setColorAt(0.0, QColor(255, 255, 255, 80));
    highlight.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(QRect(0, 1, W, 4), highlight);
}

}  // namespace lumistrip
