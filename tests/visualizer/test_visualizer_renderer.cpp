// The bar renderer: the shapes of every theme recorded by a paint device of
// our own (the worked example of a 1920 x 48 overlay, silence, the band's
// geometry, odd settings), the smoothing over repaints, and a few pixels of
// the overlay's real paint pipeline.

#include "overlay/taskbar_overlay.h"
#include "support/fake_taskbar.h"
#include "support/overlay_support.h"
#include "support/paint_recorder.h"
#include "visualizer/bar_renderer.h"

#include <QPainterPath>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <random>

using namespace lumistrip;
using lumistrip::testing::Drawn;
using lumistrip::testing::PaintRecorder;

namespace {

using Shape = Drawn;

bool near(double a, double b) { return std::abs(a - b) < 1e-9; }
bool near(const QRectF& a, const QRectF& b) {
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}
QString text(const QRectF& r) { return QString("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }
#define COMPARE_RECT(actual, expected) \
    QVERIFY2(near(actual, expected), qPrintable(text(actual) + " != " + text(expected)))

const QColor kSpring("#00FF7F");

}  // namespace

class TestVisualizerRenderer : public QObject {
    Q_OBJECT

    std::unique_ptr<Config> cfg_;
    std::unique_ptr<Settings> settings_;
    BarRenderer renderer_;
    QSize area_;

    // The worked example: 1920 x 48, band 50 % wide in the middle, 64 bars,
    // bar 10 at 0.5 after smoothing, the others silent.
    void worked_example(const char* theme) {
        cfg_->set("viz_width", 50);
        cfg_->set("viz_position", 50);
        cfg_->set("viz_height", 100);
        cfg_->set("viz_theme", theme);
        area_ = QSize(1920, 48);
        BarHeights heights(64, 0.0);
        heights[10] = 0.5;
        renderer_.reset(heights);
    }

    // One paint with the style the settings say, as the overlay makes it.
    std::vector<Shape> record(int* other = nullptr) { return record(read_bar_style(*cfg_), other); }

    std::vector<Shape> record(const BarStyle& style, int* other = nullptr) {
        PaintRecorder device(area_);
        QPainter painter(&device);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer_.paint(painter, area_, style);
        painter.end();
        std::vector<Shape> shapes;
        int others = 0;
        for (const Drawn& d : device.draws) {
            if (d.kind == Drawn::Rect || d.kind == Drawn::Ellipse || d.kind == Drawn::Path)
                shapes.push_back(d);
            else
                ++others;
        }
        if (other) *other = others;
        return shapes;
    }

    // The height bar i is drawn at in the Default theme, as a fraction of
    // the band's full height (48 pixels here); above the 1-pixel floor only.
    double drawn_height(const std::vector<Shape>& shapes, std::size_t i) { return shapes[i].rect.height() / 48.0; }

    // An overlay of the worked example's settings on the real paint pipeline.
    std::unique_ptr<TaskbarOverlay> make_overlay() {
        auto overlay = std::make_unique<TaskbarOverlay>(*settings_, std::make_unique<testing::FakeTaskbar>());
        overlay->resize(1920, 48);
        return overlay;
    }

    // Renders until the drawn heights have come as close to the received
    // ones as they get.
    QImage settle(TaskbarOverlay& overlay) {
        QImage image;
        for (int i = 0; i < 120; ++i) image = testing::render(overlay);
        return image;
    }

private Q_SLOTS:
    void init() {
        cfg_ = std::make_unique<Config>();
        cfg_->set("enable_glass_effect", false);
        cfg_->set("file_path", "");
        settings_ = std::make_unique<Settings>(*cfg_);
        renderer_ = BarRenderer();
        area_ = QSize(1920, 48);
    }

    void bars_of_the_worked_example_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QRectF>("bar10");
        QTest::addColumn<QRectF>("bar0");
        QTest::newRow("Default") << "Default" << QRectF(630, 24, 15, 24) << QRectF(480, 47, 15, 1);
        QTest::newRow("Gradient") << "Gradient" << QRectF(630, 24, 15, 24) << QRectF(480, 47, 15, 1);
        QTest::newRow("RGB Cycle") << "RGB Cycle" << QRectF(630, 24, 15, 24) << QRectF(480, 47, 15, 1);
        QTest::newRow("Mirror") << "Mirror" << QRectF(630, 12, 15, 24) << QRectF(480, 23.5, 15, 1);
        QTest::newRow("unknown name") << "Rainbow" << QRectF(630, 24, 15, 24) << QRectF(480, 47, 15, 1);
        QTest::newRow("letter case differs") << "default" << QRectF(630, 24, 15, 24) << QRectF(480, 47, 15, 1);
        QTest::newRow("mirror in lower case") << "mirror" << QRectF(630, 24, 15, 24) << QRectF(480, 47, 15, 1);
    }

    void bars_of_the_worked_example() {
        QFETCH(QString, theme);
        QFETCH(QRectF, bar10);
        QFETCH(QRectF, bar0);
        worked_example(qPrintable(theme));
        const auto shapes = record();
        QCOMPARE(shapes.size(), std::size_t(64));
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            QCOMPARE(shapes[i].kind, Shape::Rect);
            QCOMPARE(shapes[i].pen, Qt::NoPen);
            QVERIFY(near(shapes[i].rect.x(), 480 + 15.0 * i));
        }
        COMPARE_RECT(shapes[10].rect, bar10);
        COMPARE_RECT(shapes[0].rect, bar0);
        COMPARE_RECT(shapes[63].rect, QRectF(1425, bar0.y(), 15, 1));
    }

