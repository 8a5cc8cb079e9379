/*
 * Keeps the sign-in entry as one file whose presence and content are the whole state. Switching on
 * writes a fresh entry for the running executable, and switching off deletes the file. The query
 * reads the file back and checks that it names this same executable and is not turned off. Both
 * work on the path from autostart_entry_path and do nothing, or answer false, when there is none.
 */
#include "winsys/autostart.h"

#include "winsys/atomic_file.h"
#include "winsys/process.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace lumistrip {
namespace {

std::string absolute_folder_from_env(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty and relative values all come back as "", so callers need a single test.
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

namespace {

// A string value's escapes undone (\s \n \t \r \\).
std::string unescape_string_value(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept. An unknown escape
        // loses its backslash: \x becomes x.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += value[i]; break;
        }
    }
    return out;
}

}  // namespace

bool autostart_entry_active(const std::string& text, const std::string& executable) {
    std::istringstream lines(text);
    std::string line;
    bool in_entry = false;
    bool starts_it = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Any other group header turns this off again, so keys in later groups, such as
            // actions, are not taken for the entry's own.
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        const auto eq = line.find('=');
        if (!in_entry || eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        // An off switch returns at once, so it wins whether it stands before or after the line
        // naming the executable.
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
        if (key == "TryExec" && unescape_string_value(value) == executable) starts_it = true;
        // Compared in escaped form and only as a prefix, so arguments may follow. The closing
        // quote is part of the prefix: "/opt/app" does not match an entry for "/opt/app2".
        if (key == "Exec" && value.rfind(desktop_exec_argument(executable), 0) == 0) starts_it = true;
    }
    return starts_it;
}

bool start_with_windows_active() {
    try {
        const std::string path = autostart_entry_path();
        const std::string executable = executable_path();
        if (path.empty() || executable.empty()) return false;
        std::ifstream file(path);
        if (!file) return false;
        std::ostringstream text;
        text << file.rdbuf();
        return autostart_entry_active(text.str(), executable);
    } catch (...) {
        return false;
    }
}

void set_start_with_windows(bool enable) {
    try {
        const std::string path = autostart_entry_path();
        if (path.empty()) return;
        // Removal comes before the executable is looked up, so it works even when that path cannot
        // be found.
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
