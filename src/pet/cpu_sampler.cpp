#include "pet/cpu_sampler.h"

#include <algorithm>

namespace lumistrip {

CpuSampler::CpuSampler() { read_times(previous_); }

double CpuSampler::sample() {
    Times now;
    if (!read_times(now)) return last_;
    return take(now);
}

double CpuSampler::take(const Times& now) {
    if (now.total == previous_.total) return last_;  // no tick since the previous reading
    if (now.total < previous_.total || now.busy < previous_.busy) {
        // Counters that went backwards (a wrap, a resumed machine): start afresh.
        previous_ = now;
        return last_;
    }
    const double percent = 100.0 * static_cast<double>(now.busy - previous_.busy) /
                           static_cast<double>(now.total - previous_.total);
    previous_ = now;
    last_ = std::clamp(percent, 0.0, 100.0);
    return last_;
}

}  // namespace lumistrip
