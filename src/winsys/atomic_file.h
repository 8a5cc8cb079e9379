#pragma once

// Replacing a small file whole, so a reader sees the old content or the new,
// never a part: written beside it, flushed, renamed over it. Plain C++; paths
// are UTF-8.

#include <string>

namespace lumistrip {

// Creates the file's folder with its parents when missing. False, with the
// old file untouched and `error` (when given) saying why, on any failure.
// On Windows a file held open by another program without delete sharing (an
// indexer, a virus scanner, a sync client) cannot be replaced; the replace
// is tried again for about a second before it counts as failed.
bool write_file_atomically(const std::string& path, const std::string& text, std::string* error = nullptr);

}  // namespace lumistrip
