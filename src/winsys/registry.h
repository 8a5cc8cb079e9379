#pragma once

// Per-user settings values below HKEY_CURRENT_USER: the theme switches and the
// Run entry. Plain C++; paths and names are UTF-8 with backslashes between
// the parts of a key path ("Software\Microsoft\...").
//
// On Windows every operation goes to the registry with the UTF-16 calls and
// closes its key handle on every path. Elsewhere a small file store of our
// own stands in for it, with the same operations and the same outcomes, so
// that what one run forces the next run's Exit can still write back.
//
// No operation ever throws or reports: a read that fails answers nothing, a
// write that fails returns false and changes nothing. Callers may ignore the
// results; the tests look at them.

#include <cstdint>
#include <optional>
#include <string>

namespace lumistrip {

// The number stored as a 32-bit value (REG_DWORD). Nothing when the key or
// the value is missing, the value holds another type, or the read fails.
std::optional<std::uint32_t> registry_read_number(const std::string& path, const std::string& name);

// Creates the key and any missing parent keys, then sets the value to the
// number (REG_DWORD), replacing a value of any type.
bool registry_write_number(const std::string& path, const std::string& name, std::uint32_t value);

// Sets the value to the text (REG_SZ, stored with its terminating NUL). The
// key must exist: it is never created.
bool registry_set_text(const std::string& path, const std::string& name, const std::string& text);

// Removes the value. A value that does not exist counts as removed; a key
// that does not exist is a failure.
bool registry_delete_value(const std::string& path, const std::string& name);

// The text of a REG_SZ value, without its terminating NUL. Nothing when the
// key or the value is missing or holds another type.
std::optional<std::string> registry_read_text(const std::string& path, const std::string& name);

// Creates the key and any missing parent keys; an existing key is no error.
bool registry_create_key(const std::string& path);

// Removes the key with all its values and subkeys; a missing key is no error.
bool registry_delete_key(const std::string& path);

// True when the key exists.
bool registry_key_exists(const std::string& path);

// Where the file store lives on systems without a registry: the store is the
// file REGISTRY_STORE_FILE in this folder, which is created on the first
// write. Until it is set, every operation fails. Does nothing on Windows.
void set_registry_store_dir(const std::string& dir);

inline constexpr char REGISTRY_STORE_FILE[] = "registry.txt";

}  // namespace lumistrip
