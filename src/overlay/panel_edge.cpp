#include "overlay/panel_edge.h"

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
    const std::size_t row_bytes = static_cast<std::size_t>(r.width()) * 4;
    // One detach check for all the writes, not one per pixel.
    uchar* const bits = window.bits();
    const qsizetype stride = window.bytesPerLine();
    const auto row = [&](int y) { return reinterpret_cast<quint32*>(bits + y * stride); };
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* from = reinterpret_cast<const quint32*>(strip.constScanLine(y)) + r.left();
        switch (edge) {
        case TaskbarEdge::bottom:
            std::memcpy(row(y) + r.left(), from, row_bytes);
            break;
        case TaskbarEdge::top:
            std::memcpy(row(thickness - 1 - y) + r.left(), from, row_bytes);
            break;
        case TaskbarEdge::left: {
            // A strip row becomes a window column: (x, y) -> (T - 1 - y, x).
            const int column = thickness - 1 - y;
            for (int x = 0; x < r.width(); ++x)
                row(r.left() + x)[column] = from[x];
            break;
        }
        case TaskbarEdge::right: {
            // (x, y) -> (y, L - 1 - x)
            for (int x = 0; x < r.width(); ++x)
                row(long_side - 1 - r.left() - x)[y] = from[x];
            break;
        }
        }
    }
}

}  // namespace lumistrip
