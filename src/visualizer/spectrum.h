#pragma once

// The spectrum-to-bars arithmetic: one block of captured samples becomes the
// heights of the visualizer's bars. Plain C++ on FFTW.

#include "config/limits.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace lumistrip {

// The most bars one block is analysed into: the most any reader of
// `viz_bars` takes. Larger counts are refused rather than allocated for.
inline constexpr int MAX_BARS = MAX_VIZ_BARS;

// A block that cannot be analysed: a bar count that is negative or too large,
// a sensitivity that is not a number, a sample rate below 1.
class AnalysisError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Bar heights in [0, 1], lowest frequency first, from `n` interleaved samples
// taken as one flat sequence: Hann window, unscaled real FFT, magnitudes / 512,
// mean magnitude per bar over log-spaced bins from 20 Hz to rate / 2, divided by
// sensitivity / 100 * 5000 + 1, raised to 0.9, times 200, clamped. No result
// for an empty block. Throws AnalysisError. May be called from any thread.
std::optional<std::vector<double>> compute_bar_heights(const std::int16_t* samples, std::size_t n, int rate,
                                                       int bars, double sensitivity);
std::optional<std::vector<double>> compute_bar_heights(const std::vector<std::int16_t>& samples, int rate, int bars,
                                                       double sensitivity);

// The same in two steps, for a divisor that is not the slider's (automatic
// sensitivity): each bar's mean magnitude / 512 (0 for a bar with no bins),
// then the heights at a divisor. compute_bar_heights gives exactly
// bar_heights_at(compute_bar_values(...), sensitivity_divisor(sensitivity)).
std::optional<std::vector<double>> compute_bar_values(const std::int16_t* samples, std::size_t n, int rate,
                                                      int bars);
std::vector<double> bar_heights_at(std::vector<double> values, double divisor);
// What a sensitivity divides by: sensitivity / 100 * 5000 + 1.
double sensitivity_divisor(double sensitivity);

// The pieces of the arithmetic, for tests and benchmarks.
// The bars + 1 log-spaced band edges in Hz (a single 20 Hz edge for no bars).
std::vector<double> bar_edges(int rate, int bars);
// Each bar's bins [start, end) for a block of n samples; a range may be empty
// or reach past the last bin, and then the bar reads 0.
std::vector<std::pair<std::size_t, std::size_t>> bar_bin_ranges(std::size_t n, int rate, int bars);
// The height of one bar value at one sensitivity (the last two steps).
double bar_height(double value, double sensitivity);

}  // namespace lumistrip
