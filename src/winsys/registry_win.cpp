/*
 * Reads, writes and deletes numbers and text under HKEY_CURRENT_USER for callers that pass UTF-8
 * paths and names. An operation converts its strings with utf8_to_wide first, so text that is not
 * valid UTF-8 fails before the registry is touched. Most then open or create the key into an
 * OpenKey, whose destructor closes it, and make the registry call last. No handle is shared
 * between calls. Failures, exceptions included, come back as false or nullopt without the reason.
 */
#include "winsys/registry.h"

#include "winsys/utf16_win.h"

#include <windows.h>

#include <vector>

namespace lumistrip {
namespace {

// Closes the key on every way out of an operation.
class OpenKey {
public:
    OpenKey() = default;
    // The handle is still null if nothing was opened, and then there is nothing to close.
    ~OpenKey() {
        if (key_) RegCloseKey(key_);
    }
    // Two copies would close the same handle twice.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    // Use it for one open per object: a second would overwrite the first handle without closing
    // it.
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Opens an existing key and does not create one. Readers ask for KEY_READ, changers for
// KEY_SET_VALUE.
bool open_key(const std::wstring& path, REGSAM access, OpenKey& key) {
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, key.out()) == ERROR_SUCCESS;
}

}  // namespace

std::optional<std::uint32_t> registry_read_number(const std::string& path, const std::string& name) {
    try {
        std::wstring wpath, wname;
        if (!utf8_to_wide(path, wpath) || !utf8_to_wide(name, wname)) return std::nullopt;
        OpenKey key;
        if (!open_key(wpath, KEY_READ, key)) return std::nullopt;
        DWORD type = 0;
        DWORD data = 0;
        // Goes in as the room available, 4 bytes, and comes back as the bytes stored.
        DWORD size = sizeof data;
        if (RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        // The query does not check the type: a REG_SZ of one character and its NUL also fills 4
        // bytes.
        if (type != REG_DWORD || size != sizeof data) return std::nullopt;
        return static_cast<std::uint32_t>(data);
    } catch (...) {
        return std::nullopt;
    }
}

bool registry_write_number(const std::string& path, const std::string& name, std::uint32_t value) {
    try {
        std::wstring wpath, wname;
        if (!utf8_to_wide(path, wpath) || !utf8_to_wide(name, wname)) return false;
        OpenKey key;
        // Creates the key and any missing parents, or opens it if it is there.
        if (RegCreateKeyW(HKEY_CURRENT_USER, wpath.c_str(), key.out()) != ERROR_SUCCESS) return false;
        const DWORD data = value;
        return RegSetValueExW(key.get(), wname.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                              sizeof data) == ERROR_SUCCESS;
    } catch (...) {
        return false;
    }
}

bool registry_set_text(const std::string& path, const std::string& name, const std::string& text) {
    try {
        std::wstring wpath, wname, wtext;
        if (!utf8_to_wide(path, wpath) || !utf8_to_wide(name, wname) || !utf8_to_wide(text, wtext)) return false;
        OpenKey key;
        if (!open_key(wpath, KEY_SET_VALUE, key)) return false;
        // The size counts the terminating NUL, which c_str() provides.
        const DWORD bytes = static_cast<DWORD>((wtext.size() + 1) * sizeof(wchar_t));
        // "abc" goes out as (3 + 1) * 2 = 8 bytes; an empty text still stores its NUL.
        return RegSetValueExW(key.get(), wname.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wtext.c_str()),
                              bytes) == ERROR_SUCCESS;
    } catch (...) {
        return false;
    }
}

bool registry_delete_value(const std::string& path, const std::string& name) {
    try {
        std::wstring wpath, wname;
        if (!utf8_to_wide(path, wpath) || !utf8_to_wide(name, wname)) return false;
        OpenKey key;
        if (!open_key(wpath, KEY_SET_VALUE, key)) return false;
        const LONG status = RegDeleteValueW(key.get(), wname.c_str());
        // A value already gone counts as deleted, but a missing key has failed at open_key above.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    } catch (...) {
        return false;
    }
}

std::optional<std::string> registry_read_text(const std::string& path, const std::string& name) {
    try {
        std::wstring wpath, wname;
        if (!utf8_to_wide(path, wpath) || !utf8_to_wide(name, wname)) return std::nullopt;
        OpenKey key;
        if (!open_key(wpath, KEY_READ, key)) return std::nullopt;
        // The value can change between asking its size and reading it.
        for (int attempt = 0; attempt < 4; ++attempt) {
            DWORD type = 0;
            DWORD size = 0;
            // With no buffer, the query gives just the type and the size in bytes.
            if (RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
                type != REG_SZ)
                return std::nullopt;
            // The extra unit makes room for an odd byte count: 9 bytes give 4 + 1 units.
            std::vector<wchar_t> buf(size / sizeof(wchar_t) + 1, L'\0');
            DWORD got = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
            const LONG status =
                RegQueryValueExW(key.get(), wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got);
            // The value grew in between, so its size is asked again; after four such rounds the
            // read gives up.
            if (status == ERROR_MORE_DATA) continue;
            if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
            // The stored text may or may not carry its NUL; stop at the first.
            size_t length = got / sizeof(wchar_t);
            // With its NUL, "ab" arrives as 6 bytes, so length drops from 3 to 2; without it, 4
            // bytes already give 2.
            for (size_t i = 0; i < length; ++i) {
                if (buf[i] == L'\0') {
                    length = i;
                    break;
                }
            }
            return wide_to_utf8(buf.data(), length);
        }
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

bool registry_create_key(const std::string& path) {
    try {
        std::wstring wpath;
        if (!utf8_to_wide(path, wpath)) return false;
        OpenKey key;
        return RegCreateKeyW(HKEY_CURRENT_USER, wpath.c_str(), key.out()) == ERROR_SUCCESS;
    } catch (...) {
        return false;
    }
}

bool registry_delete_key(const std::string& path) {
    try {
        std::wstring wpath;
        // An empty path would name HKEY_CURRENT_USER itself.
        if (!utf8_to_wide(path, wpath) || wpath.empty()) return false;
        LONG status = RegDeleteTreeW(HKEY_CURRENT_USER, wpath.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return false;
        // Some implementations empty the key but leave it in place.
        status = RegDeleteKeyW(HKEY_CURRENT_USER, wpath.c_str());
        // Not found is the usual answer when the tree delete has already removed the key.
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    } catch (...) {
        return false;
    }
}

bool registry_key_exists(const std::string& path) {
    try {
        std::wstring wpath;
        if (!utf8_to_wide(path, wpath)) return false;
        OpenKey key;
        // A key that exists but cannot be opened for reading counts as absent.
        return open_key(wpath, KEY_READ, key);
    } catch (...) {
        return false;
    }
}

// The directory is ignored, as the functions above go straight to the registry.
void set_registry_store_dir(const std::string&) {}

}  // namespace lumistrip
