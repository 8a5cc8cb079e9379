#include "winsys/autostart.h"

#include "app_name.h"

#include <mutex>

namespace lumistrip {
namespace {
std::mutex g_mutex;
std::string g_argument0;
}  // namespace

void set_program_argument0(const std::string& argv0) {
    std::lock_guard lock(g_mutex);
    g_argument0 = argv0;
}

std::string program_argument0() {
    std::lock_guard lock(g_mutex);
    return g_argument0;
}

std::string run_entry_data(const std::string& executable, const std::string& argument0) {
    return '"' + executable + "\" \"" + argument0 + '"';
}

std::string desktop_string_value(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string desktop_exec_argument(const std::string& path) {
    // Quoting first: inside double quotes, these four take a backslash.
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // Then the value is a string, whose own escapes are undone first when it
    // is read: a literal backslash ends up as four.
    return desktop_string_value(quoted);
}

std::string autostart_entry_text(const std::string& executable) {
    // TryExec: once the program is gone (its package removed), the session
    // skips the entry instead of failing to start it. The entry itself is
    // the user's and stays.
    return std::string("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=") +
           APP_NAME + "\nTryExec=" + desktop_string_value(executable) +
           "\nExec=" + desktop_exec_argument(executable) + "\nTerminal=false\n";
}

}  // namespace lumistrip
