#include "pet/cpu_sampler.h"

#include <algorithm>

namespace lumistrip {

CpuSampler::CpuSampler() { read_times(previous_); }

double CpuSampler::sample() {
    Times now;
    if (!read_times(now)) return 0.0;
    const Times before = previous_;
    previous_ = now;
    if (now.total <= before.total || now.busy < before.busy) return 0.0;
    const double percent =
        100.0 * static_cast<double>(now.busy - before.busy) / static_cast<double>(now.total - before.total);
    return std::clamp(percent, 0.0, 100.0);
}

}  // namespace lumistrip
