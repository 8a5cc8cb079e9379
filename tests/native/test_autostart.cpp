// The texts of the sign-in entries: the Run value's data and the desktop
// entry's quoting.

#include "winsys/autostart.h"

#include <gtest/gtest.h>

using namespace lumistrip;

namespace {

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

TEST(Autostart, DesktopEntryStartsTheExecutable) {
    EXPECT_EQ(autostart_entry_text("/opt/Lumi Strip/lumistrip"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Lumistrip\n"
              "Exec=\"/opt/Lumi Strip/lumistrip\"\n"
              "Terminal=false\n");
}

TEST(Autostart, ArgumentZeroIsKeptAsGiven) {
    const std::string before = program_argument0();
    set_program_argument0(u8"..\\Zoë dir\\lumistrip.exe");
    EXPECT_EQ(program_argument0(), u8"..\\Zoë dir\\lumistrip.exe");
    set_program_argument0(before);
}

}  // namespace
