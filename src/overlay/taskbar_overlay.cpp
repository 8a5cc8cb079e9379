#include "overlay/taskbar_overlay.h"

#include "overlay/panel_edge.h"
#include "overlay/picture_surface.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <cstring>
#include <vector>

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

    // Every frame of a running GIF is a new picture to show, or the part of one that changed.
    connect(picture_, &PictureLayer::frame_changed, this, &TaskbarOverlay::show_next_frame);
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
    bar_style_ = read_bar_style(cfg);
    bars_.set_bar_count(static_cast<std::size_t>(read(cfg, keys::viz_bars)));
    repaint_later();
}

void TaskbarOverlay::follow_setting(const QString& key) {
    if (is(key, keys::opacity)) {
        set_opacity(settings_.get(keys::opacity));
    } else if (is(key, keys::file_path)) {
        load_file(settings_.get(keys::file_path));
    } else if (is(key, keys::display_mode) || is(key, keys::bg_x_offset) || is(key, keys::bg_y_offset)) {
        read_picture_settings(settings_.config());
        repaint_later();
    } else if (is(key, keys::viz_bars)) {
        bars_.set_bar_count(static_cast<std::size_t>(settings_.get(keys::viz_bars)));
        repaint_later();
    } else if (is(key, keys::overlay_enabled)) {
        // Switched off, nothing is tracked: the program sleeps until it is on again.
        if (settings_.get(keys::overlay_enabled)) {
            if (own_tick_) reposition_timer_->start(100);
            show_overlay();
        } else {
            if (tick_rests_while_switched_off()) reposition_timer_->stop();
            hide_overlay();
        }
    } else if (is(key, keys::viz_color) || is(key, keys::viz_opacity) || is(key, keys::viz_theme) ||
               is(key, keys::viz_position) || is(key, keys::viz_width) || is(key, keys::viz_height)) {
        // The bars' look is kept between paints: read again only here.
        bar_style_ = read_bar_style(settings_.config());
        repaint_later();
    } else if (is(key, keys::viz_enabled) || is(key, keys::enable_glass_effect)) {
        // Read at every paint; nothing kept depends on them.
        repaint_later();
    }
}

void TaskbarOverlay::update_visualizer_data(const BarHeights& data) {
    bars_.set_heights(data);
    // Hidden or without bars, nothing is painted, and nothing smoothed.
    if (!showing() || !settings_.get(keys::viz_enabled)) return;
    const QSize area = strip();
    const QRegion changes = bars_.next_changes(area, bar_style_);
    if (changes.isEmpty() && !bars_pending_) {
        // The same pixels again (silence among them): the smoothing of the
        // repaint, without the repaint.
        bars_.step();
        return;
    }
    // Only what moves; a repaint already asked for grows by it. The paint
    // takes these changes from the renderer as they are, worked out once.
    bars_pending_ = true;
    repaint_later(strip_region_to_window(changes, area, edge_));
}

void TaskbarOverlay::show_next_frame() {
    const QSize area = strip();
    // The ratio the next paint lays the picture out at: the surface's scale,
    // or the window's on its screen.
    const qreal ratio = uses_surface_ ? (surface_ ? surface_->scale() : 1) : devicePixelRatioF();
    const QRegion damage = picture_->frame_damage(area, ratio);
    // Nothing at all for a frame like the one before it.
    if (!damage.isEmpty()) repaint_later(strip_region_to_window(damage, area, edge_));
}

void TaskbarOverlay::load_file(const QString& path) {
    picture_->load_file(path);
    repaint_later();
}

void TaskbarOverlay::apply_settings() {
    set_opacity(settings_.get(keys::opacity));
    set_config(settings_.config());
    load_file(settings_.get(keys::file_path));
}

void TaskbarOverlay::set_opacity(double value) {
    const bool changed = value != opacity_;
    opacity_ = value;
    setWindowOpacity(value);
    // A surface has no opacity of its own: it is in every pixel.
    if (uses_surface_ && changed) repaint_later();
}

void TaskbarOverlay::show_overlay() {
    // Shown by the tick once its taskbar is found: on Wayland the window
    // must not come up before the tick says a surface shows it instead.
    reposition_to_taskbar();
    if (!uses_surface_) layer_->make_window_clickthrough(static_cast<std::uintptr_t>(winId()));
}

void TaskbarOverlay::hide_overlay() { set_shown(false); }

bool TaskbarOverlay::showing() const { return uses_surface_ ? surface_shown_ : isVisible(); }

void TaskbarOverlay::set_shown(bool shown) {
    if (!uses_surface_) {
        setVisible(shown);
        return;
    }
    if (shown == surface_shown_) return;
    surface_shown_ = shown;
    picture_->set_running(shown);
    if (shown) {
        repaint_later();
    } else if (surface_ && surface_->is_configured() && !surface_image_.isNull()) {
        // Nothing left on screen until shown again.
        surface_image_.fill(Qt::transparent);
        surface_busy_ = surface_->show(surface_image_);
    }
}

