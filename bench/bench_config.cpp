// Reading a configuration file with many members: the reader alone, and the
// reader with the merge over the defaults that load_config does. The time per
// member must not grow with the file; a damaged or hostile file of a million
// members must not stall the start. Reported as time per member ("per_member"),
// beside an array of as many texts as the floor.

#include "config/config.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace lumistrip;

namespace {

// An object of `members` members: the default keys among them, a key given
// twice now and then, and keys of the lengths a real file has.
std::string file_text(std::int64_t members) {
    std::string text = "{\"opacity\": 0.5, \"viz_bars\": 32";
    for (std::int64_t i = 2; i < members; ++i) {
        text += ",\r\n  \"extra_key_";
        // Every tenth member repeats an earlier key: first place, last value.
        text += std::to_string(i % 10 == 0 ? i / 2 : i);
        text += "\": ";
        text += std::to_string(i);
    }
    text += "\r\n}";
    return text;
}

// One untimed round first: the allocator then has its pages, and what is
// measured is the reading, not the first touch of fresh memory.
template <class F>
void warm_up(F&& once) {
    once();
}

void set_per_member(benchmark::State& state) {
    state.counters["per_member"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void read_object(benchmark::State& state) {
    const std::string text = file_text(state.range(0));
    warm_up([&] { benchmark::DoNotOptimize(parse_json_text(text)); });
    for (auto _ : state) {
        auto parsed = parse_json_text(text);
        benchmark::DoNotOptimize(parsed);
    }
    set_per_member(state);
}
BENCHMARK(read_object)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The floor: an array of as many values reads without any key to look up, so
// what it costs per value beyond 100k is the memory's, not the algorithm's.
void read_array(benchmark::State& state) {
    std::string text = "[0";
    for (std::int64_t i = 1; i < state.range(0); ++i) text += ",\r\n  \"extra_value_" + std::to_string(i) + "\"";
    text += "]";
    warm_up([&] { benchmark::DoNotOptimize(parse_json_text(text)); });
    for (auto _ : state) {
        auto parsed = parse_json_text(text);
        benchmark::DoNotOptimize(parsed);
    }
    set_per_member(state);
}
BENCHMARK(read_array)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void read_and_merge(benchmark::State& state) {
    const std::string text = file_text(state.range(0));
    warm_up([&] { benchmark::DoNotOptimize(config_from_text(text)); });
    for (auto _ : state) {
        Config cfg = config_from_text(text);
        benchmark::DoNotOptimize(cfg);
    }
    set_per_member(state);
}
BENCHMARK(read_and_merge)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
