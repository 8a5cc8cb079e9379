// The file store that stands in for the registry where there is none: it
// survives a restart, is replaced whole, and a damaged file reads as empty.

#include "native_support.h"
#include "winsys/registry.h"

#include <gtest/gtest.h>

using namespace lumistrip;
using lumistrip::testing::read_file;
using lumistrip::testing::TempDir;
using lumistrip::testing::write_file;

namespace {

// These tests drive the registry functions against a store file in a temporary folder, and check
// both what the functions return and what lands on disk. The folder setting is state shared by the
// whole process, so the fixture sets it before each test and clears it afterwards. Some tests
// point it elsewhere midway, to imitate a restart or an unusable place. Others write the store
// file directly and then read through the functions, which works only if new file contents are
// noticed without setting the folder again.
constexpr char PATH[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

class RegistryStore : public ::testing::Test {
protected:
    TempDir dir{"lumistrip store"};
    // Must stay below dir: members are initialised in declaration order, and this one reads
    // dir.path().
    std::filesystem::path file = dir.path() / REGISTRY_STORE_FILE;
    void SetUp() override { set_registry_store_dir(dir.str()); }
    // Runs before the fixture's members are destroyed, so the store lets go of the folder while it
    // still exists.
    void TearDown() override { set_registry_store_dir({}); }
};

TEST_F(RegistryStore, ValuesSurviveARestart) {
    ASSERT_TRUE(registry_write_number(PATH, "AppsUseLightTheme", 0));
    // Tab, backslash and newline are the store's own field separator, escape sign and line end, so
    // this text survives only if it is escaped on writing and unescaped on reading.
    ASSERT_TRUE(registry_set_text(PATH, "Text", "a\tb\\c\nd"));
    // With no folder set, the value must be gone from memory too; otherwise the later reads would
    // not prove that it came back from disk.
    set_registry_store_dir({});
    EXPECT_EQ(registry_read_number(PATH, "AppsUseLightTheme"), std::nullopt);
    set_registry_store_dir(dir.str());  // the next run finds the same folder
    EXPECT_EQ(registry_read_number(PATH, "AppsUseLightTheme"), 0u);
    EXPECT_EQ(registry_read_text(PATH, "Text"), "a\tb\\c\nd");
}

TEST_F(RegistryStore, FileIsReplacedWholeWithNothingLeftBeside) {
    ASSERT_TRUE(registry_write_number(PATH, "A", 1));
    ASSERT_TRUE(registry_write_number(PATH, "B", 2));
    ASSERT_TRUE(registry_delete_value(PATH, "A"));
    // Three changes have been saved by now, so a temporary or backup file left by any of them
    // would show up as a second name.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{REGISTRY_STORE_FILE});
    const std::string text = read_file(file);
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("lumistrip registry 1\n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 4), "end\n");
}

TEST_F(RegistryStore, DamagedFileReadsAsEmpty) {
    // Tabs separate the fields; a backslash inside a field is doubled.
    const std::string good =
        "lumistrip registry 1\n"
        "key\tSoftware\n"
        "key\tSoftware\\\\K\n"
        "number\tSoftware\\\\K\tn\t5\n"
        "end\n";
    write_file(file, good);
    ASSERT_EQ(registry_read_number("Software\\K", "n"), 5u);  // the sound file reads

    // A valid beginning without an end line; the cases built on it add one bad line and then
    // "end", so that line alone is the damage. For example 4294967296 is 2^32, one more than 32
    // bits can hold.
    const std::string head = "lumistrip registry 1\nkey\tSoftware\nkey\tSoftware\\\\K\n";
    const struct {
        const char* name;
        std::string text;
    } damaged[] = {
        {"empty", ""},
        {"not ours", "{\"AppsUseLightTheme\": 1}\n"},
        {"cut before its end line", good.substr(0, good.size() - 4)},
        {"cut inside a line", good.substr(0, good.find("\t5") + 2)},
        {"other version", "lumistrip registry 2\nend\n"},
        {"lines after the end", good + "number\tSoftware\\\\K\tm\t1\n"},
        {"number too large", head + "number\tSoftware\\\\K\tn\t4294967296\nend\n"},
        {"number not decimal", head + "number\tSoftware\\\\K\tn\t0x5\nend\n"},
        {"value before its key", "lumistrip registry 1\nnumber\tSoftware\\\\K\tn\t5\nkey\tSoftware\\\\K\nend\n"},
        {"single backslash", "lumistrip registry 1\nkey\tSoftware\\K\nend\n"},
        {"unknown escape", head + "text\tSoftware\\\\K\tt\ta\\qb\nend\n"},
        {"unknown line", head + "flag\tSoftware\\\\K\tn\t5\nend\n"},
        {"too few fields", head + "number\tSoftware\\\\K\t5\nend\n"},
        {"malformed key path", "lumistrip registry 1\nkey\tSoftware\\\\\\\\K\nend\n"},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        write_file(file, d.text);
        EXPECT_EQ(registry_read_number("Software\\K", "n"), std::nullopt);
        // Only the case with lines after the end contains m, so this catches a reader that carries
        // on past "end".
        EXPECT_EQ(registry_read_number("Software\\K", "m"), std::nullopt);
        EXPECT_FALSE(registry_key_exists("Software\\K"));
        // A write starts a new, sound store.
        ASSERT_TRUE(registry_write_number("Software\\Other", "x", 9));
        EXPECT_EQ(registry_read_number("Software\\Other", "x"), 9u);
        // Still absent after the write: the damaged contents are dropped, not merged into the new
        // store.
        EXPECT_EQ(registry_read_number("Software\\K", "n"), std::nullopt);
    }
}

TEST_F(RegistryStore, FolderIsCreatedOnTheFirstWrite) {
    // Neither level exists yet, so the first write has to create both.
    const std::filesystem::path nested = dir.path() / "config home" / "Lumistrip";
    set_registry_store_dir(nested.string());
    EXPECT_EQ(registry_read_number(PATH, "A"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(nested));  // a read creates nothing
    ASSERT_TRUE(registry_write_number(PATH, "A", 3));
    EXPECT_TRUE(std::filesystem::exists(nested / REGISTRY_STORE_FILE));
}

TEST_F(RegistryStore, EveryOperationFailsQuietlyWithoutAUsableFolder) {
    write_file(dir.path() / "a file", "x");
    // The second folder lies below a regular file, so it can neither exist nor be created.
    for (const std::string& folder : {std::string(), (dir.path() / "a file" / "below").string()}) {
        SCOPED_TRACE(folder);
        set_registry_store_dir(folder);
        EXPECT_FALSE(registry_write_number(PATH, "A", 0));
        EXPECT_FALSE(registry_create_key(PATH));
        EXPECT_FALSE(registry_set_text("", "A", "x"));
        EXPECT_EQ(registry_read_number(PATH, "A"), std::nullopt);
        EXPECT_EQ(registry_read_text(PATH, "A"), std::nullopt);
        EXPECT_FALSE(registry_key_exists(PATH));
    }
}

TEST_F(RegistryStore, MalformedKeyPathsAreRefused) {
    // A leading, a trailing and a doubled separator: each leaves an empty part in the path.
    for (const char* path : {"\\Software", "Software\\", "Software\\\\K"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(registry_write_number(path, "A", 1));
        EXPECT_FALSE(registry_create_key(path));
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
