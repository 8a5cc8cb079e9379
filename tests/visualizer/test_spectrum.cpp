// compute_bar_heights: the bin ranges of the 48 kHz worked examples, the
// heights against a plain DFT written out here, the edge cases of the block,
// the bar count and the sensitivity, and calls from several threads at once.

#include "visualizer/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>

using namespace lumistrip;

namespace {

constexpr double PI = 3.14159265358979323846;

// |X[j]| / 512 for every bin, by the textbook sum (twiddles from one table).
std::vector<double> reference_magnitudes(const std::vector<std::int16_t>& samples) {
    // The result has n / 2 + 1 bins, so a 2048-sample block gives bins 0 to 1024. The divisor 512
    // stays the same for every block length, so a longer block of the same level gives larger
    // magnitudes.
    const std::size_t n = samples.size();
    std::vector<double> x(n);
    for (std::size_t k = 0; k < n; ++k) {
        // This is a Hann window over n - 1 steps, so the first and last samples weigh 0. A block
        // of one sample would divide 0 by 0 here and gets the weight 1 instead.
        const double w = n == 1 ? 1.0 : 0.5 - 0.5 * std::cos(2.0 * PI * k / (n - 1));
        x[k] = samples[k] * w;
    }
    std::vector<std::complex<double>> twiddle(n);
    for (std::size_t k = 0; k < n; ++k) twiddle[k] = std::polar(1.0, -2.0 * PI * k / n);
    std::vector<double> m(n / 2 + 1);
    for (std::size_t j = 0; j < m.size(); ++j) {
        std::complex<double> sum = 0;
        // The factor depends only on j * k modulo n, so n table entries serve every bin: with n =
        // 2048, j = 3 and k = 1000, the product 3000 wraps to entry 952.
        for (std::size_t k = 0; k < n; ++k) sum += x[k] * twiddle[(j * k) % n];
        m[j] = std::abs(sum) / 512.0;
    }
    return m;
}

// Takes the mean magnitude over the half-open bins [start, end) and scales it by the sensitivity.
// At sensitivity 50 the divisor s is 50 / 100 * 5000 + 1 = 2501, so a mean of 1 gives 200 * (1 /
// 2501)^0.9, about 0.175. An empty range must return first, because the mean would divide by zero.
double reference_height(const std::vector<double>& m, std::size_t start, std::size_t end, double sensitivity) {
    if (start >= end || end > m.size()) return 0.0;
    double sum = 0;
    for (std::size_t j = start; j < end; ++j) sum += m[j];
    const double value = sum / (end - start);
    const double s = sensitivity / 100 * 5000 + 1;
    return std::clamp(200 * std::pow(value / s, 0.9), 0.0, 1.0);
}

// The fixed seed makes a failing block repeatable from run to run. The amplitude has to stay
// within the 16-bit range, since each draw is narrowed to a sample.
std::vector<std::int16_t> noise(std::size_t n, unsigned seed, int amplitude = 20000) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> d(-amplitude, amplitude);
    std::vector<std::int16_t> v(n);
    for (auto& s : v) s = static_cast<std::int16_t>(d(gen));
    return v;
}

// A few tones, loud enough to reach the bars without filling them.
std::vector<std::int16_t> music(std::size_t n, int channels, int rate) {
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The integer division turns the sample index into a frame index, so all channels of a
        // frame carry the same value: in stereo, samples 6 and 7 both belong to frame 3. The four
        // amplitudes add up to at most 730, far from overflowing 16 bits.
        const double t = static_cast<double>(i / channels) / rate;
        v[i] = static_cast<std::int16_t>(300 * std::sin(2 * PI * 60 * t) + 200 * std::sin(2 * PI * 440 * t) +
                                         150 * std::sin(2 * PI * 3000 * t) + 80 * std::sin(2 * PI * 12000 * t));
    }
    return v;
}

// One expected row: the bins are half-open, so start == end means the bar has no bin, and the
// edges are in Hz, rounded to three decimals.
struct Range {
    int bar;
    std::size_t start, end;
    double lower_edge, upper_edge;
};

