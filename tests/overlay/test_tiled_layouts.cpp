// Tile, Mirror and Seamless: where every copy lands, the feathered tile and its
// alphas, the cross-fade over a seam, short sources, and the tile cache.

#include "overlay/taskbar_overlay.h"
#include "picture_support.h"

#include <QMovie>
#include <QPaintEngine>
#include <QtTest>

using namespace lumistrip;
using namespace lumistrip::testing;

namespace {

const QString kCatsGif = QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/cats.gif");

// A paint device that only notes where pixmaps are drawn.
class DrawRecorder final : public QPaintDevice {
public:
    struct Draw {
        QRectF target;
        qint64 key;
    };

    explicit DrawRecorder(QSize size) : size_(size), engine_(this) {}
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&engine_); }
    std::vector<Draw> draws;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth: return size_.width();
            case PdmHeight: return size_.height();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 96;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
            default: return 0;
        }
    }

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(DrawRecorder* owner) : QPaintEngine(AllFeatures), owner_(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF&) override {
            owner_->draws.push_back({r, pm.cacheKey()});
        }
        Type type() const override { return User; }

    private:
        DrawRecorder* owner_;
    };

    QSize size_;
    Engine engine_;
};

QPixmap pixmap_of(const QImage& image) { return QPixmap::fromImage(image); }

QImage render_mode(Config& cfg, const QString& mode, const QPixmap& source, QSize overlay_size) {
    cfg.set("display_mode", mode.toStdString());
    auto overlay = make_overlay(cfg, overlay_size);
    overlay->pixmap = source;
    return render(*overlay);
}

}  // namespace

class TestTiledLayouts : public QObject {
    Q_OBJECT

    Config cfg_;

private Q_SLOTS:
    void init() {
        cfg_ = Config();
        cfg_.set("enable_glass_effect", false);
        cfg_.set("file_path", "");
    }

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
        const QImage image = render_mode(cfg_, mode, pixmap_of(src), overlay);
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
        cfg_.set("display_mode", "Seamless");
        auto o = make_overlay(cfg_, overlay);
        const QPixmap src = pixmap_of(numbered_image(source.width(), source.height()));
        DrawRecorder recorder(overlay);
        QPainter painter(&recorder);
        o->paint_seamless_tiled(painter, src);
        painter.end();

        QCOMPARE(static_cast<int>(recorder.draws.size()), draws);
        QVERIFY(o->_blended_tile_cache);
        for (const auto& d : recorder.draws) {
            QCOMPARE(d.key, o->_blended_tile_cache->tile.cacheKey());  // the tile, never the source
            QCOMPARE(d.target.size(), QSizeF(source));
        }
        if (columns.isEmpty()) return;
        int n = 0;
        for (int y : rows)  // rows top to bottom, each left to right
            for (int x : columns) QCOMPARE(recorder.draws[n++].target.topLeft(), QPointF(x, y));
    }

    void seamless_shows_the_inside_of_the_tile_at_the_corner() {
        const QImage src = numbered_image(200, 100);
        const QImage image = render_mode(cfg_, "Seamless", pixmap_of(src), QSize(800, 40));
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
        auto overlay = make_overlay(cfg_, QSize(800, 40));
        QImage white(200, 100, QImage::Format_ARGB32);
        white.fill(Qt::white);
        const QImage tile = overlay->_get_blended_tile(pixmap_of(white)).toImage().convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        const QRgb p = tile.pixel(at);
        QCOMPARE(qAlpha(p), alpha);
        const QRgb raw = reinterpret_cast<const QRgb*>(tile.constScanLine(at.y()))[at.x()];
        QCOMPARE(qRed(raw), alpha);  // the colour is multiplied too
        for (int y = 40; y < 60; ++y)
            for (int x = 40; x < 160; ++x) QCOMPARE(qAlpha(tile.pixel(x, y)), 255);
    }

    void feathered_tile_keeps_the_source_alpha() {
        auto overlay = make_overlay(cfg_, QSize(800, 40));
        QImage half(200, 100, QImage::Format_ARGB32);
        half.fill(QColor(255, 255, 255, 128));
        const QImage tile = overlay->_get_blended_tile(pixmap_of(half)).toImage();
        QCOMPARE(qAlpha(tile.pixel(100, 50)), 128);
        QVERIFY(std::abs(qAlpha(tile.pixel(20, 20)) - 79 * 128 / 255) <= 1);
    }

    void seam_middle_is_three_quarters_opaque() {
        QImage white(200, 100, QImage::Format_ARGB32);
        white.fill(Qt::white);
        const QImage image = render_mode(cfg_, "Seamless", pixmap_of(white), QSize(800, 40));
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
        const QImage tiled = render_mode(cfg_, "Tile", src, QSize(800, 40));
        cfg_.set("display_mode", "Seamless");
        auto overlay = make_overlay(cfg_, QSize(800, 40));
        overlay->pixmap = src;
        QCOMPARE(render(*overlay), tiled);
        QVERIFY(!overlay->_blended_tile_cache);  // no feathered tile for these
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
        const QImage image = render_mode(cfg_, "Seamless", pixmap_of(src), overlay);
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
        const QImage image = render_mode(cfg_, mode, pixmap_of(src), QSize(1280, height));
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
        cfg_.set("display_mode", "Seamless");
        cfg_.set("file_path", path.toStdString());
        auto overlay = make_overlay(cfg_, QSize(800, 40));
        overlay->apply_settings();
        QVERIFY(!overlay->_blended_tile_cache);

        render(*overlay);
        QVERIFY(overlay->_blended_tile_cache);
        const qint64 tile = overlay->_blended_tile_cache->tile.cacheKey();
        for (QSize size : {QSize(800, 40), QSize(1000, 40), QSize(640, 48)}) {  // new layers, same tile
            overlay->resize(size);
            render(*overlay);
            QCOMPARE(overlay->_blended_tile_cache->tile.cacheKey(), tile);
        }

        overlay->set_config(cfg_);
        QVERIFY(!overlay->_blended_tile_cache);
        render(*overlay);
        const qint64 after_set_config = overlay->_blended_tile_cache->tile.cacheKey();
        QVERIFY(after_set_config != tile);

        overlay->load_file(path);
        QVERIFY(!overlay->_blended_tile_cache);
        render(*overlay);
        QVERIFY(overlay->_blended_tile_cache->tile.cacheKey() != after_set_config);
    }

    void tile_is_made_once_per_gif_frame() {
        cfg_.set("display_mode", "Seamless");
        cfg_.set("file_path", kCatsGif.toStdString());
        auto overlay = make_overlay(cfg_, QSize(800, 40));
        overlay->apply_settings();
        QVERIFY(overlay->movie && overlay->movie->frameCount() > 1);
        overlay->movie->setPaused(true);
        QSet<qint64> tiles;
        for (int frame = 0; frame < overlay->movie->frameCount(); ++frame) {
            QVERIFY(overlay->movie->jumpToFrame(frame));
            render(*overlay);
            const qint64 source_key = overlay->movie->currentPixmap().cacheKey();
            QCOMPARE(overlay->_blended_tile_cache->key, source_key);
            const qint64 tile = overlay->_blended_tile_cache->tile.cacheKey();
            tiles.insert(tile);
            overlay->resize(900, 40);  // a new layer of the same frame reuses the tile
            render(*overlay);
            QCOMPARE(overlay->_blended_tile_cache->tile.cacheKey(), tile);
            overlay->resize(800, 40);
        }
        QCOMPARE(tiles.size(), overlay->movie->frameCount());
    }
};

QTEST_MAIN(TestTiledLayouts)
#include "test_tiled_layouts.moc"
