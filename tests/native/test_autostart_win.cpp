// The sign-in switch on Windows: the value "Lumistrip" in the current user's
// Run key, with the running executable and the absolute argument 0.

#include "native_support.h"
#include "winsys/autostart.h"
#include "winsys/process.h"
#include "winsys/registry.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace lumistrip;
using lumistrip::testing::TempDir;

namespace {

// On success the call returns the length without the closing null, so the string takes exactly the
// path. The result is UTF-8, to compare with the paths built by in_base.
std::string current_dir() {
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = GetCurrentDirectoryW(MAX_PATH * 4, buf);
    return std::filesystem::path(std::wstring(buf, n)).u8string();
}

// These tests use RUN_KEY itself, not a RegistrySandbox, so SetUp and TearDown both remove the
// program's value. The current folder and argument 0 belong to the whole process and are saved
// while the fixture is constructed, before SetUp changes anything.
class AutostartWin : public ::testing::Test {
protected:
    TempDir base{"lumistrip start"};  // has a space in its name
    std::filesystem::path cwd = base.path() / "work dir";
    std::filesystem::path saved_cwd = std::filesystem::current_path();
    std::string saved_arg0 = program_argument0();
    std::string exe = executable_path();

    void SetUp() override {
        // Enabling does not create a missing Run key, so without it the tests that expect a value
        // could not succeed.
        ASSERT_TRUE(registry_key_exists(RUN_KEY));
        ASSERT_TRUE(registry_delete_value(RUN_KEY, "Lumistrip"));
        std::filesystem::create_directories(cwd);
        std::filesystem::current_path(cwd);
    }
    void TearDown() override {
        // Leaves the temporary folder first: Windows does not remove a folder that is a process's
        // current one, and base is deleted after this.
        std::filesystem::current_path(saved_cwd);
        set_program_argument0(saved_arg0);
        // One test deletes the whole key, so it is made again here. TearDown also runs when an
        // ASSERT ended the test early.
        registry_create_key(RUN_KEY);
        registry_delete_value(RUN_KEY, "Lumistrip");
    }
    // Joins the text only and resolves nothing, so callers pass the path in its final form with
    // backslashes.
    std::string in_base(const std::string& rest) const { return base.str() + "\\" + rest; }
    // Has no value when the Run key holds no entry for the program.
    static std::optional<std::string> run_value() { return registry_read_text(RUN_KEY, "Lumistrip"); }
};

TEST_F(AutostartWin, EnableWritesBothPathsQuoted) {
    ASSERT_NE(exe.find(' '), std::string::npos) << "the test binary's folder should have a space: " << exe;
    // The expected paths are built from base, so the current folder must read back in the same
    // spelling. Otherwise the rows would fail over the folder's name and not over the code under
    // test.
    ASSERT_EQ(current_dir(), in_base("work dir"));
    const struct {
        std::string argument0;
        // Relative paths are resolved against the work folder as text, so the files and folders
        // named need not exist. From "work dir", "..\other dir\.\lumistrip.exe" goes up one level,
        // drops the single dot and ends at "other dir\lumistrip.exe" below base. Forward slashes
        // become backslashes, and an absolute path stays as it is.
        std::string absolute;
    } rows[] = {
        {"lumistrip.exe", in_base("work dir\\lumistrip.exe")},
        {".\\bin\\..\\Lumi Strip.exe", in_base("work dir\\Lumi Strip.exe")},
        {"..\\other dir\\.\\lumistrip.exe", in_base("other dir\\lumistrip.exe")},
        {"../forward/slashes.exe", in_base("forward\\slashes.exe")},
        {u8"Zoë 🐱\\lumistrip.exe", in_base(u8"work dir\\Zoë 🐱\\lumistrip.exe")},
        {"C:\\Program Files\\Lumistrip\\lumistrip.exe", "C:\\Program Files\\Lumistrip\\lumistrip.exe"},
        // Started by its full path: both paths name the executable.
        {exe, exe},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.argument0);
        set_program_argument0(row.argument0);
        set_start_with_windows(true);
        // The running executable comes first and the resolved argument 0 second. Nothing is
        // disabled between rows, so each call also has to replace the value of the row before.
        EXPECT_EQ(run_value(), "\"" + exe + "\" \"" + row.absolute + "\"");
    }
}

TEST_F(AutostartWin, EnableAgainWritesThePathsOfThatMoment) {
    // Set once and kept relative, so the later change of folder can show when it is resolved.
    set_program_argument0("lumistrip.exe");
    set_start_with_windows(true);
    set_start_with_windows(false);
    EXPECT_EQ(run_value(), std::nullopt);
    std::filesystem::create_directories(base.path() / "moved");
    // Enabling again must use the folder of that moment: the second path ends in
    // moved\lumistrip.exe, no longer in work dir\lumistrip.exe.
    std::filesystem::current_path(base.path() / "moved");
    set_start_with_windows(true);
    EXPECT_EQ(run_value(), "\"" + exe + "\" \"" + in_base("moved\\lumistrip.exe") + "\"");
}

