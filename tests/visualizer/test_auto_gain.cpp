// Automatic sensitivity on synthetic blocks through the real analysis: a
// tone at any level ends at the same height, loud after quiet never clips,
// quiet after loud comes back up within seconds, and silence or noise below
// the floor after music is not blown up into bars.

#include "visualizer/auto_gain.h"
#include "visualizer/spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace lumistrip;

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int RATE = 48000;
constexpr int FRAMES = 1024;  // one block, stereo
constexpr int BARS = 64;
constexpr double BLOCK_SECONDS = double(FRAMES) / RATE;

// A stereo block of a 1 kHz tone at `dbfs`, continuing from `phase`; below
// -200 dBFS, digital silence. `noise_dbfs` adds white noise at that level.
std::vector<std::int16_t> block(double dbfs, long& phase, double noise_dbfs = -999) {
    static std::mt19937 random(7);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const double amplitude = dbfs < -200 ? 0.0 : 32767.0 * std::pow(10.0, dbfs / 20.0);
    const double noise = noise_dbfs < -200 ? 0.0 : 32767.0 * std::pow(10.0, noise_dbfs / 20.0);
    std::vector<std::int16_t> samples(2 * FRAMES);
    for (int i = 0; i < FRAMES; ++i, ++phase) {
        const double v = amplitude * std::sin(2.0 * PI * 1000.0 * phase / RATE) + noise * gauss(random);
        const auto s = static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
        samples[2 * i] = samples[2 * i + 1] = s;
    }
    return samples;
}

// The analysis as the worker runs it with automatic sensitivity: the block's
// loudest bar height.
struct Analysis {
    AutoGain gain{sensitivity_divisor(50)};
    long phase = 0;
    double play(double dbfs, double noise_dbfs = -999) {
        const auto samples = block(dbfs, phase, noise_dbfs);
        const auto values = compute_bar_values(samples.data(), samples.size(), RATE, BARS);
        const auto heights = bar_heights_at(*values, gain.update(*values, BLOCK_SECONDS));
        return *std::max_element(heights.begin(), heights.end());
    }
    // The loudest height of each block over `seconds`.
    std::vector<double> play_for(double seconds, double dbfs, double noise_dbfs = -999) {
        std::vector<double> loudest;
        for (int i = 0; i < seconds / BLOCK_SECONDS; ++i) loudest.push_back(play(dbfs, noise_dbfs));
        return loudest;
    }
};

}  // namespace

// Splitting the arithmetic in two changes nothing: at the slider's divisor
// the heights are the slider's, bit for bit.
TEST(AutoGain, ValuesThenHeightsAreTheSlidersArithmetic) {
    long phase = 0;
    const auto samples = block(-20, phase, -50);
    for (double sensitivity : {1.0, 50.0, 100.0}) {
        const auto direct = compute_bar_heights(samples.data(), samples.size(), RATE, BARS, sensitivity);
        const auto values = compute_bar_values(samples.data(), samples.size(), RATE, BARS);
        EXPECT_EQ(*direct, bar_heights_at(*values, sensitivity_divisor(sensitivity)));
    }
}

// With the slider at 50 a -60 dBFS tone already fills its bar and anything
// louder clips; automatic, the loudest bar ends at about 90 % at any level.
TEST(AutoGain, AnyLevelEndsAtTheSameHeight) {
    std::vector<double> ends;
    for (double dbfs : {-60.0, -40.0, -20.0, 0.0}) {
        Analysis a;
        const auto heights = a.play_for(6, dbfs);
        const double end = heights.back();
        EXPECT_NEAR(end, AutoGain::TARGET_HEIGHT, 0.06) << dbfs << " dBFS";
        ends.push_back(end);
    }
    EXPECT_LT(*std::max_element(ends.begin(), ends.end()) - *std::min_element(ends.begin(), ends.end()), 0.06);
}

// Loud after quiet: the gain falls in the very block that would clip, so no
// bar ever reaches the top. Quiet after loud: low at first, back near the
// target within a few seconds, and never above it on the way.
TEST(AutoGain, StepsDownAtOnceAndUpSlowly) {
    Analysis a;
    a.play_for(6, -40);
    const auto loud = a.play_for(3, 0);
    EXPECT_LE(*std::max_element(loud.begin(), loud.end()), AutoGain::TARGET_HEIGHT + 1e-9);
    EXPECT_NEAR(loud.front(), AutoGain::TARGET_HEIGHT, 0.02);

    const auto quiet = a.play_for(12, -30);
    EXPECT_LT(quiet.front(), 0.4);
    EXPECT_LE(*std::max_element(quiet.begin(), quiet.end()), AutoGain::TARGET_HEIGHT + 1e-9);
    // Seconds, not a block: half a second in it is still well below.
    EXPECT_LT(quiet[static_cast<std::size_t>(0.5 / BLOCK_SECONDS)], 0.6);
    EXPECT_NEAR(quiet.back(), AutoGain::TARGET_HEIGHT, 0.06);
}

// After the music: digital silence keeps the gain where the music left it,
// and noise below the floor is not raised into bars however long it lasts.
TEST(AutoGain, SilenceAndNoiseBelowTheFloorStayLow) {
    Analysis a;
    a.play_for(5, -20);
    const double divisor = a.gain.divisor();
    const auto silence = a.play_for(10, -999);
    EXPECT_EQ(*std::max_element(silence.begin(), silence.end()), 0.0);
    EXPECT_EQ(a.gain.divisor(), divisor);
    const auto hiss = a.play_for(30, -999, -85);
    EXPECT_LT(*std::max_element(hiss.begin(), hiss.end()), 0.3);
}

// It starts from the slider's value: a quiet first block barely moves it.
TEST(AutoGain, StartsFromTheSlider) {
    AutoGain gain(sensitivity_divisor(80));
    std::vector<double> values(BARS, 9.0);  // a little quieter than 80 puts at the target
    gain.update(values, BLOCK_SECONDS);
    EXPECT_NEAR(gain.divisor(), sensitivity_divisor(80), sensitivity_divisor(80) * 0.02);
    gain.reset(sensitivity_divisor(10));
    EXPECT_EQ(gain.divisor(), sensitivity_divisor(10));
}