// The worked example: 48000 Hz, 2 channels (n = 2048), 64 bars.
const Range kStereoRanges[] = {
    {0, 0, 0, 20.000, 22.343},          {1, 0, 1, 22.343, 24.961},       {2, 1, 1, 24.961, 27.885},
    {3, 1, 1, 27.885, 31.151},          {4, 1, 1, 31.151, 34.801},       {5, 1, 1, 34.801, 38.878},
    {6, 1, 1, 38.878, 43.433},          {7, 1, 2, 43.433, 48.521},       {8, 2, 2, 48.521, 54.205},
    {9, 2, 2, 54.205, 60.555},          {10, 2, 2, 60.555, 67.649},      {11, 2, 3, 67.649, 75.575},
    {12, 3, 3, 75.575, 84.428},         {13, 3, 4, 84.428, 94.319},      {14, 4, 4, 94.319, 105.369},
    {15, 4, 5, 105.369, 117.713},       {16, 5, 5, 117.713, 131.504},    {17, 5, 6, 131.504, 146.909},
    {18, 6, 7, 146.909, 164.120},       {19, 7, 7, 164.120, 183.347},    {20, 7, 8, 183.347, 204.827},
    {21, 8, 9, 204.827, 228.822},       {22, 9, 10, 228.822, 255.629},   {23, 10, 12, 255.629, 285.577},
    {28, 18, 21, 444.807, 496.917},     {32, 29, 33, 692.820, 773.986},  {40, 71, 80, 1680.809, 1877.718},
    {48, 173, 194, 4077.706, 4555.417}, {56, 422, 471, 9892.671, 11051.616}, {62, 820, 916, 19230.334, 21483.203},
    {63, 916, 1024, 21483.203, 24000.000},
};

}  // namespace

TEST(BarRanges, StereoWorkedExample) {
    // 64 bars need 65 edges, evenly spaced on a log scale from 20 Hz to half the rate. Each edge
    // is 1200^(1/64), about 1.117, times the one before, which takes 20 Hz to 22.343 Hz.
    const auto edges = bar_edges(48000, 64);
    ASSERT_EQ(edges.size(), 65u);
    EXPECT_EQ(edges.front(), 20.000000000000004);
    // Computed, not set: a hair above 24000, so the last bar reaches bin 1024.
    EXPECT_EQ(edges.back(), 24000.00000000002);
    // An edge becomes a bin by edge * 2048 / 48000, cut down to a whole number. Bar 23 runs from
    // 255.629 Hz (10.9) to 285.577 Hz (12.2) and so owns bins 10 and 11.
    const auto ranges = bar_bin_ranges(2048, 48000, 64);
    ASSERT_EQ(ranges.size(), 64u);
    for (const Range& r : kStereoRanges) {
        SCOPED_TRACE(r.bar);
        EXPECT_EQ(ranges[r.bar].first, r.start);
        EXPECT_EQ(ranges[r.bar].second, r.end);
        EXPECT_NEAR(edges[r.bar], r.lower_edge, 0.0005);
        EXPECT_NEAR(edges[r.bar + 1], r.upper_edge, 0.0005);
    }
    std::vector<int> empty;
    for (int i = 0; i < 64; ++i)
        if (ranges[i].first >= ranges[i].second) empty.push_back(i);
    // A bin is about 23.4 Hz wide here, wider than the lowest bars, so both edges of such a bar
    // can fall into the same bin and leave it empty. This list covers all 64 bars, including those
    // the table skips.
    EXPECT_EQ(empty, (std::vector<int>{0, 2, 3, 4, 5, 6, 8, 9, 10, 12, 14, 16, 19}));
    for (int i = 1; i < 64; ++i) EXPECT_EQ(ranges[i].first, ranges[i - 1].second) << "bars are contiguous at " << i;
}

TEST(BarRanges, MonoWorkedExample) {
    // Half the samples make each bin twice as wide, 46.875 Hz. Bars 0 to 6 end at or below 43.433
    // Hz, inside bin 0, and bar 7 is the first to cross into bin 1, which gives it bin 0.
    const auto ranges = bar_bin_ranges(1024, 48000, 64);
    for (int i = 0; i <= 6; ++i) EXPECT_GE(ranges[i].first, ranges[i].second) << "bar " << i << " should be empty";
    EXPECT_EQ(ranges[7], (std::pair<std::size_t, std::size_t>{0, 1}));
    EXPECT_EQ(ranges[63], (std::pair<std::size_t, std::size_t>{458, 512}));
}

TEST(BarRanges, TopEdgeDecidesTheLastBin) {
    // 10^log10(22050) lands above 22050; 10^log10(4050) lands below 4050.
    EXPECT_EQ(bar_edges(44100, 64).back(), 22050.000000000022);
    EXPECT_EQ(bar_bin_ranges(2048, 44100, 64).back().second, 1024u);
    EXPECT_LT(bar_edges(8100, 64).back(), 4050.0);
    // Just below 4050 Hz the edge comes to a little under 1024 and is cut to 1023. The end is
    // exclusive, so bin 1023 belongs to no bar, whereas at 44100 Hz the last bar still includes
    // it.
    EXPECT_EQ(bar_bin_ranges(2048, 8100, 64).back().second, 1023u);
}

