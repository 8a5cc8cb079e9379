#pragma once

// Looking at the overlay from outside: its whole paint as pixels or as the
// draws it makes, and the picture it should show, painted afresh.

#include "config/settings.h"
#include "overlay/picture_layer.h"
#include "support/paint_recorder.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <vector>

namespace lumistrip::testing {

// The widget's whole paint, as the window gets it, on transparent pixels.
inline QImage render(QWidget& widget, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(widget.size(), format);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// What the widget's paint draws, in order (see PaintRecorder).
inline std::vector<Drawn> record(QWidget& widget) {
    PaintRecorder recorder(widget.size());
    widget.render(&recorder);
    return recorder.draws;
}

inline DisplayMode mode_named(const QString& name) { return keys::display_mode.read(name.toStdString()); }

// The layer's current source laid out afresh over an area of `size`, without
// anything kept, on transparent pixels, with the overlay's render hints.
inline QImage fresh_layer(PictureLayer& layer, QSize size,
                          QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage image(size, format);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    layer.paint(painter, size);
    return image;
}

// The picture file in `mode` over an overlay of `size`, without the glass
// edge or the bars: what an overlay showing it paints.
inline QImage picture_in_mode(const QString& file, DisplayMode mode, QSize size, int x_offset = 50,
                              int y_offset = 50) {
    PictureLayer layer;
    layer.set_mode(mode);
    layer.set_fit_offsets(x_offset, y_offset);
    layer.load_file(file);
    return fresh_layer(layer, size);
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