    void default_brush_is_the_colour_at_the_opacity() {
        worked_example("Default");
        cfg_->set("viz_opacity", 0.4);
        const auto shapes = record();
        QColor expected = kSpring;
        expected.setAlphaF(0.4);
        for (const Shape& s : shapes) QCOMPARE(s.brush.color(), expected);
    }

    void rgb_cycle_hues_are_fixed_by_position() {
        worked_example("RGB Cycle");
        cfg_->set("viz_opacity", 0.5);
        const auto shapes = record();
        const int expected[] = {0, 5, 11, 16, 22, 28, 33, 39};
        for (int i = 0; i < 8; ++i) QCOMPARE(shapes[i].brush.color().hsvHue(), expected[i]);
        QCOMPARE(shapes[10].brush.color().hsvHue(), 56);
        QCOMPARE(shapes[63].brush.color().hsvHue(), 354);
        for (const Shape& s : shapes) {
            QCOMPARE(s.brush.color().hsvSaturation(), 255);
            QCOMPARE(s.brush.color().value(), 255);
            QCOMPARE(s.brush.color().alpha(), 128);
        }
    }

    void gradient_runs_to_an_opaque_top_colour_data() {
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QColor>("top");
        QTest::newRow("default colour") << "#00FF7F" << QColor::fromHsv(189, 255, 255);
        QTest::newRow("white: hue -1 gives 39, still grey") << "#ffffff" << QColor::fromHsv(39, 0, 255);
        QTest::newRow("hue wraps past 360") << "#ff0040" << QColor::fromHsv((QColor("#ff0040").hue() + 40) % 360, 255, 255);
    }

    void gradient_runs_to_an_opaque_top_colour() {
        QFETCH(QString, colour);
        QFETCH(QColor, top);
        worked_example("Gradient");
        cfg_->set("viz_color", colour.toStdString());
        cfg_->set("viz_opacity", 0.25);
        const auto shapes = record();
        const QBrush& brush = shapes[10].brush;
        QCOMPARE(brush.style(), Qt::LinearGradientPattern);
        const auto* g = static_cast<const QLinearGradient*>(brush.gradient());
        QCOMPARE(g->start(), QPointF(630, 48));
        QCOMPARE(g->finalStop(), QPointF(630, 24));
        QCOMPARE(g->stops().size(), 2);
        QColor bottom(colour);
        bottom.setAlphaF(0.25);
        QCOMPARE(g->stops()[0].first, 0.0);
        QCOMPARE(g->stops()[0].second.rgba(), bottom.rgba());
        QCOMPARE(g->stops()[1].first, 1.0);
        QCOMPARE(g->stops()[1].second.rgba(), top.rgba());
        QCOMPARE(g->stops()[1].second.alpha(), 255);
    }

