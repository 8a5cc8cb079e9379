/*
 * Replaces a file by writing a temporary one beside it, flushing that, and moving it over the
 * target. A move blocked by what may be another program's open handle is retried for a short
 * while; other errors end the attempt at once. On failure the caller can receive the system's
 * message as UTF-8.
 */
#include "winsys/atomic_file.h"

#include "winsys/utf16_win.h"

#include <windows.h>

#include <filesystem>

namespace lumistrip {
namespace {

// How long a replace that meets another program's open handle is tried
// again: such handles are brief (an indexer reads the file and lets go).
constexpr int REPLACE_TRIES = 10;
// Slept before each try but the first, so ten tries wait at most 9 x 100 ms, on the calling
// thread.
constexpr DWORD REPLACE_PAUSE_MS = 100;

std::string error_text(DWORD code) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast and the LocalFree. A code without a message becomes "error <number>".
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string out = n ? wide_to_utf8(text, n) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out;
}

bool write_all(HANDLE file, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // WriteFile takes a 32-bit length, so larger data goes in pieces of at most 1 GiB; a plain
        // cast would turn exactly 4 GiB into 0.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, data.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Another program holding the file open is the passing kind of failure.
bool is_transient(DWORD code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool write_file_atomically(const std::string& path, const std::string& text, std::string* error) {
    const auto fail = [error](DWORD code) {
        if (error) *error = error_text(code);
        return false;
    };
    std::wstring target;
    if (!utf8_to_wide(path, target)) return fail(ERROR_INVALID_NAME);
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = ec.message();
        return false;
    }

    const std::wstring temp = target + L".tmp" + std::to_wstring(GetCurrentProcessId());
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail(GetLastError());
    const bool written = write_all(file, text) && FlushFileBuffers(file);
    // Taken before CloseHandle, which may overwrite the last error; it is used only when the write
    // failed.
    const DWORD write_error = GetLastError();
    // The file was opened with no sharing, so it must be closed before it can be moved.
    CloseHandle(file);
    if (!written) {
        DeleteFileW(temp.c_str());
        return fail(write_error);
    }

    DWORD code = ERROR_SUCCESS;
    for (int attempt = 0; attempt < REPLACE_TRIES; ++attempt) {
        if (attempt > 0) Sleep(REPLACE_PAUSE_MS);
        if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        code = GetLastError();
        if (!is_transient(code)) break;
    }
    DeleteFileW(temp.c_str());
    return fail(code);
}

}  // namespace lumistrip
