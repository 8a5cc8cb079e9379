#include "overlay/taskbar_overlay.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMovie>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace lumistrip {
namespace {

bool runs_on_window_system() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}

}  // namespace

TaskbarOverlay::TaskbarOverlay(Config& config, std::unique_ptr<TaskbarLayer> layer)
    : QWidget(nullptr),
      _cfg(&config),
      layer_(layer ? std::move(layer) : make_taskbar_layer(runs_on_window_system())) {
    visualizer_data.assign(static_cast<size_t>(configured_bar_count()), 0.0);
    prev_visualizer_data = visualizer_data;

    setAttribute(Qt::WA_TranslucentBackground);
    Qt::WindowFlags flags =
        Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowTransparentForInput;
    if (overlay_bypasses_window_manager()) flags |= Qt::X11BypassWindowManagerHint;
    setWindowFlags(flags);
    setFocusPolicy(Qt::NoFocus);

    set_opacity(_cfg->get_real("opacity", 0.8));

    reposition_timer = new QTimer(this);
    connect(reposition_timer, &QTimer::timeout, this, &TaskbarOverlay::reposition_to_taskbar);
    reposition_timer->start(100);

    hide();
    set_config(*_cfg);
}

TaskbarOverlay::TaskbarOverlay(Settings& settings, std::unique_ptr<TaskbarLayer> layer)
    : TaskbarOverlay(settings.config(), std::move(layer)) {
    connect(&settings, &Settings::changed, this, [this, &settings](const QString& key) {
        if (key == QLatin1String("opacity"))
            set_opacity(settings.get(keys::opacity));
        else if (key == QLatin1String("file_path"))
            apply_settings();
        else if (key == QLatin1String("overlay_enabled"))
            settings.get(keys::overlay_enabled) ? show_overlay() : hide_overlay();
        else
            set_config(*_cfg);
    });
}

TaskbarOverlay::~TaskbarOverlay() = default;

int TaskbarOverlay::configured_bar_count() const { return _cfg->get_int("viz_bars", 64, 0, MAX_VIZ_BARS); }

void TaskbarOverlay::set_config(Config& cfg) {
    _cfg = &cfg;
    display_mode = _cfg->get_text("display_mode", QStringLiteral("Stretch"));
    _blended_tile_cache.reset();
    _picture_layer_cache.reset();
    const auto bars = static_cast<size_t>(configured_bar_count());
    if (visualizer_data.size() != bars) {
        visualizer_data.assign(bars, 0.0);
        prev_visualizer_data.assign(bars, 0.0);
    }
    update();
}

void TaskbarOverlay::update_visualizer_data(const BarHeights& data) {
    visualizer_data = data;
    update();
}

void TaskbarOverlay::load_file(const QString& path) {
    _blended_tile_cache.reset();
    _picture_layer_cache.reset();
    if (movie) {
        disconnect(movie, &QMovie::frameChanged, this, nullptr);
        movie->stop();
        delete movie;
        movie = nullptr;
    }
    pixmap.reset();

    if (path.isEmpty() || !QFileInfo::exists(path)) {
        update();
        return;
    }
    if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) {
        movie = new QMovie(path, QByteArray(), this);
        if (movie->isValid()) {
            connect(movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
            movie->start();
        }
    } else {
        pixmap = QPixmap(path);
    }
    update();
}

void TaskbarOverlay::apply_settings() {
    set_opacity(_cfg->get_real("opacity", 0.8));
    set_config(*_cfg);
    load_file(_cfg->get_text("file_path", QString()));
}

void TaskbarOverlay::set_opacity(double value) { setWindowOpacity(value); }

void TaskbarOverlay::show_overlay() {
    show();
    reposition_to_taskbar();
    layer_->make_window_clickthrough(static_cast<std::uintptr_t>(winId()));
}

void TaskbarOverlay::hide_overlay() { hide(); }

void TaskbarOverlay::reposition_to_taskbar() {
    if (!_cfg->get_bool("overlay_enabled", true)) return;
    const auto rect = layer_->get_taskbar_rect();
    if (!rect) {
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

QPixmap TaskbarOverlay::current_source() const {
    if (movie && movie->isValid()) return movie->currentPixmap();
    return pixmap.value_or(QPixmap());
}

QPointF TaskbarOverlay::fit_offsets() const {
    return {std::clamp(_cfg->get_real("bg_x_offset", 50), 0.0, 100.0) / 100.0,
            std::clamp(_cfg->get_real("bg_y_offset", 50), 0.0, 100.0) / 100.0};
}

void TaskbarOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The picture layer is kept between repaints; the layers above it are
    // painted every time.
    if (const QImage* layer = picture_layer()) painter.drawImage(0, 0, *layer);

    if (_cfg->get_bool("viz_enabled", false)) paint_visualizer(painter);
    if (_cfg->get_bool("enable_glass_effect", false)) paint_glass_effect(painter);
}

const QImage* TaskbarOverlay::picture_layer() {
    const QPixmap source = current_source();
    if (source.isNull() || width() <= 0 || height() <= 0) return nullptr;

    const qreal ratio = devicePixelRatioF();
    const QPointF offsets = fit_offsets();
    const auto& c = _picture_layer_cache;
    if (c && c->source_key == source.cacheKey() && c->size == size() && c->pixel_ratio == ratio &&
        c->mode == display_mode && c->offsets == offsets)
        return &c->image;

    // Painted on transparent pixels, as the window's own paint starts, so the
    // blit later gives exactly what painting in place would.
    QImage image(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint_picture_layer(painter, source);
    painter.end();
    _picture_layer_cache = PictureLayer{source.cacheKey(), size(), ratio, display_mode, offsets, std::move(image)};
    return &_picture_layer_cache->image;
}

void TaskbarOverlay::paint_picture_layer(QPainter& painter, const QPixmap& source) {
    if (source.isNull()) return;
    if (display_mode == QLatin1String("Tile"))
        paint_tiled(painter, source);
    else if (display_mode == QLatin1String("Mirror"))
        paint_mirror_tiled(painter, source);
    else if (display_mode == QLatin1String("Seamless"))
        paint_seamless_tiled(painter, source);
    else
        paint_scaled(painter, source);  // Stretch, and Fit for every other text
}

void TaskbarOverlay::paint_scaled(QPainter& painter, const QPixmap& source) {
    const int W = width();
    const int H = height();
    if (display_mode == QLatin1String("Stretch")) {
        painter.drawPixmap(QRect(0, 0, W, H), source);
        return;
    }
    if (W <= 0 || H <= 0) return;
    const QPixmap scaled = source.scaled(W, H, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int dead_x = W - scaled.width();
    const int dead_y = H - scaled.height();
    // Fractions first, then the product, truncated: 100 * 0.29 gives 28.
    const QPointF f = fit_offsets();
    painter.drawPixmap(static_cast<int>(dead_x * f.x()), static_cast<int>(dead_y * f.y()), scaled);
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
