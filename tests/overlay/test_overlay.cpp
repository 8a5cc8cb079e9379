// The overlay window: picture sources, Stretch and Fit, the glass edge, the
// tracking tick against a fake taskbar, the settings it follows, and
// hand-edited values of any kind.

#include "overlay/taskbar_overlay.h"
#include "picture_support.h"
#include "support/fake_taskbar.h"
#include "support/overlay_support.h"
#include "support/program_dirs.h"

#include <QMovie>
#include <QSignalSpy>
#include <QPainter>
#include <QTimer>
#include <QtTest>

using namespace lumistrip;
using lumistrip::testing::change;
using lumistrip::testing::Drawn;
using lumistrip::testing::FakeTaskbar;
using lumistrip::testing::ProgramDirs;

namespace {

// Resizes first, so that the paint is laid out for w by h. The overlay need not be shown: most
// callers here render a hidden one.
QImage render(TaskbarOverlay& overlay, int w, int h) {
    overlay.resize(w, h);
    return testing::render(overlay);
}

// The rectangle covered by pixels with any alpha.
QRect painted_area(const QImage& image) {
    // Starts as a null rectangle, which uniting ignores, so a fully transparent image gives an
    // empty result. It is a bounding box: pixels at (3, 0) and (5, 2) give QRect(3, 0, 3, 3),
    // whatever lies between them, so a caller that needs the inside filled must check that as
    // well.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) area |= QRect(x, y, 1, 1);
    return area;
}

// Writes an opaque picture of one colour and returns its path. Two calls with the same folder and
// name overwrite one another. A failed save aborts the run with qFatal, as QVERIFY returns without
// a value and so cannot be used in a function that returns one.
QString solid_picture(const QString& dir, int w, int h, const char* name = "pic.png") {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    const QString path = dir + "/" + name;
    if (!image.save(path, "PNG")) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A picture that looks different in every mode on an 800 x 40 overlay.
QString numbered_picture(const QString& dir, const char* name = "numbered.png") {
    const QString path = dir + "/" + name;
    if (!testing::numbered_image(300, 30).save(path, "PNG")) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The build must define LUMISTRIP_SOURCE_DIR as a string literal, since it is joined to the rest
// of the path at compile time.
const QString kCatsGif = QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/cats.gif");
// The bars' colour when a test sets no viz_color. bars() looks for it by default, so a changed
// default would make the bars seem absent rather than wrongly coloured.
const QColor kSpring("#00FF7F");

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // Counting happens before the widget handles the event, and returning false lets the event
        // go on, so the watched overlay still paints itself.
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// The visualizer's bars in a recorded paint: the rectangles in its colour.
std::vector<QRectF> bars(const std::vector<Drawn>& draws, const QColor& colour = kSpring) {
    // Keeps the order of drawing, so index i is the i-th bar drawn. The comparison goes through
    // rgb(), which leaves alpha out: translucent bars are found too. A bar drawn with a gradient
    // or as another shape is not counted.
    std::vector<QRectF> found;
    for (const Drawn& d : draws)
        if (d.kind == Drawn::Rect && d.brush.style() == Qt::SolidPattern && d.brush.color().rgb() == colour.rgb())
            found.push_back(d.rect);
    return found;
}

// The cache keys of the pictures a recorded paint blits.
QList<qint64> images(const std::vector<Drawn>& draws) {
    // Equal keys in two paints mean that the same unmodified image was blitted. A layer that was
    // painted again has a new key even if its pixels come out alike, which a comparison of pixels
    // could not tell.
    QList<qint64> keys;
    for (const Drawn& d : draws)
        if (d.kind == Drawn::Image) keys << d.key;
    return keys;
}

// For heights that come out of repeated easing, where the last binary digits may differ from the
// expected product.
bool near(double a, double b) { return std::abs(a - b) < 1e-9; }

}  // namespace

// A test usually prepares cfg_, makes an overlay over the shared settings_, and then drives it by
// direct calls, by changes through Settings or by letting the event loop run its timer. Results
// are read from rendered images, from recorded draws or from the calls the fake taskbar counted.
// Rendering and recording are real paints and move the bars' easing on, so their number matters to
// the expected heights.
class TestOverlay : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramDirs> dirs_;
    // Declared before settings_, which is built over it, so it is destroyed after it. Writes to
    // cfg_ made later still reach the overlay, but tests that change the picture this way call
    // apply_settings() or set_config() to have it taken up.
    Config cfg_;
    std::unique_ptr<Settings> settings_;
    // Not owned: it points into the overlay made last and may be used only while that overlay
    // lives. Making another overlay redirects it.
    FakeTaskbar* taskbar_ = nullptr;

    std::unique_ptr<TaskbarOverlay> make_overlay() {
        auto fake = std::make_unique<FakeTaskbar>();
        // The pointer has to be taken before the move, which leaves fake empty.
        taskbar_ = fake.get();
        return std::make_unique<TaskbarOverlay>(*settings_, std::move(fake));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so files, values
    // and settings do not carry over from one row to the next.
    void init() {
        dirs_ = std::make_unique<ProgramDirs>();
        cfg_ = Config();
        // Off by default in these tests, because the edge paints the top rows and would enlarge
        // painted_area() and spoil comparisons with a plain picture.
        cfg_.set("enable_glass_effect", false);
        settings_ = std::make_unique<Settings>(cfg_);
    }

    // What the constructor alone sets up, with no show and no apply_settings(). The bar checks
    // build on one another: the first recording draws silent bars, so the easing after it starts
    // from zero.
    void construction_leaves_it_hidden_and_tracking() {
        cfg_.set("viz_bars", 32);
        cfg_.set("viz_enabled", true);
        auto overlay = make_overlay();
        QVERIFY(!overlay->isVisible());
        const auto* timer = overlay->findChild<QTimer*>("reposition_timer", Qt::FindDirectChildrenOnly);
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 100);
        // Hidden, it still asks where the taskbar is at every tick.
        QTRY_VERIFY_WITH_TIMEOUT(taskbar_->rect_queries >= 2, 1000);
        QVERIFY(!overlay->isVisible());

        // 32 silent bars: each at the 1-pixel floor.
        overlay->resize(1920, 48);
        // The bars share the width: 1920 / 32 is 60 pixels each. A silent bar still has 1 pixel of
        // height, hence the top at 47 in a window 48 high.
        auto drawn = bars(testing::record(*overlay));
        QCOMPARE(drawn.size(), std::size_t(32));
        for (std::size_t i = 0; i < drawn.size(); ++i) QCOMPARE(drawn[i], QRectF(60.0 * i, 47, 60, 1));
        // Received and drawn heights are apart: one paint eases 30 % of the way.
        overlay->update_visualizer_data(BarHeights(32, 1.0));
        drawn = bars(testing::record(*overlay));
        // The drawn height was 0 and the received one is 1.0, so one paint reaches 0.3, or 14.4 of
        // 48 pixels. A second recording here would reach 0.51.
        QVERIFY(near(drawn[5].height(), 0.3 * 48));

        const auto flags = overlay->windowFlags();
        // Qt::Tool shares bits with other window types, so the type is compared through the mask
        // instead of with testFlag().
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint) && flags.testFlag(Qt::WindowStaysOnTopHint) &&
                flags.testFlag(Qt::WindowTransparentForInput) && (flags & Qt::WindowType_Mask) == Qt::Tool);
        QVERIFY(overlay->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(overlay->focusPolicy(), Qt::NoFocus);
        // Qt stores the opacity in 255ths, and 0.8 is exactly 204 of them, so this value comes
        // back unchanged.
        QCOMPARE(overlay->windowOpacity(), 0.8);
    }

