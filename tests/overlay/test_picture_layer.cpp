// The picture layer kept between repaints: a repaint gives exactly the pixels
// of painting the layer afresh, in every mode, and the kept layer is painted
// again whenever what it was painted from changes, and only then.

#include "apng_support.h"
#include "overlay/picture_layer.h"
#include "overlay/taskbar_overlay.h"
#include "picture_support.h"
#include "support/counting_picture_layer.h"

#include <QImageReader>
#include <QImageWriter>
#include <QMovie>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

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

// The cache keys of the pictures the overlay's paint blits.
QList<qint64> blits(TaskbarOverlay& overlay) {
    QList<qint64> keys;
    for (const Drawn& d : record(overlay))
        if (d.kind == Drawn::Image) keys << d.key;
    return keys;
}

// The same glass edge as the overlay's, for painting the layers above afresh.
void paint_glass_edge(QPainter& painter, int width) {
    painter.fillRect(QRect(0, 0, width, 1), QColor(0, 0, 0, 50));
    QLinearGradient highlight(QPointF(0, 1), QPointF(0, 4));
    highlight.setColorAt(0.0, QColor(255, 255, 255, 80));
    highlight.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(QRect(0, 1, width, 4), highlight);
}

// Five frames on 200 x 40, every one unlike the others, made with each
// dispose and blend operation; 30 ms each, forever.
TestApng five_frame_apng() {
    TestApng apng;
    apng.size = QSize(200, 40);
    const auto frame = [](QRect rect, QImage image, quint8 dispose, quint8 blend) {
        TestFrame f;
        f.image = image;
        f.at = rect.topLeft();
        f.delay_num = 3;
        f.delay_den = 100;
        f.dispose = dispose;
        f.blend = blend;
        return f;
    };
    apng.frames = {frame({0, 0, 200, 40}, patterned({200, 40}, qRgb(200, 40, 40)), kDisposeNone, kBlendSource),
                   frame({10, 5, 60, 30}, translucent({60, 30}, qRgb(20, 200, 60)), kDisposeBackground, kBlendOver),
                   frame({50, 0, 80, 40}, patterned({80, 40}, qRgb(20, 20, 220)), kDisposePrevious, kBlendSource),
                   frame({120, 10, 70, 20}, translucent({70, 20}, qRgb(250, 250, 0)), kDisposeNone, kBlendOver),
                   frame({0, 0, 30, 40}, patterned({30, 40}, qRgb(0, 0, 0)), kDisposeNone, kBlendSource)};
    return apng;
}

// Every pixel where `a` and `b` differ, outside `region`; an empty text when none is.
// `region` is in logical pixels of `ratio` device pixels each.
QString change_outside(const QImage& a, const QImage& b, const QRegion& region, int ratio = 1) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && !region.contains(QPoint(x / ratio, y / ratio)))
                return QStringLiteral("(%1, %2) changed outside the damage").arg(x).arg(y);
    return QString();
}

// Whether Qt reads WebP here (the image-formats module).
bool webp_readable() { return QImageReader::supportedImageFormats().contains("webp"); }

}  // namespace

