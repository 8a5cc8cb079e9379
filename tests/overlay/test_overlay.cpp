// The overlay window: picture sources, Stretch and Fit, the glass edge, the
// tracking tick against a fake taskbar, and hand-edited values of any kind.

#include "overlay/taskbar_overlay.h"
#include "support/program_dirs.h"

#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using namespace lumistrip;
using lumistrip::testing::ProgramDirs;

namespace {

struct FakeTaskbar : TaskbarLayer {
    std::optional<TaskbarRect> rect;
    std::vector<TaskbarRect> placements;
    int clickthrough_calls = 0;

    std::optional<TaskbarRect> get_taskbar_rect() override { return rect; }
    void make_window_clickthrough(std::uintptr_t) override { ++clickthrough_calls; }
    void place_window(std::uintptr_t, const TaskbarRect& r) override { placements.push_back(r); }
};

QImage render(TaskbarOverlay& overlay, int w, int h) {
    overlay.resize(w, h);
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    overlay.render(&image);
    return image;
}

// The rectangle covered by pixels with any alpha.
QRect painted_area(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) area |= QRect(x, y, 1, 1);
    return area;
}

QString solid_picture(const QString& dir, int w, int h, const char* name = "pic.png") {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    const QString path = dir + "/" + name;
    if (!image.save(path, "PNG")) qFatal("cannot write %s", qPrintable(path));
    return path;
}

const QString kCatsGif = QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/cats.gif");

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

}  // namespace

class TestOverlay : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramDirs> dirs_;
    Config cfg_;
    FakeTaskbar* taskbar_ = nullptr;

    std::unique_ptr<TaskbarOverlay> make_overlay() {
        auto fake = std::make_unique<FakeTaskbar>();
        taskbar_ = fake.get();
        return std::make_unique<TaskbarOverlay>(cfg_, std::move(fake));
    }