    // Covers both outcomes of set_config(): with the same bar count the received and drawn heights
    // survive, with another count both start again from zero. The last part shows that it also
    // takes up a new display mode.
    void set_config_keeps_or_resets_bar_arrays() {
        cfg_.set("viz_enabled", true);
        const QString picture = numbered_picture(dirs_->root());
        cfg_.set("file_path", picture.toStdString());
        auto overlay = make_overlay();
        overlay->apply_settings();
        overlay->resize(1920, 48);
        BarHeights heights(64, 0.0);
        heights[3] = 0.5;
        overlay->update_visualizer_data(heights);
        testing::record(*overlay);  // bar 3 drawn at 0.15
        overlay->set_config(cfg_);  // the same count: both kept
        auto drawn = bars(testing::record(*overlay));
        QCOMPARE(drawn.size(), std::size_t(64));
        // Bar 3 goes from 0.15 to 0.15 * 0.7 + 0.5 * 0.3 = 0.255, or 12.24 pixels. Losing the
        // drawn heights would give 7.2 pixels and losing the received ones 5.04, so this one
        // number proves that both were kept.
        QVERIFY(near(drawn[3].height(), (0.5 * 0.3 * 0.7 + 0.5 * 0.3) * 48));

        cfg_.set("viz_bars", 8);
        cfg_.set("display_mode", "Fit");
        overlay->set_config(cfg_);
        drawn = bars(testing::record(*overlay));
        QCOMPARE(drawn.size(), std::size_t(8));
        for (const QRectF& bar : drawn) QCOMPARE(bar.height(), 1.0);  // zeros
        // The bars have to go before the comparison with a bare picture. No set_config() follows:
        // the next paint is expected to see the switch by itself.
        cfg_.set("viz_enabled", false);
        overlay->resize(800, 40);
        // QImage's comparison also takes the format into account, so the overlay is rendered in
        // the format of the expected image.
        QCOMPARE(testing::render(*overlay, QImage::Format_ARGB32_Premultiplied),
                 testing::picture_in_mode(picture, DisplayMode::Fit, QSize(800, 40)));
    }

