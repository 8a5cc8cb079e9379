#pragma once

// Automatic sensitivity: the divisor of the bar arithmetic (see spectrum.h)
// chosen from the music instead of the slider, so that the loudest bar of
// the last few seconds stands at about TARGET_HEIGHT of the bars' height at
// any playing level. It falls at once when a block would go above that (no
// clipped bars), and rises slowly (seconds) in quiet passages, but never on
// silence or on a level below FLOOR_VALUE, so the noise after a song ends is
// not blown up into full bars. Plain C++, one per analysis; not thread-safe.

#include <vector>

namespace lumistrip {

class AutoGain {
public:
    // Where the loudest recent bar is brought.
    static constexpr double TARGET_HEIGHT = 0.9;
    // The loudest bar value (mean magnitude / 512) the gain still rises for:
    // a 1 kHz tone at about -70 dBFS. Quieter, it stays where it is.
    static constexpr double FLOOR_VALUE = 8.0;
    // The loudest recent value falls to half (6 dB) in this many seconds of
    // quieter sound, and the divisor follows it with this time constant: a
    // passage 30 dB quieter is back near the target in about seven seconds.
    static constexpr double HOLD_HALF_LIFE = 1.0;
    static constexpr double RISE_SECONDS = 1.0;

    // Starts from the divisor of the slider's sensitivity.
    explicit AutoGain(double start_divisor);
    void reset(double start_divisor);

    // Takes one block's bar values (`seconds` long) and returns the divisor
    // for that block's heights.
    double update(const std::vector<double>& values, double seconds);
    double divisor() const { return divisor_; }

private:
    double divisor_;
    double held_ = 0.0;  // the loudest recent value, decaying
    // The per-block factors, worked out again only when the block length changes.
    double seconds_ = 0.0;
    double hold_factor_ = 1.0;
    double rise_share_ = 0.0;
};

}  // namespace lumistrip
