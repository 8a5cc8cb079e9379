#include "winsys/autostart.h"

#include "winsys/process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace lumistrip {
namespace {

bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The new entry is written beside the old one and renamed over it, so the
// session never reads half an entry.
void write_entry(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return;
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const bool written = write_all(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) ::unlink(temp.c_str());
}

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
        write_entry(path, autostart_entry_text(executable));
    } catch (...) {
        // Nothing is reported; the entry is left as it was.
    }
}

}  // namespace lumistrip
