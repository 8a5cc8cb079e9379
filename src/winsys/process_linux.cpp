/*
 * Reads the executable's path from the /proc/self/exe link and passes argument 0 through, with
 * null becoming "".
 */
#include "winsys/process.h"

#include <climits>
#include <unistd.h>

namespace lumistrip {

std::string executable_path() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    // readlink cuts silently, so a full buffer counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
    return std::string(buf, static_cast<size_t>(n));
}

std::string command_line_argument0(const char* argv0) { return argv0 ? argv0 : ""; }

}  // namespace lumistrip
