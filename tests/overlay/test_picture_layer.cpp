// The picture layer kept between repaints: a repaint gives exactly the pixels
// of painting the layer afresh, in every mode, and the kept layer is painted
// again whenever what it was painted from changes.

#include "overlay/taskbar_overlay.h"
#include "picture_support.h"

#include <QMovie>
#include <QtTest>

using namespace lumistrip;
using namespace lumistrip::testing;

namespace {

const QString kCatsGif = QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/cats.gif");
const char* const kModes[] = {"Stretch", "Fit", "Tile", "Mirror", "Seamless"};

QImage photo(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(20, 30, 120));
    g.setColorAt(0.6, QColor(220, 60, 160));
    g.setColorAt(1, QColor(250, 200, 60));
    p.fillRect(image.rect(), g);
    p.setPen(Qt::white);
    for (int i = 0; i < w; i += 37) p.drawLine(i, 0, w - i, h);
    return image;
}

qint64 layer_key(const TaskbarOverlay& overlay) {
    return overlay._picture_layer_cache ? overlay._picture_layer_cache->image.cacheKey() : 0;
}

}  // namespace

class TestPictureLayer : public QObject {
    Q_OBJECT

    Config cfg_;

    // Two repaints in a row (the first paints the layer, the second reuses
    // it) against the layer painted afresh.
    void compare_repaints(TaskbarOverlay& overlay, const QPixmap& source) {
        const QImage fresh = fresh_layer(overlay, source);
        const QImage first = render(overlay, QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(first == fresh, qPrintable(first_difference(first, fresh)));
        const qint64 kept = layer_key(overlay);
        QVERIFY(kept != 0);
        const QImage second = render(overlay, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(layer_key(overlay), kept);  // not painted again
        QVERIFY2(second == fresh, qPrintable(first_difference(second, fresh)));
    }

private Q_SLOTS:
    void init() {
        cfg_ = Config();
        cfg_.set("enable_glass_effect", false);
        cfg_.set("file_path", "");
    }

    void repaint_equals_fresh_paint_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QSize>("overlay");
        const QList<QPair<QString, QImage>> sources{
            {"photo 1920x1080", photo(1920, 1080)},
            {"300x30", numbered_image(300, 30)},
            {"200x100", numbered_image(200, 100)},
            {"640x48", smooth_image(640, 48)},
            {"1920x72, the default picture's size", smooth_image(1920, 72)},
            {"translucent 120x90", translucent_image(120, 90)},
            {"3x2", numbered_image(3, 2)},
        };
        for (const char* mode : kModes) {
            for (const auto& [name, image] : sources)
                for (QSize size : {QSize(800, 40), QSize(1920, 48)})
                    QTest::addRow("%s, %s on %dx%d", mode, qPrintable(name), size.width(), size.height())
                        << QString(mode) << image << size;
            QTest::addRow("%s, 41x41 on 800x40", mode) << QString(mode) << numbered_image(41, 41) << QSize(800, 40);
        }
    }

    void repaint_equals_fresh_paint() {
        QFETCH(QString, mode);
        QFETCH(QImage, source);
        QFETCH(QSize, overlay);
        cfg_.set("display_mode", mode.toStdString());
        cfg_.set("bg_x_offset", 29);
        auto o = make_overlay(cfg_, overlay);
        o->pixmap = QPixmap::fromImage(source);
        compare_repaints(*o, *o->pixmap);
    }

    void gif_frames_equal_fresh_paint_data() {
        QTest::addColumn<QString>("mode");
        for (const char* mode : kModes) QTest::newRow(mode) << QString(mode);
    }

    void gif_frames_equal_fresh_paint() {
        QFETCH(QString, mode);
        cfg_.set("display_mode", mode.toStdString());
        cfg_.set("file_path", kCatsGif.toStdString());
        auto overlay = make_overlay(cfg_, QSize(1280, 40));
        overlay->apply_settings();
        QVERIFY(overlay->movie && overlay->movie->frameCount() > 1);
        // The running movie, frame after frame as it hands them out.
        QSet<qint64> layers;
        for (int i = 0; i < 3; ++i) {
            QSignalSpy frames(overlay->movie, &QMovie::frameChanged);
            QVERIFY(frames.wait(2000));
            compare_repaints(*overlay, overlay->movie->currentPixmap());
            layers.insert(layer_key(*overlay));
        }
        QCOMPARE(layers.size(), 3);  // a new layer for every frame
    }

    // Stretch pulls the default picture out of shape by the ratio of the
    // scales across and down: on common taskbars, at most 1.6 either way.
    void default_picture_keeps_its_shape_when_stretched_data() {
        QTest::addColumn<QSize>("taskbar");
        for (QSize size : {QSize(1280, 30), QSize(1280, 40), QSize(1280, 48), QSize(1280, 72), QSize(1366, 40),
                           QSize(1920, 48)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }

    void default_picture_keeps_its_shape_when_stretched() {
        QFETCH(QSize, taskbar);
        const QSize picture = QImage(kCatsGif).size();
        QVERIFY(!picture.isEmpty());
        const double across = double(taskbar.width()) / picture.width();
        const double down = double(taskbar.height()) / picture.height();
        const double distortion = std::max(across / down, down / across);
        QVERIFY2(distortion <= 1.61, qPrintable(QStringLiteral("%1x%2 stretched %3 times out of shape")
                                                    .arg(picture.width())
                                                    .arg(picture.height())
                                                    .arg(distortion)));
    }

    void layers_above_still_paint_data() {
        QTest::addColumn<QString>("mode");
        for (const char* mode : kModes) QTest::newRow(mode) << QString(mode);
    }

    void layers_above_still_paint() {
        QFETCH(QString, mode);
        cfg_.set("display_mode", mode.toStdString());
        cfg_.set("enable_glass_effect", true);
        auto overlay = make_overlay(cfg_, QSize(800, 40));
        overlay->pixmap = QPixmap::fromImage(translucent_image(120, 90));
        QImage fresh = fresh_layer(*overlay, *overlay->pixmap);
        QPainter painter(&fresh);
        overlay->paint_glass_effect(painter);
        painter.end();
        for (int i = 0; i < 2; ++i) {
            const QImage image = render(*overlay, QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(image == fresh, qPrintable(first_difference(image, fresh)));
        }
    }

    // Whatever the layer was painted from, changed, gives a new layer.
    void layer_follows_what_it_shows() {
        QTemporaryDir dir;
        const QString path = dir.filePath("pic.png");
        QVERIFY(numbered_image(300, 100).save(path));
        cfg_.set("display_mode", "Fit");
        cfg_.set("file_path", path.toStdString());
        auto overlay = make_overlay(cfg_, QSize(800, 40));
        overlay->apply_settings();
        render(*overlay);
        qint64 kept = layer_key(*overlay);

        const auto repaint_is_new = [&](const char* what) {
            const QImage image = render(*overlay, QImage::Format_ARGB32_Premultiplied);
            const QPixmap source = overlay->pixmap.value_or(QPixmap());
            QVERIFY2(layer_key(*overlay) != kept, what);
            QVERIFY2(image == fresh_layer(*overlay, source), what);
            kept = layer_key(*overlay);
        };

        cfg_.set("bg_x_offset", 10);  // read at paint time, no set_config needed
        repaint_is_new("x offset");
        cfg_.set("bg_y_offset", 0);
        overlay->resize(800, 60);
        repaint_is_new("size");
        cfg_.set("display_mode", "Mirror");
        overlay->set_config(cfg_);
        QVERIFY(!overlay->_picture_layer_cache);
        repaint_is_new("mode");
        overlay->pixmap = QPixmap::fromImage(numbered_image(90, 60));
        repaint_is_new("picture");
        overlay->load_file(path);
        QVERIFY(!overlay->_picture_layer_cache);
        repaint_is_new("file");

        overlay->load_file("");  // no picture: nothing is kept or painted
        const QImage empty = render(*overlay);
        QVERIFY(!overlay->_picture_layer_cache);
        for (int y = 0; y < empty.height(); ++y)
            for (int x = 0; x < empty.width(); ++x) QCOMPARE(qAlpha(empty.pixel(x, y)), 0);
    }
};

QTEST_MAIN(TestPictureLayer)
#include "test_picture_layer.moc"
