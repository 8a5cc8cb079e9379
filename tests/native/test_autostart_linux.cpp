// The sign-in switch on Linux: an XDG autostart entry for the running
// executable, written whole, removed on disable.

#include "native_support.h"
#include "winsys/autostart.h"
#include "winsys/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace lumistrip;
using lumistrip::testing::read_file;
using lumistrip::testing::TempDir;

namespace {

// Restores an environment variable at the end of a test.
class EnvVar {
public:
    // The value is copied at once, since the pointer from getenv may stop being valid when the
    // variable is changed.
    explicit EnvVar(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        if (v) saved_ = v;
    }
    // A variable that was not set is removed again rather than left empty, because code under test
    // may tell the two apart.
    ~EnvVar() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void set(const std::string& value) const { setenv(name_, value.c_str(), 1); }
    void unset() const { unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object; the fixture passes string
    // literals.
    const char* name_;
    // Without a value the variable was not set at all; an empty string means it was set to
    // nothing.
    std::optional<std::string> saved_;
};

// The order of the members matters: config is built from home, and entry from config. They are
// destroyed in reverse, so both variables get their old values back before the temporary folder is
// removed.
class AutostartLinux : public ::testing::Test {
protected:
    TempDir home{"lumistrip home"};
    EnvVar xdg{"XDG_CONFIG_HOME"};
    EnvVar home_var{"HOME"};
    std::filesystem::path config = home.path() / "config home";
    std::filesystem::path entry = config / "autostart" / "lumistrip.desktop";

    // Both variables point into the temporary folder, which keeps the tests away from the user's
    // own autostart entries. The config folder itself is not created, and some tests rely on its
    // absence.
    void SetUp() override {
        home_var.set(home.str());
        xdg.set(config.string());
    }

