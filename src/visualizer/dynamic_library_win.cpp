#include "visualizer/dynamic_library.h"

#include <windows.h>

namespace lumistrip {

void* load_shared_library(const std::string& file_name) {
    return reinterpret_cast<void*>(LoadLibraryA(file_name.c_str()));
}

void* library_symbol(void* library, const char* name) {
    if (!library) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

}  // namespace lumistrip
