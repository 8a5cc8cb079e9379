#pragma once

// Loads a shared library at run time and finds functions in it, so that the
// program starts without the sound library and only turns the visualizer off.
// A library once loaded stays loaded for the life of the process: a read of an
// abandoned capture run may still be inside it. Plain C++.

#include <string>

namespace lumistrip {

// The library's handle, or null when it cannot be loaded.
void* load_shared_library(const std::string& file_name);
// A function or variable of a loaded library, or null.
void* library_symbol(void* library, const char* name);

// Points `fn` at the function `name` of `library`; false when it is missing.
template <class F>
bool resolve_function(void* library, F*& fn, const char* name) {
    fn = reinterpret_cast<F*>(library_symbol(library, name));
    return fn != nullptr;
}

}  // namespace lumistrip