    void step_stacks_cells_from_the_bottom() {
        worked_example("Step");
        const auto shapes = record();
        // Silent bars (1 pixel) have no cell at a 4.8-pixel step.
        QCOMPARE(shapes.size(), std::size_t(5));
        const double tops[] = {43.2, 38.4, 33.6, 28.8, 24.0};
        for (int j = 0; j < 5; ++j) COMPARE_RECT(shapes[j].rect, QRectF(630, tops[j], 15, 2.8));
    }

    void step_full_bar_has_ten_cells() {
        worked_example("Step");
        BarHeights heights(64, 0.0);
        heights[10] = 1.0;
        renderer_.reset(heights);
        QCOMPARE(record().size(), std::size_t(10));
    }

    void step_on_a_short_band_hands_cells_over_as_computed() {
        // maxh 8: a step of 0.8 px, so even silent bars get one cell, whose
        // height 0.8 - 2 is negative.
        worked_example("Step");
        area_ = QSize(1920, 8);
        renderer_.reset(BarHeights(64, 0.0));
        const auto shapes = record();
        QCOMPARE(shapes.size(), std::size_t(64));
        COMPARE_RECT(shapes[0].rect, QRectF(480, 8 - 0.8, 15, 0.8 - 2));
    }

    void dots_are_as_wide_as_the_slot() {
        worked_example("Dots");
        const auto shapes = record();
        QCOMPARE(shapes.size(), std::size_t(64));
        for (const Shape& s : shapes) QCOMPARE(s.kind, Shape::Ellipse);
        COMPARE_RECT(shapes[10].rect, QRectF(630, 33, 15, 15));
        COMPARE_RECT(shapes[11].rect, QRectF(645, 47, 15, 1));
    }

    void wave_is_one_path_through_the_slot_centres() {
        worked_example("Wave");
        const auto shapes = record();
        QCOMPARE(shapes.size(), std::size_t(1));
        QCOMPARE(shapes[0].kind, Shape::Path);
        QCOMPARE(shapes[0].pen, Qt::NoPen);
        const QPainterPath& path = shapes[0].path;
        // move, line to P0, three elements per curve, two closing lines.
        QCOMPARE(path.elementCount(), 1 + 1 + 3 * 63 + 2);
        const auto at = [&](int i) { return QPointF(path.elementAt(i)); };
        QCOMPARE(path.elementAt(0).type, QPainterPath::MoveToElement);
        QCOMPARE(at(0), QPointF(480, 48));
        QCOMPARE(at(1), QPointF(487.5, 47));
        // The curve into P10 leaves P9 and arrives at P10 horizontally.
        QCOMPARE(path.elementAt(1 + 3 * 9 + 1).type, QPainterPath::CurveToElement);
        QCOMPARE(at(1 + 3 * 9 + 1), QPointF(630, 47));
        QCOMPARE(at(1 + 3 * 9 + 2), QPointF(630, 24));
        QCOMPARE(at(1 + 3 * 10), QPointF(637.5, 24));
        QCOMPARE(at(path.elementCount() - 2), QPointF(1432.5, 48));
        QCOMPARE(at(path.elementCount() - 1), QPointF(480, 48));
    }

    void wave_with_one_bar_is_a_triangle() {
        worked_example("Wave");
        renderer_.reset(BarHeights(1, 1.0));
        const QPainterPath path = record()[0].path;
        QCOMPARE(path.elementCount(), 4);
        QCOMPARE(QPointF(path.elementAt(1)), QPointF(480 + 480, 0));
        QCOMPARE(QPointF(path.elementAt(2)), QPointF(960, 48));
    }

