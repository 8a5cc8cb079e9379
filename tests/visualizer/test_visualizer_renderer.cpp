// paint_visualizer: the shapes of every theme recorded by a paint engine of
// our own (the worked example of a 1920 x 48 overlay, silence, the band's
// geometry, odd settings), the smoothing over repaints, and a few pixels of
// the overlay's real paint pipeline.

#include "overlay/taskbar_overlay.h"
#include "support/program_dirs.h"

#include <QPaintEngine>
#include <QPainterPath>
#include <QPainter>
#include <QtTest>

using namespace lumistrip;

namespace {

struct Shape {
    enum Kind { Rect, Ellipse, Path } kind;
    QRectF rect;
    QPainterPath path;
    QBrush brush;
    Qt::PenStyle pen;
};

// Records what the painter draws, as shapes with their brush and pen.
class RecordingEngine final : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        if (state.state() & DirtyBrush) brush_ = state.brush();
        if (state.state() & DirtyPen) pen_ = state.pen().style();
    }
    void drawRects(const QRectF* rects, int count) override {
        for (int i = 0; i < count; ++i) shapes.push_back({Shape::Rect, rects[i], {}, brush_, pen_});
    }
    void drawRects(const QRect* rects, int count) override {
        for (int i = 0; i < count; ++i) shapes.push_back({Shape::Rect, QRectF(rects[i]), {}, brush_, pen_});
    }
    void drawEllipse(const QRectF& rect) override { shapes.push_back({Shape::Ellipse, rect, {}, brush_, pen_}); }
    void drawPath(const QPainterPath& path) override { shapes.push_back({Shape::Path, {}, path, brush_, pen_}); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++other; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++other; }
    Type type() const override { return QPaintEngine::User; }

    std::vector<Shape> shapes;
    int other = 0;

private:
    QBrush brush_;
    Qt::PenStyle pen_ = Qt::SolidLine;
};

class RecordingDevice final : public QPaintDevice {
public:
    RecordingDevice(int w, int h) : w_(w), h_(h) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return w_;
        case PdmHeight: return h_;
        case PdmWidthMM: return w_ / 4;
        case PdmHeightMM: return h_ / 4;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    int w_, h_;
};

