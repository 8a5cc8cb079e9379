// Tile, Mirror and Seamless: where every copy lands, the feathered tile and its
// alphas, the cross-fade over a seam, short sources, and the tile cache.

#include "overlay/picture_layer.h"
#include "picture_support.h"
#include "support/counting_picture_layer.h"
#include "support/paint_recorder.h"

#include <QtTest>

using namespace lumistrip;
using namespace lumistrip::testing;

namespace {

const QString kCatsGif = QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/cats.gif");

QPixmap pixmap_of(const QImage& image) { return QPixmap::fromImage(image); }

// The layer in `mode` over an overlay of `overlay_size`, as the window gets it.
QImage render_mode(const QString& mode, const QPixmap& source, QSize overlay_size) {
    PictureLayer layer;
    layer.set_mode(mode_named(mode));
    layer.set_picture(source);
    return composed(layer, overlay_size);
}

}  // namespace

class TestTiledLayouts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copies_land_in_place_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("overlay");
        QTest::newRow("Tile 300x30 on 800x40") << "Tile" << QSize(300, 30) << QSize(800, 40);
        QTest::newRow("Mirror 300x30 on 800x40") << "Mirror" << QSize(300, 30) << QSize(800, 40);
        QTest::newRow("Mirror, four rows") << "Mirror" << QSize(300, 30) << QSize(1000, 100);
        QTest::newRow("Tile larger than the overlay") << "Tile" << QSize(1000, 60) << QSize(800, 40);
        QTest::newRow("Mirror larger than the overlay") << "Mirror" << QSize(1000, 60) << QSize(800, 40);
        QTest::newRow("Mirror one pixel wide") << "Mirror" << QSize(1, 7) << QSize(50, 40);
    }

    void copies_land_in_place() {
        QFETCH(QString, mode);
        QFETCH(QSize, source);
        QFETCH(QSize, overlay);
        const QImage src = numbered_image(source.width(), source.height());
        const QImage image = render_mode(mode, pixmap_of(src), overlay);
        const int w = source.width();
        const int h = source.height();
        const bool mirror = mode == "Mirror";
        for (int y = 0; y < overlay.height(); ++y) {
            for (int x = 0; x < overlay.width(); ++x) {
                const bool flip_x = mirror && (x / w) % 2 == 1;
                const bool flip_y = mirror && (y / h) % 2 == 1;
                const int sx = flip_x ? w - 1 - x % w : x % w;
                const int sy = flip_y ? h - 1 - y % h : y % h;
                if (image.pixel(x, y) != src.pixel(sx, sy))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) does not show source pixel (%3, %4)")
                                         .arg(x)
                                         .arg(y)
                                         .arg(sx)
                                         .arg(sy)));
            }
        }
    }

    void seamless_draw_grid_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("overlay");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("draws");
        QTest::newRow("200x100 on 800x40")
            << QSize(200, 100) << QSize(800, 40) << QList<int>{-200, -40, 120, 280, 440, 600, 760, 920}
            << QList<int>{-100, -40, 20, 80} << 32;
        // 48 high, too short for a feather: rows step by the whole height.
        QTest::newRow("640x48 on 800x40") << QSize(640, 48) << QSize(800, 40) << QList<int>{-640, -40, 560, 1160}
                                          << QList<int>{-48, 0, 48} << 12;
    }

    void seamless_draw_grid() {
        QFETCH(QSize, source);
        QFETCH(QSize, overlay);
        QFETCH(QList<int>, columns);
        QFETCH(QList<int>, rows);
        QFETCH(int, draws);
        CountingPictureLayer layer;
        layer.set_mode(DisplayMode::Seamless);
        const QPixmap src = pixmap_of(numbered_image(source.width(), source.height()));
        layer.set_picture(src);
        PaintRecorder recorder(overlay);
        QPainter painter(&recorder);
        layer.paint(painter, overlay);
        painter.end();

        QCOMPARE(static_cast<int>(recorder.draws.size()), draws);
        QCOMPARE(layer.tiles_made, 1);
        const qint64 tile = layer._get_blended_tile(src).cacheKey();
        QCOMPARE(layer.tiles_made, 1);  // the one made while painting
        QVERIFY(tile != src.cacheKey());
        for (const auto& d : recorder.draws) {
            QCOMPARE(d.kind, Drawn::Pixmap);
            QCOMPARE(d.key, tile);  // the tile, never the source
            QCOMPARE(d.rect.size(), QSizeF(source));
        }
        if (columns.isEmpty()) return;
        int n = 0;
        for (int y : rows)  // rows top to bottom, each left to right
            for (int x : columns) QCOMPARE(recorder.draws[n++].rect.topLeft(), QPointF(x, y));
    }

    void seamless_shows_the_inside_of_the_tile_at_the_corner() {
        const QImage src = numbered_image(200, 100);
        const QImage image = render_mode("Seamless", pixmap_of(src), QSize(800, 40));
        QCOMPARE(image.pixel(0, 0), src.pixel(40, 40));
    }

    void feathered_tile_alphas_data() {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("alpha");
        QTest::newRow("top row") << QPoint(100, 0) << 3;
        QTest::newRow("bottom row") << QPoint(100, 99) << 3;
        QTest::newRow("top band next to the centre") << QPoint(100, 39) << 252;
        QTest::newRow("bottom band next to the centre") << QPoint(100, 60) << 252;
        QTest::newRow("left column") << QPoint(0, 50) << 3;
        QTest::newRow("right column") << QPoint(199, 50) << 3;
        QTest::newRow("left band next to the centre") << QPoint(39, 50) << 252;
        QTest::newRow("right band next to the centre") << QPoint(160, 50) << 252;
        QTest::newRow("inner corner top-left") << QPoint(39, 39) << 251;
        QTest::newRow("inner corner top-right") << QPoint(160, 39) << 251;
        QTest::newRow("inner corner bottom-left") << QPoint(39, 60) << 251;
        QTest::newRow("inner corner bottom-right") << QPoint(160, 60) << 251;
        QTest::newRow("20 in on the diagonal") << QPoint(20, 20) << 79;
        QTest::newRow("20 in, bottom-right") << QPoint(179, 79) << 79;
        QTest::newRow("outer corner") << QPoint(0, 0) << 0;
    }

    void feathered_tile_alphas() {
        QFETCH(QPoint, at);
        QFETCH(int, alpha);
        PictureLayer layer;
        QImage white(200, 100, QImage::Format_ARGB32);
        white.fill(Qt::white);
        const QImage tile = layer._get_blended_tile(pixmap_of(white)).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        const QRgb p = tile.pixel(at);
        QCOMPARE(qAlpha(p), alpha);
        const QRgb raw = reinterpret_cast<const QRgb*>(tile.constScanLine(at.y()))[at.x()];
        QCOMPARE(qRed(raw), alpha);  // the colour is multiplied too
        for (int y = 40; y < 60; ++y)
            for (int x = 40; x < 160; ++x) QCOMPARE(qAlpha(tile.pixel(x, y)), 255);
    }

    void feathered_tile_keeps_the_source_alpha() {
        PictureLayer layer;
        QImage half(200, 100, QImage::Format_ARGB32);
        half.fill(QColor(255, 255, 255, 128));
        const QImage tile = layer._get_blended_tile(pixmap_of(half)).toImage();
        QCOMPARE(qAlpha(tile.pixel(100, 50)), 128);
        QVERIFY(std::abs(qAlpha(tile.pixel(20, 20)) - 79 * 128 / 255) <= 1);
    }

    void seam_middle_is_three_quarters_opaque() {
        QImage white(200, 100, QImage::Format_ARGB32);
        white.fill(Qt::white);
        const QImage image = render_mode("Seamless", pixmap_of(white), QSize(800, 40));
        // Columns 120 to 159 are the seam of the tiles drawn at x = -40 and x = 120.
        QVERIFY2(std::abs(qAlpha(image.pixel(140, 10)) - 191) <= 1, qPrintable(QString::number(qAlpha(image.pixel(140, 10)))));
        QCOMPARE(qAlpha(image.pixel(60, 10)), 255);
    }

    void seamless_paints_small_sources_as_tile_data() {
        QTest::addColumn<QSize>("source");
        QTest::newRow("300x40") << QSize(300, 40);
        QTest::newRow("40x300") << QSize(40, 300);
        QTest::newRow("300x10") << QSize(300, 10);
        QTest::newRow("7x7") << QSize(7, 7);
        // No room for a feather in either direction.
        QTest::newRow("41x41") << QSize(41, 41);
        QTest::newRow("79x60") << QSize(79, 60);
    }

    void seamless_paints_small_sources_as_tile() {
        QFETCH(QSize, source);
        const QPixmap src = pixmap_of(numbered_image(source.width(), source.height()));
        const QImage tiled = render_mode("Tile", src, QSize(800, 40));
        CountingPictureLayer layer;
        layer.set_mode(DisplayMode::Seamless);
        layer.set_picture(src);
        QCOMPARE(composed(layer, QSize(800, 40)), tiled);
        QCOMPARE(layer.tiles_made, 0);  // no feathered tile for these
    }

    // Sources from 41 to 79 pixels in one direction: that direction has no
    // feather, so copies meet edge to edge there and the picture shows
    // unchanged, at full alpha, wherever the other direction has no seam.
    // A picture exactly as high as the taskbar shows as itself.
    void short_sources_show_the_picture_across_their_short_side_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("overlay");
        QTest::newRow("1920x72 on 800x40 (the default picture)") << QSize(1920, 72) << QSize(800, 40);
        QTest::newRow("1920x72 on 800x30") << QSize(1920, 72) << QSize(800, 30);
        QTest::newRow("1920x72 on 800x72") << QSize(1920, 72) << QSize(800, 72);
        QTest::newRow("640x48 on 800x40") << QSize(640, 48) << QSize(800, 40);
        QTest::newRow("640x48 on 800x30") << QSize(640, 48) << QSize(800, 30);
        QTest::newRow("640x48 on 800x48") << QSize(640, 48) << QSize(800, 48);
        QTest::newRow("640x48 on 800x72") << QSize(640, 48) << QSize(800, 72);
        QTest::newRow("640x79 on 800x72") << QSize(640, 79) << QSize(800, 72);
        QTest::newRow("48x100 on 800x40") << QSize(48, 100) << QSize(800, 40);
        QTest::newRow("60x200 on 400x96") << QSize(60, 200) << QSize(400, 96);
    }

    void short_sources_show_the_picture_across_their_short_side() {
        QFETCH(QSize, source);
        QFETCH(QSize, overlay);
        const QImage src = numbered_image(source.width(), source.height());
        const QImage image = render_mode("Seamless", pixmap_of(src), overlay);
        const int w = source.width();
        const int h = source.height();
        // The long direction steps by n - 40 with a seam over the first 40
        // pixels of each step; the short one steps by n.
        const int step_x = w >= 80 ? w - 40 : w;
        const int step_y = h >= 80 ? h - 40 : h;
        const auto seam = [](int pos, int size) { return size >= 80 && (pos + size) % (size - 40) < 40; };
        int checked = 0;
        for (int y = 0; y < overlay.height(); ++y) {
            for (int x = 0; x < overlay.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) < 191) QFAIL(qPrintable(QStringLiteral("gap at (%1, %2)").arg(x).arg(y)));
                if (seam(x, w) || seam(y, h)) continue;
                const int sx = (x + w) % step_x;
                const int sy = (y + h) % step_y;
                if (p != src.pixel(sx, sy))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) does not show source pixel (%3, %4)")
                                         .arg(x)
                                         .arg(y)
                                         .arg(sx)
                                         .arg(sy)));
                ++checked;
            }
        }
        QVERIFY(checked >= overlay.width() * overlay.height() / 4);
    }

    // The default picture in the modes that keep its size, on taskbars from 30
    // to 72 px high: every row of the overlay shows that row of the picture,
    // so no taskbar in that range shows a second copy cut under the first.
    void default_picture_shows_once_down_the_taskbar_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("height");
        for (const char* mode : {"Tile", "Mirror", "Seamless"})
            for (int height : {30, 40, 48, 72}) QTest::addRow("%s at %d px", mode, height) << QString(mode) << height;
    }

    void default_picture_shows_once_down_the_taskbar() {
        QFETCH(QString, mode);
        QFETCH(int, height);
        const QImage src = QImage(kCatsGif).convertToFormat(QImage::Format_ARGB32);  // the first frame
        QVERIFY(!src.isNull());
        QVERIFY2(src.height() >= 72, qPrintable(QStringLiteral("the picture is %1 rows high").arg(src.height())));
        const QImage image = render_mode(mode, pixmap_of(src), QSize(1280, height));
        const int w = src.width();
        // Seamless lays the first copy 40 px left of the edge and fades 40 px
        // into the next one: check up to that seam.
        const bool seamless = mode == "Seamless";
        const int columns = seamless ? std::min(1280, w - 80) : 1280;
        QVERIFY(columns > 0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < columns; ++x) {
                const bool flip = mode == "Mirror" && (x / w) % 2 == 1;
                const int sx = seamless ? x + 40 : flip ? w - 1 - x % w : x % w;
                if (image.pixel(x, y) != src.pixel(sx, y))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) does not show picture pixel (%3, %2)")
                                         .arg(x)
                                         .arg(y)
                                         .arg(sx)));
            }
        }
    }

    void tile_is_made_once_per_still_picture() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pic.png");
        QVERIFY(numbered_image(200, 100).save(path));
        CountingPictureLayer layer;
        layer.set_mode(DisplayMode::Seamless);
        layer.load_file(path);
        QCOMPARE(layer.tiles_made, 0);  // made when first painted

        composed(layer, QSize(800, 40));
        QCOMPARE(layer.tiles_made, 1);
        const qint64 tile = layer._get_blended_tile(layer.current_source()).cacheKey();
        for (QSize size : {QSize(1000, 40), QSize(640, 48), QSize(800, 40)}) {  // new layers, same tile
            const int layers = layer.layers_made;
            composed(layer, size);
            QCOMPARE(layer.layers_made, layers + 1);
            QCOMPARE(layer.tiles_made, 1);
        }
        QCOMPARE(layer._get_blended_tile(layer.current_source()).cacheKey(), tile);

        // Another mode and back, and the Fit offsets: the tile depends on the
        // picture alone.
        layer.set_mode(DisplayMode::Tile);
        composed(layer, QSize(800, 40));
        layer.set_mode(DisplayMode::Seamless);
        layer.set_fit_offsets(0, 100);
        composed(layer, QSize(800, 40));
        QCOMPARE(layer.tiles_made, 1);

        layer.load_file(path);  // the file again: a new picture
        composed(layer, QSize(800, 40));
        QCOMPARE(layer.tiles_made, 2);
        QVERIFY(layer._get_blended_tile(layer.current_source()).cacheKey() != tile);
    }

    void tile_is_made_once_per_gif_frame() {
        CountingPictureLayer layer;
        layer.set_mode(DisplayMode::Seamless);
        layer.load_file(kCatsGif);
        QSet<qint64> tiles;
        const int frames = 4;
        for (int frame = 0; frame < frames; ++frame) {
            QSignalSpy changed(&layer, &PictureLayer::frame_changed);
            QVERIFY(changed.wait(2000));
            composed(layer, QSize(800, 40));
            QCOMPARE(layer.tiles_made, frame + 1);
            // The tile made is the current frame's.
            const qint64 tile = layer._get_blended_tile(layer.current_source()).cacheKey();
            QCOMPARE(layer.tiles_made, frame + 1);
            tiles.insert(tile);
            composed(layer, QSize(900, 40));  // a new layer of the same frame reuses the tile
            QCOMPARE(layer.tiles_made, frame + 1);
        }
        QCOMPARE(tiles.size(), frames);
    }
};

QTEST_MAIN(TestTiledLayouts)
#include "test_tiled_layouts.moc"
