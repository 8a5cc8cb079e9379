// The overlay shown through a picture surface (a Wayland layer surface):
// the pictures it hands over are what its window would show, opacity
// included, along every edge and at whole scales; its window never shows;
// it hands over only what changed, one picture per frame; an animation's
// frames repainted only where they changed show what whole repaints show.

#include "apng_support.h"
#include "overlay/taskbar_overlay.h"
#include "picture_support.h"
#include "support/fake_surface.h"
#include "support/fake_taskbar.h"
#include "support/overlay_support.h"
#include "support/program_dirs.h"

#include <QMovie>
#include <QtTest>

using namespace lumistrip;
using lumistrip::testing::FakeSurface;
using lumistrip::testing::FakeTaskbar;
using lumistrip::testing::ProgramDirs;
using namespace lumistrip::testing;

Q_DECLARE_METATYPE(lumistrip::TaskbarEdge)

namespace {

// The window's own paint at `scale`, on transparent pixels.
QImage window_paint(TaskbarOverlay& overlay, QSize window, int scale) {
    overlay.resize(window);
    QImage image(window * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    overlay.render(&image);
    image.setDevicePixelRatio(1.0);
    return image;
}

QSize window_along(TaskbarEdge edge) {
    return edge == TaskbarEdge::bottom || edge == TaskbarEdge::top ? QSize(320, 30) : QSize(30, 240);
}

// A 120x30 animation of five frames that change small parts of the picture,
// as the default picture's steps do: a whole first frame, then patches here
// and there, one back where the loop starts over.
QByteArray stepping_animation() {
    TestApng apng;
    apng.size = QSize(120, 30);
    const auto frame = [](QRect rect, QImage image) {
        TestFrame f;
        f.image = image;
        f.at = rect.topLeft();
        f.delay_num = 1;
        f.delay_den = 100;
        return f;
    };
    apng.frames = {frame({0, 0, 120, 30}, patterned({120, 30}, qRgb(200, 40, 40))),
                   frame({10, 4, 6, 5}, patterned({6, 5}, qRgb(20, 200, 60))),
                   frame({70, 20, 9, 3}, translucent({9, 3}, qRgb(20, 20, 220))),
                   frame({112, 0, 8, 30}, patterned({8, 30}, qRgb(250, 250, 0))),
                   frame({0, 0, 1, 1}, patterned({1, 1}, qRgb(0, 0, 0)))};
    return apng.bytes();
}

QString window_region_text(const QRegion& region) {
    QStringList rects;
    for (const QRect& r : region) rects << QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return rects.join(QStringLiteral("; "));
}

// The largest difference of any channel between two images of one size.
int largest_difference(const QImage& a, const QImage& b, double scale_b = 1.0) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const auto d = [&](int u, int v) { return std::abs(u - static_cast<int>(std::lround(v * scale_b))); };
            worst = std::max({worst, d(qRed(p), qRed(q)), d(qGreen(p), qGreen(q)), d(qBlue(p), qBlue(q)),
                              d(qAlpha(p), qAlpha(q))});
        }
    return worst;
}

}  // namespace

class TestOverlaySurface : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramDirs> dirs_;
    Config cfg_;
    std::unique_ptr<Settings> settings_;
    QString picture_;

    struct Shown {
        std::unique_ptr<TaskbarOverlay> overlay;
        FakeTaskbar* taskbar = nullptr;
        std::unique_ptr<FakeSurface> surface;
    };

    // An overlay over a taskbar along `edge` whose surface is sized and
    // shows its first picture.
    Shown shown_through_surface(TaskbarEdge edge, int scale) {
        Shown s;
        s.surface = std::make_unique<FakeSurface>();
        auto fake = std::make_unique<FakeTaskbar>(TaskbarRect{0, 0, 100, 30});
        s.taskbar = fake.get();
        s.taskbar->edge = edge;
        s.taskbar->surface = s.surface.get();
        s.overlay = std::make_unique<TaskbarOverlay>(*settings_, std::move(fake));
        s.overlay->apply_settings();
        s.surface->configure(window_along(edge), scale);
        s.overlay->show_overlay();
        return s;
    }

