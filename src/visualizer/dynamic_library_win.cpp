#include "visualizer/dynamic_library.h"

#include "winsys/process.h"
#include "winsys/utf16_win.h"

#include <windows.h>

namespace lumistrip {

// Only the program's own folder, then System32: never the current folder or
// PATH, where a file of the same name could have been put for us to load.
// Its dependencies are searched for the same way.
void* load_shared_library(const std::string& file_name) {
    std::wstring name;
    if (!utf8_to_wide(file_name, name)) return nullptr;
    // The search flags need Windows 8, or Windows 7 with KB2533623, which also
    // brought AddDllDirectory.
    if (GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "AddDllDirectory"))
        return reinterpret_cast<void*>(
            LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
    // Without them, the full path of the file beside the program.
    std::wstring program;
    if (!utf8_to_wide(executable_path(), program)) return nullptr;
    const std::size_t slash = program.find_last_of(L"\\/");
    if (program.empty() || slash == std::wstring::npos) return nullptr;
    const std::wstring path = program.substr(0, slash + 1) + name;
    return reinterpret_cast<void*>(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void* library_symbol(void* library, const char* name) {
    if (!library) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace lumistrip