    // Lists everything in the folder, so a leftover helper file would show up as well. The order
    // is unspecified, which is why callers compare at most one name; a missing folder throws.
    static std::vector<std::string> names_in(const std::filesystem::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(AutostartLinux, EnableWritesAnEntryForTheRunningExecutable) {
    const std::string exe = executable_path();
    // Without a space in the path, the quoting in the Exec line would not be put to the test. The
    // expected text below inserts the path as it is, so it must also hold nothing that needs
    // escaping, such as a percent sign.
    ASSERT_NE(exe.find(' '), std::string::npos) << "the test binary's folder should have a space: " << exe;
    set_start_with_windows(true);
    EXPECT_EQ(read_file(entry), "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Lumistrip\n"
                                "TryExec=" + exe + "\n"
                                "Exec=\"" + exe + "\"\n"
                                "Terminal=false\n");
    // The entry is the only file there, so writing it left no temporary file behind.
    EXPECT_EQ(names_in(entry.parent_path()), std::vector<std::string>{"lumistrip.desktop"});
}

TEST_F(AutostartLinux, EnableCreatesMissingFolders) {
    const struct {
        const char* name;
        bool make_config;
    } rows[] = {{"config folder without autostart", true}, {"no config folder at all", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from nothing; otherwise the entry written for the first row would make
        // the second one pass.
        std::filesystem::remove_all(config);
        if (row.make_config) std::filesystem::create_directories(config);
        set_start_with_windows(true);
        EXPECT_TRUE(std::filesystem::is_regular_file(entry));
    }
}

TEST_F(AutostartLinux, EnableAgainReplacesTheEntry) {
    std::filesystem::create_directories(entry.parent_path());
    // Starts with an entry for another place, to show that the old text is replaced and not added
    // to.
    lumistrip::testing::write_file(entry, "[Desktop Entry]\nExec=/old/place\n");
    set_start_with_windows(true);
    // The second call meets an entry that is already right and must leave the same single file.
    set_start_with_windows(true);
    EXPECT_EQ(read_file(entry), autostart_entry_text(executable_path()));
    EXPECT_EQ(names_in(entry.parent_path()).size(), 1u);
}

TEST_F(AutostartLinux, DisableRemovesOnlyOurEntry) {
    set_start_with_windows(true);
    lumistrip::testing::write_file(entry.parent_path() / "other.desktop", "[Desktop Entry]\n");
    set_start_with_windows(false);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_EQ(names_in(entry.parent_path()), std::vector<std::string>{"other.desktop"});
}

TEST_F(AutostartLinux, DisableWithoutAnEntryChangesNothing) {
    set_start_with_windows(false);  // no autostart folder
    // Disabling must not create the folders that enabling would need.
    EXPECT_FALSE(std::filesystem::exists(config));
    std::filesystem::create_directories(entry.parent_path());
    set_start_with_windows(false);  // folder, no entry
    EXPECT_TRUE(names_in(entry.parent_path()).empty());
}

// The base folder is XDG_CONFIG_HOME only when that holds an absolute path. Unset, empty and
// relative values all fall back to .config below HOME.
TEST_F(AutostartLinux, FolderFollowsTheXdgRules) {
    const std::filesystem::path fallback = home.path() / ".config" / "autostart" / "lumistrip.desktop";
    const struct {
        const char* name;
        // No value means the variable is unset for the row, while an empty string sets it to
        // nothing.
        std::optional<std::string> xdg;
        std::string expected;
    } rows[] = {
        {"XDG_CONFIG_HOME set", config.string(), entry.string()},
        {"XDG_CONFIG_HOME unset", std::nullopt, fallback.string()},
        {"XDG_CONFIG_HOME empty", std::string(), fallback.string()},
        {"XDG_CONFIG_HOME relative", std::string("relative/config"), fallback.string()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.xdg)
            xdg.set(*row.xdg);
        else
            xdg.unset();
        EXPECT_EQ(autostart_entry_path(), row.expected);
    }
    // With neither variable there is no base folder, and an empty path stands for that. The
    // fixture's members bring both variables back afterwards.
    home_var.unset();
    xdg.unset();
    EXPECT_EQ(autostart_entry_path(), "");
    set_start_with_windows(true);  // nowhere to write: nothing happens
    EXPECT_FALSE(std::filesystem::exists(fallback));
}

TEST_F(AutostartLinux, UnwritableFolderFailsQuietly) {
    // A plain file takes the folder's name, so the folder cannot be made. Unlike missing write
    // permission, this also stops a test run as root.
    lumistrip::testing::write_file(config / "autostart", "a file where the folder should be");
    set_start_with_windows(true);
    set_start_with_windows(false);
    // Both calls returned without throwing, and the file in the way is neither replaced nor
    // deleted.
    EXPECT_EQ(read_file(config / "autostart"), "a file where the folder should be");
}

// What the settings window's box shows: whether the session will start the
// program at the next sign-in, whoever changed the entry since.
TEST_F(AutostartLinux, ActiveOnlyWhenTheEntryWillStartThisProgram) {
    EXPECT_FALSE(start_with_windows_active());  // no entry
    set_start_with_windows(true);
    EXPECT_TRUE(start_with_windows_active());
    // Desktops switch an entry off by adding a key rather than removing it.
    const std::string ours = read_file(entry);
    // Our text ends inside the [Desktop Entry] group, so the added key belongs to that group.
    for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
        SCOPED_TRACE(off);
        // Each round starts again from our own text, so the second key is tested without the
        // first.
        lumistrip::testing::write_file(entry, ours + off);
        EXPECT_FALSE(start_with_windows_active());
    }
    // The keys' presence alone does not switch the entry off; their values decide.
    lumistrip::testing::write_file(entry, ours + "Hidden=false\nX-GNOME-Autostart-enabled=true\n");
    EXPECT_TRUE(start_with_windows_active());
    set_start_with_windows(false);
    EXPECT_FALSE(start_with_windows_active());
}

// Checks the decision on text alone, without files or environment. The entry must name this
// executable, and only keys in [Desktop Entry] count: Hidden=true in an action's group changes
// nothing, and a TryExec in [Other] does not help. TryExec may be missing, and a further argument
// such as --x after the path does no harm.
TEST(AutostartEntry, ActiveWhenItStartsTheExecutableAndIsLeftOn) {
    const std::string exe = "/opt/Lumi Strip/lumistrip";
    const std::string ours = autostart_entry_text(exe);
    const struct {
        const char* name;
        std::string text;
        bool active;
    } rows[] = {
        {"ours", ours, true},
        {"hidden", ours + "Hidden=true\n", false},
        {"switched off in GNOME's way", ours + "X-GNOME-Autostart-enabled=false\n", false},
        {"another program", autostart_entry_text("/usr/bin/other"), false},
        {"Exec alone", "[Desktop Entry]\nType=Application\nExec=" + desktop_exec_argument(exe) + " --x\n", true},
        {"hidden in another group only", ours + "[Desktop Action x]\nHidden=true\n", true},
        {"keys outside the entry's group", "[Other]\nTryExec=" + exe + "\n", false},
        {"empty", "", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(autostart_entry_active(row.text, exe), row.active);
    }
}

}  // namespace
