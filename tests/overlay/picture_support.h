#pragma once

// Pictures shared by the picture-layer tests, and the overlay made for them.

#include "overlay/taskbar_overlay.h"
#include "support/fake_taskbar.h"
#include "support/overlay_support.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <memory>

namespace lumistrip::testing {

inline std::unique_ptr<TaskbarOverlay> make_overlay(Settings& settings, QSize size) {
    auto overlay = std::make_unique<TaskbarOverlay>(settings, std::make_unique<FakeTaskbar>());
    overlay->resize(size);
    return overlay;
}

// A change that the test does not want written to a file.
template <typename Key>
void change(Settings& settings, const Key& k, const typename Key::Value& value) {
    settings.set(k, value, Settings::Write::Later);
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

// A checkerboard of one-pixel squares, black and white.
inline QImage checkerboard(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

// The first pixel of `image` that is neither black nor white (nor clear), or
// an empty text.
inline QString first_grey(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) != 0 && p != qRgb(0, 0, 0) && p != qRgb(255, 255, 255))
                return QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(p, 8, 16, QChar('0'));
        }
    return QString();
}

// The first pixel of `shown` that is not `board`'s, laid from the top left
// one picture pixel to one pixel, every other copy turned in Mirror mode
// (`mirrored`); or an empty text.
inline QString first_off_board(const QImage& shown, const QImage& board, bool mirrored) {
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const int sx = x % board.width();
            const int sy = y % board.height();
            const bool flip_x = mirrored && (x / board.width()) % 2 == 1;
            const bool flip_y = mirrored && (y / board.height()) % 2 == 1;
            const QRgb expected =
                board.pixel(flip_x ? board.width() - 1 - sx : sx, flip_y ? board.height() - 1 - sy : sy);
            if (shown.pixel(x, y) != expected)
                return QStringLiteral("(%1, %2) is not the picture's pixel").arg(x).arg(y);
        }
    return QString();
}

// The layer composed for an area of `size`, as the window would get it: blitted
// onto transparent pixels of `format`.
inline QImage composed(PictureLayer& layer, QSize size, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(size, format);
    image.fill(Qt::transparent);
    if (const QImage* kept = layer.image(size, 1.0)) {
        QPainter painter(&image);
        painter.drawImage(0, 0, *kept);
    }
    return image;
}

}  // namespace lumistrip::testing
