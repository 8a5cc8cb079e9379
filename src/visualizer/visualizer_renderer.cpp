// TaskbarOverlay::paint_visualizer: the bars, drawn between the picture layer
// and the glass edge.

#include "overlay/taskbar_overlay.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace lumistrip {
namespace {

constexpr double KEEP = 0.7;  // of the drawn height, per repaint
constexpr double TAKE = 0.3;  // of the received height
constexpr double FLOOR = 1.0;  // pixels: every bar shows, also in silence
constexpr double STEP_CELLS = 10.0;  // per full height
constexpr double STEP_GAP = 2.0;     // pixels above each cell
constexpr int GRADIENT_HUE_SHIFT = 40;
// A hand-edited height of a small fraction of a pixel would ask for millions
// of cells per bar and stall the GUI thread; no taskbar has room for more.
constexpr double MAX_STEP_CELLS = 1000.0;

enum class Theme { Default, Gradient, Step, Dots, Wave, Mirror, RgbCycle };

// Exact names, letter case included; anything else draws as "Default".
Theme theme_named(const QString& name) {
    if (name == QLatin1String("Gradient")) return Theme::Gradient;
    if (name == QLatin1String("Step")) return Theme::Step;
    if (name == QLatin1String("Dots")) return Theme::Dots;
    if (name == QLatin1String("Wave")) return Theme::Wave;
    if (name == QLatin1String("Mirror")) return Theme::Mirror;
    if (name == QLatin1String("RGB Cycle")) return Theme::RgbCycle;
    return Theme::Default;
}

}  // namespace

void TaskbarOverlay::paint_visualizer(QPainter& painter) {
    const double W = width();
    const double H = height();
    const double wf = _cfg->get_real("viz_width", 100) / 100.0;
    const double pf = _cfg->get_real("viz_position", 50) / 100.0;
    const double hf = _cfg->get_real("viz_height", 100) / 100.0;
    const double total = W * wf;
    const double start_x = (W - total) * pf;

    // Once per repaint, not per received block. Should the two ever differ in
    // length, only the bars both have are smoothed.
    BarHeights& prev = prev_visualizer_data;
    const std::size_t smoothed = std::min(prev.size(), visualizer_data.size());
    for (std::size_t i = 0; i < smoothed; ++i) prev[i] = prev[i] * KEEP + visualizer_data[i] * TAKE;

    const std::size_t N = prev.size();
    if (N == 0) return;
    const double bw = total / static_cast<double>(N);
    const double maxh = H * hf;

    // Clamped here: QColor warns on every repaint about values outside [0, 1].
    const double opacity = std::clamp(_cfg->get_real("viz_opacity", 1.0), 0.0, 1.0);
    QColor color(_cfg->get_text("viz_color", QStringLiteral("#00FF7F")));
    color.setAlphaF(opacity);

    painter.setPen(Qt::NoPen);
    const auto h_of = [&](std::size_t i) { return std::max(FLOOR, prev[i] * maxh); };
    const auto x_of = [&](std::size_t i) { return start_x + static_cast<double>(i) * bw; };

    switch (theme_named(_cfg->get_text("viz_theme", QStringLiteral("Default")))) {
    case Theme::Default:
        painter.setBrush(color);
        for (std::size_t i = 0; i < N; ++i) painter.drawRect(QRectF(x_of(i), H - h_of(i), bw, h_of(i)));
        break;

    case Theme::Gradient: {
        // setHsv leaves the alpha at 255: the tops are fully opaque whatever
        // the opacity. An achromatic colour reads hue -1 and gets hue 39.
        QColor top = color;
        top.setHsv((top.hue() + GRADIENT_HUE_SHIFT) % 360, top.saturation(), top.value());
        for (std::size_t i = 0; i < N; ++i) {
            const double x = x_of(i);
            const double h = h_of(i);
            QLinearGradient gradient(QPointF(x, H), QPointF(x, H - h));
            gradient.setColorAt(0.0, color);
            gradient.setColorAt(1.0, top);
            painter.setBrush(gradient);
            painter.drawRect(QRectF(x, H - h, bw, h));
        }
        break;
    }

    case Theme::Step: {
        painter.setBrush(color);
        const double step = maxh / STEP_CELLS;
        // A height of 0 has no cells to count.
        if (!(step > 0.0) || !std::isfinite(step)) break;
        for (std::size_t i = 0; i < N; ++i) {
            const double cells = std::min(std::trunc(h_of(i) / step), MAX_STEP_CELLS);
            for (int j = 0; j < cells; ++j)
                painter.drawRect(QRectF(x_of(i), H - (j + 1) * step, bw, step - STEP_GAP));
        }
        break;
    }

    case Theme::Dots:
        painter.setBrush(color);
        for (std::size_t i = 0; i < N; ++i) {
            const double d = std::min(bw, h_of(i));
            painter.drawEllipse(QRectF(x_of(i), H - d, bw, d));
        }
        break;

    case Theme::Wave: {
        painter.setBrush(color);
        QPainterPath path;
        path.moveTo(start_x, H);
        QPointF last(x_of(0) + bw / 2, H - h_of(0));
        path.lineTo(last);
        for (std::size_t i = 1; i < N; ++i) {
            const QPointF next(x_of(i) + bw / 2, H - h_of(i));
            const double mid = (last.x() + next.x()) / 2;
            path.cubicTo(QPointF(mid, last.y()), QPointF(mid, next.y()), next);
            last = next;
        }
        path.lineTo(last.x(), H);
        path.lineTo(start_x, H);
        painter.drawPath(path);
        break;
    }

    case Theme::Mirror:
        painter.setBrush(color);
        for (std::size_t i = 0; i < N; ++i) {
            const double h = h_of(i);
            painter.drawRect(QRectF(x_of(i), H / 2 - h / 2, bw, h));
        }
        break;

    case Theme::RgbCycle:
        for (std::size_t i = 0; i < N; ++i) {
            QColor hue = QColor::fromHsv(static_cast<int>(i * 360 / N % 360), 255, 255);
            hue.setAlphaF(opacity);
            painter.setBrush(hue);
            painter.drawRect(QRectF(x_of(i), H - h_of(i), bw, h_of(i)));
        }
        break;
    }
}

}  // namespace lumistrip
