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
