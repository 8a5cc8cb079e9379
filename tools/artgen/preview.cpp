// Shows a picture as the overlay paints it, without a desktop: for each
// taskbar size, the five picture modes one under the other, each laid at the
// overlay's default opacity over a plain panel of the test desktop's green,
// with the glass edge. For looking at the art at many taskbar heights at once;
// scripts/gallery.sh takes the real program's screenshots.
//
// usage: lumistrip_artpreview PICTURE OUT.png [FRAME] WIDTHxHEIGHT...

#include "config/config.h"
#include "overlay/taskbar_overlay.h"

#include <QApplication>
#include <QMovie>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

using namespace lumistrip;

namespace {

const char* const kModes[] = {"Stretch", "Fit", "Tile", "Mirror", "Seamless"};
constexpr int kGap = 6;  // between strips, so each one's edges show

QSize parse_size(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2) return {};
    bool ok_w = false, ok_h = false;
    const QSize size(parts[0].toInt(&ok_w), parts[1].toInt(&ok_h));
    return ok_w && ok_h && size.width() > 0 && size.height() > 0 ? size : QSize();
}

QImage strip(const QString& picture, const char* mode, QSize size, int frame) {
    // The frame asked for, as a still picture the overlay shows as it is.
    QString source = picture;
    QTemporaryDir scratch;
    QMovie movie(picture);
    if (picture.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive) && movie.isValid() && scratch.isValid()) {
        movie.jumpToFrame(frame % std::max(1, movie.frameCount()));
        source = scratch.filePath(QStringLiteral("frame.png"));
        movie.currentImage().save(source);
    }
    Config cfg;
    cfg.set("file_path", source.toStdString());
    cfg.set("display_mode", mode);
    cfg.set("enable_glass_effect", true);
    Settings settings(cfg);
    TaskbarOverlay overlay(settings);
    overlay.resize(size);
    overlay.apply_settings();
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    overlay.render(&layer);

    // The compositor lays the window over the panel at the window's opacity.
    QImage out(size, QImage::Format_RGB32);
    out.fill(QColor(0x2a, 0x7a, 0x2a));
    QPainter p(&out);
    p.setOpacity(read(cfg, keys::opacity));
    p.drawImage(0, 0, layer);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PICTURE OUT.png [FRAME] WIDTHxHEIGHT...\n", argv[0]);
        return 2;
    }
    const QString picture = QString::fromLocal8Bit(argv[1]);
    int first_size = 3;
    int frame = 0;
    bool is_frame = false;
    const int n = QString::fromLocal8Bit(argv[3]).toInt(&is_frame);
    if (is_frame) {
        frame = n;
        ++first_size;
    }
    std::vector<QSize> sizes;
    for (int i = first_size; i < argc; ++i) {
        const QSize size = parse_size(QString::fromLocal8Bit(argv[i]));
        if (!size.isValid()) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        sizes.push_back(size);
    }
    int width = 0, height = 0;
    for (QSize size : sizes) {
        width = std::max(width, size.width());
        height += 5 * (size.height() + kGap) + 2 * kGap;
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(QColor(0x20, 0x20, 0x20));
    QPainter p(&sheet);
    int y = 0;
    for (QSize size : sizes) {
        for (const char* mode : kModes) {
            p.drawImage(0, y, strip(picture, mode, size, frame));
            y += size.height() + kGap;
        }
        y += 2 * kGap;
    }
    p.end();
    return sheet.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