    void band_geometry_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("start_x");
        QTest::addColumn<double>("slot");
        QTest::newRow("half, middle") << 50 << 50 << 480.0 << 15.0;
        QTest::newRow("half, left") << 50 << 0 << 0.0 << 15.0;
        QTest::newRow("half, right") << 50 << 100 << 960.0 << 15.0;
        QTest::newRow("full width ignores the position") << 100 << 77 << 0.0 << 30.0;
        QTest::newRow("30 % at 25 %") << 30 << 25 << 336.0 << 9.0;
    }

    void band_geometry() {
        QFETCH(int, width);
        QFETCH(int, position);
        QFETCH(double, start_x);
        QFETCH(double, slot);
        worked_example("Default");
        cfg_->set("viz_width", width);
        cfg_->set("viz_position", position);
        const auto shapes = record();
        COMPARE_RECT(shapes[0].rect, QRectF(start_x, 47, slot, 1));
        COMPARE_RECT(shapes[63].rect, QRectF(start_x + 63 * slot, 47, slot, 1));
    }

    void no_bars_draw_nothing_and_leave_the_painter_alone_data() {
        QTest::addColumn<QString>("theme");
        for (const char* t : {"Default", "Gradient", "Step", "Dots", "Wave", "Mirror", "RGB Cycle"}) QTest::newRow(t) << t;
    }

    void no_bars_draw_nothing_and_leave_the_painter_alone() {
        QFETCH(QString, theme);
        worked_example(qPrintable(theme));
        renderer_.reset({});
        PaintRecorder device(QSize(1920, 48));
        QPainter painter(&device);
        painter.setPen(QPen(Qt::red, 3));
        painter.setBrush(Qt::blue);
        renderer_.paint(painter, area_, read_bar_style(*cfg_));
        QCOMPARE(painter.pen(), QPen(Qt::red, 3));
        QCOMPARE(painter.brush(), QBrush(Qt::blue));
        painter.end();
        QVERIFY(device.draws.empty());
    }

    void smoothing_closes_thirty_percent_per_repaint() {
        worked_example("Default");
        renderer_.reset(BarHeights(64, 0.0));
        renderer_.set_heights(BarHeights(64, 1.0));
        double previous = 0.0;
        for (int k = 1; k <= 12; ++k) {
            const double v = drawn_height(record(), 5);
            QVERIFY2(std::abs(v - (1 - std::pow(0.7, k))) < 1e-12, qPrintable(QString::number(v)));
            QVERIFY(v > previous && v < 1.0);
            previous = v;
        }
        // Then silence: the drawn heights fall by the same factor.
        renderer_.set_heights(BarHeights(64, 0.0));
        const auto shapes = record();
        QVERIFY(std::abs(drawn_height(shapes, 5) - previous * 0.7) < 1e-12);
        QCOMPARE(shapes[0].rect.height(), shapes[63].rect.height());
    }

    void arrays_of_different_lengths_data() {
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("drawn");
        QTest::newRow("fewer received") << 32 << 64;
        QTest::newRow("more received") << 64 << 8;
    }

    void arrays_of_different_lengths() {
        QFETCH(int, received);
        QFETCH(int, drawn);
        worked_example("Default");
        renderer_.reset(BarHeights(static_cast<std::size_t>(drawn), 0.0));
        renderer_.set_heights(BarHeights(static_cast<std::size_t>(received), 1.0));
        const auto shapes = record();
        QCOMPARE(static_cast<int>(shapes.size()), drawn);
        const int smoothed = std::min(received, drawn);
        for (int i = 0; i < drawn; ++i)  // a drawn 0 shows as the 1-pixel floor
            QCOMPARE(shapes[i].rect.height(), i < smoothed ? 0.3 * 48 : 1.0);
    }

    // The band's height as a style hands it over: the settings can no longer
    // say 0 or less (they read as 1 %, below), but the renderer still copes.
    void zero_height_does_not_fail_data() {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("step_cells");
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("negative") << -50.0 << 0;
        // A billionth of a percent would ask for billions of cells per bar.
        QTest::newRow("a hair above zero") << 1e-9 << 64 * 1000;
    }

    void zero_height_does_not_fail() {
        QFETCH(double, height);
        QFETCH(int, step_cells);
        const auto style = [&] {
            BarStyle s = read_bar_style(*cfg_);
            s.height = height / 100.0;
            return s;
        };
        for (const char* theme : {"Default", "Gradient", "Dots", "Wave", "Mirror", "RGB Cycle"}) {
            worked_example(theme);
            QVERIFY(!record(style()).empty());
        }
        worked_example("Step");
        QCOMPARE(static_cast<int>(record(style()).size()), step_cells);
        // The 1-pixel floor still holds elsewhere.
        worked_example("Default");
        COMPARE_RECT(record(style())[10].rect, QRectF(630, 47, 15, 1));
    }

    // The band's settings are whole percentages inside their ranges.
    void band_settings_read_as_whole_percentages_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("size");      // viz_width and viz_height: 1 to 100, 100 by default
        QTest::addColumn<int>("position");  // viz_position: 0 to 100, 50 by default
        QTest::newRow("zero") << QByteArray("0") << 1 << 0;
        QTest::newRow("zero as a real") << QByteArray("0.0") << 1 << 0;
        QTest::newRow("negative") << QByteArray("-50") << 1 << 0;
        QTest::newRow("a hair above zero") << QByteArray("1e-9") << 1 << 0;
        QTest::newRow("a fraction") << QByteArray("33.7") << 33 << 33;
        QTest::newRow("above the range") << QByteArray("150") << 100 << 100;
        QTest::newRow("text") << QByteArray("\"50\"") << 100 << 50;
        QTest::newRow("null") << QByteArray("null") << 100 << 50;
    }

    void band_settings_read_as_whole_percentages() {
        QFETCH(QByteArray, value);
        QFETCH(int, size);
        QFETCH(int, position);
        const JsonValue v = JsonValue::parse(value.toStdString());
        worked_example("Step");
        cfg_->set("viz_height", v);
        QCOMPARE(read_bar_style(*cfg_).height, size / 100.0);
        // Step cells of a tenth of the band: at 1 % on 48 pixels, 20 per silent bar.
        if (size == 1) QCOMPARE(static_cast<int>(record().size()), 64 * 20);
        cfg_->set("viz_width", v);
        QCOMPARE(read_bar_style(*cfg_).width, size / 100.0);
        cfg_->set("viz_position", v);
        QCOMPARE(read_bar_style(*cfg_).position, position / 100.0);
    }

    // Dots and Wave on a raster device are covered by the renderer itself.
    // Against the QPainter shapes: Wave within 3 levels of 255 at every pixel
    // (an edge pixel's coverage rounds a little apart from Qt's rasteriser);
    // Dots, whose sizes and places are taken in sixteenths of a pixel, within
    // 8 levels at nearly every painted pixel, and never as far as a quarter.
    void fast_drawing_matches_the_shapes_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("opacity");
        for (const char* theme : {"Dots", "Wave"}) {
            const auto row = [&](const char* name, QSize area, int bars, int width, int position, int height,
                                 double opacity) {
                QTest::addRow("%s, %s", theme, name)
                    << QString(theme) << area << bars << width << position << height << opacity;
            };
            row("1920x48, 64 bars", QSize(1920, 48), 64, 100, 50, 100, 1.0);
            row("the worked example", QSize(1920, 48), 64, 50, 50, 100, 0.8);
            row("odd slots", QSize(1366, 40), 37, 83, 29, 71, 0.55);
            row("narrow slots", QSize(800, 30), 256, 100, 50, 100, 0.9);
            row("one bar", QSize(640, 48), 1, 40, 10, 100, 1.0);
            row("two bars, short band", QSize(300, 72), 2, 100, 0, 20, 0.3);
            row("3840x96", QSize(3840, 96), 128, 90, 70, 100, 0.7);
        }
    }

    void fast_drawing_matches_the_shapes() {
        QFETCH(QString, theme);
        QFETCH(QSize, area);
        QFETCH(int, bars);
        QFETCH(int, width);
        QFETCH(int, position);
        QFETCH(int, height);
        QFETCH(double, opacity);
        cfg_->set("viz_theme", theme.toStdString());
        cfg_->set("viz_width", width);
        cfg_->set("viz_position", position);
        cfg_->set("viz_height", height);
        cfg_->set("viz_opacity", opacity);
        std::mt19937 gen(static_cast<unsigned>(bars * 7 + width));
        std::uniform_real_distribution<double> level(0.0, 1.0);
        for (int round = 0; round < 4; ++round) {
            BarHeights heights(static_cast<std::size_t>(bars));
            for (double& v : heights) v = round == 0 ? 0.0 : level(gen) < 0.15 ? 0.0 : level(gen);
            QImage images[2];
            for (int fast = 0; fast < 2; ++fast) {
                BarRenderer renderer;
                renderer.set_drawing(fast ? BarRenderer::Drawing::Fast : BarRenderer::Drawing::Shapes);
                renderer.reset(heights);
                images[fast] = QImage(area, QImage::Format_ARGB32_Premultiplied);
                images[fast].fill(Qt::transparent);
                QPainter painter(&images[fast]);
                painter.setRenderHint(QPainter::Antialiasing);
                renderer.paint(painter, area, read_bar_style(*cfg_));
            }
            int worst = 0;
            int painted = 0;
            int beyond = 0;  // pixels more than 8 levels apart
            QPoint at;
            for (int y = 0; y < area.height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(images[0].constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(images[1].constScanLine(y));
                for (int x = 0; x < area.width(); ++x) {
                    const int d = std::max({std::abs(qAlpha(a[x]) - qAlpha(b[x])), std::abs(qRed(a[x]) - qRed(b[x])),
                                            std::abs(qGreen(a[x]) - qGreen(b[x])),
                                            std::abs(qBlue(a[x]) - qBlue(b[x]))});
                    painted += a[x] != 0 || b[x] != 0;
                    beyond += d > 8;
                    if (d > worst) {
                        worst = d;
                        at = QPoint(x, y);
                    }
                }
            }
            const QString where =
                QString("round %1: %2 levels at (%3, %4), %5 of %6 painted pixels beyond 8")
                    .arg(round)
                    .arg(worst)
                    .arg(at.x())
                    .arg(at.y())
                    .arg(beyond)
                    .arg(painted);
            if (theme == "Wave") {
                QVERIFY2(worst <= 3, qPrintable(where));
            } else {
                QVERIFY2(worst < 64 && beyond * 100 <= painted, qPrintable(where));
            }
        }
    }

    // A shown overlay repaints for a block only what the bars' move changes,
    // nothing for a block that changes no pixel, and what it shows after
    // partial repaints is what one whole paint shows. The window's paints are
    // taken over and made into an image that keeps its pixels between them,
    // cleared where repainted, as a compositing window system's buffer is
    // (the offscreen platform's own has no alpha).
    void blocks_repaint_only_what_moves() {
        worked_example("Default");
        cfg_->set("viz_enabled", true);
        auto overlay = make_overlay();
        struct Window : QObject {
            QRegion asked;
            bool bypass = false;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() != QEvent::Paint || bypass) return false;
                asked |= static_cast<QPaintEvent*>(e)->region();
                return true;
            }
        } window;
        overlay->show();
        QVERIFY(QTest::qWaitForWindowExposed(overlay.get()));
        QImage screen = testing::render(*overlay, QImage::Format_ARGB32_Premultiplied);
        overlay->installEventFilter(&window);
        QRegion painted;
        int paints = 0;
        const auto block = [&](const BarHeights& heights) {
            overlay->update_visualizer_data(heights);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            painted = window.asked;
            paints = painted.isEmpty() ? 0 : 1;
            if (painted.isEmpty()) return;
            window.asked = QRegion();
            QPainter clear(&screen);
            clear.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& r : painted) clear.fillRect(r, Qt::transparent);
            clear.end();
            window.bypass = true;
            // render() puts the region's top-left corner at the offset given.
            overlay->render(&screen, painted.boundingRect().topLeft(), painted);
            window.bypass = false;
        };

        // Silence from the start: every bar at its floor already.
        for (int i = 0; i < 5; ++i) {
            block(BarHeights(64, 0.0));
            QCOMPARE(paints, 0);
        }

        // Bar 10 alone rises: only its slot (and a pixel around) repaints.
        BarHeights loud(64, 0.0);
        loud[10] = 1.0;
        block(loud);
        QCOMPARE(paints, 1);
        QVERIFY2(QRect(629, 0, 17, 48).contains(painted.boundingRect()),
                 qPrintable(text(QRectF(painted.boundingRect()))));
        QVERIFY(painted.boundingRect().height() >= 15);
        for (int i = 0; i < 6; ++i) block(loud);
        // Its neighbour follows, then falls back.
        loud[11] = 0.7;
        for (int i = 0; i < 4; ++i) block(loud);
        loud[11] = 0.0;

        // Back to silence: the bars fall, repaint by repaint, to the floor;
        // then nothing.
        int falls = 0;
        for (int i = 0; i < 60 && (i == 0 || paints > 0); ++i) {
            block(BarHeights(64, 0.0));
            falls += paints;
            if (paints) QVERIFY(QRect(629, 0, 32, 48).contains(painted.boundingRect()));
        }
        QVERIFY(falls >= 5);
        block(BarHeights(64, 0.0));
        QCOMPARE(paints, 0);

        overlay->removeEventFilter(&window);
        const QImage whole = testing::render(*overlay, QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(screen == whole, qPrintable(testing::first_difference(screen, whole)));
    }

    // A block's changes are worked out once: the overlay asks for them when
    // the block comes and again when it paints, and gets the same region.
    // Anything that moves the bars or changes the look works them out anew.
    void changes_are_worked_out_once_per_block() {
        worked_example("Default");
        const BarStyle style = read_bar_style(*cfg_);
        const QSizeF area(area_);
        record(style);
        BarHeights heights(64, 0.0);
        heights[10] = 1.0;
        renderer_.set_heights(heights);
        const std::size_t before = renderer_.changes_worked_out();
        const QRegion changes = renderer_.next_changes(area, style);
        QVERIFY(!changes.isEmpty());
        QCOMPARE(renderer_.next_changes(area, style), changes);
        QCOMPARE(renderer_.changes_worked_out(), before + 1);

        // Painted: the next changes are those of the next paint.
        record(style);
        const QRegion next = renderer_.next_changes(area, style);
        QCOMPARE(renderer_.changes_worked_out(), before + 2);
        QVERIFY(!next.isEmpty() && next != changes);
        BarStyle red = style;
        red.color = Qt::red;
        QCOMPARE(renderer_.next_changes(area, red), QRegion(QRect(QPoint(), area_)));
        QCOMPARE(renderer_.next_changes(QSizeF(800, 48), style), QRegion(QRect(0, 0, 800, 48)));
        QCOMPARE(renderer_.next_changes(area, style), next);
        QCOMPARE(renderer_.changes_worked_out(), before + 5);
        renderer_.step();
        QVERIFY(renderer_.next_changes(area, style) != next);
        renderer_.set_heights(BarHeights(64, 0.0));
        renderer_.next_changes(area, style);
        renderer_.reset(BarHeights(64, 0.0));
        renderer_.next_changes(area, style);
        QCOMPARE(renderer_.changes_worked_out(), before + 8);
    }

    // A repaint of only part of the window (an expose) that leaves out bars
    // which moved asks for another repaint of them.
    void bars_moved_outside_an_expose_are_repainted() {
        worked_example("Default");
        cfg_->set("viz_enabled", true);
        auto overlay = make_overlay();
        struct Window : QObject {
            QRegion asked;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() != QEvent::Paint) return false;
                asked |= static_cast<QPaintEvent*>(e)->region();
                return true;
            }
        } window;
        overlay->show();
        QVERIFY(QTest::qWaitForWindowExposed(overlay.get()));
        QImage screen = testing::render(*overlay, QImage::Format_ARGB32_Premultiplied);
        BarHeights loud(64, 0.0);
        loud[10] = 1.0;
        // The block's own repaint is lost, and the left end alone is painted.
        overlay->installEventFilter(&window);
        overlay->update_visualizer_data(loud);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(window.asked.contains(QRect(630, 40, 15, 8)));
        window.asked = QRegion();
        overlay->removeEventFilter(&window);
        overlay->render(&screen, QPoint(), QRegion(0, 0, 100, 48));
        overlay->installEventFilter(&window);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        overlay->removeEventFilter(&window);
        QVERIFY2(window.asked.contains(QRect(630, 40, 15, 8)), qPrintable(text(QRectF(window.asked.boundingRect()))));
    }

    void pipeline_paints_bars_only_while_enabled() {
        worked_example("Default");
        auto overlay = make_overlay();
        BarHeights heights(64, 0.0);
        heights[10] = 1.0;
        overlay->update_visualizer_data(heights);
        settings_->set(keys::viz_enabled, false, Settings::Write::Later);
        QImage image;
        for (int i = 0; i < 3; ++i) {
            image = testing::render(*overlay);
            QCOMPARE(image.pixelColor(637, 40).alpha(), 0);
        }

        settings_->set(keys::viz_enabled, true, Settings::Write::Later);
        image = testing::render(*overlay);
        // Nothing smoothed while off: bar 10 is 0.3 of 48 = 14.4 high, top at 33.6.
        QCOMPARE(image.pixelColor(637, 40), kSpring);
        QCOMPARE(image.pixelColor(637, 34), kSpring);
        QCOMPARE(image.pixelColor(637, 32).alpha(), 0);
        image = testing::render(*overlay);
        // Then 0.51: 24.48 high, top at 23.52.
        QCOMPARE(image.pixelColor(637, 24), kSpring);
        QCOMPARE(image.pixelColor(637, 22).alpha(), 0);
        QCOMPARE(image.pixelColor(482, 47), kSpring);    // silent bar 0: its last row
        QCOMPARE(image.pixelColor(482, 46).alpha(), 0);
        QCOMPARE(image.pixelColor(470, 47).alpha(), 0);  // left of the band
    }

    void glass_edge_lies_over_the_bars() {
        worked_example("Default");
        cfg_->set("viz_enabled", true);
        cfg_->set("enable_glass_effect", true);
        auto overlay = make_overlay();
        BarHeights heights(64, 0.0);
        heights[10] = 1.0;
        overlay->update_visualizer_data(heights);
        const QColor top = settle(*overlay).pixelColor(637, 0);
        // Black at alpha 50 over the bar's colour.
        QVERIFY2(std::abs(top.green() - 255 * 205 / 255) <= 2 && top.red() <= 2 && top.alpha() == 255,
                 qPrintable(top.name(QColor::HexArgb)));
    }

    void opacity_zero_hides_all_but_the_gradient_tops_data() {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("visible");
        for (const char* t : {"Default", "Step", "Dots", "Wave", "Mirror", "RGB Cycle"}) QTest::newRow(t) << t << false;
        QTest::newRow("Gradient") << "Gradient" << true;
    }

    void opacity_zero_hides_all_but_the_gradient_tops() {
        QFETCH(QString, theme);
        QFETCH(bool, visible);
        worked_example(qPrintable(theme));
        cfg_->set("viz_enabled", true);
        cfg_->set("viz_opacity", 0.0);
        auto overlay = make_overlay();
        BarHeights heights(64, 0.0);
        heights[10] = 1.0;
        overlay->update_visualizer_data(heights);
        const QImage image = settle(*overlay);
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) painted += image.pixelColor(x, y).alpha() != 0;
        if (!visible) {
            QCOMPARE(painted, 0);
            return;
        }
        // Bar 10 fades from nothing at the bottom to the opaque top colour.
        QVERIFY(image.pixelColor(637, 0).alpha() > 240);
        QVERIFY(image.pixelColor(637, 47).alpha() < 15);
    }
};

QTEST_MAIN(TestVisualizerRenderer)
#include "test_visualizer_renderer.moc"