private Q_SLOTS:
    void init() {
        dirs_ = std::make_unique<ProgramDirs>();
        cfg_ = Config();
        cfg_.set("enable_glass_effect", false);
    }

    void construction_leaves_it_hidden_and_tracking() {
        cfg_.set("viz_bars", 32);
        auto overlay = make_overlay();
        QVERIFY(!overlay->isVisible());
        QVERIFY(overlay->reposition_timer->isActive());
        QCOMPARE(overlay->reposition_timer->interval(), 100);
        QCOMPARE(overlay->visualizer_data, BarHeights(32, 0.0));
        QCOMPARE(overlay->prev_visualizer_data, BarHeights(32, 0.0));
        QVERIFY(overlay->visualizer_data.data() != overlay->prev_visualizer_data.data());
        const auto flags = overlay->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint) && flags.testFlag(Qt::WindowStaysOnTopHint) &&
                flags.testFlag(Qt::WindowTransparentForInput) && (flags & Qt::WindowType_Mask) == Qt::Tool);
        QVERIFY(overlay->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(overlay->focusPolicy(), Qt::NoFocus);
        QCOMPARE(overlay->windowOpacity(), 0.8);
    }

    void set_config_keeps_or_resets_bar_arrays() {
        auto overlay = make_overlay();
        overlay->visualizer_data[3] = 0.5;
        overlay->prev_visualizer_data[3] = 0.25;
        overlay->set_config(cfg_);
        QCOMPARE(overlay->visualizer_data[3], 0.5);
        QCOMPARE(overlay->prev_visualizer_data[3], 0.25);
        cfg_.set("viz_bars", 8);
        cfg_.set("display_mode", "Fit");
        overlay->set_config(cfg_);
        QCOMPARE(overlay->visualizer_data, BarHeights(8, 0.0));
        QCOMPARE(overlay->prev_visualizer_data, BarHeights(8, 0.0));
        QCOMPARE(overlay->display_mode, QString("Fit"));
    }

    void fit_placement_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("x_offset");
        QTest::addColumn<int>("y_offset");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("centred") << QSize(400, 300) << 50 << 50 << QRect(373, 0, 53, 40);
        QTest::newRow("left") << QSize(400, 300) << 0 << 0 << QRect(0, 0, 53, 40);
        QTest::newRow("right") << QSize(400, 300) << 100 << 100 << QRect(747, 0, 53, 40);
        QTest::newRow("wide, middle") << QSize(800, 20) << 50 << 50 << QRect(0, 10, 800, 20);
        QTest::newRow("wide, quarter") << QSize(800, 20) << 50 << 25 << QRect(0, 5, 800, 20);
        QTest::newRow("x offset 33") << QSize(600, 100) << 33 << 50 << QRect(184, 0, 240, 40);
        QTest::newRow("29 % of 100 is 28") << QSize(700, 40) << 29 << 50 << QRect(28, 0, 700, 40);
    }

    void fit_placement() {
        QFETCH(QSize, source);
        QFETCH(int, x_offset);
        QFETCH(int, y_offset);
        QFETCH(QRect, expected);
        cfg_.set("display_mode", "Weird mode");  // anything but the named modes paints as Fit
        cfg_.set("bg_x_offset", x_offset);
        cfg_.set("bg_y_offset", y_offset);
        cfg_.set("file_path", solid_picture(dirs_->root(), source.width(), source.height()).toStdString());
        auto overlay = make_overlay();
        overlay->apply_settings();
        const QImage image = render(*overlay, 800, 40);
        QCOMPARE(painted_area(image), expected);
        QCOMPARE(qAlpha(image.pixel(expected.center())), 255);
    }

    void stretch_fills_everything() {
        cfg_.set("file_path", solid_picture(dirs_->root(), 400, 300).toStdString());
        auto overlay = make_overlay();
        overlay->apply_settings();
        const QImage image = render(*overlay, 800, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 800; ++x) QCOMPARE(image.pixel(x, y), qRgba(200, 30, 30, 255));
    }

    void glass_edge_alphas() {
        cfg_.set("enable_glass_effect", true);
        cfg_.set("file_path", "");
        auto overlay = make_overlay();
        overlay->apply_settings();
        const QImage image = render(*overlay, 800, 40);
        for (int x : {0, 399, 799}) {
            QCOMPARE(image.pixel(x, 0), qRgba(0, 0, 0, 50));
            const int expected[] = {67, 40, 13, 0, 0};
            for (int row = 1; row <= 5; ++row) {
                const QRgb p = image.pixel(x, row);
                QVERIFY2(std::abs(qAlpha(p) - expected[row - 1]) <= 1, qPrintable(QString::number(qAlpha(p))));
                if (qAlpha(p)) QCOMPARE(qRed(p) + qGreen(p) + qBlue(p), 3 * 255);
            }
        }
        QCOMPARE(painted_area(image), QRect(0, 0, 800, 4));
    }

    void no_picture_paints_nothing() {
        cfg_.set("file_path", "");
        auto overlay = make_overlay();
        overlay->apply_settings();
        QVERIFY(painted_area(render(*overlay, 800, 40)).isEmpty());
    }

    void load_file_sources() {
        const QString dir = dirs_->root();
        auto overlay = make_overlay();

        overlay->load_file(kCatsGif);
        QVERIFY(overlay->movie && overlay->movie->isValid());
        QCOMPARE(overlay->movie->state(), QMovie::Running);
        QPointer<QMovie> old = overlay->movie;

        overlay->load_file(dir + "/missing.png");  // a previous movie is stopped and gone
        QVERIFY(old.isNull());
        QVERIFY(!overlay->movie && !overlay->pixmap);

        QFile::copy(kCatsGif, dir + "/Anim.GIF");  // upper-case suffix still animates
        overlay->load_file(dir + "/Anim.GIF");
        QVERIFY(overlay->movie && overlay->movie->isValid() && !overlay->pixmap);

        QFile::copy(kCatsGif, dir + "/anim.webp");  // any other suffix is one still picture
        overlay->load_file(dir + "/anim.webp");
        QVERIFY(!overlay->movie && overlay->pixmap);

        QDir().mkpath(dir + "/folder.gif");  // a folder named like a GIF: an invalid movie
        overlay->load_file(dir + "/folder.gif");
        QVERIFY(overlay->movie && !overlay->movie->isValid() && !overlay->pixmap);
        QVERIFY(painted_area(render(*overlay, 800, 40)).isEmpty());

        ProgramDirs::write(dir + "/broken.png", "not a picture");
        overlay->load_file(dir + "/broken.png");
        QVERIFY(overlay->pixmap && overlay->pixmap->isNull());
        QVERIFY(painted_area(render(*overlay, 800, 40)).isEmpty());

        overlay->load_file("");
        QVERIFY(!overlay->movie && !overlay->pixmap);
    }

    // A shown overlay repaints itself at every frame of a running GIF, and
    // only then: nothing else here asks it to paint.
    void gif_frames_repaint_the_overlay() {
        cfg_.set("file_path", kCatsGif.toStdString());
        auto overlay = make_overlay();
        taskbar_->rect = TaskbarRect{0, 560, 800, 600};  // kept shown by the tracking tick
        overlay->resize(800, 40);
        overlay->apply_settings();
        overlay->show();
        QVERIFY(QTest::qWaitForWindowExposed(overlay.get()));
        QVERIFY(overlay->movie && overlay->movie->frameCount() > 1);

        PaintCounter paints;
        overlay->installEventFilter(&paints);
        QSignalSpy frames(overlay->movie, &QMovie::frameChanged);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 4, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 3, 1000);
        QVERIFY(!painted_area(overlay->grab().toImage()).isEmpty());

        // Held still, it is not repainted any more.
        overlay->movie->setPaused(true);
        QTest::qWait(100);
        const int settled = paints.count;
        QTest::qWait(500);
        QCOMPARE(paints.count, settled);
    }

    void tracking_tick() {
        auto overlay = make_overlay();
        taskbar_->rect.reset();
        overlay->show();
        overlay->reposition_to_taskbar();
        QVERIFY(!overlay->isVisible());  // no taskbar: hidden

        taskbar_->rect = TaskbarRect{0, 560, 0, 600};
        overlay->reposition_to_taskbar();
        QVERIFY(overlay->isVisible());  // shown, but a rectangle without area is not placed
        QVERIFY(taskbar_->placements.empty());

        taskbar_->rect = TaskbarRect{0, 560, 800, 600};
        overlay->reposition_to_taskbar();
        overlay->reposition_to_taskbar();  // the same call at every tick
        QCOMPARE(taskbar_->placements.size(), size_t(2));
        QCOMPARE(taskbar_->placements.back(), (TaskbarRect{0, 560, 800, 600}));

        // The timer drives the tick by itself.
        QTRY_VERIFY_WITH_TIMEOUT(taskbar_->placements.size() >= 4, 1000);
    }

    void tracking_leaves_a_disabled_overlay_alone() {
        cfg_.set("overlay_enabled", false);
        auto overlay = make_overlay();
        taskbar_->rect.reset();
        overlay->show();
        overlay->reposition_to_taskbar();
        QVERIFY(overlay->isVisible());
        overlay->hide();
        taskbar_->rect = TaskbarRect{0, 560, 800, 600};
        overlay->reposition_to_taskbar();
        QVERIFY(!overlay->isVisible());
        QVERIFY(taskbar_->placements.empty());
    }

    void show_overlay_makes_it_clickthrough() {
        auto overlay = make_overlay();
        taskbar_->rect = TaskbarRect{0, 760, 1280, 800};
        overlay->show_overlay();
        QVERIFY(overlay->isVisible());
        QCOMPARE(taskbar_->clickthrough_calls, 1);
        QCOMPARE(taskbar_->placements.size(), size_t(1));
        overlay->hide_overlay();
        QVERIFY(!overlay->isVisible());
        QVERIFY(overlay->reposition_timer->isActive());
    }

    void opacity_is_clamped() {
        cfg_.set("opacity", 1.5);
        auto overlay = make_overlay();
        QCOMPARE(overlay->windowOpacity(), 1.0);
    }

    void hand_edited_values_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("texts for numbers")
            << QByteArray(R"({"opacity": "high", "viz_bars": "64", "bg_x_offset": "x", "display_mode": "Fit"})");
        QTest::newRow("null everywhere") << QByteArray(
            R"({"opacity": null, "display_mode": null, "file_path": null, "overlay_enabled": null,
                "enable_glass_effect": null, "viz_bars": null, "bg_y_offset": null})");
        QTest::newRow("bars negative") << QByteArray(R"({"viz_bars": -5})");
        QTest::newRow("bars fractional") << QByteArray(R"({"viz_bars": 2.5})");
        QTest::newRow("bars absurd") << QByteArray(R"({"viz_bars": 1e308})");
        QTest::newRow("bars beyond 64 bits") << QByteArray(R"({"viz_bars": 123456789012345678901234567890})");
        QTest::newRow("arrays and objects") << QByteArray(
            R"({"file_path": [1, 2], "display_mode": {"a": 1}, "opacity": [], "enable_glass_effect": "yes"})");
        QTest::newRow("huge offsets in Fit")
            << QByteArray(R"({"display_mode": "Fit", "bg_x_offset": 1e308, "bg_y_offset": -1e308})");
        QTest::newRow("non-finite") << QByteArray(
            R"({"opacity": NaN, "bg_x_offset": Infinity, "viz_bars": -Infinity, "display_mode": "Fit"})");
    }

    void hand_edited_values() {
        QFETCH(QByteArray, file);
        ProgramDirs::write(CONFIG_FILE, file);
        Config cfg = load_config();
        const JsonValue stored = cfg.snapshot();

        TaskbarOverlay overlay(cfg, std::make_unique<FakeTaskbar>());
        overlay.apply_settings();
        overlay.reposition_to_taskbar();
        render(overlay, 800, 40);

        QVERIFY(overlay.visualizer_data.size() <= static_cast<size_t>(MAX_VIZ_BARS));
        QCOMPARE(overlay.visualizer_data.size(), overlay.prev_visualizer_data.size());
        for (const auto& [key, value] : stored.items())
            QCOMPARE(cfg.get(key).dump(), value.dump());
    }
};

QTEST_MAIN(TestOverlay)
#include "test_overlay.moc"
