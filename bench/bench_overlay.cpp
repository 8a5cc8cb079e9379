// One repaint of the overlay rendered into an image, beside one plain blit of
// a window-sized image: the floor any repaint has to pay.
//   repaint      the picture layer unchanged since the last paint (the
//                visualizer's repaints, about 47 a second)
//   first_paint  the layer painted anew from a new picture (a new frame or
//                file): the picture layer made again, the Seamless tile too,
//                and blitted as the overlay's paint does
//
//   gif_frame    one frame of a running GIF after its first loop, blitted as
//                the overlay's paint does: `composed` lays the frame out
//                afresh (what every frame cost before), `kept` takes the
//                layer kept from the first loop
//
//   bars         the overlay shown (offscreen) over a still in Stretch, with
//                the visualizer on, taking one audio block and painting what
//                it asks for, backing store and all: `full` repaints the
//                whole window for every block (as before), `partial` only
//                what the block's bars move; blocks of music (every bar new),
//                of a quiet passage (four bars move) and of silence
//   turn         a whole strip of a left panel turned onto its window
//   edge_bars    the same on a 1080 px panel 48 px thick along the bottom
//                and along the left edge, where the layers are painted
//                lying down and turned onto the window
//
//   default_frame  a frame of the default picture (assets/cats.gif) at
//                  1920x48, Stretch, after its first loop, in the overlay
//                  shown offscreen, backing store and all: `whole` repaints
//                  the whole window for it (as before), `damaged` only where
//                  it differs from the frame before; `pixels` and `rects`
//                  are the area and rectangles repainted per frame
//   frame_difference  finding where two frames of it differ, once per pair
//
// The GIF sources are read from the files named by LUMISTRIP_BENCH_GIF (a
// 1920x1080 GIF) and LUMISTRIP_BENCH_TINY_GIF (41x41), both made by
// scripts/bench.sh; without them those cases are skipped.

#include "config/settings.h"
#include "overlay/panel_edge.h"
#include "overlay/picture_layer.h"
#include "overlay/taskbar_overlay.h"
#include "support/fake_taskbar.h"
#include "visualizer/bar_heights.h"

#include <QApplication>
#include <QMovie>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <random>

using namespace lumistrip;