TEST_F(AutostartWin, DisableRemovesOnlyOurValue) {
    // A neighbour in the same key, which must come through both calls to disable unchanged.
    ASSERT_TRUE(registry_set_text(RUN_KEY, "Other", "other.exe"));
    set_program_argument0("lumistrip.exe");
    set_start_with_windows(true);
    ASSERT_TRUE(run_value().has_value());
    set_start_with_windows(false);
    EXPECT_EQ(run_value(), std::nullopt);
    EXPECT_EQ(registry_read_text(RUN_KEY, "Other"), "other.exe");
    set_start_with_windows(false);  // already gone: nothing happens
    EXPECT_EQ(run_value(), std::nullopt);
    EXPECT_EQ(registry_read_text(RUN_KEY, "Other"), "other.exe");
    // TearDown removes only the program's own value, so this one is removed here.
    registry_delete_value(RUN_KEY, "Other");
}

TEST_F(AutostartWin, MissingRunKeyIsNeverCreated) {
    // Removes the whole key, not just the value; TearDown creates it again for the next test.
    ASSERT_TRUE(registry_delete_key(RUN_KEY));
    set_program_argument0("lumistrip.exe");
    set_start_with_windows(true);
    EXPECT_FALSE(registry_key_exists(RUN_KEY));
    set_start_with_windows(false);
    EXPECT_FALSE(registry_key_exists(RUN_KEY));
}

// An empty argument 0 leaves the second path unknown. Then no value is written at all, not one
// with the executable alone.
TEST_F(AutostartWin, UnknownArgumentZeroWritesNothing) {
    set_program_argument0("");
    set_start_with_windows(true);
    EXPECT_EQ(run_value(), std::nullopt);
}

// What the settings window's box shows: whether the next sign-in starts the
// program, whoever changed the entry since.
TEST_F(AutostartWin, ActiveOnlyWhenTheEntryWillStartThisProgram) {
    set_program_argument0("lumistrip.exe");
    EXPECT_FALSE(start_with_windows_active());  // no value
    set_start_with_windows(true);
    EXPECT_TRUE(start_with_windows_active());

    // Task Manager's switch: an odd first byte is "disabled", an even one
    // "enabled"; the value's other bytes are a time stamp.
    std::wstring key(L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run");
    HKEY h = nullptr;
    // Opens the key, or creates it if the system has none yet. The right to set values is enough
    // for writing and for the delete further down.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const struct {
        BYTE first;
        bool active;
    } states[] = {{0x03, false}, {0x02, true}, {0x07, false}, {0x06, true}};
    for (const auto& state : states) {
        // The cast makes the trace show a number; a BYTE would be printed as a character.
        SCOPED_TRACE(static_cast<int>(state.first));
        BYTE data[12] = {state.first, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x01};
        ASSERT_EQ(RegSetValueExW(h, L"Lumistrip", 0, REG_BINARY, data, sizeof data), ERROR_SUCCESS);
        EXPECT_EQ(start_with_windows_active(), state.active);
    }
    // With no such record the Run value alone decides, so the entry counts as switched on again.
    RegDeleteValueW(h, L"Lumistrip");
    RegCloseKey(h);
    EXPECT_TRUE(start_with_windows_active());

    // A value that starts another program, or an older copy of this one.
    ASSERT_TRUE(registry_set_text(RUN_KEY, "Lumistrip", "\"C:\\Old Place\\lumistrip.exe\" \"x\""));
    EXPECT_FALSE(start_with_windows_active());
    set_start_with_windows(false);
    EXPECT_FALSE(start_with_windows_active());
}

// Only the first path decides, and it is compared whole and without regard to case. The .bak row
// shows that a matching beginning is not enough, and a path with no closing quote is refused.
TEST(RunEntry, FirstPathComparedAsWindowsComparesFileNames) {
    const std::string exe = "C:\\Program Files\\Lumistrip\\lumistrip.exe";
    const struct {
        std::string data;
        bool starts;
    } rows[] = {
        {run_entry_data(exe, exe), true},
        {"\"c:\\program files\\LUMISTRIP\\Lumistrip.EXE\" \"x\"", true},
        {"C:\\Lumistrip\\lumistrip.exe", false},
        {"\"C:\\Program Files\\Lumistrip\\lumistrip.exe.bak\"", false},
        {"\"C:\\Program Files\\Lumistrip\\lumistrip.exe", false},  // unterminated
        {"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.data);
        EXPECT_EQ(run_entry_starts(row.data, exe), row.starts);
    }
    // Without quotes the path ends at the first space, so --quiet is left out of the comparison.
    // This needs an executable whose own path has no space, unlike the one above.
    EXPECT_TRUE(run_entry_starts("C:\\Tools\\lumistrip.exe --quiet", "C:\\Tools\\lumistrip.exe"));
}

}  // namespace
