#include "winsys/autostart.h"

#include "app_name.h"
#include "winsys/process.h"
#include "winsys/registry.h"
#include "winsys/utf16_win.h"

#include <windows.h>

#include <vector>

namespace lumistrip {

std::optional<std::string> absolute_argument0() {
    std::wstring arg0;
    if (!utf8_to_wide(program_argument0(), arg0) || arg0.empty()) return std::nullopt;
    // GetFullPathNameW resolves against the current folder, removes "." and
    // ".." parts and turns slashes into backslashes.
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetFullPathNameW(arg0.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
        if (n == 0) return std::nullopt;
        if (n < buf.size()) return wide_to_utf8(buf.data(), n);
        buf.resize(n);  // n is the size needed, NUL included
    }
}

bool run_entry_starts(const std::string& data, const std::string& executable) {
    std::string first;
    if (!data.empty() && data.front() == '"') {
        const auto end = data.find('"', 1);
        if (end == std::string::npos) return false;
        first = data.substr(1, end - 1);
    } else {
        first = data.substr(0, data.find(' '));
    }
    std::wstring a, b;
    if (!utf8_to_wide(first, a) || !utf8_to_wide(executable, b) || a.empty()) return false;
    // File names compare without regard to case, as the file system does.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool start_with_windows_active() {
    try {
        const auto data = registry_read_text(RUN_KEY, APP_NAME);
        if (!data || !run_entry_starts(*data, executable_path())) return false;
        // Task Manager's Startup page keeps its switch apart from the Run
        // value: the first byte of this binary value is odd while disabled.
        std::wstring key, name;
        if (!utf8_to_wide(STARTUP_APPROVED_KEY, key) || !utf8_to_wide(APP_NAME, name)) return true;
        BYTE state[64] = {};
        DWORD size = sizeof state;
        const LSTATUS read = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_BINARY, nullptr,
                                          state, &size);
        if (read != ERROR_SUCCESS || size == 0) return true;  // never switched there: on
        return (state[0] & 1) == 0;
    } catch (...) {
        return false;
    }
}

void set_start_with_windows(bool enable) {
    try {
        if (!enable) {
            registry_delete_value(RUN_KEY, APP_NAME);
            return;
        }
        const std::string executable = executable_path();
        const auto argument0 = absolute_argument0();
        if (executable.empty() || !argument0) return;
        registry_set_text(RUN_KEY, APP_NAME, run_entry_data(executable, *argument0));
    } catch (...) {
        // Nothing is reported; the entry is left as it was.
    }
}

}  // namespace lumistrip
