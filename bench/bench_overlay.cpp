// One repaint of the overlay rendered into an image, beside one plain blit of
// a window-sized image: the floor any repaint has to pay.
//
// A GIF source is read from the file named by LUMISTRIP_BENCH_GIF (made by
// scripts/bench.sh); without it the GIF cases are skipped.

#include "config/config.h"
#include "overlay/taskbar_overlay.h"

#include <QApplication>
#include <QMovie>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lumistrip;

namespace {

QString g_still;  // a 1920x1080 still picture
QString g_gif;    // a 1920x1080 GIF, or empty

class NoTaskbar final : public TaskbarLayer {
public:
    std::optional<TaskbarRect> get_taskbar_rect() override { return std::nullopt; }
    void make_window_clickthrough(std::uintptr_t) override {}
    void place_window(std::uintptr_t, const TaskbarRect&) override {}
};

void repaint(benchmark::State& state, const char* mode, bool gif) {
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (gif && g_gif.isEmpty()) {
        state.SkipWithError("no GIF (set LUMISTRIP_BENCH_GIF)");
        return;
    }
    Config cfg;
    cfg.set("display_mode", mode);
    cfg.set("file_path", (gif ? g_gif : g_still).toStdString());
    TaskbarOverlay overlay(cfg, std::make_unique<NoTaskbar>());
    overlay.apply_settings();
    if (overlay.movie) overlay.movie->setPaused(true);  // one frame, as between two frame changes
    overlay.resize(size);
    QImage target(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        overlay.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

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

}  // namespace

BENCHMARK(blit)->Apply(sizes);
BENCHMARK_CAPTURE(repaint, stretch_still, "Stretch", false)->Apply(sizes);
BENCHMARK_CAPTURE(repaint, fit_still, "Fit", false)->Apply(sizes);
BENCHMARK_CAPTURE(repaint, stretch_gif, "Stretch", true)->Apply(sizes);
BENCHMARK_CAPTURE(repaint, fit_gif, "Fit", true)->Apply(sizes);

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

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
