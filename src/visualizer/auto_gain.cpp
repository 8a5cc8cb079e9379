#include "visualizer/auto_gain.h"

#include <algorithm>
#include <cmath>

namespace lumistrip {
namespace {

// value / divisor at which a bar stands at TARGET_HEIGHT: 200 (v / d)^0.9 = h.
const double TARGET_RATIO = std::pow(AutoGain::TARGET_HEIGHT / 200.0, 1.0 / 0.9);

}  // namespace

AutoGain::AutoGain(double start_divisor) : divisor_(start_divisor) {}

void AutoGain::reset(double start_divisor) {
    divisor_ = start_divisor;
    held_ = 0.0;
}

double AutoGain::update(const std::vector<double>& values, double seconds) {
    if (seconds != seconds_) {
        seconds_ = seconds;
        hold_factor_ = std::pow(0.5, seconds / HOLD_HALF_LIFE);
        rise_share_ = 1.0 - std::exp(-seconds / RISE_SECONDS);
    }
    const double loudest = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    // Silence holds the last level, so the gain is where the music left it.
    if (loudest >= FLOOR_VALUE) held_ = std::max(loudest, held_ * hold_factor_);
    const double wanted = held_ / TARGET_RATIO;
    if (wanted > divisor_) {
        // Louder than the bars have room for: down at once.
        divisor_ = wanted;
    } else if (loudest >= FLOOR_VALUE && wanted < divisor_) {
        // Quieter: up slowly, in proportion, so each doubling takes as long;
        // only while something is playing above the floor.
        divisor_ *= std::pow(wanted / divisor_, rise_share_);
    }
    return divisor_;
}

}  // namespace lumistrip
