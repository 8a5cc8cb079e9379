// The sound library is loaded from the program's own folder and System32
// only: a file of the same name in the current folder or on PATH is never
// loaded, one beside the program is.

#include "visualizer/dynamic_library.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace lumistrip;

namespace {

// The test library as built, a Unix path under wine's Z: drive.
std::wstring built_library() {
    std::wstring path;
    for (const char c : std::string(LUMISTRIP_PLANTED_LIBRARY)) path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path.rfind(L"\\", 0) == 0 ? L"Z:" + path : path;
}

std::wstring program_folder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path, n);
    return s.substr(0, s.find_last_of(L'\\') + 1);
}

std::wstring temp_folder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The test library copied to FOLDER\NAME, removed at the end. Each case
// uses a name of its own: a name once loaded is answered from memory.
class Planted {
public:
    Planted(std::wstring folder, const std::string& name)
        : folder_(std::move(folder)), file_(folder_ + std::wstring(name.begin(), name.end())) {
        ok_ = CopyFileW(built_library().c_str(), file_.c_str(), FALSE) != 0;
    }
    ~Planted() {
        DeleteFileW(file_.c_str());
        RemoveDirectoryW(folder_.c_str());  // fails for the program's own folder, which stays
    }
    bool ok() const { return ok_; }

private:
    std::wstring folder_, file_;
    bool ok_ = false;
};

int call_planted(void* library) {
    int (*fn)() = nullptr;
    return resolve_function(library, fn, "lumistrip_planted") ? fn() : 0;
}

TEST(LoadSharedLibrary, NotFromTheCurrentFolder) {
    const std::wstring folder = temp_folder(L"lumistrip-cwd");
    Planted planted(folder, "lumistrip_planted_cwd.dll");
    ASSERT_TRUE(planted.ok());
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    void* library = load_shared_library("lumistrip_planted_cwd.dll");
    SetCurrentDirectoryW(before);
    EXPECT_EQ(library, nullptr) << "loaded from the current folder";
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

TEST(LoadSharedLibrary, NotFromPath) {
    const std::wstring folder = temp_folder(L"lumistrip-path");
    Planted planted(folder, "lumistrip_planted_path.dll");
    ASSERT_TRUE(planted.ok());
    wchar_t before[32767];
    const DWORD n = GetEnvironmentVariableW(L"PATH", before, 32767);
    SetEnvironmentVariableW(L"PATH", (folder + L";" + std::wstring(before, n)).c_str());
    void* library = load_shared_library("lumistrip_planted_path.dll");
    SetEnvironmentVariableW(L"PATH", before);
    EXPECT_EQ(library, nullptr) << "loaded from a folder on PATH";
    if (library) FreeLibrary(static_cast<HMODULE>(library));
}

TEST(LoadSharedLibrary, FromBesideTheProgram) {
    Planted planted(program_folder(), "lumistrip_planted_beside.dll");
    ASSERT_TRUE(planted.ok());
    // From another current folder, as when started from a shortcut.
    wchar_t before[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, before);
    SetCurrentDirectoryW(L"C:\\");
    void* library = load_shared_library("lumistrip_planted_beside.dll");
    SetCurrentDirectoryW(before);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(call_planted(library), 4242);
    FreeLibrary(static_cast<HMODULE>(library));
}

TEST(LoadSharedLibrary, FromSystem32) {
    void* library = load_shared_library("winmm.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_NE(library_symbol(library, "waveInOpen"), nullptr);
}

TEST(LoadSharedLibrary, AMissingLibraryIsNull) {
    EXPECT_EQ(load_shared_library("lumistrip_no_such_library.dll"), nullptr);
}

}  // namespace