class TestPictureLayer : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    Config cfg_;
    std::unique_ptr<Settings> settings_;

    QString save(const QImage& image, const QString& name) {
        const QString path = dir_->filePath(name);
        if (!image.save(path, "PNG")) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Two layers in a row (the first composes it, the second is the kept one)
    // against the layer painted afresh.
    void compare_kept(CountingPictureLayer& layer, QSize size) {
        const QImage fresh = fresh_layer(layer, size);
        const int made = layer.layers_made;
        const QImage first = composed(layer, size, QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(first == fresh, qPrintable(first_difference(first, fresh)));
        QCOMPARE(layer.layers_made, made + 1);
        const qint64 kept = layer.image(size, 1.0)->cacheKey();
        const QImage second = composed(layer, size, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(layer.layers_made, made + 1);  // not painted again
        QCOMPARE(layer.image(size, 1.0)->cacheKey(), kept);
        QVERIFY2(second == fresh, qPrintable(first_difference(second, fresh)));
    }

    QString write(const QByteArray& bytes, const QString& name) {
        const QString path = dir_->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The animation `kind` names, as a file, and how many frames it has; an
    // empty path when it cannot be made here.
    QString animation(const QString& kind, int* frames) {
        const TestApng apng = five_frame_apng();
        *frames = int(apng.frames.size());
        if (kind == "APNG") return write(apng.bytes(), "anim.apng");
        if (kind == "animated PNG") return write(apng.bytes(), "anim.png");
        // An animated WebP from the same frames, composed, by libwebp's img2webp.
        const QString img2webp = QStandardPaths::findExecutable("img2webp");
        if (!webp_readable() || img2webp.isEmpty()) return QString();
        QStringList args{"-loop", "0", "-lossless", "-d", "30"};
        int i = 0;
        for (const QImage& frame : composed_frames(apng)) args << save(frame, QStringLiteral("frame%1.png").arg(i++));
        const QString path = dir_->filePath("anim.webp");
        args << "-o" << path;
        QProcess process;
        process.start(img2webp, args);
        if (!process.waitForFinished(20000) || process.exitCode() != 0)
            qFatal("img2webp failed: %s", process.readAllStandardError().constData());
        return path;
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        cfg_ = Config();
        cfg_.set("enable_glass_effect", false);
        cfg_.set("file_path", "");
        settings_ = std::make_unique<Settings>(cfg_);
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
        // The layer itself, from the picture in memory.
        CountingPictureLayer layer;
        layer.set_mode(mode_named(mode));
        layer.set_fit_offsets(29, 50);
        layer.set_picture(QPixmap::fromImage(source));
        compare_kept(layer, overlay);

        // The overlay's repaints, from the picture as a file, against the
        // same file painted afresh.
        const QString path = save(source, "source.png");
        cfg_.set("display_mode", mode.toStdString());
        cfg_.set("bg_x_offset", 29);
        cfg_.set("file_path", path.toStdString());
        auto o = make_overlay(*settings_, overlay);
        o->apply_settings();
        const QImage fresh = picture_in_mode(path, mode_named(mode), overlay, 29, 50);
        for (int i = 0; i < 2; ++i) {
            const QImage image = render(*o, QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(image == fresh, qPrintable(first_difference(image, fresh)));
        }
    }

    void gif_frames_equal_fresh_paint_data() {
        QTest::addColumn<QString>("mode");
        for (const char* mode : kModes) QTest::newRow(mode) << QString(mode);
    }

    void gif_frames_equal_fresh_paint() {
        QFETCH(QString, mode);
        CountingPictureLayer layer;
        layer.set_mode(mode_named(mode));
        layer.load_file(kCatsGif);
        // The running movie, frame after frame as it hands them out.
        QSet<qint64> layers;
        for (int i = 0; i < 3; ++i) {
            QSignalSpy frames(&layer, &PictureLayer::frame_changed);
            QVERIFY(frames.wait(2000));
            compare_kept(layer, QSize(1280, 40));
            layers.insert(layer.image(QSize(1280, 40), 1.0)->cacheKey());
        }
        QCOMPARE(layers.size(), 3);  // a new layer for every frame
        QCOMPARE(layer.layers_made, 3);
    }

    // An animated WebP, APNG or PNG plays as a GIF does, in every mode: each
    // frame a layer of its own with the pixels of painting it afresh, and
    // from the second loop on every layer the one kept from the first.
    void animations_play_like_gifs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mode");
        for (const char* kind : {"APNG", "animated PNG", "animated WebP"})
            for (const char* mode : kModes) QTest::addRow("%s, %s", kind, mode) << QString(kind) << QString(mode);
    }

    void animations_play_like_gifs() {
        QFETCH(QString, kind);
        QFETCH(QString, mode);
        int count = 0;
        const QString path = animation(kind, &count);
        if (path.isEmpty()) QSKIP("no WebP reader or no img2webp here (scripts/setup.sh --test installs both)");
        const QSize size(1280, 40);
        CountingPictureLayer layer;
        layer.set_mode(mode_named(mode));
        layer.load_file(path);
        QSignalSpy frames(&layer, &PictureLayer::frame_changed);
        QHash<QByteArray, qint64> first_loop;  // layer key by frame pixels
        const auto frame_bytes = [&] {
            const QImage frame = layer.current_source().toImage();
            return QByteArray(reinterpret_cast<const char*>(frame.constBits()), int(frame.sizeInBytes()));
        };
        for (int i = 0; i < count; ++i) {
            QVERIFY(frames.wait(2000));
            const int made = layer.layers_made;
            compare_kept(layer, size);
            QCOMPARE(layer.layers_made, made + 1);
            first_loop.insert(frame_bytes(), layer.image(size, 1.0)->cacheKey());
        }
        QCOMPARE(first_loop.size(), count);  // every frame unlike the others
        const int made = layer.layers_made;
        for (int i = 0; i < 2 * count; ++i) {
            QVERIFY(frames.wait(2000));
            const QImage kept = composed(layer, size, QImage::Format_ARGB32_Premultiplied);
            const QImage fresh = fresh_layer(layer, size);
            QVERIFY2(kept == fresh, qPrintable(first_difference(kept, fresh)));
            QCOMPARE(layer.image(size, 1.0)->cacheKey(), first_loop.value(frame_bytes(), -1));
        }
        QCOMPARE(layer.layers_made, made);
    }

    // The frames the layer shows are the animation's, composed.
    void apng_shows_its_frames() {
        const TestApng apng = five_frame_apng();
        const std::vector<QImage> expected = composed_frames(apng);
        PictureLayer layer;
        layer.load_file(write(apng.bytes(), "anim.apng"));
        QSignalSpy frames(&layer, &PictureLayer::frame_changed);
        QSet<int> seen;
        for (int i = 0; i < 12; ++i) {
            QVERIFY(frames.wait(2000));
            const QImage shown = layer.current_source().toImage();
            int match = -1;
            for (std::size_t n = 0; n < expected.size() && match < 0; ++n)
                if (first_apart(shown, expected[n], 1, true).isEmpty()) match = int(n);
            QVERIFY2(match >= 0, qPrintable(QStringLiteral("frame %1 is none of the animation's").arg(i)));
            seen.insert(match);
        }
        QCOMPARE(seen.size(), int(expected.size()));
    }

    // What holds one picture stays a still, whatever its name, and an
    // animation whose chunks are broken shows its default image.
    void stills_stay_still_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QImage>("image");
        const QImage picture = patterned({120, 30}, qRgb(30, 90, 160));
        QTest::newRow("a plain PNG") << "plain.png" << plain_png(picture) << picture;
        QTest::newRow("a plain PNG named .apng") << "plain.apng" << plain_png(picture) << picture;
        TestApng one;
        one.size = picture.size();
        one.frames.resize(1);
        one.frames[0].image = picture;
        QTest::newRow("a one-frame APNG") << "one.apng" << one.bytes() << picture;
        QTest::newRow("a one-frame APNG named .png") << "one.png" << one.bytes() << picture;
        TestApng broken = five_frame_apng();
        broken.frame_count = 9;
        QTest::newRow("an APNG whose acTL counts wrong")
            << "broken.apng" << broken.bytes() << composed_frames(broken).front();
        if (webp_readable()) {
            QByteArray webp;
            QBuffer buffer(&webp);
            QImageWriter writer(&buffer, "webp");
            writer.setQuality(100);  // lossless
            QVERIFY(writer.write(picture));
            QTest::newRow("a still WebP") << "still.webp" << webp << picture;
        }
    }

    void stills_stay_still() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QImage, image);
        PictureLayer layer;
        QSignalSpy frames(&layer, &PictureLayer::frame_changed);
        layer.load_file(write(bytes, name));
        const QString apart = first_apart(layer.current_source().toImage(), image, 0, true);
        QVERIFY2(apart.isEmpty(), qPrintable(apart));
        QVERIFY(!frames.wait(300));
        QCOMPARE(frames.count(), 0);
    }

    // An animation cut short or damaged shows a still or nothing, and never
    // reads past its data (the sanitizer build runs this too).
    void damaged_animations_never_crash_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"APNG", "animated WebP"}) QTest::newRow(kind) << QString(kind);
    }

    void damaged_animations_never_crash() {
        QFETCH(QString, kind);
        int count = 0;
        const QString path = animation(kind, &count);
        if (path.isEmpty()) QSKIP("no WebP reader or no img2webp here (scripts/setup.sh --test installs both)");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        const QString name = QFileInfo(path).fileName();
        QRandomGenerator random(23);
        for (int round = 0; round < 40; ++round) {
            QByteArray damaged = bytes.left(int(random.bounded(bytes.size())));
            if (round % 2) {
                damaged = bytes;
                for (int i = 0; i < 3; ++i) damaged[int(random.bounded(damaged.size()))] = char(random.bounded(256));
            }
            PictureLayer layer;
            layer.load_file(write(damaged, "damaged-" + name));
            layer.image(QSize(400, 40), 1.0);
            QTest::qWait(10);  // a frame or two, if it plays
            layer.image(QSize(400, 40), 1.0);
        }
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

    // From the second loop on, every frame's layer is the one kept from the
    // first, in every mode, the same pixels as painting the frame afresh.
    void gif_loop_is_kept_data() {
        QTest::addColumn<QString>("mode");
        for (const char* mode : kModes) QTest::newRow(mode) << QString(mode);
    }

    void gif_loop_is_kept() {
        QFETCH(QString, mode);
        const QSize size(1280, 40);
        CountingPictureLayer layer;
        layer.set_mode(mode_named(mode));
        layer.load_file(kCatsGif);
        QSignalSpy frames(&layer, &PictureLayer::frame_changed);
        QHash<QByteArray, qint64> first_loop;  // layer key by frame pixels
        const auto frame_bytes = [&] {
            const QImage frame = layer.current_source().toImage();
            return QByteArray(reinterpret_cast<const char*>(frame.constBits()), int(frame.sizeInBytes()));
        };
        for (int i = 0; i < 8; ++i) {
            QVERIFY(frames.wait(2000));
            first_loop.insert(frame_bytes(), layer.image(size, 1.0)->cacheKey());
        }
        const int made = layer.layers_made;
        QVERIFY(made >= 8);
        for (int i = 0; i < 10; ++i) {
            QVERIFY(frames.wait(2000));
            const int tiles = layer.tiles_made;  // the fresh paint below feathers its own
            const QImage kept = composed(layer, size, QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(layer.tiles_made, tiles);  // nor feathered again
            const QImage fresh = fresh_layer(layer, size);
            QVERIFY2(kept == fresh, qPrintable(first_difference(kept, fresh)));
            QCOMPARE(layer.image(size, 1.0)->cacheKey(), first_loop.value(frame_bytes(), -1));
        }
        QCOMPARE(layer.layers_made, made);

        // Another size starts the kept loop over.
        QVERIFY(frames.wait(2000));
        layer.image(QSize(1000, 40), 1.0);
        QCOMPARE(layer.layers_made, made + 1);
    }

    // A GIF whose layers would pass the budget is composed at every frame.
    void gif_over_the_budget_is_composed_per_frame() {
        const QSize size(4096, 300);  // 8 frames of 4.9 MB
        QVERIFY(8LL * size.width() * size.height() * 4 > PictureLayer::LOOP_BUDGET);
        CountingPictureLayer layer;
        layer.set_mode(DisplayMode::Tile);
        layer.load_file(kCatsGif);
        QSignalSpy frames(&layer, &PictureLayer::frame_changed);
        for (int i = 0; i < 12; ++i) {
            QVERIFY(frames.wait(2000));
            const int made = layer.layers_made;
            const QImage kept = composed(layer, size, QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(layer.layers_made, made + 1);
            const QImage fresh = fresh_layer(layer, size);
            QVERIFY2(kept == fresh, qPrintable(first_difference(kept, fresh)));
        }
    }

    // The file is read once: the GIF plays on through its loops after the
    // file is gone.
    void gif_file_is_read_once() {
        const QString path = dir_->filePath("cats.gif");
        QVERIFY(QFile::copy(kCatsGif, path));
        PictureLayer layer;
        layer.load_file(path);
        QVERIFY(QFile::remove(path));
        QSignalSpy frames(&layer, &PictureLayer::frame_changed);
        for (int i = 0; i < 20; ++i) {
            QVERIFY(frames.wait(2000));
            QVERIFY(!layer.current_source().isNull());
        }
    }

    // A paused layer holds its frame, and plays on from it when running again.
    void paused_gif_holds_its_frame() {
        PictureLayer layer;
        layer.set_running(false);
        layer.load_file(kCatsGif);
        QSignalSpy frames(&layer, &PictureLayer::frame_changed);
        const QImage first = layer.current_source().toImage();
        QVERIFY(!first.isNull());  // read, though paused
        QVERIFY(!frames.wait(500));
        QCOMPARE(layer.current_source().toImage(), first);
        layer.set_running(true);
        QVERIFY(frames.wait(2000));
        QVERIFY(layer.current_source().toImage() != first);
        layer.set_running(false);
        const QImage held = layer.current_source().toImage();
        QVERIFY(!frames.wait(500));
        QCOMPARE(layer.current_source().toImage(), held);
    }

    void layers_above_still_paint_data() {
        QTest::addColumn<QString>("mode");
        for (const char* mode : kModes) QTest::newRow(mode) << QString(mode);
    }

    void layers_above_still_paint() {
        QFETCH(QString, mode);
        const QString path = save(translucent_image(120, 90), "translucent.png");
        cfg_.set("display_mode", mode.toStdString());
        cfg_.set("enable_glass_effect", true);
        cfg_.set("file_path", path.toStdString());
        auto overlay = make_overlay(*settings_, QSize(800, 40));
        overlay->apply_settings();
        QImage fresh = picture_in_mode(path, mode_named(mode), QSize(800, 40));
        QPainter painter(&fresh);
        paint_glass_edge(painter, 800);
        painter.end();
        for (int i = 0; i < 2; ++i) {
            const QImage image = render(*overlay, QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(image == fresh, qPrintable(first_difference(image, fresh)));
        }
    }

    // Whatever the layer was painted from, changed, gives a new layer.
    void layer_follows_what_it_shows() {
        const QString path = save(numbered_image(300, 100), "pic.png");
        const QString other = save(numbered_image(90, 60), "other.png");
        cfg_.set("display_mode", "Fit");
        cfg_.set("file_path", path.toStdString());
        auto overlay = make_overlay(*settings_, QSize(800, 40));
        overlay->apply_settings();
        QList<qint64> kept = blits(*overlay);
        QCOMPARE(kept.size(), 1);

        int x = 50;
        int y = 50;
        DisplayMode mode = DisplayMode::Fit;
        QString shown = path;
        const auto repaint_is_new = [&](const char* what) {
            const QImage image = render(*overlay, QImage::Format_ARGB32_Premultiplied);
            const QList<qint64> now = blits(*overlay);
            QVERIFY2(now.size() == 1 && now != kept, what);
            QVERIFY2(image == picture_in_mode(shown, mode, overlay->size(), x, y), what);
            kept = now;
        };

        change(*settings_, keys::bg_x_offset, x = 10);
        repaint_is_new("x offset");
        change(*settings_, keys::bg_y_offset, y = 0);
        overlay->resize(800, 60);
        repaint_is_new("size");
        cfg_.set("display_mode", "Mirror");  // behind the overlay's back, then told
        overlay->set_config(cfg_);
        mode = DisplayMode::Mirror;
        repaint_is_new("mode, by set_config");
        change(*settings_, keys::display_mode, mode = DisplayMode::Seamless);
        repaint_is_new("mode");
        change(*settings_, keys::file_path, shown = other);
        repaint_is_new("picture");
        overlay->load_file(other);
        repaint_is_new("file");

        // Nothing of the above changed: the same layer.
        overlay->set_config(cfg_);
        change(*settings_, keys::bg_x_offset, 90);  // Fit's alone
        overlay->resize(800, 60);
        QCOMPARE(blits(*overlay), kept);

        overlay->load_file("");  // no picture: nothing is kept or painted
        QVERIFY(blits(*overlay).isEmpty());
        const QImage empty = render(*overlay);
        for (int row = 0; row < empty.height(); ++row)
            for (int col = 0; col < empty.width(); ++col) QCOMPARE(qAlpha(empty.pixel(col, row)), 0);
    }

    // At any device pixel ratio the layer is laid out in device pixels: a
    // picture as large as the device area shows pixel for pixel in Stretch
    // and Fit (a one-pixel checkerboard stays black and white), and tiled
    // copies keep one picture pixel to one device pixel.
    void layer_is_in_device_pixels_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("area");  // logical
        for (const char* mode : kModes)
            for (double ratio : {1.0, 1.5, 2.0})
                QTest::addRow("%s at %g", mode, ratio) << QString(mode) << ratio << QSize(640, 32);
        QTest::newRow("Fit at 1.5, odd width") << "Fit" << 1.5 << QSize(683, 30);
    }

    void layer_is_in_device_pixels() {
        QFETCH(QString, mode);
        QFETCH(double, ratio);
        QFETCH(QSize, area);
        const QSize device = PictureLayer::device_size(area, ratio);
        QCOMPARE(device, (QSizeF(area) * ratio).toSize());
        const bool tiled = mode == "Tile" || mode == "Mirror" || mode == "Seamless";
        // Tiled: a small board (too small for Seamless to feather).
        const QImage board = tiled ? checkerboard(7, 5) : checkerboard(device.width(), device.height());
        PictureLayer layer;
        layer.set_mode(mode_named(mode));
        layer.set_picture(QPixmap::fromImage(board));
        const QImage* image = layer.image(area, ratio);
        QVERIFY(image);
        QCOMPARE(image->size(), device);
        QCOMPARE(image->devicePixelRatio(), ratio);
        const QString grey = first_grey(*image);
        QVERIFY2(grey.isEmpty(), qPrintable(grey));
        const QString off = first_off_board(*image, board, mode == "Mirror");
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }

    // Where two frames differ: every changed pixel inside, in at most
    // MAX_RECTS rectangles over the same rows, neighbours close by merged,
    // far ones apart.
    void difference_covers_every_change_data() {
        QTest::addColumn<QList<QPoint>>("changed");
        QTest::addColumn<QRegion>("expected");  // empty: only covered and few
        QTest::newRow("nothing") << QList<QPoint>{} << QRegion();
        QTest::newRow("one pixel") << QList<QPoint>{{50, 7}} << QRegion(50, 7, 1, 1);
        QTest::newRow("the corners' columns")
            << QList<QPoint>{{0, 0}, {0, 29}, {1999, 0}, {1999, 29}} << (QRegion(0, 0, 1, 30) + QRegion(1999, 0, 1, 30));
        QTest::newRow("two close by, one rectangle")
            << QList<QPoint>{{10, 3}, {11 + PictureLayer::MERGE_PIXELS, 3}}
            << QRegion(10, 3, PictureLayer::MERGE_PIXELS + 2, 1);
        QTest::newRow("two just too far, two rectangles")
            << QList<QPoint>{{10, 3}, {12 + PictureLayer::MERGE_PIXELS, 3}}
            << (QRegion(10, 3, 1, 1) + QRegion(12 + PictureLayer::MERGE_PIXELS, 3, 1, 1));
        QTest::newRow("two far apart across rows, two rectangles")
            << QList<QPoint>{{10, 0}, {30, 29}} << (QRegion(10, 0, 1, 30) + QRegion(30, 0, 1, 30));
        QTest::newRow("a block") << QList<QPoint>{{20, 5}, {30, 12}, {25, 8}} << QRegion(20, 5, 11, 8);
        QList<QPoint> scattered;  // forty small steps across the width, up and down
        for (int i = 0; i < 40; ++i) scattered << QPoint(5 + i * 49 + (i % 3), (i * 7) % 30) << QPoint(6 + i * 49, 29 - (i * 7) % 30);
        QTest::newRow("scattered, merged down") << scattered << QRegion();
    }

    void difference_covers_every_change() {
        QFETCH(QList<QPoint>, changed);
        QFETCH(QRegion, expected);
        QImage before = numbered_image(2000, 30).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage now = before.copy();
        for (const QPoint& p : changed) now.setPixel(p, qRgba(1, 2, 3, 200));
        const QRegion damage = PictureLayer::difference(before, now);
        const QString outside = change_outside(before, now, damage);
        QVERIFY2(outside.isEmpty(), qPrintable(outside));
        if (!expected.isEmpty() || changed.isEmpty()) QCOMPARE(damage, expected);
        // A few rectangles, over the same rows.
        QVERIFY2(damage.rectCount() <= PictureLayer::MAX_RECTS, qPrintable(QString::number(damage.rectCount())));
        for (const QRect& r : damage) {
            QCOMPARE(r.top(), damage.boundingRect().top());
            QCOMPARE(r.bottom(), damage.boundingRect().bottom());
        }
    }

    // Frame by frame through two loops: the first repainted whole (nothing
    // kept yet), the second only where each frame differs from the one
    // before; and the whole area wherever that cannot be known.
    void frame_damage_follows_the_loop() {
        const QString path = write(five_frame_apng().bytes(), "anim.apng");
        const QSize size(400, 40);
        const QRegion whole(0, 0, 400, 40);
        PictureLayer layer;
        layer.set_running(false);  // the test steps the frames
        layer.set_mode(DisplayMode::Tile);
        layer.load_file(path);
        const auto movie = [&] { return layer.findChild<QMovie*>(); };
        QVERIFY(movie());
        const int count = movie()->frameCount();
        QCOMPARE(count, 5);
        // The next frame, as the overlay takes it: told, then painted.
        QImage shown;
        const auto step = [&](QSize area = QSize(400, 40), qreal ratio = 1.0) {
            movie()->jumpToNextFrame();
            const QRegion damage = layer.frame_damage(area, ratio);
            const QImage before = shown;
            shown = *layer.image(area, ratio);
            if (!before.isNull() && before.size() == shown.size()) {
                const QString outside = change_outside(before, shown, damage, int(ratio));
                if (!outside.isEmpty())
                    QTest::qFail(qPrintable(QStringLiteral("frame %1: %2").arg(movie()->currentFrameNumber()).arg(outside)),
                                 __FILE__, __LINE__);
            }
            return damage;
        };
        layer.frame_damage(size, 1.0);
        shown = *layer.image(size, 1.0);
        for (int i = 1; i < count; ++i) QCOMPARE(step(), whole);  // the first loop
        for (int i = 0; i < 2 * count; ++i) {
            const QRegion damage = step();
            QVERIFY(!damage.isEmpty());
            QVERIFY2(damage != whole, qPrintable(QStringLiteral("frame %1").arg(movie()->currentFrameNumber())));
        }
        QCOMPARE(layer.frame_damage(size, 1.0), QRegion());  // the same frame again: nothing

        // What the next frame's damage cannot know about, each after a loop
        // that gives partial damage again.
        struct Case {
            const char* name;
            std::function<void()> change;
            QSize area;
            qreal ratio;
        };
        const std::vector<Case> cases{
            {"a jump", [&] { movie()->jumpToFrame((movie()->currentFrameNumber() + 2) % count); }, size, 1.0},
            {"another mode", [&] { layer.set_mode(DisplayMode::Mirror); }, size, 1.0},
            {"Fit offsets", [&] { layer.set_mode(DisplayMode::Fit), layer.set_fit_offsets(10, 20); }, size, 1.0},
            {"flipped", [&] { layer.set_upside_down(true); }, size, 1.0},
            {"a resumed pause", [&] { layer.set_running(true), layer.set_running(false); }, size, 1.0},
            {"another size", [] {}, QSize(401, 40), 1.0},
            {"another ratio", [] {}, size, 2.0},
            {"a new source", [&] { layer.load_file(path); }, size, 1.0},
        };
        for (const Case& c : cases) {
            for (int i = 0; i < 2 * count; ++i) step(c.area, c.ratio);
            const int made_frame = movie()->currentFrameNumber();
            QVERIFY2(step(c.area, c.ratio) != QRegion(QRect(QPoint(), c.area)),
                     qPrintable(QStringLiteral("%1: not partial before (frame %2)").arg(c.name).arg(made_frame)));
            if (c.name == std::string("a jump")) {
                // The jump itself is the new frame.
                c.change();
                QCOMPARE(layer.frame_damage(c.area, c.ratio), QRegion(QRect(QPoint(), c.area)));
                shown = *layer.image(c.area, c.ratio);
                continue;
            }
            c.change();
            QVERIFY2(step(size, 1.0) == whole, c.name);
            if (c.area != size || c.ratio != 1.0) QVERIFY2(step(c.area, c.ratio) == QRegion(QRect(QPoint(), c.area)), c.name);
        }

        // Frames not kept (past the budget): the whole area at every frame.
        const QSize large(4096, 500);
        QVERIFY(qint64(count) * large.width() * large.height() * 4 > PictureLayer::LOOP_BUDGET);
        for (int i = 0; i < 2 * count; ++i) QCOMPARE(step(large), QRegion(QRect(QPoint(), large)));
    }

    // The layer on its own: what makes it paint again, and what does not.
    void layer_is_made_again_only_for_a_change() {
        CountingPictureLayer layer;
        const QSize size(800, 40);
        QVERIFY(!layer.image(size, 1.0));  // no source: nothing to paint
        layer.set_picture(QPixmap::fromImage(numbered_image(300, 100)));
        QVERIFY(!layer.image(QSize(0, 40), 1.0));  // no area
        QCOMPARE(layer.layers_made, 0);

        const auto made_after = [&](auto&& step) {
            const int before = layer.layers_made;
            step();
            layer.image(size, 1.0);
            return layer.layers_made - before;
        };
        QCOMPARE(made_after([] {}), 1);
        QCOMPARE(made_after([] {}), 0);
        QCOMPARE(made_after([&] { layer.set_mode(DisplayMode::Stretch); }), 0);  // the mode it has
        QCOMPARE(made_after([&] { layer.set_fit_offsets(10, 90); }), 0);        // not Fit
        QCOMPARE(made_after([&] { layer.set_mode(DisplayMode::Fit); }), 1);
        QCOMPARE(made_after([&] { layer.set_fit_offsets(10, 90); }), 0);  // the offsets it has
        QCOMPARE(made_after([&] { layer.set_fit_offsets(10, 91); }), 1);
        QCOMPARE(made_after([&] { layer.image(QSize(800, 41), 1.0); }), 2);  // another size, and back
        QCOMPARE(made_after([&] { layer.image(size, 2.0); }), 2);            // another pixel ratio, and back
        QCOMPARE(made_after([&] { layer.set_picture(layer.current_source()); }), 1);
        QCOMPARE(layer.tiles_made, 0);  // only Seamless feathers
        QCOMPARE(made_after([&] { layer.set_mode(DisplayMode::Seamless); }), 1);
        QCOMPARE(layer.tiles_made, 1);
    }
};

QTEST_MAIN(TestPictureLayer)
#include "test_picture_layer.moc"