    // Fit scales the picture to the 800 x 40 window with its proportions kept, and each offset is
    // a percentage of the space left over on its axis. An axis the picture fills has nothing left
    // over, so its offset has no effect.
    void fit_placement_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<int>("x_offset");
        QTest::addColumn<int>("y_offset");
        QTest::addColumn<QRect>("expected");
        // The height limits the scale to 40 / 300, which makes the width 53.3, cut to 53. That
        // leaves 747 pixels, and half of them, 373.5, is cut to 373.
        QTest::newRow("centred") << QSize(400, 300) << 50 << 50 << QRect(373, 0, 53, 40);
        QTest::newRow("left") << QSize(400, 300) << 0 << 0 << QRect(0, 0, 53, 40);
        QTest::newRow("right") << QSize(400, 300) << 100 << 100 << QRect(747, 0, 53, 40);
        // The picture already has the window's width, so it is not scaled. The 20 rows left over
        // put it at row 10 for 50 % and at row 5 for 25 %.
        QTest::newRow("wide, middle") << QSize(800, 20) << 50 << 50 << QRect(0, 10, 800, 20);
        QTest::newRow("wide, quarter") << QSize(800, 20) << 50 << 25 << QRect(0, 5, 800, 20);
        // Scaled by 0.4 to 240 x 40, which leaves 560 pixels. 33 % of that is 184.8, cut to 184:
        // rounding to the nearest would fail here.
        QTest::newRow("x offset 33") << QSize(600, 100) << 33 << 50 << QRect(184, 0, 240, 40);
        // 29 / 100.0 * 100 is slightly below 29 in binary floating point, and the cut then gives
        // 28. The row pins this order of arithmetic, so a rewrite that is equal on paper can fail
        // it.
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
        // painted_area() gives only the outline, so the centre is checked as well: it has to be
        // opaque.
        QCOMPARE(qAlpha(image.pixel(expected.center())), 255);
    }

    // display_mode is left alone, so this also pins Stretch as the default. The exact test of
    // every pixel would catch a border blended with transparency by smooth scaling.
    void stretch_fills_everything() {
        cfg_.set("file_path", solid_picture(dirs_->root(), 400, 300).toStdString());
        auto overlay = make_overlay();
        overlay->apply_settings();
        const QImage image = render(*overlay, 800, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 800; ++x) QCOMPARE(image.pixel(x, y), qRgba(200, 30, 30, 255));
    }

    // The edge is a black line at the top and under it three white rows that fade by about 27
    // alpha steps a row. Rows 4 and 5 have to stay clear.
    void glass_edge_alphas() {
        cfg_.set("enable_glass_effect", true);
        cfg_.set("file_path", "");
        auto overlay = make_overlay();
        overlay->apply_settings();
        const QImage image = render(*overlay, 800, 40);
        // The left end, the middle and the right end, to show that the edge runs over the full
        // width without fading at its sides.
        for (int x : {0, 399, 799}) {
            QCOMPARE(image.pixel(x, 0), qRgba(0, 0, 0, 50));
            const int expected[] = {67, 40, 13, 0, 0};
            for (int row = 1; row <= 5; ++row) {
                const QRgb p = image.pixel(x, row);
                // One step of tolerance for rounding in the gradient; the message shows the alpha
                // that was found.
                QVERIFY2(std::abs(qAlpha(p) - expected[row - 1]) <= 1, qPrintable(QString::number(qAlpha(p))));
                // A pixel with zero alpha has no colour to compare, so the test for white is left
                // to the rows that were painted.
                if (qAlpha(p)) QCOMPARE(qRed(p) + qGreen(p) + qBlue(p), 3 * 255);
            }
        }
        QCOMPARE(painted_area(image), QRect(0, 0, 800, 4));
    }

    // The glass edge is off from init() and viz_enabled keeps its default, so the window has to
    // stay fully transparent.
    void no_picture_paints_nothing() {
        cfg_.set("file_path", "");
        auto overlay = make_overlay();
        overlay->apply_settings();
        QVERIFY(painted_area(render(*overlay, 800, 40)).isEmpty());
    }

    // One overlay goes through all the sources in turn, so each step also shows that load_file()
    // drops what the step before had loaded. The order matters: a case that must paint nothing
    // proves more after one that painted something.
    void load_file_sources() {
        const QString dir = dirs_->root();
        auto overlay = make_overlay();
        overlay->resize(800, 40);
        // Set before showing. Without a taskbar, the tracking tick would hide the overlay during
        // the waits below, and the GIF would stand still.
        taskbar_->rect = TaskbarRect{0, 560, 800, 600};
        overlay->show_overlay();  // a GIF plays only while the overlay is shown
        const auto movies = [&] { return overlay->findChildren<QMovie*>().size(); };
        // A running GIF: what the overlay shows changes by itself.
        const auto animates = [&] {
            const QImage first = testing::render(*overlay);
            // qWaitFor() runs the event loop between its looks, and that is what lets the movie's
            // timer move on. The lambda succeeds at the first picture that differs from the one it
            // started with.
            return QTest::qWaitFor([&] { return testing::render(*overlay) != first; }, 3000);
        };

        overlay->load_file(kCatsGif);
        QVERIFY(!painted_area(testing::render(*overlay)).isEmpty());
        QVERIFY(animates());
        QCOMPARE(movies(), 1);

        overlay->load_file(dir + "/missing.png");  // a previous movie is stopped and gone
        // Checked straight after the load, with no event loop in between: a movie left to
        // deleteLater() would still be found among the children here.
        QCOMPARE(movies(), 0);
        QVERIFY(painted_area(testing::render(*overlay)).isEmpty());

        QFile::copy(kCatsGif, dir + "/Anim.GIF");  // upper-case suffix still animates
        overlay->load_file(dir + "/Anim.GIF");
        QVERIFY(animates());
        QCOMPARE(movies(), 1);

        // Any other name: what its reader finds in it. Frames play, even
        // under a name that says otherwise; one picture is a still.
        QFile::copy(kCatsGif, dir + "/anim.webp");
        overlay->load_file(dir + "/anim.webp");
        QVERIFY(animates());
        QCOMPARE(movies(), 1);
        QImage still(40, 20, QImage::Format_RGB32);
        still.fill(Qt::green);
        QVERIFY(still.save(dir + "/still.png", "PNG"));
        // An ordinary PNG under a suffix used for animations. Its single frame has to make it a
        // still, with no movie left running for it.
        QVERIFY(QFile::copy(dir + "/still.png", dir + "/still.apng"));
        for (const char* name : {"/still.png", "/still.apng"}) {
            overlay->load_file(dir + name);
            QCOMPARE(movies(), 0);
            QVERIFY(!painted_area(testing::render(*overlay)).isEmpty());
        }

        QDir().mkpath(dir + "/folder.gif");  // a folder named like a GIF: an invalid movie
        overlay->load_file(dir + "/folder.gif");
        // Only the paint is checked, not the number of movies: what counts is that the invalid
        // source shows nothing.
        QVERIFY(painted_area(testing::render(*overlay)).isEmpty());

        ProgramDirs::write(dir + "/broken.png", "not a picture");
        overlay->load_file(dir + "/broken.png");
        QVERIFY(painted_area(testing::render(*overlay)).isEmpty());

        overlay->load_file("");
        QCOMPARE(movies(), 0);
        QVERIFY(painted_area(testing::render(*overlay)).isEmpty());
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

        PaintCounter paints;
        overlay->installEventFilter(&paints);
        // Showing the window causes a paint or two by itself, so a count of four is asked for to
        // make the frames account for the rest.
        QTRY_VERIFY_WITH_TIMEOUT(paints.count >= 4, 5000);
        QVERIFY(!painted_area(overlay->grab().toImage()).isEmpty());

        // A still in its place: after the one repaint it asks for, no more.
        overlay->load_file(solid_picture(dirs_->root(), 40, 40));
        QTest::qWait(100);
        // Read after the grab above, which is a paint too, and after the new picture's own
        // repaint. The 500 ms that follow hold several tracking ticks, so those may not cause a
        // repaint either.
        const int settled = paints.count;
        QTest::qWait(500);
        QCOMPARE(paints.count, settled);
    }

    // Hidden, switched off or without a taskbar, the overlay plays nothing and
    // holds its frame; shown again, it shows that frame and plays on.
    void gif_is_held_while_hidden_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("switched off") << "switched off";
        QTest::newRow("taskbar gone") << "taskbar gone";
    }

    // Goes through three stages: not yet shown, shown and playing, then hidden and shown again.
    // The spy on the picture layer counts frames where the window itself could tell nothing, since
    // a hidden window gets no paints.
    void gif_is_held_while_hidden() {
        QFETCH(QString, how);
        cfg_.set("file_path", kCatsGif.toStdString());
        auto overlay = make_overlay();  // no taskbar yet: the tracking tick leaves it hidden
        overlay->resize(800, 40);
        overlay->apply_settings();
        auto* picture = overlay->findChild<PictureLayer*>();
        QVERIFY(picture);
        QSignalSpy frames(picture, &PictureLayer::frame_changed);
        QTest::qWait(400);  // three frames' time, never shown yet
        QCOMPARE(frames.count(), 0);
        QVERIFY(!painted_area(testing::render(*overlay)).isEmpty());  // its first frame is there

        taskbar_->rect = TaskbarRect{0, 560, 800, 600};
        overlay->show_overlay();
        QVERIFY(frames.wait(2000));
        // A second frame takes the movie away from its start. Were it held at its first frame, a
        // movie that starts over when shown again would look the same as one that resumes.
        QVERIFY(frames.wait(2000));
        if (how == "switched off")
            change(*settings_, keys::overlay_enabled, false);
        else
            taskbar_->rect.reset();
        // Switching off hides the overlay at once, but a vanished taskbar is noticed by the next
        // tick, so both cases wait.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), 1000);
        const QImage held = testing::render(*overlay);
        // Drops the frames that came before the overlay was hidden, so the count below covers the
        // hidden time alone.
        frames.clear();
        QTest::qWait(600);
        QCOMPARE(frames.count(), 0);
        QCOMPARE(testing::render(*overlay), held);

        if (how == "switched off")
            change(*settings_, keys::overlay_enabled, true);
        else
            taskbar_->rect = TaskbarRect{0, 560, 800, 600};
        QTRY_VERIFY_WITH_TIMEOUT(overlay->isVisible(), 1000);
        // Compared before the test waits for another frame, as the picture is expected to start
        // from the held one. The two lines below then show that it moves on.
        QCOMPARE(testing::render(*overlay), held);
        QVERIFY(frames.wait(2000));
        QVERIFY(testing::render(*overlay) != held);
    }

    // The window's own paint at the screen's device pixel ratio (run at 1 by
    // default, and at 1.5 and 2 through QT_SCALE_FACTOR by ctest): a picture
    // as large as the window's device pixels shows pixel for pixel, and
    // tiled copies keep one picture pixel to one device pixel.
    void picture_is_sharp_on_screen_data() {
        QTest::addColumn<QString>("mode");
        for (const char* mode : {"Stretch", "Fit", "Tile", "Mirror"}) QTest::newRow(mode) << QString(mode);
    }

    void picture_is_sharp_on_screen() {
        QFETCH(QString, mode);
        // The ratio comes from the environment and is compared with the window's own further down.
        // If the scale factor did not take effect, the test would fail there instead of comparing
        // images of the wrong size.
        const qreal ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                : 1.0;
        auto overlay = make_overlay();
        overlay->resize(640, 32);
        // At a ratio of 1.5 this is 960 x 48. Stretch and Fit get a board of exactly this size, so
        // that neither has to scale it.
        const QSize device = (QSizeF(640, 32) * ratio).toSize();
        const bool tiled = mode == "Tile" || mode == "Mirror";
        // With 7 x 5 copies the last column and row of tiles are cut at each of the ratios 1, 1.5
        // and 2, so the partial copies at the edges are tested too.
        const QImage board = testing::checkerboard(tiled ? 7 : device.width(), tiled ? 5 : device.height());
        const QString path = dirs_->root() + "/board.png";
        QVERIFY(board.save(path, "PNG"));
        cfg_.set("display_mode", mode.toStdString());
        cfg_.set("file_path", path.toStdString());
        overlay->apply_settings();
        overlay->show();
        QVERIFY(QTest::qWaitForWindowExposed(overlay.get()));
        QCOMPARE(overlay->devicePixelRatioF(), ratio);
        const QImage shown = overlay->grab().toImage();
        QCOMPARE(shown.size(), device);
        // Both helpers return an empty string when they find nothing wrong and otherwise a text,
        // which becomes the failure message.
        const QString grey = testing::first_grey(shown);
        QVERIFY2(grey.isEmpty(), qPrintable(grey));
        const QString off = testing::first_off_board(shown, board, mode == "Mirror");
        QVERIFY2(off.isEmpty(), qPrintable(off));
    }

    // Calls the tick's function directly, so the first checks need no waiting. The timer gets its
    // turn only in the last one.
    void tracking_tick() {
        auto overlay = make_overlay();
        taskbar_->rect.reset();
        overlay->show();
        overlay->reposition_to_taskbar();
        QVERIFY(!overlay->isVisible());  // no taskbar: hidden

        // The right edge equals the left one, so the width is zero. The taskbar counts as present,
        // which shows the overlay, but there is no place to move it to.
        taskbar_->rect = TaskbarRect{0, 560, 0, 600};
        overlay->reposition_to_taskbar();
        QVERIFY(overlay->isVisible());  // shown, but a rectangle without area is not placed
        QVERIFY(taskbar_->placements.empty());

        taskbar_->rect = TaskbarRect{0, 560, 800, 600};
        overlay->reposition_to_taskbar();
        overlay->reposition_to_taskbar();  // the same call at every tick
        // Exactly two: no event loop runs between the calls, so the timer cannot add a placement.
        // An unchanged rectangle is placed again and not skipped.
        QCOMPARE(taskbar_->placements.size(), size_t(2));
        QCOMPARE(taskbar_->placements.back(), (TaskbarRect{0, 560, 800, 600}));

        // The timer drives the tick by itself.
        QTRY_VERIFY_WITH_TIMEOUT(taskbar_->placements.size() >= 4, 1000);
    }

    // While switched off, the tick may change the visibility in neither direction. It must not
    // hide an overlay shown by hand when the taskbar is gone, nor show a hidden one when the
    // taskbar is back.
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

    // A fullscreen window over the taskbar's monitor: the overlay steps aside
    // and comes back when it ends, but never against the user's switch.
    void fullscreen_window_hides_it_for_a_while() {
        auto overlay = make_overlay();
        taskbar_->rect = TaskbarRect{0, 560, 800, 600};
        overlay->show_overlay();
        QVERIFY(overlay->isVisible());
        // show_overlay() has already placed the window, so the check below compares with this
        // count and not with zero.
        const std::size_t placed = taskbar_->placements.size();

        taskbar_->fullscreen = true;
        overlay->reposition_to_taskbar();
        QVERIFY(!overlay->isVisible());
        QCOMPARE(taskbar_->placements.size(), placed);  // nothing placed over the fullscreen window

        taskbar_->fullscreen = false;
        overlay->reposition_to_taskbar();
        QVERIFY(overlay->isVisible());

        // Ended while the user had switched the overlay off: it stays off.
        taskbar_->fullscreen = true;
        overlay->reposition_to_taskbar();
        // Written to cfg_ directly, with no change through Settings. The overlay is already hidden
        // at this point, so it is the tick that has to read the switch before it shows the window
        // again.
        cfg_.set("overlay_enabled", false);
        taskbar_->fullscreen = false;
        overlay->reposition_to_taskbar();
        QVERIFY(!overlay->isVisible());
    }

    // show_overlay() does its work before it returns: one click-through call and one placement,
    // with no tick needed. hide_overlay() hides the window but leaves the setting on, so it lasts
    // only until the next tick.
    void show_overlay_makes_it_clickthrough() {
        auto overlay = make_overlay();
        taskbar_->rect = TaskbarRect{0, 760, 1280, 800};
        overlay->show_overlay();
        QVERIFY(overlay->isVisible());
        QCOMPARE(taskbar_->clickthrough_calls, 1);
        QCOMPARE(taskbar_->placements.size(), size_t(1));
        overlay->hide_overlay();
        QVERIFY(!overlay->isVisible());
        // The tracking goes on: while enabled, the next tick puts it back.
        QTRY_VERIFY_WITH_TIMEOUT(taskbar_->placements.size() >= 2, 1000);
    }

    void opacity_is_clamped() {
        cfg_.set("opacity", 1.5);
        auto overlay = make_overlay();
        // The stored value stays 1.5; the window gets the nearest opacity it can have, and 1.0 is
        // a whole 255 of 255.
        QCOMPARE(overlay->windowOpacity(), 1.0);
    }

    // Changes through Settings: each of the overlay's keys has its effect
    // without any other call.
    void settings_opacity_and_enabled() {
        auto overlay = make_overlay();
        taskbar_->rect = TaskbarRect{0, 760, 1280, 800};
        change(*settings_, keys::opacity, 0.5);
        // 0.5 would be 127.5 of 255, which is no whole step, so the value read back may be off by
        // up to one step.
        QVERIFY(std::abs(overlay->windowOpacity() - 0.5) <= 1 / 255.0);  // Qt keeps 8 bits
        change(*settings_, keys::opacity, 1.0);
        QCOMPARE(overlay->windowOpacity(), 1.0);

        // The overlay has not been shown yet. This makes the following true a real change, and an
        // unchanged value would have no effect.
        change(*settings_, keys::overlay_enabled, false);
        QVERIFY(!overlay->isVisible());
        change(*settings_, keys::overlay_enabled, true);  // shown, placed and click-through
        QVERIFY(overlay->isVisible());
        QCOMPARE(taskbar_->clickthrough_calls, 1);
        QCOMPARE(taskbar_->placements.back(), (TaskbarRect{0, 760, 1280, 800}));
        change(*settings_, keys::overlay_enabled, false);
        QVERIFY(!overlay->isVisible());
        // Where the tick rests while switched off, nothing wakes the program
        // for it; elsewhere it ticks on without asking where the taskbar is.
        const int queries = taskbar_->rect_queries;
        const auto* timer = overlay->findChild<QTimer*>("reposition_timer", Qt::FindDirectChildrenOnly);
        // More than two tick intervals, enough for a tick that still asked for the taskbar to be
        // noticed.
        QTest::qWait(250);
        QVERIFY(!overlay->isVisible());
        QCOMPARE(taskbar_->rect_queries, queries);
        QCOMPARE(timer->isActive(), !tick_rests_while_switched_off());
        change(*settings_, keys::overlay_enabled, true);
        // Asks for three more queries because showing the overlay may make one itself. The others
        // need a timer that is running again.
        QTRY_VERIFY_WITH_TIMEOUT(taskbar_->rect_queries >= queries + 3, 1000);
    }

    // No apply_settings() here: the picture has to be loaded, placed and dropped by the changes
    // alone. Each step keeps what earlier steps set, such as Fit for the second picture.
    void settings_picture() {
        const QString numbered = numbered_picture(dirs_->root());
        const QString solid = solid_picture(dirs_->root(), 400, 300);
        auto overlay = make_overlay();
        overlay->resize(800, 40);
        const auto shows = [&](const QString& file, DisplayMode mode, int x = 50, int y = 50) {
            return testing::render(*overlay, QImage::Format_ARGB32_Premultiplied) ==
                   testing::picture_in_mode(file, mode, QSize(800, 40), x, y);
        };
        QVERIFY(painted_area(testing::render(*overlay)).isEmpty());  // nothing loaded yet

        change(*settings_, keys::file_path, numbered);
        QVERIFY(shows(numbered, DisplayMode::Stretch));
        // Starts with Fit because Stretch is already in force, and ends with Stretch, so each step
        // is a real change.
        for (DisplayMode mode : {DisplayMode::Fit, DisplayMode::Tile, DisplayMode::Mirror, DisplayMode::Seamless,
                                 DisplayMode::Stretch}) {
            change(*settings_, keys::display_mode, mode);
            QVERIFY2(shows(numbered, mode), keys::display_mode.name_of(mode).toUtf8());
        }
        // Goes by the key's name with plain text, because the typed key takes a DisplayMode and
        // has no value for an unknown mode.
        settings_->set_value(keys::display_mode.name, "Weird mode", Settings::Write::Later);
        QVERIFY(shows(numbered, DisplayMode::Fit));

        change(*settings_, keys::file_path, solid);
        QVERIFY(shows(solid, DisplayMode::Fit));
        change(*settings_, keys::bg_x_offset, 0);
        QVERIFY(shows(solid, DisplayMode::Fit, 0, 50));
        // The same numbers as in fit_placement_data(): 400 x 300 becomes 53 x 40, and 747 pixels
        // are left over.
        QCOMPARE(painted_area(testing::render(*overlay)), QRect(0, 0, 53, 40));
        change(*settings_, keys::bg_x_offset, 100);
        QCOMPARE(painted_area(testing::render(*overlay)), QRect(747, 0, 53, 40));
        change(*settings_, keys::file_path, dirs_->root() + "/missing.png");
        QVERIFY(painted_area(testing::render(*overlay)).isEmpty());
    }

    void settings_bars() {
        cfg_.set("viz_enabled", true);
        auto overlay = make_overlay();
        overlay->resize(1920, 48);
        overlay->update_visualizer_data(BarHeights(64, 1.0));
        testing::record(*overlay);
        change(*settings_, keys::viz_bars, 64);  // no change, nothing to follow
        auto drawn = bars(testing::record(*overlay));
        // The recording above reached 0.3. With the heights kept, this one reaches 0.3 * 0.7 + 0.3
        // = 0.51, where a reset would show the 1-pixel floor.
        QVERIFY(near(drawn[0].height(), 0.51 * 48));
        change(*settings_, keys::viz_bars, 16);  // a new count: zeros
        drawn = bars(testing::record(*overlay));
        QCOMPARE(drawn.size(), std::size_t(16));
        for (const QRectF& bar : drawn) QCOMPARE(bar.height(), 1.0);

        change(*settings_, keys::viz_enabled, false);
        QVERIFY(bars(testing::record(*overlay)).empty());
        change(*settings_, keys::viz_enabled, true);
        change(*settings_, keys::viz_color, QColor(Qt::red));
        QCOMPARE(bars(testing::record(*overlay), Qt::red).size(), std::size_t(16));
        change(*settings_, keys::viz_width, 50);
        change(*settings_, keys::viz_position, 0);
        drawn = bars(testing::record(*overlay), Qt::red);
        QCOMPARE(drawn.front().left(), 0.0);
        // Half of 1920 is 960. Position 0 puts the band at the left, and 16 bars of 60 pixels end
        // exactly at 960.
        QCOMPARE(drawn.back().right(), 960.0);
    }

    // The bars' look is kept between paints, and a change of any of its
    // settings shows at the next paint as a fresh overlay would paint it.
    void bar_look_follows_its_settings_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("viz_color") << "viz_color" << QByteArray("\"#ff0000\"");
        QTest::newRow("viz_opacity") << "viz_opacity" << QByteArray("0.5");
        QTest::newRow("viz_theme") << "viz_theme" << QByteArray("\"Wave\"");
        QTest::newRow("viz_position") << "viz_position" << QByteArray("0");
        QTest::newRow("viz_width") << "viz_width" << QByteArray("40");
        QTest::newRow("viz_height") << "viz_height" << QByteArray("50");
    }

    // Compares an overlay whose setting changes after its first paint with one made after the
    // change. If a kept look were not renewed, the first would still show the old value.
    void bar_look_follows_its_settings() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        cfg_.set("viz_enabled", true);
        // At full width there is no free space, so a new viz_position would change nothing and its
        // row would fail.
        cfg_.set("viz_width", 60);  // room for the band to move
        BarHeights heights(64);
        // Heights from 0 to 1 in steps of a sixth, so that full, partial and silent bars all take
        // part in the comparison.
        for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = static_cast<double>(i % 7) / 6.0;
        // The first paint fills the kept look and the second is compared. Both kinds of run paint
        // twice, because the easing depends on the number of paints: 0.3 of the way after one,
        // 0.51 after two.
        const auto two_paints = [&](bool change_between) {
            auto overlay = make_overlay();
            overlay->update_visualizer_data(heights);
            render(*overlay, 1920, 48);
            if (change_between)
                settings_->set_value(key.toUtf8().constData(), JsonValue::parse(value.toStdString()),
                                     Settings::Write::Later);
            return render(*overlay, 1920, 48);
        };
        // Must run first: the change made in the next call stays in settings_, which is how the
        // third call gets an overlay with the new value from its start.
        const QImage unchanged = two_paints(false);
        const QImage changed = two_paints(true);
        // Without this, a setting that has no visible effect would pass the comparison below for
        // nothing.
        QVERIFY(changed != unchanged);
        // Made with the new value from the start.
        const QImage fresh = two_paints(false);
        QVERIFY2(changed == fresh, qPrintable(testing::first_difference(changed, fresh)));
    }

    // Every key the overlay paints from asks a shown overlay for a repaint;
    // the keys of others do not.
    void settings_repaint_data() {
        // Values are JSON text, so strings carry their own quotes. They have to differ from what
        // the configuration already holds, as an unchanged value asks for no repaint. The viz_
        // rows expect a repaint even though the bars are off.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("repaints");
        QTest::newRow("viz_enabled") << "viz_enabled" << QByteArray("true") << true;
        QTest::newRow("enable_glass_effect") << "enable_glass_effect" << QByteArray("true") << true;
        QTest::newRow("viz_color") << "viz_color" << QByteArray("\"#ff0000\"") << true;
        QTest::newRow("viz_opacity") << "viz_opacity" << QByteArray("0.5") << true;
        QTest::newRow("viz_theme") << "viz_theme" << QByteArray("\"Dots\"") << true;
        QTest::newRow("viz_position") << "viz_position" << QByteArray("10") << true;
        QTest::newRow("viz_width") << "viz_width" << QByteArray("10") << true;
        QTest::newRow("viz_height") << "viz_height" << QByteArray("10") << true;
        QTest::newRow("viz_bars") << "viz_bars" << QByteArray("8") << true;
        QTest::newRow("display_mode") << "display_mode" << QByteArray("\"Tile\"") << true;
        QTest::newRow("bg_x_offset") << "bg_x_offset" << QByteArray("10") << true;
        QTest::newRow("bg_y_offset") << "bg_y_offset" << QByteArray("10") << true;
        QTest::newRow("file_path") << "file_path" << QByteArray("\"/no/such/picture.png\"") << true;
        QTest::newRow("viz_sensitivity") << "viz_sensitivity" << QByteArray("10") << false;
        QTest::newRow("pet_enabled") << "pet_enabled" << QByteArray("true") << false;
        QTest::newRow("pet_tint_color") << "pet_tint_color" << QByteArray("\"#123456\"") << false;
        QTest::newRow("force_dark_mode") << "force_dark_mode" << QByteArray("false") << false;
    }

    void settings_repaint() {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, repaints);
        auto overlay = make_overlay();
        taskbar_->rect = TaskbarRect{0, 560, 800, 600};
        overlay->resize(800, 40);
        overlay->show_overlay();
        QVERIFY(QTest::qWaitForWindowExposed(overlay.get()));
        PaintCounter paints;
        overlay->installEventFilter(&paints);
        // Until the paints of showing it are over.
        for (int last = -1; last != paints.count;) {
            // Ends once 150 ms pass without a new paint. The start value of -1 makes the loop run
            // at least once, and 150 ms is longer than a tick.
            last = paints.count;
            QTest::qWait(150);
        }
        const int before = paints.count;
        settings_->set_value(key.toUtf8().constData(), JsonValue::parse(value.toStdString()), Settings::Write::Later);
        if (repaints) {
            QTRY_VERIFY_WITH_TIMEOUT(paints.count > before, 1000);
        } else {
            // An absence can only be waited for: this is three tick intervals, in which a wrongly
            // requested repaint would arrive.
            QTest::qWait(300);
            QCOMPARE(paints.count, before);
        }
    }

    // The picture layer is painted again only for what it shows: not for the
    // visualizer's or the glass edge's settings, nor for Fit offsets outside
    // Fit, nor for set_config when nothing changed.
    void picture_layer_is_kept_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("kept");
        // Fit uses the two offsets and Seamless does not, so those rows expect opposite results in
        // the two modes. Mirror differs from both, so the last row is a real change in each.
        for (const char* mode : {"Fit", "Seamless"}) {
            const auto row = [&](const char* key, const char* value, bool kept) {
                QTest::addRow("%s, %s", mode, key) << QString(mode) << QString(key) << QByteArray(value) << kept;
            };
            row("viz_enabled", "true", true);
            row("enable_glass_effect", "true", true);
            row("viz_color", "\"#ff0000\"", true);
            row("viz_opacity", "0.5", true);
            row("viz_theme", "\"Wave\"", true);
            row("viz_position", "10", true);
            row("viz_width", "10", true);
            row("viz_height", "10", true);
            row("viz_bars", "8", true);
            row("opacity", "0.5", true);
            row("viz_sensitivity", "10", true);
            row("bg_x_offset", "10", QString(mode) != "Fit");
            row("bg_y_offset", "10", QString(mode) != "Fit");
            row("display_mode", "\"Mirror\"", false);
        }
    }

    // Identity is judged by the cache key of the blitted image. The recordings between the changes
    // make sure that the layer exists and is in use before it is put to the test.
    void picture_layer_is_kept() {
        QFETCH(QString, mode);
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(bool, kept);
        cfg_.set("display_mode", mode.toStdString());
        cfg_.set("file_path", numbered_picture(dirs_->root()).toStdString());
        auto overlay = make_overlay();
        overlay->apply_settings();
        overlay->resize(800, 40);
        const QList<qint64> before = images(testing::record(*overlay));
        // The whole picture arrives as a single image, in Seamless as well: copies are put
        // together in the layer and not blitted one by one.
        QCOMPARE(before.size(), 1);
        QCOMPARE(images(testing::record(*overlay)), before);  // a repaint blits the same layer
        overlay->set_config(cfg_);
        QCOMPARE(images(testing::record(*overlay)), before);

        settings_->set_value(key.toUtf8().constData(), JsonValue::parse(value.toStdString()), Settings::Write::Later);
        const QList<qint64> after = images(testing::record(*overlay));
        QCOMPARE(after.size(), 1);
        QCOMPARE(after == before, kept);
        overlay->set_config(cfg_);  // what the settings window calls at every step today
        QCOMPARE(images(testing::record(*overlay)), after);
    }

    // Each row is the raw text of a settings file with values of the wrong type or size. NaN and
    // Infinity are not standard JSON; they are here so that loading and painting have to cope with
    // them too.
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
        // Has to be written before load_config() reads it. init() has made new program folders for
        // this row.
        ProgramDirs::write(CONFIG_FILE, file);
        Config cfg = load_config();
        cfg.set("viz_enabled", true);  // so that the bars are drawn
        // Taken after viz_enabled is set, so that the comparison at the end covers what loading
        // and the test put in and finds only changes made by the overlay.
        const JsonValue stored = cfg.snapshot();

        // Local objects over the loaded configuration, not the members from init(). The overlay is
        // declared last and so is destroyed before the settings it refers to.
        Settings settings(cfg);
        TaskbarOverlay overlay(settings, std::make_unique<FakeTaskbar>());
        overlay.apply_settings();
        overlay.reposition_to_taskbar();
        render(overlay, 800, 40);

        const std::size_t drawn = bars(testing::record(overlay)).size();
        QVERIFY(drawn <= static_cast<std::size_t>(MAX_VIZ_BARS));
        // The number of bars drawn has to agree with what read() makes of the stored value, so
        // drawing and other readers of the key cannot disagree about a bad one.
        QCOMPARE(drawn, static_cast<std::size_t>(read(cfg, keys::viz_bars)));
        // Bad values are corrected when they are read and stay in the configuration as the user
        // wrote them. They are compared as dumped text because NaN is not equal to itself.
        for (const auto& [key, value] : stored.items())
            QCOMPARE(cfg.get(key).dump(), value.dump());
    }
};

// Creates a QApplication, which widgets need. The generated moc file is included below it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOverlay)
#include "test_overlay.moc"