struct NoTaskbar final : TaskbarLayer {
    std::optional<TaskbarRect> get_taskbar_rect() override { return std::nullopt; }
    void make_window_clickthrough(std::uintptr_t) override {}
    void place_window(std::uintptr_t, const TaskbarRect&) override {}
};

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

    std::unique_ptr<testing::ProgramDirs> dirs_;
    std::unique_ptr<Config> cfg_;
    std::unique_ptr<TaskbarOverlay> overlay_;

    // The worked example: 1920 x 48, band 50 % wide in the middle, 64 bars,
    // bar 10 at 0.5 after smoothing, the others silent.
    void worked_example(const char* theme) {
        cfg_->set("viz_width", 50);
        cfg_->set("viz_position", 50);
        cfg_->set("viz_height", 100);
        cfg_->set("viz_theme", theme);
        overlay_->set_config(*cfg_);
        overlay_->resize(1920, 48);
        overlay_->visualizer_data.assign(64, 0.0);
        overlay_->prev_visualizer_data.assign(64, 0.0);
        overlay_->visualizer_data[10] = 0.5;
        overlay_->prev_visualizer_data[10] = 0.5;
    }

    std::vector<Shape> record(int* other = nullptr) {
        RecordingDevice device(overlay_->width(), overlay_->height());
        QPainter painter(&device);
        painter.setRenderHint(QPainter::Antialiasing);
        overlay_->paint_visualizer(painter);
        painter.end();
        if (other) *other = device.engine.other;
        return device.engine.shapes;
    }

    QImage render() {
        QImage image(overlay_->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        overlay_->render(&image);
        return image;
    }

private Q_SLOTS:
    void init() {
        dirs_ = std::make_unique<testing::ProgramDirs>();
        cfg_ = std::make_unique<Config>();
        cfg_->set("enable_glass_effect", false);
        cfg_->set("file_path", "");
        overlay_ = std::make_unique<TaskbarOverlay>(*cfg_, std::make_unique<NoTaskbar>());
    }
    void cleanup() { overlay_.reset(); }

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
        overlay_->visualizer_data[10] = 1.0;
        overlay_->prev_visualizer_data[10] = 1.0;
        QCOMPARE(record().size(), std::size_t(10));
    }

    void step_on_a_short_band_hands_cells_over_as_computed() {
        // maxh 8: a step of 0.8 px, so even silent bars get one cell, whose
        // height 0.8 - 2 is negative.
        worked_example("Step");
        overlay_->resize(1920, 8);
        overlay_->prev_visualizer_data[10] = 0.0;
        overlay_->visualizer_data[10] = 0.0;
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
        overlay_->visualizer_data.assign(1, 1.0);
        overlay_->prev_visualizer_data.assign(1, 1.0);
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
        overlay_->visualizer_data.clear();
        overlay_->prev_visualizer_data.clear();
        RecordingDevice device(1920, 48);
        QPainter painter(&device);
        painter.setPen(QPen(Qt::red, 3));
        painter.setBrush(Qt::blue);
        overlay_->paint_visualizer(painter);
        QCOMPARE(painter.pen(), QPen(Qt::red, 3));
        QCOMPARE(painter.brush(), QBrush(Qt::blue));
        painter.end();
        QVERIFY(device.engine.shapes.empty());
        QCOMPARE(device.engine.other, 0);
    }

    void smoothing_closes_thirty_percent_per_repaint() {
        worked_example("Default");
        overlay_->visualizer_data.assign(64, 1.0);
        overlay_->prev_visualizer_data.assign(64, 0.0);
        double previous = 0.0;
        for (int k = 1; k <= 12; ++k) {
            record();
            const double v = overlay_->prev_visualizer_data[5];
            QVERIFY2(std::abs(v - (1 - std::pow(0.7, k))) < 1e-12, qPrintable(QString::number(v)));
            QVERIFY(v > previous && v < 1.0);
            previous = v;
        }
        QCOMPARE(overlay_->visualizer_data, BarHeights(64, 1.0));
        // Then silence: the drawn heights fall by the same factor.
        overlay_->visualizer_data.assign(64, 0.0);
        record();
        QVERIFY(std::abs(overlay_->prev_visualizer_data[5] - previous * 0.7) < 1e-12);
        QCOMPARE(overlay_->prev_visualizer_data[0], overlay_->prev_visualizer_data[63]);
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
        overlay_->visualizer_data.assign(static_cast<std::size_t>(received), 1.0);
        overlay_->prev_visualizer_data.assign(static_cast<std::size_t>(drawn), 0.0);
        const auto shapes = record();
        QCOMPARE(static_cast<int>(shapes.size()), drawn);
        const int smoothed = std::min(received, drawn);
        for (int i = 0; i < drawn; ++i)
            QCOMPARE(overlay_->prev_visualizer_data[i], i < smoothed ? 0.3 : 0.0);
    }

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
        for (const char* theme : {"Default", "Gradient", "Dots", "Wave", "Mirror", "RGB Cycle"}) {
            worked_example(theme);
            cfg_->set("viz_height", height);
            QVERIFY(!record().empty());
        }
        worked_example("Step");
        cfg_->set("viz_height", height);
        QCOMPARE(static_cast<int>(record().size()), step_cells);
        // The 1-pixel floor still holds elsewhere.
        worked_example("Default");
        cfg_->set("viz_height", height);
        COMPARE_RECT(record()[10].rect, QRectF(630, 47, 15, 1));
    }

    void pipeline_paints_bars_only_while_enabled() {
        worked_example("Default");
        overlay_->visualizer_data[10] = 1.0;
        cfg_->set("viz_enabled", false);
        QImage image = render();
        QCOMPARE(image.pixelColor(637, 40).alpha(), 0);
        QCOMPARE(overlay_->prev_visualizer_data[10], 0.5);  // nothing smoothed while off

        cfg_->set("viz_enabled", true);
        image = render();
        QCOMPARE(overlay_->prev_visualizer_data[10], 0.5 * 0.7 + 0.3);
        QCOMPARE(image.pixelColor(637, 40), kSpring);
        QCOMPARE(image.pixelColor(637, 20), kSpring);    // bar 10 is 31.2 high: top at 16.8
        QCOMPARE(image.pixelColor(637, 15).alpha(), 0);
        QCOMPARE(image.pixelColor(482, 47), kSpring);    // silent bar 0: its last row
        QCOMPARE(image.pixelColor(482, 46).alpha(), 0);
        QCOMPARE(image.pixelColor(470, 47).alpha(), 0);  // left of the band
    }

    void glass_edge_lies_over_the_bars() {
        worked_example("Default");
        cfg_->set("viz_enabled", true);
        cfg_->set("enable_glass_effect", true);
        overlay_->visualizer_data[10] = 1.0;
        overlay_->prev_visualizer_data[10] = 1.0;
        const QColor top = render().pixelColor(637, 0);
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
        overlay_->visualizer_data[10] = 1.0;
        overlay_->prev_visualizer_data[10] = 1.0;
        const QImage image = render();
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
