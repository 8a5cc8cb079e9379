#pragma once

// System-wide processor utilisation, answered at once: the percentage of time
// all processors were busy since the previous reading. Plain C++, so the
// Windows side is tested under wine without Qt.

#include <cstdint>

namespace lumistrip {

class CpuSampler {
public:
    // The first reading after construction covers the time since construction.
    CpuSampler();
    // Percent busy (0 to 100) since the previous reading; 0 when no time has
    // passed or the counters cannot be read.
    double sample();

private:
    struct Times {
        uint64_t busy = 0;
        uint64_t total = 0;
    };
    static bool read_times(Times& out);  // per platform
    Times previous_;
};

}  // namespace lumistrip
