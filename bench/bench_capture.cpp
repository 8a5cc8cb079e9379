// What one captured block costs: blocks read from the platform's sound
// library as the worker reads them (through a BackendRunner), on a server
// that plays a tone (scripts/bench.sh starts one). The blocks come at the
// stream's pace, so the time per block is the audio's; the counters say what
// it costs besides: the whole process's CPU time per block, all threads
// counted, the times a thread of the process went to sleep waiting for
// another (voluntary context switches) per block, and the C++ allocations
// per block (the sound library's own mallocs not included).

#include "visualizer/audio_capture.h"
#include "visualizer/backend_runner.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

namespace {

std::atomic<long long> allocations{0};

struct Usage {
    double cpu_seconds;
    long waits;
};

Usage process_usage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_nvcsw};
}

void capture_block(benchmark::State& state) {
    using namespace lumistrip;
    BackendRunner runner(make_platform_capture_backend());
    try {
        runner.call([](CaptureBackend& b) { b.open_library(); });
        const DeviceRecord output = runner.call([](CaptureBackend& b) { return b.default_output_device(); });
        const std::optional<DeviceRecord> device =
            choose_capture_device(output, runner.call([](CaptureBackend& b) { return b.loopback_devices(); }));
        if (!device) {
            state.SkipWithError("no loopback device");
            return;
        }
        const StreamFormat format = stream_format(*device);
        runner.call([d = *device, format](CaptureBackend& b) { b.open_stream(d, format.channels, format.rate); });
        // The first blocks of a fresh stream come in a burst.
        for (int i = 0; i < 20; ++i) runner.call([](CaptureBackend& b) { return b.read_block(); });
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const Usage usage0 = process_usage();
    const long long allocations0 = allocations.load();
    for (auto _ : state) {
        auto block = runner.call([](CaptureBackend& b) { return b.read_block(); });
        benchmark::DoNotOptimize(block.data());
    }
    const double blocks = static_cast<double>(state.iterations());
    const Usage usage1 = process_usage();
    state.counters["cpu_us_per_block"] = (usage1.cpu_seconds - usage0.cpu_seconds) * 1e6 / blocks;
    state.counters["waits_per_block"] = static_cast<double>(usage1.waits - usage0.waits) / blocks;
    state.counters["allocs_per_block"] = static_cast<double>(allocations.load() - allocations0) / blocks;
    runner.call([](CaptureBackend& b) { b.close_stream(); });
    runner.call([](CaptureBackend& b) { b.close_library(); });
}

}  // namespace

// About 21 s of a 48 kHz stream.
BENCHMARK(capture_block)->Iterations(1000)->Unit(benchmark::kMillisecond);

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
