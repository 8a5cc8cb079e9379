#pragma once

// Replacing a small file whole, so a reader sees the old content or the new,
// never a part: written beside it, flushed, renamed over it. Plain C++, POSIX.

#include <string>

namespace lumistrip {

// Creates the file's folder with its parents when missing. False, with the
// old file untouched, on any failure.
bool write_file_atomically(const std::string& path, const std::string& text);

}  // namespace lumistrip
