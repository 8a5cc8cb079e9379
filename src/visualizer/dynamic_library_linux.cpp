/*
 * Loads libraries and finds symbols through dlopen.
 */
#include "visualizer/dynamic_library.h"

#include <dlfcn.h>

namespace lumistrip {

// RTLD_NOW makes unresolved functions fail here, not when first called.
void* load_shared_library(const std::string& file_name) { return dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL); }

// To glibc's dlsym, null is RTLD_DEFAULT, a global search.
void* library_symbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

}  // namespace lumistrip