namespace {

QString g_still;  // a 1920x1080 still picture
QString g_gif;    // a 1920x1080 GIF, or empty
QString g_tiny;   // a 41x41 still: the most Seamless draws per paint
QString g_tiny_gif;  // a 41x41 GIF, or empty

enum class Source { still, gif, tiny };

void paint(benchmark::State& state, const char* mode, Source source, bool first) {
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (source == Source::gif && g_gif.isEmpty()) {
        state.SkipWithError("no GIF (set LUMISTRIP_BENCH_GIF)");
        return;
    }
    const QString file = source == Source::gif ? g_gif : source == Source::tiny ? g_tiny : g_still;
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    if (first) {
        // The overlay's own layer is not within reach: the same layer on its
        // own, given its picture again at every paint, which drops both the
        // kept layer and the feathered tile. Without an event loop the GIF
        // stays at one frame.
        PictureLayer layer;
        layer.set_mode(keys::display_mode.read(mode));
        layer.load_file(file);
        const QPixmap picture = layer.current_source();
        for (auto _ : state) {
            layer.set_picture(picture);
            target.fill(Qt::transparent);
            QPainter painter(&target);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(0, 0, *layer.image(size, 1.0));
            painter.end();
            benchmark::DoNotOptimize(target.constBits());
        }
        return;
    }
    Config cfg;
    cfg.set("display_mode", mode);
    cfg.set("enable_glass_effect", false);
    cfg.set("file_path", file.toStdString());
    Settings settings(cfg);
    TaskbarOverlay overlay(settings, std::make_unique<testing::FakeTaskbar>());
    overlay.apply_settings();
    overlay.resize(size);
    overlay.render(&target);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        overlay.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The layer's own composing, reachable from here.
class ComposingLayer final : public PictureLayer {
public:
    QImage compose_now(QSize size) { return compose(current_source(), size, 1.0); }
};

void gif_frame(benchmark::State& state, const char* mode, bool tiny, bool kept) {
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const QString file = tiny ? g_tiny_gif : g_gif;
    if (file.isEmpty()) {
        state.SkipWithError("no GIF (set LUMISTRIP_BENCH_GIF and LUMISTRIP_BENCH_TINY_GIF)");
        return;
    }
    ComposingLayer layer;
    layer.set_mode(keys::display_mode.read(mode));
    layer.load_file(file);
    auto* movie = layer.findChild<QMovie*>();
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    const auto paint = [&](const QImage& image) {
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.drawImage(0, 0, image);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    };
    // The first loop, which composes and keeps.
    for (int i = 0; i <= movie->frameCount(); ++i) {
        movie->jumpToNextFrame();
        paint(*layer.image(size, 1.0));
    }
    for (auto _ : state) {
        movie->jumpToNextFrame();
        if (kept)
            paint(*layer.image(size, 1.0));
        else
            paint(layer.compose_now(size));
    }
}

const QString kDefaultPicture = QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/cats.gif");

void default_frame(benchmark::State& state, bool whole) {
    const QSize size(1920, 48);
    Config cfg;
    cfg.set("display_mode", "Stretch");
    cfg.set("enable_glass_effect", true);
    cfg.set("file_path", kDefaultPicture.toStdString());
    Settings settings(cfg);
    TaskbarOverlay overlay(settings, std::make_unique<testing::FakeTaskbar>(TaskbarRect{0, 0, 1920, 48}));
    overlay.apply_settings();
    overlay.resize(size);
    overlay.show();
    if (!QTest::qWaitForWindowExposed(&overlay)) {
        state.SkipWithError("the overlay was not shown");
        return;
    }
    auto* movie = overlay.findChild<QMovie*>();
    if (!movie) {
        state.SkipWithError("no default picture");
        return;
    }
    movie->setPaused(true);  // stepped here, one frame per iteration
    struct PaintCounter : QObject {
        qint64 pixels = 0;
        qint64 rects = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint)
                for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) {
                    pixels += qint64(r.width()) * r.height();
                    ++rects;
                }
            return false;
        }
    } paints;
    overlay.installEventFilter(&paints);
    // Every posted event delivered, not only the overlay's update requests:
    // those left for other receivers pile up, and each call walks them all
    // (two thirds of the time here, measured).
    const auto sync = [&] { QCoreApplication::sendPostedEvents(); };
    // The first loop, which composes and keeps, and finds the differences.
    for (int i = 0; i <= 2 * movie->frameCount(); ++i) {
        movie->jumpToNextFrame();
        sync();
    }
    paints.pixels = 0;
    paints.rects = 0;
    for (auto _ : state) {
        movie->jumpToNextFrame();
        if (whole) overlay.update();
        sync();
    }
    state.counters["pixels"] = benchmark::Counter(double(paints.pixels), benchmark::Counter::kAvgIterations);
    state.counters["rects"] = benchmark::Counter(double(paints.rects), benchmark::Counter::kAvgIterations);
}

void frame_difference(benchmark::State& state) {
    ComposingLayer layer;
    layer.load_file(kDefaultPicture);
    auto* movie = layer.findChild<QMovie*>();
    if (!movie) {
        state.SkipWithError("no default picture");
        return;
    }
    movie->jumpToNextFrame();
    const QImage before = layer.compose_now(QSize(1920, 48));
    movie->jumpToNextFrame();
    const QImage now = layer.compose_now(QSize(1920, 48));
    qint64 pixels = 0;
    for (auto _ : state) {
        const QRegion damage = PictureLayer::difference(before, now);
        benchmark::DoNotOptimize(damage.rectCount());
        pixels = 0;
        for (const QRect& r : damage) pixels += qint64(r.width()) * r.height();
    }
    state.counters["pixels"] = double(pixels);
}

enum class Blocks { music, few, silence };

