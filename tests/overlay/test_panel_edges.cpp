// The overlay on a panel along each edge of the screen: the glass edge on
// the inner side, the bars rising from the screen's edge into the screen,
// the picture laid along the long side of a side panel (and upright on a
// top panel), repaints of part of the window, and the edge handed over by
// the taskbar layer.

#include "overlay/panel_edge.h"
#include "overlay/taskbar_overlay.h"
#include "picture_support.h"
#include "support/fake_taskbar.h"
#include "support/overlay_support.h"
#include "support/program_dirs.h"

#include <QPaintEvent>
#include <QtTest>

using namespace lumistrip;
using lumistrip::testing::change;
using lumistrip::testing::FakeTaskbar;
using lumistrip::testing::ProgramDirs;

Q_DECLARE_METATYPE(lumistrip::TaskbarEdge)

namespace {

constexpr int LONG_SIDE = 400;
constexpr int THICKNESS = 48;

QSize window_on(TaskbarEdge edge) { return strip_size(QSize(LONG_SIDE, THICKNESS), edge); }

// A bottom panel's picture of `bottom` turned as a panel on `edge` shows
// it, worked out here from Qt's own image operations: a quarter turn
// clockwise for the left edge, anticlockwise for the right, upside down for
// the top.
QImage turned(const QImage& bottom, TaskbarEdge edge) {
    switch (edge) {
    case TaskbarEdge::bottom: return bottom;
    case TaskbarEdge::top: return bottom.mirrored(false, true);
    case TaskbarEdge::left: return bottom.transformed(QTransform().rotate(90));
    case TaskbarEdge::right: return bottom.transformed(QTransform().rotate(270));
    }
    return bottom;
}

// The rectangle covered by pixels with any alpha.
QRect painted_area(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) area |= QRect(x, y, 1, 1);
    return area;
}

QImage render(TaskbarOverlay& overlay) { return testing::render(overlay, QImage::Format_ARGB32_Premultiplied); }

// A picture that tells its top from its bottom and its left from its right:
// red on the left half, blue on the right, a white band along its top.
QImage signpost(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, y < h / 5 ? qRgb(255, 255, 255) : x < w / 2 ? qRgb(220, 0, 0) : qRgb(0, 0, 220));
    return image;
}

bool is_red(QRgb p) { return qRed(p) > 180 && qGreen(p) < 40 && qBlue(p) < 40; }
bool is_blue(QRgb p) { return qBlue(p) > 180 && qRed(p) < 40 && qGreen(p) < 40; }
bool is_white(QRgb p) { return qRed(p) > 240 && qGreen(p) > 240 && qBlue(p) > 240; }

// Collects the regions of the paint events a widget receives.
struct PaintRegions : QObject {
    QRegion all;
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            all |= static_cast<QPaintEvent*>(event)->region();
            ++count;
        }
        return false;
    }
};

void edge_rows() {
    QTest::addColumn<TaskbarEdge>("edge");
    QTest::newRow("bottom") << TaskbarEdge::bottom;
    QTest::newRow("top") << TaskbarEdge::top;
    QTest::newRow("left") << TaskbarEdge::left;
    QTest::newRow("right") << TaskbarEdge::right;
}

}  // namespace

