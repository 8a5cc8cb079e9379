// The visualizer's two costs per audio block: compute_bar_heights on a stereo
// block (2048 values, 64 bars) beside the bare FFTW transform it is built on,
// and the bars' paint per theme on a 1920 x 48 overlay, with the style read
// from the settings as the overlay does at every paint. Dots and Wave also
// as QPainter shapes (`shapes_`), the way every paint drew them before the
// renderer covered them itself. The `moving_` cases give the renderer a new
// block at every paint, as music does.

#include "config/settings.h"
#include "visualizer/bar_renderer.h"
#include "visualizer/auto_gain.h"
#include "visualizer/spectrum.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <random>

using namespace lumistrip;

namespace {

std::vector<std::int16_t> music_block(std::size_t n) {
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 300.0);
    std::vector<std::int16_t> block(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i / 2) / 48000.0;
        block[i] = static_cast<std::int16_t>(3000 * std::sin(2 * M_PI * 110 * t) + 1500 * std::sin(2 * M_PI * 880 * t) +
                                             noise(gen));
    }
    return block;
}

// One unscaled real-input FFT of the same length, plan made once, as the floor.
void fftw_r2c(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    const fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    const auto block = music_block(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) in[i] = block[i];
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out[1][0]);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

void bar_heights(benchmark::State& state) {
    const auto block = music_block(static_cast<std::size_t>(state.range(0)));
    const int bars = static_cast<int>(state.range(1));
    for (auto _ : state) {
        auto heights = compute_bar_heights(block, 48000, bars, 50);
        benchmark::DoNotOptimize(heights->data());
    }
}

// The same block with automatic sensitivity: values, the gain's step, heights.
void bar_heights_auto(benchmark::State& state) {
    const auto block = music_block(static_cast<std::size_t>(state.range(0)));
    const int bars = static_cast<int>(state.range(1));
    AutoGain gain(sensitivity_divisor(50));
    for (auto _ : state) {
        auto values = compute_bar_values(block.data(), block.size(), 48000, bars);
        const double divisor = gain.update(*values, 1024.0 / 48000.0);
        auto heights = bar_heights_at(std::move(*values), divisor);
        benchmark::DoNotOptimize(heights.data());
    }
}

// The gain's own step on a block's 64 values, alone.
void auto_gain_step(benchmark::State& state) {
    const auto block = music_block(2048);
    const auto values = compute_bar_values(block.data(), block.size(), 48000, 64);
    AutoGain gain(sensitivity_divisor(50));
    for (auto _ : state) benchmark::DoNotOptimize(gain.update(*values, 1024.0 / 48000.0));
}

void paint(benchmark::State& state, const char* theme, BarRenderer::Drawing drawing, bool moving) {
    Config cfg;
    cfg.set("viz_theme", theme);
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> level(0.0, 1.0);
    BarHeights heights(64);
    for (double& v : heights) v = level(gen);
    std::vector<BarHeights> blocks(97, heights);
    for (auto& block : blocks)
        for (double& v : block) v = level(gen);
    std::size_t next = 0;
    BarRenderer renderer;
    renderer.set_drawing(drawing);
    renderer.reset(heights);
    const QSizeF area(1920, 48);
    QImage target(1920, 48, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (moving) renderer.set_heights(blocks[next++ % blocks.size()]);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.paint(painter, area, read_bar_style(cfg));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The clearing alone, paid by every case above.
void clear_only(benchmark::State& state) {
    QImage target(1920, 48, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        benchmark::DoNotOptimize(target.constBits());
    }
}

}  // namespace

BENCHMARK(fftw_r2c)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(bar_heights)->Args({2048, 64})->Args({1024, 64})->Args({2048, 512})->Unit(benchmark::kMicrosecond);
BENCHMARK(bar_heights_auto)->Args({2048, 64})->Unit(benchmark::kMicrosecond);
BENCHMARK(auto_gain_step)->Unit(benchmark::kNanosecond);
BENCHMARK(clear_only)->Unit(benchmark::kMicrosecond);
constexpr auto FAST = BarRenderer::Drawing::Fast;
constexpr auto SHAPES = BarRenderer::Drawing::Shapes;
BENCHMARK_CAPTURE(paint, default, "Default", FAST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, gradient, "Gradient", FAST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, step, "Step", FAST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, dots, "Dots", FAST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, shapes_dots, "Dots", SHAPES, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, wave, "Wave", FAST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, shapes_wave, "Wave", SHAPES, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, mirror, "Mirror", FAST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, rgb_cycle, "RGB Cycle", FAST, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, moving_default, "Default", FAST, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, moving_dots, "Dots", FAST, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, moving_shapes_dots, "Dots", SHAPES, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, moving_wave, "Wave", FAST, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(paint, moving_shapes_wave, "Wave", SHAPES, true)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
