// The tiled layouts of the picture layer: Tile, Mirror and Seamless. The
// picture keeps its own pixel size in all three; copies start at the area's
// top-left corner.

#include "overlay/picture_layer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>

namespace lumistrip {
namespace {

// Where the feather of a Seamless tile lies along one direction of n pixels:
// it fades in over [outer_lo, inner_lo), is opaque over [inner_lo, inner_hi)
// and fades out over [inner_hi, outer_hi); outside it is transparent.
struct FeatherSpan {
    int outer_lo, inner_lo, inner_hi, outer_hi;
};

// `blend` is 0 in a direction without a feather: opaque from end to end.
FeatherSpan feather_span(int n, int blend) { return {0, blend, n - blend, n}; }

// The feather along a direction of n pixels. One shorter than two feathers
// (41 to 79 pixels, a picture as high as the taskbar among them) has none:
// copies stepping by n - 40 would pile five or more deep and blur into a flat
// wash, so there they meet edge to edge, each showing the picture unchanged.
int feather_width(int n, int blend) { return n >= 2 * blend ? blend : 0; }

QBrush linear_fade(QPointF from, QPointF to) {
    QLinearGradient g(from, to);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, Qt::transparent);
    return QBrush(g);
}

// A quarter disc (or ellipse) fading from white at `centre` to transparent at
// the radii.
QBrush radial_fade(QPointF centre, qreal rx, qreal ry) {
    if (rx == ry) {
        QRadialGradient g(centre, rx, centre);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, Qt::transparent);
        return QBrush(g);
    }
    QRadialGradient g(QPointF(0, 0), 1, QPointF(0, 0));
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, Qt::transparent);
    QBrush brush(g);
    brush.setTransform(QTransform(rx, 0, 0, ry, centre.x(), centre.y()));
    return brush;
}

// The alpha mask of a feathered tile: nine pieces, painted in this order with
// source-over: centre, top, bottom, left and right bands, then the corners
// top-left, top-right, bottom-left, bottom-right.
QImage feather_mask(QSize size, int blend) {
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    const FeatherSpan x = feather_span(size.width(), feather_width(size.width(), blend));
    const FeatherSpan y = feather_span(size.height(), feather_width(size.height(), blend));
    const auto span = [](int from, int to) { return to - from; };

    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(x.inner_lo, y.inner_lo, span(x.inner_lo, x.inner_hi), span(y.inner_lo, y.inner_hi)),
               Qt::white);
    p.fillRect(QRect(x.inner_lo, y.outer_lo, span(x.inner_lo, x.inner_hi), span(y.outer_lo, y.inner_lo)),
               linear_fade(QPointF(0, y.inner_lo), QPointF(0, y.outer_lo)));
    p.fillRect(QRect(x.inner_lo, y.inner_hi, span(x.inner_lo, x.inner_hi), span(y.inner_hi, y.outer_hi)),
               linear_fade(QPointF(0, y.inner_hi), QPointF(0, y.outer_hi)));
    p.fillRect(QRect(x.outer_lo, y.inner_lo, span(x.outer_lo, x.inner_lo), span(y.inner_lo, y.inner_hi)),
               linear_fade(QPointF(x.inner_lo, 0), QPointF(x.outer_lo, 0)));
    p.fillRect(QRect(x.inner_hi, y.inner_lo, span(x.inner_hi, x.outer_hi), span(y.inner_lo, y.inner_hi)),
               linear_fade(QPointF(x.inner_hi, 0), QPointF(x.outer_hi, 0)));

    const qreal rx = span(x.outer_lo, x.inner_lo);
    const qreal ry = span(y.outer_lo, y.inner_lo);
    const QSize corner(span(x.outer_lo, x.inner_lo), span(y.outer_lo, y.inner_lo));
    p.fillRect(QRect(QPoint(x.outer_lo, y.outer_lo), corner), radial_fade(QPointF(x.inner_lo, y.inner_lo), rx, ry));
    p.fillRect(QRect(QPoint(x.inner_hi, y.outer_lo), corner), radial_fade(QPointF(x.inner_hi, y.inner_lo), rx, ry));
    p.fillRect(QRect(QPoint(x.outer_lo, y.inner_hi), corner), radial_fade(QPointF(x.inner_lo, y.inner_hi), rx, ry));
    p.fillRect(QRect(QPoint(x.inner_hi, y.inner_hi), corner), radial_fade(QPointF(x.inner_hi, y.inner_hi), rx, ry));
    p.end();
    return mask;
}

}  // namespace

void PictureLayer::paint_tiled(QPainter& painter, const QPixmap& source, QSize area) const {
    // One brush fill does the whole repetition; its origin is the area's corner.
    const QPointF origin = painter.brushOrigin();
    painter.setBrushOrigin(0, 0);
    painter.fillRect(QRect(QPoint(0, 0), area), QBrush(source));
    painter.setBrushOrigin(origin);
}

void PictureLayer::paint_mirror_tiled(QPainter& painter, const QPixmap& source, QSize area) const {
    const int w = source.width();
    const int h = source.height();
    if (w <= 0 || h <= 0) return;
    const int W = area.width();
    const int H = area.height();
    // Scaling by -1 moves whole pixels; there is nothing to filter.
    const QPixmap across = W > w ? source.transformed(QTransform::fromScale(-1, 1)) : QPixmap();
    const QPixmap down = H > h ? source.transformed(QTransform::fromScale(1, -1)) : QPixmap();
    const QPixmap both = W > w && H > h ? source.transformed(QTransform::fromScale(-1, -1)) : QPixmap();
    const QPixmap* copies[2][2] = {{&source, &across}, {&down, &both}};
    for (int y = 0, j = 0; y < H; y += h, ++j)
        for (int x = 0, i = 0; x < W; x += w, ++i) painter.drawPixmap(x, y, *copies[j % 2][i % 2]);
}

void PictureLayer::paint_seamless_tiled(QPainter& painter, const QPixmap& source, QSize area) {
    const int w = source.width();
    const int h = source.height();
    if (w <= 0 || h <= 0) return;
    const int blend_x = feather_width(w, BLEND_WIDTH);
    const int blend_y = feather_width(h, BLEND_WIDTH);
    // 40 pixels or less in a direction, or no room for a feather in either:
    // nothing to cross-fade, and Tile paints the same in one fill.
    if (w <= BLEND_WIDTH || h <= BLEND_WIDTH || (blend_x == 0 && blend_y == 0)) {
        paint_tiled(painter, source, area);
        return;
    }
    const int step_x = w - blend_x;
    const int step_y = h - blend_y;
    const QPixmap tile = _get_blended_tile(source);
    const int W = area.width();
    const int H = area.height();
    // Neighbours overlap by their feather; the first row and column lie just
    // outside the top and left edges, so the feathers there are never seen.
    for (int y = -h; y < H + h; y += step_y)
        for (int x = -w; x < W + w; x += step_x) painter.drawPixmap(x, y, tile);
}

QPixmap PictureLayer::_get_blended_tile(const QPixmap& source) {
    const qint64 key = source.cacheKey();
    if (blended_tile_ && blended_tile_->source_key == key) return blended_tile_->tile;
    blended_tile_ = BlendedTile{key, blend_tile(source)};
    return blended_tile_->tile;
}

QPixmap PictureLayer::blend_tile(const QPixmap& source) {
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage mask = feather_mask(image.size(), BLEND_WIDTH);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask);
    p.end();
    return QPixmap::fromImage(image);
}

}  // namespace lumistrip
