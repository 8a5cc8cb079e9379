#include "pet/cpu_sampler.h"

#include <fstream>
#include <string>

namespace lumistrip {

// The first line of /proc/stat sums every processor's time, in clock ticks:
// user nice system idle iowait irq softirq steal (guest time is already in user).
bool CpuSampler::read_times(Times& out) {
    std::ifstream stat("/proc/stat");
    std::string label;
    uint64_t v[8] = {};
    if (!(stat >> label) || label != "cpu") return false;
    for (auto& field : v)
        if (!(stat >> field)) return false;
    const uint64_t idle = v[3] + v[4];
    out.total = v[0] + v[1] + v[2] + v[3] + v[4] + v[5] + v[6] + v[7];
    out.busy = out.total - idle;
    return true;
}

}  // namespace lumistrip