void TaskbarOverlay::use_surface(PictureSurface* surface) {
    if (surface == surface_) return;
    if (surface_) disconnect(surface_, nullptr, this, nullptr);
    surface_ = surface;
    surface_busy_ = false;
    surface_image_ = QImage();
    if (!surface) return;
    if (!uses_surface_) {
        uses_surface_ = true;
        const bool was_shown = isVisible();
        hide();
        surface_shown_ = false;
        set_shown(was_shown);
    }
    connect(surface, &PictureSurface::configured, this, [this] {
        surface_busy_ = false;
        repaint_later();
    });
    connect(surface, &PictureSurface::shown, this, [this] {
        surface_busy_ = false;
        if (!surface_damage_.isEmpty()) paint_surface();
    });
    connect(surface, &PictureSurface::closed, this, [this] { surface_busy_ = false; });
    repaint_later();
}

QSize TaskbarOverlay::window_size() const {
    if (uses_surface_) return surface_ ? surface_->size() : QSize();
    return size();
}

void TaskbarOverlay::repaint_later(const QRegion& region) {
    if (!uses_surface_) {
        update(region);
        return;
    }
    surface_damage_ += region;
    if (surface_paint_posted_ || surface_busy_) return;
    surface_paint_posted_ = true;
    // One picture for every change made before the event loop turns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            surface_paint_posted_ = false;
            paint_surface();
        },
        Qt::QueuedConnection);
}

void TaskbarOverlay::repaint_later() {
    if (!uses_surface_) {
        update();
        return;
    }
    repaint_later(QRect(QPoint(), window_size()));
}

void TaskbarOverlay::paint_surface() {
    if (!surface_ || !surface_shown_ || surface_busy_ || !surface_->is_configured()) return;
    const QSize window = surface_->size();
    const int scale = surface_->scale();
    const QSize pixels = surface_->buffer_size();
    if (window.isEmpty()) return;
    if (surface_image_.size() != pixels) {
        surface_image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        surface_damage_ = QRect(QPoint(), window);
    }
    const QRegion region = surface_damage_ & QRect(QPoint(), window);
    surface_damage_ = QRegion();
    if (region.isEmpty()) return;
    bars_pending_ = false;

    // The scale is whole: every logical pixel is scale x scale device pixels.
    QRegion device;
    for (const QRect& r : region) device += QRect(r.topLeft() * scale, r.size() * scale);
    for (const QRect& d : device)
        for (int y = d.top(); y <= d.bottom(); ++y)
            std::memset(reinterpret_cast<quint32*>(surface_image_.scanLine(y)) + d.left(), 0,
                        static_cast<std::size_t>(d.width()) * 4);
    surface_image_.setDevicePixelRatio(scale);
    {
        QPainter painter(&surface_image_);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRegion(region);
        paint_window(painter, region, window, scale);
    }
    // What a window's opacity does in the compositor, done here: every
    // premultiplied channel scaled.
    if (opacity_ < 1.0) {
        const quint32 a = static_cast<quint32>(qBound(0.0, opacity_, 1.0) * 256.0 + 0.5);
        for (const QRect& d : device) {
            for (int y = d.top(); y <= d.bottom(); ++y) {
                auto* p = reinterpret_cast<quint32*>(surface_image_.scanLine(y)) + d.left();
                for (int x = 0; x < d.width(); ++x) {
                    const quint32 v = p[x];
                    p[x] = (((v & 0x00ff00ffu) * a >> 8) & 0x00ff00ffu) | ((((v >> 8) & 0x00ff00ffu) * a) & 0xff00ff00u);
                }
            }
        }
    }
    surface_busy_ = surface_->show(surface_image_, device);
}

void TaskbarOverlay::reposition_to_taskbar() {
    if (!settings_.get(keys::overlay_enabled)) return;
    const auto rect = layer_->get_taskbar_rect();
    use_surface(layer_->picture_surface());
    // Gone with the taskbar, and out of the way of a fullscreen window (a
    // video, a game) as the taskbar itself is; back at the first tick after.
    if (!rect || layer_->fullscreen_over_taskbar()) {
        set_shown(false);
        return;
    }
    // Laid out along its edge before the window is shown or resized there.
    set_edge(layer_->taskbar_edge());
    if (!showing()) set_shown(true);
    // A surface lies where the window system placed it.
    if (!uses_surface_) force_position(*rect);
}

void TaskbarOverlay::force_position(const TaskbarRect& rect) {
    if (rect.right - rect.left > 0 && rect.bottom - rect.top > 0)
        layer_->place_window(static_cast<std::uintptr_t>(winId()), rect);
}

void TaskbarOverlay::set_own_tick(bool on) {
    own_tick_ = on;
    if (!on)
        reposition_timer_->stop();
    else if (!reposition_timer_->isActive() &&
             (settings_.get(keys::overlay_enabled) || !tick_rests_while_switched_off()))
        reposition_timer_->start(100);
}

