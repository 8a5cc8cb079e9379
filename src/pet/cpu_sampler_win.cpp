#include "pet/cpu_sampler.h"

#include <windows.h>

namespace lumistrip {
namespace {

uint64_t ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

}  // namespace

// GetSystemTimes sums every processor; kernel time includes idle time.
bool CpuSampler::read_times(Times& out) {
    FILETIME idle, kernel, user;
    if (!GetSystemTimes(&idle, &kernel, &user)) return false;
    out.total = ticks(kernel) + ticks(user);
    out.busy = out.total - ticks(idle);
    return true;
}

}  // namespace lumistrip
