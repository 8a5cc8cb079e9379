#include "visualizer/bar_renderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace lumistrip {
namespace {

constexpr double KEEP = 0.7;  // of the drawn height, per repaint
constexpr double TAKE = 0.3;  // of the received height
constexpr double FLOOR = 1.0;  // pixels: every bar shows, also in silence
constexpr double STEP_CELLS = 10.0;  // per full height
constexpr double STEP_GAP = 2.0;     // pixels above each cell
constexpr int GRADIENT_HUE_SHIFT = 40;
// A small height on a tall area would ask for many cells per bar and stall
// the GUI thread; no taskbar has room for more.
constexpr double MAX_STEP_CELLS = 1000.0;

// Where the bars of one paint go: slot i starts at x(i) and is `slot` wide;
// its bar rises h(i) from the bottom at `bottom`.
struct Band {
    const BarHeights& drawn;
    double bottom;
    double start_x;
    double slot;
    double full;  // the height of a bar at 1

    std::size_t count() const { return drawn.size(); }
    double x(std::size_t i) const { return start_x + static_cast<double>(i) * slot; }
    double h(std::size_t i) const { return std::max(FLOOR, drawn[i] * full); }
    QRectF bar(std::size_t i) const { return QRectF(x(i), bottom - h(i), slot, h(i)); }
};

void paint_default(QPainter& painter, const Band& band, const BarStyle& style) {
    painter.setBrush(style.color);
    for (std::size_t i = 0; i < band.count(); ++i) painter.drawRect(band.bar(i));
}

void paint_gradient(QPainter& painter, const Band& band, const BarStyle& style) {
    // setHsv leaves the alpha at 255: the tops are fully opaque whatever the
    // opacity. An achromatic colour reads hue -1 and gets hue 39.
    QColor top = style.color;
    top.setHsv((top.hue() + GRADIENT_HUE_SHIFT) % 360, top.saturation(), top.value());
    for (std::size_t i = 0; i < band.count(); ++i) {
        const double x = band.x(i);
        const double h = band.h(i);
        QLinearGradient gradient(QPointF(x, band.bottom), QPointF(x, band.bottom - h));
        gradient.setColorAt(0.0, style.color);
        gradient.setColorAt(1.0, top);
        painter.setBrush(gradient);
        painter.drawRect(QRectF(x, band.bottom - h, band.slot, h));
    }
}

void paint_step(QPainter& painter, const Band& band, const BarStyle& style) {
    painter.setBrush(style.color);
    const double step = band.full / STEP_CELLS;
    // A height of 0 has no cells to count.
    if (!(step > 0.0) || !std::isfinite(step)) return;
    for (std::size_t i = 0; i < band.count(); ++i) {
        const double cells = std::min(std::trunc(band.h(i) / step), MAX_STEP_CELLS);
        for (int j = 0; j < cells; ++j)
            painter.drawRect(QRectF(band.x(i), band.bottom - (j + 1) * step, band.slot, step - STEP_GAP));
    }
}

void paint_dots(QPainter& painter, const Band& band, const BarStyle& style) {
    painter.setBrush(style.color);
    for (std::size_t i = 0; i < band.count(); ++i) {
        const double d = std::min(band.slot, band.h(i));
        painter.drawEllipse(QRectF(band.x(i), band.bottom - d, band.slot, d));
    }
}

void paint_wave(QPainter& painter, const Band& band, const BarStyle& style) {
    painter.setBrush(style.color);
    const double H = band.bottom;
    QPainterPath path;
    path.moveTo(band.start_x, H);
    QPointF last(band.x(0) + band.slot / 2, H - band.h(0));
    path.lineTo(last);
    for (std::size_t i = 1; i < band.count(); ++i) {
        const QPointF next(band.x(i) + band.slot / 2, H - band.h(i));
        const double mid = (last.x() + next.x()) / 2;
        path.cubicTo(QPointF(mid, last.y()), QPointF(mid, next.y()), next);
        last = next;
    }
    path.lineTo(last.x(), H);
    path.lineTo(band.start_x, H);
    painter.drawPath(path);
}

void paint_mirror(QPainter& painter, const Band& band, const BarStyle& style) {
    painter.setBrush(style.color);
    for (std::size_t i = 0; i < band.count(); ++i) {
        const double h = band.h(i);
        painter.drawRect(QRectF(band.x(i), band.bottom / 2 - h / 2, band.slot, h));
    }
}

void paint_rgb_cycle(QPainter& painter, const Band& band, const BarStyle& style) {
    const std::size_t N = band.count();
    for (std::size_t i = 0; i < N; ++i) {
        QColor hue = QColor::fromHsv(static_cast<int>(i * 360 / N % 360), 255, 255);
        hue.setAlphaF(style.opacity);
        painter.setBrush(hue);
        painter.drawRect(band.bar(i));
    }
}

using ThemePainter = void (*)(QPainter&, const Band&, const BarStyle&);

// In the order of VizTheme.
constexpr ThemePainter THEMES[] = {paint_default, paint_gradient, paint_step,     paint_dots,
                                   paint_wave,    paint_mirror,   paint_rgb_cycle};
static_assert(std::size(THEMES) == VIZ_THEME_NAMES.size(), "one painter per theme");

}  // namespace

BarStyle read_bar_style(const Config& cfg) {
    BarStyle style;
    style.opacity = read(cfg, keys::viz_opacity);
    style.color = read(cfg, keys::viz_color);
    style.color.setAlphaF(style.opacity);
    style.theme = read(cfg, keys::viz_theme);
    style.position = read(cfg, keys::viz_position) / 100.0;
    style.width = read(cfg, keys::viz_width) / 100.0;
    style.height = read(cfg, keys::viz_height) / 100.0;
    return style;
}

void BarRenderer::set_bar_count(std::size_t count) {
    if (visualizer_data.size() != count) reset(BarHeights(count, 0.0));
}

void BarRenderer::set_heights(const BarHeights& heights) { visualizer_data = heights; }

void BarRenderer::reset(const BarHeights& heights) {
    visualizer_data = heights;
    prev_visualizer_data = heights;
}

void BarRenderer::paint(QPainter& painter, QSizeF area, const BarStyle& style) {
    const double W = area.width();
    const double H = area.height();
    const double total = W * style.width;
    const double start_x = (W - total) * style.position;

    // Once per repaint, not per received block. Should the two ever differ in
    // length, only the bars both have are smoothed.
    BarHeights& prev = prev_visualizer_data;
    const std::size_t smoothed = std::min(prev.size(), visualizer_data.size());
    for (std::size_t i = 0; i < smoothed; ++i) prev[i] = prev[i] * KEEP + visualizer_data[i] * TAKE;

    const std::size_t N = prev.size();
    if (N == 0) return;
    const Band band{prev, H, start_x, total / static_cast<double>(N), H * style.height};
    painter.setPen(Qt::NoPen);
    THEMES[static_cast<std::size_t>(style.theme)](painter, band, style);
}

}  // namespace lumistrip