void TaskbarOverlay::set_edge(TaskbarEdge edge) {
    if (edge == edge_) return;
    edge_ = edge;
    picture_->set_upside_down(edge == TaskbarEdge::top);
    if (edge == TaskbarEdge::bottom) {
        strip_image_ = QImage();
        turned_image_ = QImage();
    }
    repaint_later();
}

QSize TaskbarOverlay::strip() const { return strip_size(window_size(), edge_); }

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
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The ratio this paint reaches the device with: the window's on screen,
    // 1 when rendered into an image of plain pixels.
    const qreal device_ratio = painter.deviceTransform().m11();
    const qreal ratio = device_ratio > 0 ? device_ratio : 1.0;
    paint_window(painter, event->region(), size(), ratio);
}

void TaskbarOverlay::paint_window(QPainter& painter, const QRegion& region, QSize window, qreal ratio) {
    if (edge_ == TaskbarEdge::bottom)
        paint_layers(painter, region, window, ratio);
    else
        paint_turned(painter, region, window, ratio);
}

void TaskbarOverlay::paint_layers(QPainter& painter, const QRegion& region, QSize area, qreal ratio) {
    // The picture layer is kept between repaints; the layers above it are
    // painted every time. Only the repainted rectangles are blitted.
    if (const QImage* layer = picture_->image(area, ratio)) {
        if (layer->devicePixelRatio() == 1.0) {
            for (const QRect& r : region) painter.drawImage(r.topLeft(), *layer, r);
        } else {
            // A logical rectangle need not be whole device pixels: one blit
            // of all, clipped to the region.
            painter.drawImage(0, 0, *layer);
        }
    }

    if (settings_.get(keys::viz_enabled)) paint_visualizer(painter, region, area);
    if (settings_.get(keys::enable_glass_effect)) paint_glass_effect(painter, area.width());
}

void TaskbarOverlay::paint_turned(QPainter& painter, const QRegion& region, QSize window, qreal ratio) {
    const QSize area = strip_size(window, edge_);
    const QSize pixels = PictureLayer::device_size(area, ratio);
    if (strip_image_.size() != pixels || turned_image_.size() != strip_size(pixels, edge_)) {
        strip_image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        turned_image_ = QImage(strip_size(pixels, edge_), QImage::Format_ARGB32_Premultiplied);
    }
    if (strip_image_.isNull()) return;
    strip_image_.setDevicePixelRatio(ratio);

    // The device pixels of the strip this repaint shows, whole ones around
    // every logical rectangle; cleared, as the window's own are before a paint.
    const QRegion strip_region = window_region_to_strip(region, window, edge_);
    std::vector<QRect> shown;
    for (const QRect& r : strip_region) {
        const QRect d =
            QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toAlignedRect() &
            strip_image_.rect();
        if (d.isEmpty()) continue;
        shown.push_back(d);
        for (int y = d.top(); y <= d.bottom(); ++y)
            std::memset(reinterpret_cast<quint32*>(strip_image_.scanLine(y)) + d.left(), 0,
                        static_cast<std::size_t>(d.width()) * 4);
    }
    {
        QPainter strip_painter(&strip_image_);
        strip_painter.setRenderHint(QPainter::Antialiasing);
        strip_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Nothing outside the region is shown: at whole pixels, left unpainted.
        if (ratio == 1.0) strip_painter.setClipRect(strip_region.boundingRect());
        paint_layers(strip_painter, strip_region, area, ratio);
    }
    // Turned pixel for pixel (no filtering: a turn by quarters moves whole
    // pixels), then blitted as the picture layer is on a bottom panel.
    for (const QRect& d : shown) turn_pixels(strip_image_, d, turned_image_, edge_);
    turned_image_.setDevicePixelRatio(ratio);
    if (ratio == 1.0) {
        for (const QRect& r : region) painter.drawImage(r.topLeft(), turned_image_, r);
    } else {
        painter.drawImage(0, 0, turned_image_);
    }
}

void TaskbarOverlay::paint_visualizer(QPainter& painter, const QRegion& region, QSize area) {
    const BarStyle& style = bar_style_;
    const QRegion changes = bars_.next_changes(area, style);
    bars_.paint(painter, QSizeF(area), style, region.boundingRect());
    // Bars that moved outside this repaint (an expose of part of the window)
    // show old pixels there: the next repaint takes all of them.
    if (!changes.subtracted(region).isEmpty())
        repaint_later(strip_rect_to_window(changes.boundingRect(), area, edge_));
}

void TaskbarOverlay::paint_glass_effect(QPainter& painter, int width) {
    const int W = width;
    painter.fillRect(QRect(0, 0, W, 1), QColor(0, 0, 0, 50));
    QLinearGradient highlight(QPointF(0, 1), QPointF(0, 4));
    highlight.setColorAt(0.0, QColor(255, 255, 255, 80));
    highlight.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(QRect(0, 1, W, 4), highlight);
}

}  // namespace lumistrip