void bars_over(benchmark::State& state, const char* theme, Blocks kind, bool full, QSize size, TaskbarEdge edge) {
    Config cfg;
    cfg.set("display_mode", "Stretch");
    cfg.set("enable_glass_effect", true);
    cfg.set("viz_enabled", true);
    cfg.set("viz_theme", theme);
    cfg.set("file_path", g_still.toStdString());
    Settings settings(cfg);
    // A taskbar where the tracking tick finds it, or the tick hides the window.
    auto taskbar = std::make_unique<testing::FakeTaskbar>(TaskbarRect{0, 0, size.width(), size.height()});
    taskbar->edge = edge;
    TaskbarOverlay overlay(settings, std::move(taskbar));
    overlay.set_edge(edge);
    overlay.apply_settings();
    overlay.resize(size);
    overlay.show();
    if (!QTest::qWaitForWindowExposed(&overlay)) {
        state.SkipWithError("the overlay was not shown");
        return;
    }
    struct PaintCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++count;
            return false;
        }
    } paints;
    overlay.installEventFilter(&paints);
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> level(0.0, 1.0);
    std::vector<BarHeights> blocks(64, BarHeights(64, 0.0));
    BarHeights now(64, 0.3);
    for (auto& block : blocks) {
        if (kind == Blocks::music)
            for (double& v : now) v = level(gen);
        else if (kind == Blocks::few)
            for (int k = 0; k < 4; ++k) now[gen() % 64] = level(gen);
        block = kind == Blocks::silence ? BarHeights(64, 0.0) : now;
    }
    // Paint what the block made dirty, now, into the window's backing store
    // (without the event loop's own round, which costs more than the paint).
    const auto sync = [&] { QCoreApplication::sendPostedEvents(&overlay, QEvent::UpdateRequest); };
    for (int i = 0; i < 30; ++i) {  // settled into the blocks' pattern
        overlay.update_visualizer_data(blocks[static_cast<std::size_t>(i) % blocks.size()]);
        sync();
    }
    paints.count = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        overlay.update_visualizer_data(blocks[next++ % blocks.size()]);
        if (full) overlay.update();
        sync();
    }
    state.counters["paints"] = benchmark::Counter(paints.count, benchmark::Counter::kAvgIterations);
}

void bars(benchmark::State& state, const char* theme, Blocks kind, bool full) {
    bars_over(state, theme, kind, full, QSize(1920, 48), TaskbarEdge::bottom);
}

void edge_bars(benchmark::State& state, const char* theme, Blocks kind, bool full, TaskbarEdge edge) {
    const QSize size = edge == TaskbarEdge::bottom ? QSize(1080, 48) : QSize(48, 1080);
    bars_over(state, theme, kind, full, size, edge);
}

// A whole 1080x48 strip turned onto a left panel's window, pixel for pixel.
void turn(benchmark::State& state) {
    QImage strip(1080, 48, QImage::Format_ARGB32_Premultiplied);
    strip.fill(QColor(10, 20, 30, 200));
    QImage window(48, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        turn_pixels(strip, strip.rect(), window, TaskbarEdge::left);
        benchmark::DoNotOptimize(window.constBits());
    }
}
BENCHMARK(turn)->Unit(benchmark::kMicrosecond);

void blit(benchmark::State& state) {
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    QImage source(size, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(10, 20, 30, 200));
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        p.drawImage(0, 0, source);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 48})->Args({3840, 96})->Unit(benchmark::kMicrosecond);
}

void small(benchmark::internal::Benchmark* b) { b->Args({800, 40})->Unit(benchmark::kMicrosecond); }

}  // namespace

BENCHMARK(blit)->Apply(sizes)->Apply(small);

