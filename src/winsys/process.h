#pragma once

// Facts about the running process that Qt cannot give before the application
// object exists. Plain C++, UTF-8 paths.

#include <string>

namespace lumistrip {

// The absolute path of the running executable, or "" when it cannot be found.
std::string executable_path();

}  // namespace lumistrip