private Q_SLOTS:
    void init() {
        dirs_ = std::make_unique<ProgramDirs>();
        picture_ = dirs_->root() + "/numbered.png";
        QVERIFY(testing::numbered_image(300, 30).save(picture_, "PNG"));
        cfg_ = Config();
        cfg_.set("file_path", picture_.toStdString());
        cfg_.set("display_mode", "Tile");
        cfg_.set("enable_glass_effect", true);
        cfg_.set("opacity", 1.0);
        settings_ = std::make_unique<Settings>(cfg_);
    }

    void pictures_are_what_the_window_shows_data() {
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::addColumn<int>("scale");
        for (int scale : {1, 2}) {
            const QByteArray at = " at " + QByteArray::number(scale);
            QTest::newRow("bottom" + at) << TaskbarEdge::bottom << scale;
            QTest::newRow("top" + at) << TaskbarEdge::top << scale;
            QTest::newRow("left" + at) << TaskbarEdge::left << scale;
            QTest::newRow("right" + at) << TaskbarEdge::right << scale;
        }
    }
    void pictures_are_what_the_window_shows() {
        QFETCH(TaskbarEdge, edge);
        QFETCH(int, scale);
        Shown s = shown_through_surface(edge, scale);
        QTRY_COMPARE(s.surface->pictures.size(), std::size_t(1));
        QVERIFY(!s.overlay->isVisible());  // the window never shows
        QVERIFY(s.overlay->showing());
        const QImage& picture = s.surface->pictures.front().image;
        QCOMPARE(picture.size(), window_along(edge) * scale);

        TaskbarOverlay window(*settings_, std::make_unique<FakeTaskbar>());
        window.apply_settings();
        window.set_edge(edge);
        const QImage expected = window_paint(window, window_along(edge), scale);
        QCOMPARE(largest_difference(picture, expected), 0);
    }

    // What the compositor does with a window's opacity, in the pixels.
    void opacity_is_in_every_pixel() {
        Shown s = shown_through_surface(TaskbarEdge::bottom, 1);
        QTRY_COMPARE(s.surface->pictures.size(), std::size_t(1));
        const QImage opaque = s.surface->pictures.back().image;
        s.surface->frame_done();
        settings_->set(keys::opacity, 0.5);
        QTRY_COMPARE(s.surface->pictures.size(), std::size_t(2));
        QVERIFY(largest_difference(s.surface->pictures.back().image, opaque, 0.5) <= 1);
    }

    // Bars that move: one picture per frame, with only their part damaged,
    // and the same pixels a whole repaint shows.
    void only_what_changed_once_per_frame() {
        cfg_.set("viz_enabled", true);
        cfg_.set("viz_bars", 8);
        Shown s = shown_through_surface(TaskbarEdge::bottom, 2);
        QTRY_COMPARE(s.surface->pictures.size(), std::size_t(1));
        TaskbarOverlay window(*settings_, std::make_unique<FakeTaskbar>());
        window.apply_settings();
        window_paint(window, window_along(TaskbarEdge::bottom), 2);  // both painted once, at zero

        BarHeights heights(8, 0.0);
        heights[2] = 0.8;
        s.overlay->update_visualizer_data(heights);
        window.update_visualizer_data(heights);
        QTest::qWait(50);
        QCOMPARE(s.surface->pictures.size(), std::size_t(1));  // the first frame is not done yet
        s.surface->frame_done();
        QTRY_COMPARE(s.surface->pictures.size(), std::size_t(2));
        const auto& second = s.surface->pictures.back();
        const QRect whole(QPoint(), window_along(TaskbarEdge::bottom) * 2);
        QVERIFY(!second.damage.isEmpty());
        QVERIFY2(second.damage.boundingRect().width() < whole.width() / 2,
                 qPrintable(QStringLiteral("damage %1 px wide").arg(second.damage.boundingRect().width())));
        const QImage expected = window_paint(window, window_along(TaskbarEdge::bottom), 2);
        QCOMPARE(largest_difference(second.image, expected), 0);
    }

    // An animation played through two loops, each frame repainted only where
    // it differs from the one before: every picture is what a whole repaint
    // of that frame shows, in every mode, along the bottom and turned, at
    // whole scales; and from the second loop on the pictures are partial.
    void frames_repaint_only_what_changed_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("picture");
        for (const char* mode : {"Stretch", "Fit", "Tile", "Mirror", "Seamless"}) {
            QTest::addRow("%s, bottom", mode) << mode << TaskbarEdge::bottom << 1 << "steps";
            QTest::addRow("%s, bottom at 2", mode) << mode << TaskbarEdge::bottom << 2 << "steps";
            QTest::addRow("%s, left", mode) << mode << TaskbarEdge::left << 1 << "steps";
            QTest::addRow("%s, top at 2", mode) << mode << TaskbarEdge::top << 2 << "steps";
            QTest::addRow("%s, right", mode) << mode << TaskbarEdge::right << 1 << "steps";
            QTest::addRow("%s, default picture", mode) << mode << TaskbarEdge::bottom << 1 << "cats";
        }
    }
    void frames_repaint_only_what_changed() {
        QFETCH(QString, mode);
        QFETCH(TaskbarEdge, edge);
        QFETCH(int, scale);
        QFETCH(QString, picture);
        QString path = QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/cats.gif");
        if (picture == "steps") {
            path = dirs_->root() + "/steps.apng";
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stepping_animation());
        }
        cfg_.set("file_path", path.toStdString());
        cfg_.set("display_mode", mode.toStdString());
        cfg_.set("bg_x_offset", 30);
        Shown s = shown_through_surface(edge, scale);
        QTRY_VERIFY(!s.surface->pictures.empty());
        // The frames from here on stepped by the test, one at a time.
        auto* movie = s.overlay->findChild<QMovie*>();
        QVERIFY(movie);
        movie->setPaused(true);
        const int count = movie->frameCount();
        QVERIFY(count >= 5);

        TaskbarOverlay window(*settings_, std::make_unique<FakeTaskbar>());
        window.apply_settings();
        window.set_edge(edge);
        auto* window_movie = window.findChild<QMovie*>();
        QVERIFY(window_movie);

        const QSize size = window_along(edge);
        const qint64 whole = qint64(size.width()) * size.height() * scale * scale;
        qint64 damaged_second_loop = 0;
        for (int step = 0; step < 2 * count + 1; ++step) {
            s.surface->frame_done();
            QCoreApplication::processEvents();  // anything still asked for, painted
            const std::size_t before = s.surface->pictures.size();
            QVERIFY(movie->jumpToNextFrame());
            QTRY_COMPARE(s.surface->pictures.size(), before + 1);
            const auto& shown = s.surface->pictures.back();
            const int frame = movie->currentFrameNumber();
            window_movie->jumpToFrame(frame);
            QCOMPARE(window_movie->currentFrameNumber(), frame);
            const QImage expected = window_paint(window, size, scale);
            QVERIFY2(largest_difference(shown.image, expected) == 0,
                     qPrintable(QStringLiteral("step %1 (frame %2), damage %3")
                                    .arg(step)
                                    .arg(frame)
                                    .arg(window_region_text(shown.damage))));
            if (step > count)
                for (const QRect& r : shown.damage) damaged_second_loop += qint64(r.width()) * r.height();
        }
        // Less than whole pictures: the repaints above were partial ones.
        QVERIFY2(damaged_second_loop < whole * count,
                 qPrintable(QStringLiteral("%1 of %2 pixels").arg(damaged_second_loop).arg(whole * count)));
    }

    // A new size from the compositor: a whole new picture of that size.
    void reconfigured_surface_gets_a_whole_picture() {
        Shown s = shown_through_surface(TaskbarEdge::bottom, 1);
        QTRY_COMPARE(s.surface->pictures.size(), std::size_t(1));
        s.surface->configure(QSize(400, 40), 2);
        QTRY_COMPARE(s.surface->pictures.size(), std::size_t(2));
        QCOMPARE(s.surface->pictures.back().image.size(), QSize(800, 80));
        QCOMPARE(s.surface->pictures.back().damage, QRegion(0, 0, 800, 80));
    }

    // Taskbar gone: nothing left on screen; back: painted again.
    void hidden_overlay_leaves_nothing() {
        Shown s = shown_through_surface(TaskbarEdge::bottom, 1);
        QTRY_COMPARE(s.surface->pictures.size(), std::size_t(1));
        s.surface->frame_done();
        s.taskbar->rect.reset();
        s.overlay->reposition_to_taskbar();
        QVERIFY(!s.overlay->showing());
        QCOMPARE(s.surface->pictures.size(), std::size_t(2));
        QCOMPARE(painted_pixels(s.surface->pictures.back().image), 0);
        s.surface->frame_done();
        s.taskbar->rect = TaskbarRect{0, 0, 100, 30};
        s.overlay->reposition_to_taskbar();
        QTRY_COMPARE(s.surface->pictures.size(), std::size_t(3));
        QVERIFY(painted_pixels(s.surface->pictures.back().image) > 0);
        QVERIFY(!s.overlay->isVisible());
    }

private:
    static int painted_pixels(const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) != 0;
        return n;
    }
};

QTEST_MAIN(TestOverlaySurface)
#include "test_overlay_surface.moc"
