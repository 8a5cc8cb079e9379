/*
 * Asks Windows for the executable's path and for argument 0 in UTF-16 and returns both as UTF-8.
 */
#include "winsys/process.h"

#include "winsys/utf16_win.h"

#include <windows.h>
#include <shellapi.h>

#include <vector>

namespace lumistrip {

std::string executable_path() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        // A cut-off path returns the full buffer size, so only a smaller n is a complete path; n
        // then excludes the NUL.
        if (n < buf.size()) {
            const int len = WideCharToMultiByte(CP_UTF8, 0, buf.data(), static_cast<int>(n), nullptr, 0, nullptr, nullptr);
            std::string out(static_cast<size_t>(len), '\0');
            WideCharToMultiByte(CP_UTF8, 0, buf.data(), static_cast<int>(n), out.data(), len, nullptr, nullptr);
            return out;
        }
        buf.resize(buf.size() * 2);  // the path was cut off: try a larger buffer
    }
}

std::string command_line_argument0(const char* argv0) {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string out = args && count > 0 ? wide_to_utf8(std::wstring(args[0])) : std::string();
    // The argument array is a single block, freed after args[0] has been copied; LocalFree accepts
    // null.
    LocalFree(args);
    if (out.empty() && argv0) out = argv0;
    return out;
}

}  // namespace lumistrip
