#include "winsys/autostart.h"

#include "winsys/atomic_file.h"
#include "winsys/process.h"

#include <cstdlib>

#include <unistd.h>

namespace lumistrip {
namespace {

std::string absolute_folder_from_env(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string autostart_entry_path() {
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    std::string base = absolute_folder_from_env("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = absolute_folder_from_env("HOME");
        if (home.empty()) return {};
        base = home + "/.config";
    }
    return base + "/autostart/" + AUTOSTART_ENTRY_NAME;
}

void set_start_with_windows(bool enable) {
    try {
        const std::string path = autostart_entry_path();
        if (path.empty()) return;
        if (!enable) {
            ::unlink(path.c_str());  // an entry that is not there is already removed
            return;
        }
        const std::string executable = executable_path();
        if (executable.empty()) return;
        // Replaced whole, so the session never reads half an entry.
        write_file_atomically(path, autostart_entry_text(executable));
    } catch (...) {
        // Nothing is reported; the entry is left as it was.
    }
}

}  // namespace lumistrip
