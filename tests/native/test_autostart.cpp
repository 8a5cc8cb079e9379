// The texts of the sign-in entries: the Run value's data and the desktop
// entry's quoting.

#include "winsys/autostart.h"

#include <gtest/gtest.h>

using namespace lumistrip;

namespace {

// Each path gets its own pair of quotes, because an unquoted C:\Program Files would split at its
// space. Backslashes go in unchanged: they are doubled here only by the C++ literals, and the
// server path really starts with two.
TEST(Autostart, RunDataQuotesBothPathsWithOneSpaceBetween) {
    const struct {
        const char* executable;
        const char* argument0;
        const char* data;
    } rows[] = {
        {"C:\\Lumistrip\\lumistrip.exe", "C:\\Lumistrip\\lumistrip.exe",
         "\"C:\\Lumistrip\\lumistrip.exe\" \"C:\\Lumistrip\\lumistrip.exe\""},
        {"C:\\Program Files\\Lumi Strip\\lumistrip.exe", "D:\\My Tools\\start here.exe",
         "\"C:\\Program Files\\Lumi Strip\\lumistrip.exe\" \"D:\\My Tools\\start here.exe\""},
        {u8"C:\\Users\\Zoë\\lumistrip.exe", "\\\\server\\share\\x.exe",
         u8"\"C:\\Users\\Zoë\\lumistrip.exe\" \"\\\\server\\share\\x.exe\""},
    };
    for (const auto& row : rows) EXPECT_EQ(run_entry_data(row.executable, row.argument0), row.data);
}

// An Exec argument is escaped twice, first for the quoted argument and then as a desktop file
// string. A dollar sign becomes \$ and then \\$, and one backslash becomes two and then four. A
// percent sign is doubled because a single one starts a field code. Tab and newline need only the
// string step, and the characters in the last row are plain text inside quotes.
TEST(Autostart, DesktopExecArgumentQuotesAndEscapes) {
    const struct {
        const char* path;
        const char* exec;
    } rows[] = {
        {"/usr/bin/lumistrip", R"("/usr/bin/lumistrip")"},
        {"/home/zoë/My Apps/lumistrip", u8R"("/home/zoë/My Apps/lumistrip")"},
        {"/opt/a\"b/lumistrip", R"("/opt/a\\"b/lumistrip")"},
        {"/opt/$HOME/`x`/lumistrip", R"("/opt/\\$HOME/\\`x\\`/lumistrip")"},
        {"/opt/back\\slash/lumistrip", R"("/opt/back\\\\slash/lumistrip")"},
        {"/opt/100%/lumistrip", R"("/opt/100%%/lumistrip")"},
        {"/opt/tab\there/new\nline", R"("/opt/tab\there/new\nline")"},
        {"/opt/it's (mine); & more/lumistrip", R"("/opt/it's (mine); & more/lumistrip")"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(desktop_exec_argument(row.path), row.exec);
    }
}

// Only the string step applies here, so one backslash becomes two, not four. A real newline has to
// become the two characters \n, or it would end the key's line early.
TEST(Autostart, DesktopStringValueEscapesOnlyWhatAStringNeeds) {
    const struct {
        const char* text;
        const char* value;
    } rows[] = {
        {"/usr/lib/lumistrip/lumistrip", "/usr/lib/lumistrip/lumistrip"},
        // Not an Exec line: no quotes, no field codes, no shell characters.
        {"/opt/100% \"Lumi\" $x `y`/lumistrip", "/opt/100% \"Lumi\" $x `y`/lumistrip"},
        {"/opt/back\\slash/lumistrip", R"(/opt/back\\slash/lumistrip)"},
        {"/opt/tab\there/new\nline/cr\r", R"(/opt/tab\there/new\nline/cr\r)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(desktop_string_value(row.text), row.value);
    }
}

// The whole text is compared, so the order of the keys and the closing newline are fixed too. The
// Linux tests append further keys straight after that newline.
TEST(Autostart, DesktopEntryStartsTheExecutable) {
    EXPECT_EQ(autostart_entry_text("/opt/Lumi Strip/lumistrip"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Lumistrip\n"
              "TryExec=/opt/Lumi Strip/lumistrip\n"
              "Exec=\"/opt/Lumi Strip/lumistrip\"\n"
              "Terminal=false\n");
}

TEST(Autostart, DesktopEntryTriesAndStartsTheSameFile) {
    // TryExec is a plain string and Exec a quoted command line: the one file
    // is written two ways.
    const std::string text = autostart_entry_text("/opt/100%\\Lumi/lumistrip");
    // The path holds one percent sign and one backslash. As a string the percent sign stays single
    // and the backslash becomes two, written as four in this literal.
    EXPECT_NE(text.find("\nTryExec=/opt/100%\\\\Lumi/lumistrip\n"), std::string::npos) << text;
    // In the Exec line the same percent sign is doubled and the backslash becomes four. The
    // newlines at both ends of the search text make it match a complete line.
    EXPECT_NE(text.find("\nExec=\"/opt/100%%\\\\\\\\Lumi/lumistrip\"\n"), std::string::npos) << text;
}

TEST(Autostart, ArgumentZeroIsKeptAsGiven) {
    // Argument 0 is kept for the whole process, so the old value is put back at the end for the
    // tests that follow. EXPECT lets the test go on after a mismatch, so the restore still runs.
    const std::string before = program_argument0();
    set_program_argument0(u8"..\\Zoë dir\\lumistrip.exe");
    EXPECT_EQ(program_argument0(), u8"..\\Zoë dir\\lumistrip.exe");
    set_program_argument0(before);
}

}  // namespace
