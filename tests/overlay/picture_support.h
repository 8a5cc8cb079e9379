#pragma once

// Pictures and renders shared by the picture-layer tests.

#include "overlay/taskbar_overlay.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <memory>

namespace lumistrip::testing {

struct NoTaskbar final : TaskbarLayer {
    std::optional<TaskbarRect> get_taskbar_rect() override { return std::nullopt; }
    void make_window_clickthrough(std::uintptr_t) override {}
    void place_window(std::uintptr_t, const TaskbarRect&) override {}
};

inline std::unique_ptr<TaskbarOverlay> make_overlay(Config& cfg, QSize size) {
    auto overlay = std::make_unique<TaskbarOverlay>(cfg, std::make_unique<NoTaskbar>());
    overlay->resize(size);
    return overlay;
}

// An opaque picture in which every pixel up to 4096 by 4096 tells where it came from.
inline QImage numbered_image(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8)));
    return image;
}

// An opaque picture with smooth gradients across and down, and a bright spot.
inline QImage smooth_image(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 128));
    return image;
}

// A picture whose alpha falls from opaque at the left to nearly clear at the right.
inline QImage translucent_image(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgba(220, (y * 7) & 255, 40, 255 - x * 250 / w));
    return image;
}

// The overlay's whole paint, as the window gets it, in the given format.
inline QImage render(TaskbarOverlay& overlay, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(overlay.size(), format);
    image.fill(Qt::transparent);
    overlay.render(&image);
    return image;
}

// The picture layer painted afresh, without any cache of the overlay's.
inline QImage fresh_layer(TaskbarOverlay& overlay, const QPixmap& source,
                          QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage image(overlay.size(), format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    overlay.paint_picture_layer(painter, source);
    return image;
}

// The first pixel where two images differ, for failure messages.
inline QString first_difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return QStringLiteral("size or format differs");
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x])
                return QStringLiteral("(%1, %2): %3 vs %4")
                    .arg(x)
                    .arg(y)
                    .arg(ra[x], 8, 16, QChar('0'))
                    .arg(rb[x], 8, 16, QChar('0'));
    }
    return QString();
}

}  // namespace lumistrip::testing