TEST(BarHeights, MatchThePlainDftOverTheWorkedRanges) {
    const auto block = music(2048, 2, 48000);
    const auto m = reference_magnitudes(block);
    const auto heights = compute_bar_heights(block, 48000, 64, 50);
    ASSERT_TRUE(heights);
    ASSERT_EQ(heights->size(), 64u);
    int nonzero = 0;
    for (const Range& r : kStereoRanges) {
        SCOPED_TRACE(r.bar);
        const double expected = reference_height(m, r.start, r.end, 50);
        // The absolute part of the tolerance is needed for bars whose expected height is 0, where
        // a relative one alone would allow no difference at all.
        EXPECT_NEAR((*heights)[r.bar], expected, 1e-9 + 1e-9 * expected);
        nonzero += expected > 0;
    }
    EXPECT_GT(nonzero, 10) << "the block should light most of these bars";
    // A bar without bins must read exactly 0; it does not borrow the value of a neighbouring bin.
    for (int bar : {0, 2, 3, 4, 5, 6, 8, 9, 10, 12, 14, 16, 19}) EXPECT_EQ((*heights)[bar], 0.0) << bar;
}

// The parameters are, in order, the rate, the channels, the bars and the sensitivity.
class EveryBarAgainstDft : public ::testing::TestWithParam<std::tuple<int, int, int, double>> {};

TEST_P(EveryBarAgainstDft, Matches) {
    const auto [rate, channels, bars, sensitivity] = GetParam();
    const std::size_t n = static_cast<std::size_t>(1024 * channels);
    const auto block = music(n, channels, rate);
    const auto m = reference_magnitudes(block);
    // The ranges come from the code under test, so this checks the transform and the scaling for
    // every bar. Wrong ranges would pass here and are caught by the BarRanges tests.
    const auto ranges = bar_bin_ranges(n, rate, bars);
    const auto heights = compute_bar_heights(block, rate, bars, sensitivity);
    ASSERT_TRUE(heights);
    ASSERT_EQ(heights->size(), static_cast<std::size_t>(bars));
    for (int i = 0; i < bars; ++i) {
        const double expected = reference_height(m, ranges[i].first, ranges[i].second, sensitivity);
        EXPECT_NEAR((*heights)[i], expected, 1e-9 + 1e-9 * expected) << "bar " << i;
    }
}

// The six-channel case has 6144 samples, a length that is not a power of two.
INSTANTIATE_TEST_SUITE_P(Formats, EveryBarAgainstDft,
                         ::testing::Values(std::make_tuple(48000, 2, 64, 50.0), std::make_tuple(48000, 1, 64, 50.0),
                                           std::make_tuple(44100, 2, 32, 10.0), std::make_tuple(96000, 6, 100, 80.0),
                                           std::make_tuple(8000, 1, 7, 1.0)));

TEST(BarHeights, EmptyBlockGivesNoResult) {
    EXPECT_FALSE(compute_bar_heights(std::vector<std::int16_t>{}, 48000, 64, 50));
    // The empty block is the first test: no error for arguments never used.
    EXPECT_FALSE(compute_bar_heights(std::vector<std::int16_t>{}, 48000, -1, std::nan("")));
}

TEST(BarHeights, NoBarsGiveAnEmptyResult) {
    // Zero bars is a valid request: the result exists and holds nothing, unlike the missing result
    // of an empty block.
    const auto heights = compute_bar_heights(noise(2048, 1), 48000, 0, 50);
    ASSERT_TRUE(heights);
    EXPECT_TRUE(heights->empty());
}

TEST(BarHeights, OneBarIsTheMeanOverAllBinsBelowHalfTheRate) {
    // 20 Hz lies at 0.85 of a bin, so the range starts at bin 0. Its end leaves out bin 1024, the
    // one at exactly half the rate, though the magnitudes include it.
    EXPECT_EQ(bar_bin_ranges(2048, 48000, 1).front(), (std::pair<std::size_t, std::size_t>{0, 1024}));
    const auto block = music(2048, 2, 48000);
    const auto m = reference_magnitudes(block);
    const auto heights = compute_bar_heights(block, 48000, 1, 50);
    ASSERT_TRUE(heights);
    ASSERT_EQ(heights->size(), 1u);
    EXPECT_NEAR((*heights)[0], reference_height(m, 0, 1024, 50), 1e-9);
    EXPECT_GT((*heights)[0], 0.0);
}

