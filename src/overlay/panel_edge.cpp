#include "overlay/panel_edge.h"

#include <algorithm>
#include <cstring>

namespace lumistrip {

QSize strip_size(QSize window, TaskbarEdge edge) {
    return edge == TaskbarEdge::left || edge == TaskbarEdge::right ? window.transposed() : window;
}

QTransform strip_to_window(QSize strip, TaskbarEdge edge) {
    const qreal long_side = strip.width();
    const qreal thickness = strip.height();
    switch (edge) {
    case TaskbarEdge::bottom: return QTransform();
    // (x, y) -> (x, T - y)
    case TaskbarEdge::top: return QTransform(1, 0, 0, -1, 0, thickness);
    // (x, y) -> (T - y, x)
    case TaskbarEdge::left: return QTransform(0, 1, -1, 0, thickness, 0);
    // (x, y) -> (y, L - x)
    case TaskbarEdge::right: return QTransform(0, -1, 1, 0, 0, long_side);
    }
    return QTransform();
}

QRect strip_rect_to_window(const QRect& rect, QSize strip, TaskbarEdge edge) {
    if (edge == TaskbarEdge::bottom || rect.isEmpty()) return rect;
    // Whole pixels map onto whole pixels: the transform only swaps and flips.
    return strip_to_window(strip, edge).mapRect(QRectF(rect)).toAlignedRect();
}

QRect window_rect_to_strip(const QRect& rect, QSize window, TaskbarEdge edge) {
    if (edge == TaskbarEdge::bottom || rect.isEmpty()) return rect;
    return strip_to_window(strip_size(window, edge), edge).inverted().mapRect(QRectF(rect)).toAlignedRect();
}

QRegion strip_region_to_window(const QRegion& region, QSize strip, TaskbarEdge edge) {
    if (edge == TaskbarEdge::bottom) return region;
    QRegion mapped;
    for (const QRect& r : region) mapped |= strip_rect_to_window(r, strip, edge);
    return mapped;
}

QRegion window_region_to_strip(const QRegion& region, QSize window, TaskbarEdge edge) {
    if (edge == TaskbarEdge::bottom) return region;
    QRegion mapped;
    for (const QRect& r : region) mapped |= window_rect_to_strip(r, window, edge);
    return mapped;
}

void turn_pixels(const QImage& strip, const QRect& rect, QImage& window, TaskbarEdge edge) {
    const QRect r = rect & strip.rect();
    if (r.isEmpty() || window.size() != strip_size(strip.size(), edge)) return;
    const int long_side = strip.width();
    const int thickness = strip.height();
    // One detach check for all the writes, not one per pixel.
    uchar* const bits = window.bits();
    const qsizetype stride = window.bytesPerLine();
    const auto out = [&](int y) { return reinterpret_cast<quint32*>(bits + y * stride); };
    const uchar* const from = strip.constBits();
    const qsizetype from_stride = strip.bytesPerLine();
    const auto in = [&](int y) { return reinterpret_cast<const quint32*>(from + y * from_stride); };

    if (edge == TaskbarEdge::bottom || edge == TaskbarEdge::top) {
        const std::size_t row_bytes = static_cast<std::size_t>(r.width()) * 4;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(out(edge == TaskbarEdge::top ? thickness - 1 - y : y) + r.left(), in(y) + r.left(), row_bytes);
        return;
    }
    // A strip row becomes a window column. In small squares, so that the
    // rows read and the rows written stay in the cache together.
    constexpr int SQUARE = 32;
    for (int y0 = r.top(); y0 <= r.bottom(); y0 += SQUARE) {
        const int y1 = std::min(y0 + SQUARE, r.bottom() + 1);
        for (int x0 = r.left(); x0 <= r.right(); x0 += SQUARE) {
            const int x1 = std::min(x0 + SQUARE, r.right() + 1);
            for (int x = x0; x < x1; ++x) {
                if (edge == TaskbarEdge::left) {
                    // (x, y) -> (T - 1 - y, x)
                    quint32* to = out(x) + thickness - 1;
                    for (int y = y0; y < y1; ++y) to[-y] = in(y)[x];
                } else {
                    // (x, y) -> (y, L - 1 - x)
                    quint32* to = out(long_side - 1 - x);
                    for (int y = y0; y < y1; ++y) to[y] = in(y)[x];
                }
            }
        }
    }
}

}  // namespace lumistrip
