#pragma once

// Facts about the running process that Qt cannot give before the application
// object exists. Plain C++, UTF-8 paths.

#include <string>

namespace lumistrip {

// The absolute path of the running executable, or "" when it cannot be found.
std::string executable_path();

// The process's argument 0 in UTF-8. main() receives it in the system's
// code page on Windows, which cannot hold every path, so there it is taken
// from the UTF-16 command line; elsewhere it is `argv0` itself.
std::string command_line_argument0(const char* argv0);

}  // namespace lumistrip