TEST(BarHeights, SingleSampleReadsZeroEverywhere) {
    // With n = 1 even the top edge comes to 24000 * 1 / 48000 = 0.5 and is cut to 0, so every bar
    // is empty and a full-scale sample still draws nothing.
    const auto heights = compute_bar_heights(std::vector<std::int16_t>{32767}, 48000, 64, 1);
    ASSERT_TRUE(heights);
    EXPECT_EQ(*heights, std::vector<double>(64, 0.0));
}

TEST(BarHeights, SilenceReadsZero) {
    const auto heights = compute_bar_heights(std::vector<std::int16_t>(2048, 0), 48000, 64, 1);
    ASSERT_TRUE(heights);
    EXPECT_EQ(*heights, std::vector<double>(64, 0.0));
}

TEST(BarHeights, ConstantBlockPutsItsSumInBinZero) {
    // Mono at 48 kHz: bar 7 is bin 0 alone. At this sensitivity the bar stays
    // below the clamp, so its value can be read back from its height.
    const double sensitivity = 1e6;
    const auto heights = compute_bar_heights(std::vector<std::int16_t>(1024, 1000), 48000, 64, sensitivity);
    ASSERT_TRUE(heights);
    const double s = sensitivity / 100 * 5000 + 1;
    const double value = s * std::pow((*heights)[7] / 200, 1 / 0.9);
    // The window weights of 1024 samples add up to 1023 / 2 = 511.5, so bin 0 holds 1000 * 511.5 /
    // 512 = 999.0234375.
    EXPECT_NEAR(value, 999.0234375, 1e-6);
}

struct HeightCase {
    double value, sensitivity, height;
};

class HeightOfValue : public ::testing::TestWithParam<HeightCase> {};

TEST_P(HeightOfValue, Matches) {
    const HeightCase c = GetParam();
    // The tolerance matches the six decimals of the expected heights.
    EXPECT_NEAR(bar_height(c.value, c.sensitivity), c.height, 1e-6) << c.value << " at " << c.sensitivity;
}

INSTANTIATE_TEST_SUITE_P(
    Sensitivity50, HeightOfValue,
    ::testing::Values(HeightCase{0.0, 50, 0.0}, HeightCase{0.5, 50, 0.093713}, HeightCase{1, 50, 0.174875},
                      HeightCase{2, 50, 0.326328}, HeightCase{5, 50, 0.744390}, HeightCase{6.9, 50, 0.994699},
                      HeightCase{6.95, 50, 1.0}, HeightCase{1e9, 50, 1.0},
                      // The full height is reached at 0.0027766 x the divisor.
                      HeightCase{0.1417, 1, 1.0}, HeightCase{0.14, 1, 0.990221}, HeightCase{13.879, 100, 1.0},
                      HeightCase{13.8, 100, 0.994878}));

// Unclamped, this height would be about 1.001. The comparison is exact, where the table above
// would accept a value slightly off 1.
TEST(BarHeights, ClampIsExact) { EXPECT_EQ(bar_height(6.95, 50), 1.0); }

TEST(BarHeights, SensitivityDivisors) {
    // Divisors 51, 2501 and 5001: below the clamp the height is 200 (v / s)^0.9.
    for (const auto& [sensitivity, divisor] : {std::pair{1.0, 51.0}, {50.0, 2501.0}, {100.0, 5001.0}}) {
        const double v = 0.001;
        EXPECT_DOUBLE_EQ(bar_height(v, sensitivity), 200 * std::pow(v / divisor, 0.9)) << sensitivity;
    }
    // Quiet enough that no bar is clamped at sensitivity 100.
    const auto block = noise(2048, 7, 40);
    const auto low = compute_bar_heights(block, 48000, 64, 1);
    const auto high = compute_bar_heights(block, 48000, 64, 100);
    for (int i = 0; i < 64; ++i) {
        // Bars without bins read 0 at both sensitivities and could not pass the strict comparison
        // below.
        if ((*low)[i] == 0.0) continue;
        EXPECT_LT((*high)[i], 1.0) << "bar " << i;
        EXPECT_LT((*high)[i], (*low)[i]) << "bar " << i;
    }
}