class TestPanelEdges : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramDirs> dirs_;
    Config cfg_;
    std::unique_ptr<Settings> settings_;

    std::unique_ptr<TaskbarOverlay> overlay_on(TaskbarEdge edge) {
        auto overlay = testing::make_overlay(*settings_, window_on(edge));
        overlay->set_edge(edge);
        return overlay;
    }
    QString save(const QImage& image, const char* name) {
        const QString path = dirs_->root() + "/" + name;
        if (!image.save(path, "PNG")) qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void init() {
        dirs_ = std::make_unique<ProgramDirs>();
        cfg_ = Config();
        cfg_.set("enable_glass_effect", false);
        settings_ = std::make_unique<Settings>(cfg_);
    }

    // The glass edge alone: four rows (or columns) along the inner side.
    void glass_lies_on_the_inner_side_data() {
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::addColumn<QRect>("band");
        QTest::newRow("bottom") << TaskbarEdge::bottom << QRect(0, 0, LONG_SIDE, 4);
        QTest::newRow("top") << TaskbarEdge::top << QRect(0, THICKNESS - 4, LONG_SIDE, 4);
        QTest::newRow("left") << TaskbarEdge::left << QRect(THICKNESS - 4, 0, 4, LONG_SIDE);
        QTest::newRow("right") << TaskbarEdge::right << QRect(0, 0, 4, LONG_SIDE);
    }

    void glass_lies_on_the_inner_side() {
        QFETCH(TaskbarEdge, edge);
        QFETCH(QRect, band);
        cfg_.set("enable_glass_effect", true);
        auto overlay = overlay_on(edge);
        const QImage shown = render(*overlay);
        QCOMPARE(painted_area(shown), band);
        // The darker line is the outermost, next to what lies inward of the panel.
        const QPoint outer = edge == TaskbarEdge::bottom  ? QPoint(10, 0)
                             : edge == TaskbarEdge::top   ? QPoint(10, THICKNESS - 1)
                             : edge == TaskbarEdge::left  ? QPoint(THICKNESS - 1, 10)
                                                          : QPoint(0, 10);
        QCOMPARE(shown.pixel(outer), qRgba(0, 0, 0, 50));
    }

    // The bars rise from the screen's edge, and the first (lowest) one lies
    // at the left end of a bottom or top panel, at the top of a left panel
    // and at the bottom of a right one.
    void bars_rise_from_the_screen_edge_data() {
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::addColumn<QRect>("reach");  // what bars at full height cover after one paint
        QTest::addColumn<QPoint>("first");  // inside the first bar, 10 px from the screen's edge
        QTest::addColumn<QPoint>("last");   // the same place in the last bar
        // One paint eases 30 % of the way: 14.4 px of 48, the 15th pixel antialiased.
        QTest::newRow("bottom") << TaskbarEdge::bottom << QRect(0, 33, LONG_SIDE, 15) << QPoint(3, 37)
                                << QPoint(LONG_SIDE - 3, 37);
        QTest::newRow("top") << TaskbarEdge::top << QRect(0, 0, LONG_SIDE, 15) << QPoint(3, 10)
                             << QPoint(LONG_SIDE - 3, 10);
        QTest::newRow("left") << TaskbarEdge::left << QRect(0, 0, 15, LONG_SIDE) << QPoint(10, 3)
                              << QPoint(10, LONG_SIDE - 3);
        QTest::newRow("right") << TaskbarEdge::right << QRect(33, 0, 15, LONG_SIDE)
                               << QPoint(37, LONG_SIDE - 3) << QPoint(37, 3);
    }

    void bars_rise_from_the_screen_edge() {
        QFETCH(TaskbarEdge, edge);
        QFETCH(QRect, reach);
        QFETCH(QPoint, first);
        QFETCH(QPoint, last);
        cfg_.set("viz_enabled", true);
        auto overlay = overlay_on(edge);
        overlay->update_visualizer_data(BarHeights(64, 1.0));
        QCOMPARE(painted_area(render(*overlay)), reach);

        // Only the first bar high; the others at their 1-pixel floor.
        auto second = overlay_on(edge);
        BarHeights heights(64, 0.0);
        heights.front() = 1.0;
        second->update_visualizer_data(heights);
        const QImage shown = render(*second);
        QCOMPARE(shown.pixel(first), QColor("#00FF7F").rgba());
        QCOMPARE(qAlpha(shown.pixel(last)), 0);
    }

    // Picture, bars and glass together: a side panel shows exactly what a
    // bottom panel as long and as thick shows, turned. A top panel shows
    // the bars and the glass upside down, and the picture as it is.
    void everything_turns_with_the_edge_data() { edge_rows(); }

    void everything_turns_with_the_edge() {
        QFETCH(TaskbarEdge, edge);
        cfg_.set("enable_glass_effect", true);
        cfg_.set("viz_enabled", true);
        cfg_.set("viz_theme", "Wave");
        cfg_.set("file_path", save(testing::numbered_image(300, 30), "numbered.png").toStdString());
        BarHeights heights(64);
        for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = (i * 37 % 64) / 64.0;

        auto bottom = overlay_on(TaskbarEdge::bottom);
        auto overlay = overlay_on(edge);
        for (TaskbarOverlay* o : {bottom.get(), overlay.get()}) {
            o->apply_settings();
            o->update_visualizer_data(heights);
        }
        if (edge != TaskbarEdge::top) {
            const QImage expected = turned(render(*bottom), edge);
            const QImage shown = render(*overlay);
            QVERIFY2(shown == expected, qPrintable(testing::first_difference(shown, expected)));
            return;
        }
        // The picture alone is the bottom panel's; bars and glass alone are
        // the bottom panel's upside down.
        change(*settings_, keys::viz_enabled, false);
        change(*settings_, keys::enable_glass_effect, false);
        QImage expected = render(*bottom);
        QImage shown = render(*overlay);
        QVERIFY2(shown == expected, qPrintable(testing::first_difference(shown, expected)));
        change(*settings_, keys::viz_enabled, true);
        change(*settings_, keys::enable_glass_effect, true);
        change(*settings_, keys::file_path, QString());
        expected = turned(render(*bottom), edge);
        shown = render(*overlay);
        QVERIFY2(shown == expected, qPrintable(testing::first_difference(shown, expected)));
    }

    // Every mode and a GIF's frame lay the picture along a side panel, its
    // top towards the inner side.
    void picture_runs_along_a_side_panel_data() {
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("gif");
        for (TaskbarEdge edge : {TaskbarEdge::left, TaskbarEdge::right}) {
            const char* side = edge == TaskbarEdge::left ? "left" : "right";
            for (const char* mode : {"Stretch", "Fit", "Tile", "Mirror", "Seamless"})
                QTest::addRow("%s %s", side, mode) << edge << QString(mode) << false;
            QTest::addRow("%s GIF", side) << edge << QString("Fit") << true;
        }
    }

    void picture_runs_along_a_side_panel() {
        QFETCH(TaskbarEdge, edge);
        QFETCH(QString, mode);
        QFETCH(bool, gif);
        const QString file = gif ? QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/cats.gif")
                                 : save(testing::numbered_image(300, 30), "numbered.png");
        cfg_.set("display_mode", mode.toStdString());
        cfg_.set("bg_x_offset", 20);
        cfg_.set("file_path", file.toStdString());
        auto bottom = overlay_on(TaskbarEdge::bottom);
        auto overlay = overlay_on(edge);
        bottom->apply_settings();
        overlay->apply_settings();
        const QImage expected = turned(render(*bottom), edge);
        const QImage shown = render(*overlay);
        QVERIFY2(shown == expected, qPrintable(testing::first_difference(shown, expected)));
        QCOMPARE(shown.size(), QSize(THICKNESS, LONG_SIDE));
    }

    // Told apart without the overlay's own turning: a picture stretched over
    // a left panel runs from the top down with its top on the right, over a
    // right panel from the bottom up with its top on the left; over a top
    // panel it stands upright, as over a bottom one.
    void picture_orientation_data() {
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::addColumn<QPoint>("left_half");   // where the picture's left half shows
        QTest::addColumn<QPoint>("right_half");
        QTest::addColumn<QPoint>("top_band");    // a pixel of the band along its top
        QTest::addColumn<QPoint>("below_band");  // the pixel just past the band, away from its top
        QTest::newRow("bottom") << TaskbarEdge::bottom << QPoint(100, 30) << QPoint(300, 30) << QPoint(200, 5)
                                << QPoint(200, 12);
        QTest::newRow("top") << TaskbarEdge::top << QPoint(100, 30) << QPoint(300, 30) << QPoint(200, 5)
                             << QPoint(200, 12);
        QTest::newRow("left") << TaskbarEdge::left << QPoint(18, 100) << QPoint(18, 300) << QPoint(42, 200)
                              << QPoint(35, 200);
        QTest::newRow("right") << TaskbarEdge::right << QPoint(30, 300) << QPoint(30, 100) << QPoint(5, 200)
                               << QPoint(12, 200);
    }

    void picture_orientation() {
        QFETCH(TaskbarEdge, edge);
        QFETCH(QPoint, left_half);
        QFETCH(QPoint, right_half);
        QFETCH(QPoint, top_band);
        QFETCH(QPoint, below_band);
        // 1920x1080 as the default picture is: 600-fold out of shape, once.
        cfg_.set("file_path", save(signpost(1920, 1080), "signpost.png").toStdString());
        auto overlay = overlay_on(edge);
        overlay->apply_settings();
        const QImage shown = render(*overlay);
        QVERIFY(is_red(shown.pixel(left_half)));
        QVERIFY(is_blue(shown.pixel(right_half)));
        QVERIFY(is_white(shown.pixel(top_band)));
        QVERIFY(!is_white(shown.pixel(below_band)));

        // Fit keeps the picture's shape along the long side: 85 by 48, not 48 by 27.
        change(*settings_, keys::display_mode, DisplayMode::Fit);
        const QRect fitted = painted_area(render(*overlay));
        QCOMPARE(strip_size(fitted.size(), edge), QSize(85, THICKNESS));
    }

    // The window's own paint at the screen's device pixel ratio (1 by
    // default, 1.5 and 2 through QT_SCALE_FACTOR by ctest): a side panel's
    // device pixels are a bottom panel's turned.
    void turns_alike_on_screen_data() { edge_rows(); }

    void turns_alike_on_screen() {
        QFETCH(TaskbarEdge, edge);
        const qreal ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                : 1.0;
        cfg_.set("enable_glass_effect", true);
        cfg_.set("display_mode", "Tile");
        cfg_.set("file_path", save(testing::numbered_image(70, 20), "numbered.png").toStdString());
        auto bottom = overlay_on(TaskbarEdge::bottom);
        auto overlay = overlay_on(edge);
        for (TaskbarOverlay* o : {bottom.get(), overlay.get()}) {
            o->apply_settings();
            o->show();
            QVERIFY(QTest::qWaitForWindowExposed(o));
            QCOMPARE(o->devicePixelRatioF(), ratio);
        }
        if (edge == TaskbarEdge::top) {
            // Upright, the picture is the bottom panel's; the glass alone turns.
            change(*settings_, keys::file_path, QString());
        }
        const QImage expected =
            turned(bottom->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), edge);
        const QImage shown = overlay->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown.size(), strip_size((QSizeF(LONG_SIDE, THICKNESS) * ratio).toSize(), edge));
        QVERIFY2(shown == expected, qPrintable(testing::first_difference(shown, expected)));
    }

    // A repaint of part of the window shows there what a whole one does.
    void part_repaints_as_the_whole_data() { edge_rows(); }

    void part_repaints_as_the_whole() {
        QFETCH(TaskbarEdge, edge);
        cfg_.set("enable_glass_effect", true);
        cfg_.set("file_path", save(testing::numbered_image(300, 30), "numbered.png").toStdString());
        cfg_.set("display_mode", "Mirror");
        auto overlay = overlay_on(edge);
        overlay->apply_settings();
        const QImage whole = render(*overlay);
        const QSize size = window_on(edge);
        QRegion part(QRect(QPoint(3, 5), size / 4));
        part |= QRect(QPoint(size.width() / 2, size.height() / 2), QSize(7, 9));
        part |= QRect(QPoint(size.width() - 5, size.height() - 4), QSize(5, 4));
        QImage shown(size, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        // The region's corner is rendered at the offset given.
        overlay->render(&shown, part.boundingRect().topLeft(), part);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb expected = part.contains(QPoint(x, y)) ? whole.pixel(x, y) : 0;
                if (shown.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(shown.pixel(x, y), 8, 16)
                                         .arg(expected, 8, 16)));
            }
    }

    // An audio block asks for a repaint of the bars that move alone, on the
    // screen's side of the window.
    void bars_ask_for_their_own_pixels_data() {
        QTest::addColumn<TaskbarEdge>("edge");
        QTest::addColumn<QRect>("near_edge");  // the band bars at 30 % can reach, and a pixel more
        QTest::newRow("bottom") << TaskbarEdge::bottom << QRect(0, 32, LONG_SIDE, 16);
        QTest::newRow("top") << TaskbarEdge::top << QRect(0, 0, LONG_SIDE, 16);
        QTest::newRow("left") << TaskbarEdge::left << QRect(0, 0, 16, LONG_SIDE);
        QTest::newRow("right") << TaskbarEdge::right << QRect(32, 0, 16, LONG_SIDE);
    }

    void bars_ask_for_their_own_pixels() {
        QFETCH(TaskbarEdge, edge);
        QFETCH(QRect, near_edge);
        cfg_.set("viz_enabled", true);
        auto overlay = overlay_on(edge);
        overlay->show();
        QVERIFY(QTest::qWaitForWindowExposed(overlay.get()));
        PaintRegions paints;
        overlay->installEventFilter(&paints);
        overlay->update();
        QTRY_VERIFY(paints.count > 0);  // a whole paint first, at the floor
        paints.all = QRegion();
        paints.count = 0;
        BarHeights heights(64, 0.0);
        heights[0] = 1.0;
        heights[63] = 1.0;
        overlay->update_visualizer_data(heights);
        QTRY_VERIFY(paints.count > 0);
        QVERIFY(!paints.all.isEmpty());
        QVERIFY2(near_edge.contains(paints.all.boundingRect()),
                 qPrintable(QStringLiteral("repainted %1,%2 %3x%4")
                                .arg(paints.all.boundingRect().x())
                                .arg(paints.all.boundingRect().y())
                                .arg(paints.all.boundingRect().width())
                                .arg(paints.all.boundingRect().height())));
        // Two bars of 64 moved: not all of the band.
        QVERIFY(paints.all.rectCount() >= 2);
        QVERIFY(!paints.all.contains(near_edge.center()));
    }

    // The tracking tick takes the edge from the taskbar layer.
    void the_tick_hands_over_the_edge() {
        cfg_.set("enable_glass_effect", true);
        auto fake = std::make_unique<FakeTaskbar>(TaskbarRect{0, 0, THICKNESS, LONG_SIDE});
        FakeTaskbar* taskbar = fake.get();
        taskbar->edge = TaskbarEdge::left;
        TaskbarOverlay overlay(*settings_, std::move(fake));
        QCOMPARE(overlay.edge(), TaskbarEdge::bottom);
        overlay.reposition_to_taskbar();
        QCOMPARE(overlay.edge(), TaskbarEdge::left);
        overlay.resize(THICKNESS, LONG_SIDE);
        QCOMPARE(painted_area(render(overlay)), QRect(THICKNESS - 4, 0, 4, LONG_SIDE));
        taskbar->edge = TaskbarEdge::right;
        overlay.reposition_to_taskbar();
        QCOMPARE(overlay.edge(), TaskbarEdge::right);
        QCOMPARE(painted_area(render(overlay)), QRect(0, 0, 4, LONG_SIDE));
    }

    // The pieces of the turn on their own: rectangles both ways, and pixels.
    void rectangles_and_pixels_turn_alike_data() { edge_rows(); }

    void rectangles_and_pixels_turn_alike() {
        QFETCH(TaskbarEdge, edge);
        const QSize strip(40, 6);
        const QImage source = testing::numbered_image(strip.width(), strip.height()).convertToFormat(
            QImage::Format_ARGB32_Premultiplied);
        QImage window(strip_size(strip, edge), QImage::Format_ARGB32_Premultiplied);
        window.fill(Qt::transparent);
        const QRect part(5, 1, 9, 3);
        turn_pixels(source, part, window, edge);
        const QImage all = turned(source, edge);
        const QRect where = strip_rect_to_window(part, strip, edge);
        QCOMPARE(window_rect_to_strip(where, window.size(), edge), part);
        QCOMPARE(painted_area(window), where);
        QCOMPARE(window.copy(where), all.copy(where));
    }
};

QTEST_MAIN(TestPanelEdges)
#include "test_panel_edges.moc"
