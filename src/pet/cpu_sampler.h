#pragma once

// System-wide processor utilisation, answered at once: the percentage of time
// all processors were busy since the previous reading. Plain C++, so the
// Windows side is tested under wine without Qt.

#include <cstdint>

namespace lumistrip {

class CpuSampler {
public:
    // Cumulative processor time, in the platform's clock ticks.
    struct Times {
        uint64_t busy = 0;
        uint64_t total = 0;
    };

    // The first reading after construction covers the time since construction.
    CpuSampler();
    // Percent busy (0 to 100) since the previous reading.
    double sample();
    // What sample() makes of one reading of the counters. The counters move
    // in clock ticks (10 ms on Linux, about 16 ms on Windows), and the pet's
    // two timers read them within the same tick; such a reading, or one that
    // fails, answers the last percentage and leaves the interval open, where
    // a fresh 0 would halve the pace the pet shows under full load.
    double take(const Times& now);

private:
    static bool read_times(Times& out);  // per platform
    Times previous_;
    double last_ = 0.0;
};

}  // namespace lumistrip