#define PAINT_CASES(name, mode, source)                                \
    BENCHMARK_CAPTURE(paint, repaint_##name, mode, source, false)->Apply(sizes); \
    BENCHMARK_CAPTURE(paint, first_paint_##name, mode, source, true)->Apply(sizes)

PAINT_CASES(stretch_still, "Stretch", Source::still);
PAINT_CASES(fit_still, "Fit", Source::still);
PAINT_CASES(tile_still, "Tile", Source::still);
PAINT_CASES(mirror_still, "Mirror", Source::still);
PAINT_CASES(seamless_still, "Seamless", Source::still);
PAINT_CASES(stretch_gif, "Stretch", Source::gif);
PAINT_CASES(fit_gif, "Fit", Source::gif);
PAINT_CASES(tile_gif, "Tile", Source::gif);
PAINT_CASES(mirror_gif, "Mirror", Source::gif);
PAINT_CASES(seamless_gif, "Seamless", Source::gif);
BENCHMARK_CAPTURE(paint, repaint_seamless_41x41, "Seamless", Source::tiny, false)->Apply(small);
BENCHMARK_CAPTURE(paint, first_paint_seamless_41x41, "Seamless", Source::tiny, true)->Apply(small);

#define BAR_CASES(name, theme)                                                                              \
    BENCHMARK_CAPTURE(bars, full_music_##name, theme, Blocks::music, true)->Unit(benchmark::kMicrosecond);    \
    BENCHMARK_CAPTURE(bars, partial_music_##name, theme, Blocks::music, false)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(bars, full_quiet_##name, theme, Blocks::few, true)->Unit(benchmark::kMicrosecond);      \
    BENCHMARK_CAPTURE(bars, partial_quiet_##name, theme, Blocks::few, false)->Unit(benchmark::kMicrosecond);  \
    BENCHMARK_CAPTURE(bars, full_silence_##name, theme, Blocks::silence, true)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(bars, partial_silence_##name, theme, Blocks::silence, false)->Unit(benchmark::kMicrosecond)

BAR_CASES(default, "Default");

#define EDGE_BAR_CASES(name, theme, edge)                                                                      \
    BENCHMARK_CAPTURE(edge_bars, full_music_##name, theme, Blocks::music, true, edge)                            \
        ->Unit(benchmark::kMicrosecond);                                                                        \
    BENCHMARK_CAPTURE(edge_bars, partial_music_##name, theme, Blocks::music, false, edge)                        \
        ->Unit(benchmark::kMicrosecond);                                                                        \
    BENCHMARK_CAPTURE(edge_bars, partial_quiet_##name, theme, Blocks::few, false, edge)->Unit(benchmark::kMicrosecond)

EDGE_BAR_CASES(bottom_default, "Default", TaskbarEdge::bottom);
EDGE_BAR_CASES(left_default, "Default", TaskbarEdge::left);
EDGE_BAR_CASES(bottom_wave, "Wave", TaskbarEdge::bottom);
EDGE_BAR_CASES(left_wave, "Wave", TaskbarEdge::left);
BAR_CASES(wave, "Wave");
BAR_CASES(dots, "Dots");

#define GIF_FRAME_CASES(name, mode)                                                          \
    BENCHMARK_CAPTURE(gif_frame, composed_##name, mode, false, false)->Apply(sizes);           \
    BENCHMARK_CAPTURE(gif_frame, kept_##name, mode, false, true)->Apply(sizes);                \
    BENCHMARK_CAPTURE(gif_frame, composed_##name##_41x41, mode, true, false)->Apply(small);    \
    BENCHMARK_CAPTURE(gif_frame, kept_##name##_41x41, mode, true, true)->Apply(small)

BENCHMARK_CAPTURE(default_frame, whole, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(default_frame, damaged, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(frame_difference)->Unit(benchmark::kMicrosecond);

GIF_FRAME_CASES(stretch, "Stretch");
GIF_FRAME_CASES(fit, "Fit");
GIF_FRAME_CASES(tile, "Tile");
GIF_FRAME_CASES(mirror, "Mirror");
GIF_FRAME_CASES(seamless, "Seamless");

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QImage still(1920, 1080, QImage::Format_RGB32);
    QPainter p(&still);
    QLinearGradient g(0, 0, 1920, 1080);
    g.setColorAt(0, Qt::darkBlue);
    g.setColorAt(1, Qt::magenta);
    p.fillRect(still.rect(), g);
    p.end();
    g_still = dir.filePath("still.png");
    still.save(g_still);
    g_gif = qEnvironmentVariable("LUMISTRIP_BENCH_GIF");
    g_tiny_gif = qEnvironmentVariable("LUMISTRIP_BENCH_TINY_GIF");
    QImage tiny(41, 41, QImage::Format_RGB32);
    tiny.fill(QColor(200, 120, 40));
    g_tiny = dir.filePath("tiny.png");
    tiny.save(g_tiny);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