TEST(BarHeights, AlwaysInRangeAndOfTheBarCount) {
    for (int bars : {1, 2, 7, 64, 100, MAX_BARS}) {
        for (int channels : {1, 2, 8}) {
            // Beyond the usual values, -0.02 brings the divisor to about 0 and -50 makes it -2499,
            // where a fractional power of a negative ratio is not a number. Such a height would
            // fail the range checks below, so it has to be dealt with before it reaches the
            // caller.
            for (double sensitivity : {1.0, 50.0, 100.0, -0.02, -50.0, 0.0}) {
                const auto heights = compute_bar_heights(noise(1024 * channels, bars + channels), 44100, bars, sensitivity);
                ASSERT_TRUE(heights);
                ASSERT_EQ(heights->size(), static_cast<std::size_t>(bars));
                for (double h : *heights) {
                    ASSERT_GE(h, 0.0);
                    ASSERT_LE(h, 1.0);
                }
            }
        }
    }
}

TEST(BarHeights, OddBlockLengths) {
    // At length 2 both window weights are 0, so every bar is expected to be 0; at length 3 only
    // the middle sample counts. 999 and 1025 lie just off the powers of two.
    for (std::size_t n : {2u, 3u, 5u, 999u, 1025u}) {
        const auto block = noise(n, static_cast<unsigned>(n), 3000);
        const auto m = reference_magnitudes(block);
        const auto ranges = bar_bin_ranges(n, 8000, 5);
        const auto heights = compute_bar_heights(block, 8000, 5, 50);
        ASSERT_TRUE(heights);
        for (int i = 0; i < 5; ++i) {
            const double expected = reference_height(m, ranges[i].first, ranges[i].second, 50);
            EXPECT_NEAR((*heights)[i], expected, 1e-9 + 1e-9 * expected) << n << " bar " << i;
        }
    }
}

TEST(BarHeights, UnusableArgumentsAreErrors) {
    const auto block = noise(2048, 3);
    EXPECT_THROW(compute_bar_heights(block, 48000, -1, 50), AnalysisError);
    // MAX_BARS itself is accepted, as the range test above shows; the first refused count is one
    // more.
    EXPECT_THROW(compute_bar_heights(block, 48000, MAX_BARS + 1, 50), AnalysisError);
    // Refused before anything is allocated for it.
    EXPECT_THROW(compute_bar_heights(block, 48000, 5'000'000, 50), AnalysisError);
    EXPECT_THROW(compute_bar_heights(block, 48000, 64, std::nan("")), AnalysisError);
    EXPECT_THROW(compute_bar_heights(block, 0, 64, 50), AnalysisError);
    // An infinite sensitivity is a number: every bar reads 0.
    EXPECT_EQ(*compute_bar_heights(block, 48000, 4, INFINITY), std::vector<double>(4, 0.0));
}

TEST(BarHeightsThreads, ManyThreadsAtOnceGiveTheSameHeights) {
    struct Job {
        std::vector<std::int16_t> block;
        int rate, bars;
        std::vector<double> expected;
    };
    std::vector<Job> jobs;
    for (int i = 0; i < 6; ++i) {
        // The jobs cover three block lengths (1024, 2048 and 3072), two rates and 16 to 56 bars.
        Job job{noise(1024 * (1 + i % 3), 100 + i), i % 2 ? 44100 : 48000, 16 + 8 * i, {}};
        // The expected heights are computed here on one thread, before the others start. From then
        // on the jobs are only read, so they need no lock.
        job.expected = *compute_bar_heights(job.block, job.rate, job.bars, 50);
        jobs.push_back(std::move(job));
    }
    std::vector<std::thread> threads;
    // Each thread counts in its own element, which needs no lock. A std::vector<bool> would not
    // do, since its neighbouring elements can share a byte.
    std::vector<int> mismatches(jobs.size(), 0);
    for (std::size_t t = 0; t < jobs.size(); ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            // Each thread switches between lengths, so plans are made and
            // dropped on several threads at once.
            for (int round = 0; round < 40; ++round) {
                // Thread t starts at job t and moves on by one each round, so the threads work on
                // different jobs at the start and each one changes block length every round.
                const Job& job = jobs[(t + round) % jobs.size()];
                // The heights must be equal to the last bit, with no tolerance: the same input has
                // to give the same result on whichever thread it runs.
                if (*compute_bar_heights(job.block, job.rate, job.bars, 50) != job.expected) ++mismatches[t];
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches, std::vector<int>(jobs.size(), 0));
}
