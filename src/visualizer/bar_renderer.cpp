#include "visualizer/bar_renderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <QPaintEngine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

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

// The fast drawing of Dots and Wave. Qt's path filling costs far more per
// shape than the pixels it fills (its rasteriser keeps each row's cells in a
// list it walks for every new cell, and every shape pays the set-up), so
// here the same shapes are cut into the same straight pieces as Qt's raster
// engine cuts them, in 64ths of a pixel as it rounds them, and covered
// column by column into an image of our own, each piece's part of a pixel
// exactly. A pixel's alpha and its blend use Qt's own arithmetic: covered and
// empty pixels are Qt's, edge pixels differ from Qt's by 3 levels at most.
// Wave is one such image, blitted once; a dot is one kept per size.

using Scratch = BarRenderer::Scratch;

// Qt's BYTE_MUL: each channel of x times a / 255, rounded as Qt rounds.
quint32 byte_mul(quint32 x, quint32 a) {
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// Whether the fast drawing can stand in for the shapes: a raster device
// without any transform, antialiased, plain source-over.
bool fast_device(const QPainter& painter) {
    const QPaintEngine* engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster && painter.deviceTransform().isIdentity() &&
           painter.testRenderHint(QPainter::Antialiasing) &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0;
}

// A polygon's vertex, as Qt's rasteriser gets it: in 64ths of a pixel.
using Point = Scratch::Point;

Point fixed(double x, double y) { return {qRound(x * 64) / 64.0, qRound(y * 64) / 64.0}; }

// One column of pixels: the region below a top edge and above a bottom edge
// (y down), added piece by piece, then blended into the scratch image.
class Column {
public:
    explicit Column(Scratch& scratch)
        : s_(scratch),
          height_(scratch.image.height()),
          bits_(scratch.image.bits()),
          stride_(scratch.image.bytesPerLine()),
          edge_(scratch.edge.data()),
          run_(scratch.run.data()),
          bottom_rows_(scratch.image.height()) {}

    // A piece `w` wide along which an edge runs from v0 to v1: rows wholly
    // below it gain `sign * w` (a step of the run), the rows it crosses
    // their part exactly. The top adds, the bottom takes away.
    void edge(double w, double v0, double v1, float sign) {
        const double low = std::min(v0, v1);
        const double high = std::max(v0, v1);
        // floor and ceil, cut to the image's rows.
        int first = low <= 0 ? 0 : static_cast<int>(low);
        int last = high <= 0 ? 0 : static_cast<int>(high);
        if (last < high) ++last;
        first = std::min(first, height_);
        last = std::min(last, height_);
        const float part = static_cast<float>(sign * w);
        if (last == first + 1 && low >= first && high <= last) {
            // Within one row, the most common piece: its part is a trapezoid.
            edge_[first] += static_cast<float>(part * (last - (v0 + v1) / 2));
        } else if (high > low) {
            // Across rows: in each, the width where the edge lies above the
            // row counts whole, the width crossing it by its mean depth.
            const double per_y = 1 / (high - low);
            for (int r = first; r < last; ++r) {
                const double a = std::max(low, static_cast<double>(r));
                const double b = std::min(high, static_cast<double>(r + 1));
                const double above = (a - low) * per_y;
                const double across = (b - a) * per_y;
                edge_[r] += static_cast<float>(part * (above + across * (r + 1 - (a + b) / 2)));
            }
        }
        run_[last] += part;
        lo_ = std::min(lo_, first);
        hi_ = std::max(hi_, last);
        if (sign > 0)
            top_rows_ = std::max(top_rows_, last);
        else
            bottom_rows_ = std::min(bottom_rows_, first);
    }

    // Covered down to the image's last row, with no bottom edge.
    void to_bottom() { hi_ = height_; }

    // From now on, wholly covered runs of pixels on a transparent image are
    // left to fill_deferred: a column's pixels lie a row apart in memory,
    // and writing them one by one costs more than the rest of the work.
    void defer(std::vector<int>& runs) {
        width_ = s_.image.width();
        runs.assign(2 * static_cast<std::size_t>(width_) + static_cast<std::size_t>(height_), 0);
        deferred_ = runs.data();
    }

    // Writes the deferred runs of columns [x0, x1) in `colour`, row by row:
    // walking the columns, each row's covered stretch begins where a
    // column's run first holds the row and is filled in one go where the
    // runs leave it. Only rows that change between two columns are touched,
    // and no pixel outside a run is read or written.
    void fill_deferred(int x0, int x1, quint32 colour) {
        if (!deferred_ || x0 >= x1) return;
        const int* from = deferred_;
        const int* to = deferred_ + width_;
        int* begun = deferred_ + 2 * width_;  // per row: where its stretch began
        const auto leave = [&](int r0, int r1, int x) {
            for (int r = r0; r < r1; ++r)
                std::fill_n(reinterpret_cast<quint32*>(bits_ + r * stride_) + begun[r], x - begun[r], colour);
        };
        const auto enter = [&](int r0, int r1, int x) {
            for (int r = r0; r < r1; ++r) begun[r] = x;
        };
        int pf = 0;  // the last column's run [pf, pt), none as [0, 0)
        int pt = 0;
        for (int x = x0; x <= x1; ++x) {
            int f = 0;
            int t = 0;
            if (x < x1 && from[x] < to[x]) {
                f = from[x];
                t = to[x];
            }
            if (f == pf && t == pt) continue;
            // The rows only the last column holds, then those only this one holds.
            leave(pf, std::min(pt, f), x);
            leave(std::max(pf, t), pt, x);
            enter(f, std::min(t, pf), x);
            enter(std::max(f, pt), t, x);
            pf = f;
            pt = t;
        }
    }

    // Blends the column's coverage in `colour` (premultiplied) over column x
    // of the scratch image, as a solid fill of Qt's would, and starts afresh.
    void write(int x, quint32 colour) {
        if (lo_ < hi_) {
            float run = 0;
            uchar* column = bits_ + x * 4;
            const auto rows = [&](int from, int to) {
                for (int r = from; r < to; ++r) {
                    run += run_[r];
                    const float c = run + edge_[r];
                    run_[r] = 0;
                    edge_[r] = 0;
                    blend(column + r * stride_, colour, c);
                }
            };
            // Between the rows the top crosses and those the bottom crosses
            // the coverage stays what it is: one alpha all the way down.
            bottom_rows_ = std::min(bottom_rows_, hi_);
            if (top_rows_ < bottom_rows_ && lo_ <= top_rows_) {
                rows(lo_, top_rows_);
                run += run_[top_rows_];
                run_[top_rows_] = 0;
                const int alpha = std::clamp(static_cast<int>(run * 256), 0, 255);
                if (alpha == 255 && deferred_) {
                    // Left for fill_deferred, row by row.
                    deferred_[x] = top_rows_;
                    deferred_[width_ + x] = bottom_rows_;
                } else if (alpha == 255 && qAlpha(colour) == 255) {
                    for (int r = top_rows_; r < bottom_rows_; ++r)
                        *reinterpret_cast<quint32*>(column + r * stride_) = colour;
                } else if (alpha > 0) {
                    for (int r = top_rows_; r < bottom_rows_; ++r) blend(column + r * stride_, colour, run);
                }
                rows(bottom_rows_, hi_);
            } else {
                rows(lo_, hi_);
            }
            run_[hi_] = 0;
            used_left_ = std::min(used_left_, x);
            used_right_ = std::max(used_right_, x);
            used_top_ = std::min(used_top_, lo_);
            used_bottom_ = std::max(used_bottom_, hi_ - 1);
        }
        lo_ = height_;
        hi_ = 0;
        top_rows_ = 0;
        bottom_rows_ = height_;
    }

    ~Column() {
        if (used_left_ <= used_right_)
            s_.used |= QRect(QPoint(used_left_, used_top_), QPoint(used_right_, used_bottom_));
    }

private:
    // One pixel of coverage c in `colour`, as Qt's solid source-over fill
    // blends it: coverage in 256ths, a whole pixel as 255.
    static void blend(uchar* at, quint32 colour, float c) {
        const int alpha = std::clamp(static_cast<int>(c * 256), 0, 255);
        if (alpha == 0) return;
        const quint32 src = alpha == 255 ? colour : byte_mul(colour, static_cast<quint32>(alpha));
        auto* px = reinterpret_cast<quint32*>(at);
        *px = *px == 0 ? src : src + byte_mul(*px, 255 - qAlpha(src));
    }

    Scratch& s_;
    int height_;
    uchar* bits_;
    qsizetype stride_;
    float* edge_;
    float* run_;
    int* deferred_ = nullptr;  // per column its covered run's first row, then per column its past-last
    int width_ = 0;
    int lo_ = 1 << 30;
    int hi_ = 0;
    int top_rows_ = 0;  // rows the top crosses end here
    int bottom_rows_;   // rows the bottom crosses start here
    int used_left_ = 1 << 30, used_right_ = -1, used_top_ = 1 << 30, used_bottom_ = -1;
};

// A chain of straight pieces running left to right, walked column by column.
class Chain {
public:
    explicit Chain(const std::vector<Point>& points) : p_(points) {
        slope_.resize(p_.size());
        for (std::size_t k = 0; k + 1 < p_.size(); ++k)
            slope_[k] = p_[k + 1].x > p_[k].x ? (p_[k + 1].y - p_[k].y) / (p_[k + 1].x - p_[k].x) : 0;
    }

    // Adds the chain over [a, b] to the column as an edge of `sign`.
    void add(Column& column, double a, double b, float sign) {
        while (i_ + 2 < p_.size() && p_[i_ + 1].x <= a) ++i_;
        for (std::size_t k = i_; k + 1 < p_.size(); ++k) {
            const Point p = p_[k];
            const double qx = p_[k + 1].x;
            if (p.x >= b) break;
            if (qx <= a || qx <= p.x) continue;
            const double x0 = std::max(a, p.x);
            const double x1 = std::min(b, qx);
            column.edge(x1 - x0, p.y + slope_[k] * (x0 - p.x), p.y + slope_[k] * (x1 - p.x), sign);
        }
    }

private:
    const std::vector<Point>& p_;
    std::vector<double> slope_;
    std::size_t i_ = 0;
};

// The scratch image over `area`, transparent again where the last paint used it.
void begin_scratch(Scratch& s, QSizeF area) {
    const QSize size(static_cast<int>(std::ceil(area.width())), static_cast<int>(std::ceil(area.height())));
    if (s.image.size() != size) {
        s.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        s.image.fill(Qt::transparent);
    } else if (!s.used.isEmpty()) {
        for (int y = s.used.top(); y <= s.used.bottom(); ++y)
            std::memset(reinterpret_cast<quint32*>(s.image.scanLine(y)) + s.used.left(), 0,
                        static_cast<std::size_t>(s.used.width()) * 4);
    }
    s.used = QRect();
    s.edge.assign(static_cast<std::size_t>(size.height()) + 1, 0.0f);
    s.run.assign(static_cast<std::size_t>(size.height()) + 1, 0.0f);
}

void end_scratch(QPainter& painter, const Scratch& s) {
    if (!s.used.isEmpty()) painter.drawImage(s.used.topLeft(), s.image, s.used);
}

// The colour as Qt's solid fill writes it, whatever it rounds.
quint32 premultiplied(Scratch& s, const QColor& colour) {
    if (colour != s.colour || !s.colour.isValid()) {
        QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
        one.fill(Qt::transparent);
        QPainter p(&one);
        p.fillRect(QRect(0, 0, 1, 1), colour);
        p.end();
        s.colour = colour;
        s.pixel = reinterpret_cast<const quint32*>(one.constScanLine(0))[0];
    }
    return s.pixel;
}

// The pixel columns [first, second) under [from, to), cut to the image and
// to what is kept.
std::pair<int, int> columns(double from, double to, int width, const QRect& only) {
    int x0 = std::max(0, static_cast<int>(std::floor(from)));
    int x1 = std::min(width, static_cast<int>(std::ceil(to)));
    if (!only.isNull()) {
        x0 = std::max(x0, only.left());
        x1 = std::min(x1, only.right() + 1);
    }
    return {x0, x1};
}

// How finely Qt's outline mapper flattens a curve on an untransformed device.
constexpr double FLATNESS = 0.25;

// Appends the end points of the straight pieces Qt's raster engine makes of
// the cubic from p1 to p4 (QBezier::addToPolygon): halve until flat enough,
// nine halvings at most, first halves first.
void flatten(Point p1, Point p2, Point p3, Point p4, std::vector<Point>& out) {
    struct Cubic {
        double x1, y1, x2, y2, x3, y3, x4, y4;
    };
    Cubic stack[10];
    int levels[10];
    stack[0] = {p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y};
    levels[0] = 9;
    int top = 0;
    while (top >= 0) {
        Cubic& b = stack[top];
        const double y4y1 = b.y4 - b.y1;
        const double x4x1 = b.x4 - b.x1;
        double l = std::abs(x4x1) + std::abs(y4y1);
        double d;
        if (l > 1.) {
            d = std::abs(x4x1 * (b.y1 - b.y2) - y4y1 * (b.x1 - b.x2)) +
                std::abs(x4x1 * (b.y1 - b.y3) - y4y1 * (b.x1 - b.x3));
        } else {
            d = std::abs(b.x1 - b.x2) + std::abs(b.y1 - b.y2) + std::abs(b.x1 - b.x3) + std::abs(b.y1 - b.y3);
            l = 1.;
        }
        if (d < FLATNESS * l || levels[top] == 0) {
            out.push_back({b.x4, b.y4});
            --top;
        } else {
            // The first half goes on top of the stack, the second stays.
            Cubic first;
            Cubic second;
            const double cx = (b.x2 + b.x3) * .5;
            const double cy = (b.y2 + b.y3) * .5;
            first.x2 = (b.x1 + b.x2) * .5;
            first.y2 = (b.y1 + b.y2) * .5;
            second.x3 = (b.x3 + b.x4) * .5;
            second.y3 = (b.y3 + b.y4) * .5;
            first.x1 = b.x1;
            first.y1 = b.y1;
            second.x4 = b.x4;
            second.y4 = b.y4;
            first.x3 = (first.x2 + cx) * .5;
            first.y3 = (first.y2 + cy) * .5;
            second.x2 = (second.x3 + cx) * .5;
            second.y2 = (second.y3 + cy) * .5;
            first.x4 = second.x1 = (first.x3 + second.x2) * .5;
            first.y4 = second.y1 = (first.y3 + second.y2) * .5;
            b = second;
            stack[top + 1] = first;
            levels[top + 1] = --levels[top];
            ++top;
        }
    }
}

// The region between two chains of straight pieces, each running left to
// right over the same x range (y down, `upper` above `lower`), covered
// column by column.
void cover_between(const std::vector<Point>& upper, const std::vector<Point>& lower, Scratch& s, quint32 colour,
                   const QRect& only) {
    if (upper.size() < 2 || lower.size() < 2) return;
    const double from = upper.front().x;
    const double to = upper.back().x;
    const auto [x0, x1] = columns(from, to, s.image.width(), only);
    Chain top(upper);
    Chain bottom(lower);
    // A bottom on or below the image's last row takes nothing away.
    const bool open = std::all_of(lower.begin(), lower.end(),
                                  [&](const Point& p) { return p.y >= s.image.height(); });
    Column column(s);
    for (int x = x0; x < x1; ++x) {
        const double a = std::max<double>(x, from);
        const double b = std::min<double>(x + 1, to);
        top.add(column, a, b, 1);
        if (open)
            column.to_bottom();
        else
            bottom.add(column, a, b, -1);
        column.write(x, colour);
    }
}

// The region below a chain of straight pieces running left to right, down
// to the image's last row, in one sweep over pieces and columns together.
void cover_below(const std::vector<Point>& top, Scratch& s, quint32 colour, const QRect& only) {
    if (top.size() < 2) return;
    const auto [x0, x1] = columns(top.front().x, top.back().x, s.image.width(), only);
    Column column(s);
    column.defer(s.runs);
    int x = x0;  // the column being gathered
    for (std::size_t k = 0; k + 1 < top.size() && x < x1; ++k) {
        const Point p = top[k];
        const Point q = top[k + 1];
        if (q.x <= p.x || q.x <= x) continue;
        const double slope = (q.y - p.y) / (q.x - p.x);
        double xa = std::max<double>(p.x, x);
        while (xa < q.x && x < x1) {
            const double xb = std::min<double>(q.x, x + 1);
            column.edge(xb - xa, p.y + slope * (xa - p.x), p.y + slope * (xb - p.x), 1);
            if (xb >= x + 1) {
                column.to_bottom();
                column.write(x, colour);
                ++x;
            }
            xa = xb;
        }
    }
    if (x < x1) {  // the last column, which the chain ends inside
        column.to_bottom();
        column.write(x, colour);
    }
    column.fill_deferred(x0, x1, colour);
}

void fast_wave(QPainter& painter, const Band& band, const BarStyle& style, const QRect& only, Scratch& s) {
    // paint_wave's path: from the band's bottom-left corner up to the first
    // slot centre, centre to centre by cubics, then down to the bottom.
    const double H = band.bottom;
    const auto centre = [&](std::size_t i) { return band.x(i) + band.slot / 2; };
    // Flattened from the exact points, then all of them taken to 64ths.
    std::vector<Point>& top = s.points;
    top.clear();
    top.push_back(fixed(band.start_x, H));
    Point last{centre(0), H - band.h(0)};
    top.push_back(last);
    for (std::size_t i = 1; i < band.count(); ++i) {
        const Point next{centre(i), H - band.h(i)};
        const double mid = (last.x + next.x) / 2;
        flatten(last, {mid, last.y}, {mid, next.y}, next, top);
        last = next;
    }
    for (std::size_t k = 1; k < top.size(); ++k) top[k] = fixed(top[k].x, top[k].y);
    if (H >= s.image.height()) {
        cover_below(top, s, premultiplied(s, style.color), only);
    } else {
        const std::vector<Point> bottom{top.front(), {top.back().x, top.front().y}};
        cover_between(top, bottom, s, premultiplied(s, style.color), only);
    }
    end_scratch(painter, s);
}

// One dot of `w` by `d` pixels whose left edge lies `fx` past a pixel's and
// whose bottom is a pixel's: Qt's ellipse, four cubics from the right end
// clockwise, down first. The third and fourth are the first and second
// turned half round about the centre, which Qt's flattening cuts the same
// way: two are flattened, about the centre, and the others taken from them.
QImage dot_picture(double fx, double w, double d, quint32 colour) {
    constexpr double KAPPA = 0.5522847498;
    Scratch s;
    const int height = static_cast<int>(std::ceil(d));
    s.image = QImage(static_cast<int>(std::ceil(fx + w)), height, QImage::Format_ARGB32_Premultiplied);
    s.image.fill(Qt::transparent);
    s.edge.assign(static_cast<std::size_t>(height) + 1, 0.0f);
    s.run.assign(static_cast<std::size_t>(height) + 1, 0.0f);
    const double rx = w / 2;
    const double ry = d / 2;
    const double cx = fx + rx;
    const double cy = height - ry;
    const double kx = rx * KAPPA;
    const double ky = ry * KAPPA;
    std::vector<Point> down_left;  // right end to bottom
    std::vector<Point> to_left;    // bottom to left end
    flatten({rx, 0}, {rx, ky}, {kx, ry}, {0, ry}, down_left);
    flatten({0, ry}, {-kx, ry}, {-rx, ky}, {-rx, 0}, to_left);
    // Lower chain, left to right: the second cubic backwards, then the first.
    std::vector<Point> lower{fixed(cx - rx, cy)};
    for (std::size_t k = to_left.size() - 1; k-- > 0;) lower.push_back(fixed(cx + to_left[k].x, cy + to_left[k].y));
    lower.push_back(fixed(cx, cy + ry));
    for (std::size_t k = down_left.size() - 1; k-- > 0;)
        lower.push_back(fixed(cx + down_left[k].x, cy + down_left[k].y));
    lower.push_back(fixed(cx + rx, cy));
    // Upper chain: the third cubic (the first turned), then the fourth.
    std::vector<Point> upper{fixed(cx - rx, cy)};
    for (const Point& p : down_left) upper.push_back(fixed(cx - p.x, cy - p.y));
    for (const Point& p : to_left) upper.push_back(fixed(cx - p.x, cy - p.y));
    cover_between(upper, lower, s, colour, QRect());
    return s.image;
}

void fast_dots(QPainter& painter, const Band& band, const BarStyle& style, const QRect& only, Scratch& s) {
    const quint32 colour = premultiplied(s, style.color);
    // Sizes and places in sixteenths of a pixel: a dot's height follows the
    // music smoothly, and this way a few hundred pictures serve them all.
    constexpr double GRID = 16;
    const auto snap = [](double v) { return std::round(v * GRID) / GRID; };
    const double w = snap(band.slot);
    if (!s.dots) s.dots = std::make_unique<QCache<QByteArray, QImage>>(4 * 1024 * 1024);
    for (std::size_t i = 0; i < band.count(); ++i) {
        const double x = band.x(i);
        if (!only.isNull() && (x + band.slot < only.left() || x > only.right() + 1)) continue;
        const double d = snap(std::min(band.slot, band.h(i)));
        double left = std::floor(x);
        double fx = snap(x - left);
        if (fx >= 1) {
            left += 1;
            fx = 0;
        }
        QByteArray key(reinterpret_cast<const char*>(&colour), sizeof colour);
        for (double v : {fx, w, d}) key.append(reinterpret_cast<const char*>(&v), sizeof v);
        const QImage* picture = s.dots->object(key);
        if (!picture) {
            auto* made = new QImage(dot_picture(fx, w, d, colour));
            const int cost = static_cast<int>(made->sizeInBytes());
            if (!s.dots->insert(key, made, cost)) continue;
            picture = s.dots->object(key);
        }
        painter.drawImage(QPointF(left, std::ceil(band.bottom) - picture->height()), *picture);
    }
}

// What a bar's shape can reach in each theme: the bounds of everything the
// theme draws for it, and for Wave the curves to both neighbours.
QRectF extent(const Band& band, std::size_t i, VizTheme theme) {
    const double x = band.x(i);
    const double h = band.h(i);
    const double bottom = band.bottom;
    switch (theme) {
    case VizTheme::Mirror: return QRectF(x, bottom / 2 - h / 2, band.slot, h);
    case VizTheme::Step: {
        // Cells lie below the bar's top, each at most STEP_GAP past its slot.
        const double step = std::abs(band.full / STEP_CELLS);
        return QRectF(x, bottom - h - step - STEP_GAP, band.slot, h + 2 * step + 2 * STEP_GAP);
    }
    case VizTheme::Dots: {
        const double d = std::min(band.slot, h);
        return QRectF(x, bottom - d, band.slot, d);
    }
    case VizTheme::Wave: {
        const std::size_t last = band.count() - 1;
        const auto centre = [&](std::size_t k) { return band.x(k) + band.slot / 2; };
        const double left = i == 0 ? band.start_x : centre(i - 1);
        const double right = i == last ? centre(last) : centre(i + 1);
        double high = h;
        if (i > 0) high = std::max(high, band.h(i - 1));
        if (i < last) high = std::max(high, band.h(i + 1));
        return QRectF(left, bottom - high, right - left, high);
    }
    default: return band.bar(i);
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

void BarRenderer::set_heights(const BarHeights& heights) {
    visualizer_data = heights;
    ++state_;
}

void BarRenderer::reset(const BarHeights& heights) {
    ++state_;
    visualizer_data = heights;
    prev_visualizer_data = heights;
}

BarHeights BarRenderer::smoothed() const {
    // Should the two ever differ in length, only the bars both have are smoothed.
    BarHeights next = prev_visualizer_data;
    const std::size_t n = std::min(next.size(), visualizer_data.size());
    for (std::size_t i = 0; i < n; ++i) next[i] = next[i] * KEEP + visualizer_data[i] * TAKE;
    return next;
}

namespace {

Band band_of(const BarHeights& drawn, QSizeF area, const BarStyle& style) {
    const double W = area.width();
    const double H = area.height();
    const double total = W * style.width;
    const double start_x = (W - total) * style.position;
    return Band{drawn, H, start_x, total / static_cast<double>(std::max<std::size_t>(1, drawn.size())),
                H * style.height};
}

}  // namespace

void BarRenderer::paint(QPainter& painter, QSizeF area, const BarStyle& style, const QRect& only) {
    // Once per repaint, not per received block.
    prev_visualizer_data = smoothed();
    painted_ = Painted{area, style, prev_visualizer_data};
    ++state_;

    if (prev_visualizer_data.empty()) return;
    const Band band = band_of(prev_visualizer_data, area, style);
    painter.setPen(Qt::NoPen);
    const bool fast = drawing_ == Drawing::Fast && fast_device(painter);
    if (fast && style.theme == VizTheme::Wave) {
        begin_scratch(scratch_, area);
        fast_wave(painter, band, style, only, scratch_);
    } else if (fast && style.theme == VizTheme::Dots) {
        fast_dots(painter, band, style, only, scratch_);
    } else {
        THEMES[static_cast<std::size_t>(style.theme)](painter, band, style);
    }
}

void BarRenderer::step() {
    ++state_;
    prev_visualizer_data = smoothed();
    if (painted_) painted_->drawn = prev_visualizer_data;
}

QRegion BarRenderer::next_changes(QSizeF area, const BarStyle& style) const {
    if (changes_ && changes_->state == state_ && changes_->area == area && changes_->style == style)
        return changes_->region;
    ++changes_worked_out_;
    QRegion region = work_out_changes(area, style);
    changes_ = Changes{state_, area, style, region};
    return region;
}

QRegion BarRenderer::work_out_changes(QSizeF area, const BarStyle& style) const {
    const QRect whole = QRectF(QPointF(0, 0), area).toAlignedRect();
    const BarHeights next = smoothed();
    if (!painted_ || painted_->area != area || painted_->style != style || painted_->drawn.size() != next.size())
        return next.empty() && (!painted_ || painted_->drawn.empty()) ? QRegion() : QRegion(whole);
    const Band before = band_of(painted_->drawn, area, style);
    const Band after = band_of(next, area, style);
    // Bars in groups of eight, each group one rectangle around its moved
    // bars: a region of a few rectangles costs the window system and the
    // repaint far less than one of 64, for little more area.
    constexpr std::size_t GROUP = 8;
    QRegion changes;
    for (std::size_t first = 0; first < next.size(); first += GROUP) {
        QRectF moved;
        for (std::size_t i = first; i < std::min(next.size(), first + GROUP); ++i)
            if (before.h(i) != after.h(i)) moved |= extent(before, i, style.theme) | extent(after, i, style.theme);
        // One pixel more on every side for what antialiasing touches.
        if (!moved.isNull()) changes |= moved.toAlignedRect().adjusted(-1, -1, 1, 1) & whole;
    }
    return changes;
}

}  // namespace lumistrip
