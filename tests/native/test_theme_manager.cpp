// ThemeManager against the registry (under wine) or the file store: its
// state table, with the user's values, the saved values and the broadcasts
// checked after every step.

#include "native_support.h"
#include "winsys/registry.h"
#include "winsys/theme_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

using namespace lumistrip;

namespace {

using Reading = std::optional<std::uint32_t>;  // nothing: the value does not exist
constexpr Reading NONE = std::nullopt;

// Used both as a starting state and as an expected one. A missing value is not the same as 0:
// expecting {1, NONE} after a step also proves that the step did not create the second value.
struct Theme {
    Reading apps;
    Reading system;
};

enum class Action {
    Apply,
    Restore,
    UserSets,     // the user (or Windows) changes the values meanwhile: `theme`
    Restart,      // the process ends without Exit; a new one starts
    RestoreKept,  // a start that does not force dark
};

using Kept = std::optional<std::pair<std::uint32_t, std::uint32_t>>;  // nothing: no copy kept
// Compared with what read_kept() returns, so it holds only when both kept values are gone.
constexpr Kept NO_COPY = std::nullopt;
Kept kept(std::uint32_t apps, std::uint32_t system) { return std::make_pair(apps, system); }

// One action and the whole state expected after it. For UserSets the theme is also the input: the
// step writes it, then checks that it still stands.
struct Step {
    Action action;
    Theme theme;  // the registry after the step
    bool managed;
    // Compared as a whole map with the manager's original_settings. It stays filled after a
    // restore and is empty again only after Restart, which brings a new object.
    std::map<std::string, std::uint32_t> saved;
    int broadcasts;  // sent by this step
    Kept kept;       // the copy that outlives the process, after the step
};

struct Row {
    const char* name;
    // With a Theme of two NONEs the key would exist but be empty; with nothing here the test never
    // creates the key at all.
    std::optional<Theme> start;  // nothing: the theme key does not exist
    std::vector<Step> steps;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failure would print the row as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

using Saved = std::map<std::string, std::uint32_t>;
Saved saved(std::uint32_t apps, std::uint32_t system) {
    return {{APPS_THEME_VALUE, apps}, {SYSTEM_THEME_VALUE, system}};
}

// In these values 1 is light and 0 is dark. In second_apply_keeps_the_first_save the user's {1, 0}
// of step 2 is overwritten by the second apply and never saved, so the final restore gives {1, 1}.
// A second save happens only after a restore, as in
// box_off_and_on_saves_the_values_of_that_moment, where {0, 1} replaces the saved {1, 0}.
const std::vector<Row> ROWS = {
    {"light_windows_forced_then_exit",
     Theme{1, 1},
     {{Action::Apply, {0, 0}, true, saved(1, 1), 1, kept(1, 1)},
      {Action::Restore, {1, 1}, false, saved(1, 1), 1, NO_COPY}}},
    {"already_dark_windows",
     Theme{0, 0},
     {{Action::Apply, {0, 0}, true, saved(0, 0), 1, kept(0, 0)},
      {Action::Restore, {0, 0}, false, saved(0, 0), 1, NO_COPY}}},
    {"mixed_values_come_back_each_to_its_own",
     Theme{1, 0},
     {{Action::Apply, {0, 0}, true, saved(1, 0), 1, kept(1, 0)},
      {Action::Restore, {1, 0}, false, saved(1, 0), 1, NO_COPY}}},
    {"second_apply_keeps_the_first_save",
     Theme{1, 1},
     {{Action::Apply, {0, 0}, true, saved(1, 1), 1, kept(1, 1)},
      {Action::UserSets, {1, 0}, true, saved(1, 1), 0, kept(1, 1)},
      {Action::Apply, {0, 0}, true, saved(1, 1), 1, kept(1, 1)},
      {Action::Restore, {1, 1}, false, saved(1, 1), 1, NO_COPY}}},
    {"restore_while_unmanaged_does_nothing",
     Theme{1, NONE},
     {{Action::Restore, {1, NONE}, false, {}, 0, NO_COPY}}},
    {"restore_after_restore_does_nothing",
     Theme{1, 1},
     {{Action::Apply, {0, 0}, true, saved(1, 1), 1, kept(1, 1)},
      {Action::Restore, {1, 1}, false, saved(1, 1), 1, NO_COPY},
      {Action::UserSets, {0, 1}, false, saved(1, 1), 0, NO_COPY},
      {Action::Restore, {0, 1}, false, saved(1, 1), 0, NO_COPY}}},
    {"box_off_and_on_saves_the_values_of_that_moment",
     Theme{1, 0},
     {{Action::Apply, {0, 0}, true, saved(1, 0), 1, kept(1, 0)},
      {Action::Restore, {1, 0}, false, saved(1, 0), 1, NO_COPY},
      {Action::UserSets, {0, 1}, false, saved(1, 0), 0, NO_COPY},
      {Action::Apply, {0, 0}, true, saved(0, 1), 1, kept(0, 1)},
      {Action::Restore, {0, 1}, false, saved(0, 1), 1, NO_COPY}}},
    {"user_goes_light_while_forced_is_not_noticed",
     Theme{0, 1},
     {{Action::Apply, {0, 0}, true, saved(0, 1), 1, kept(0, 1)},
      {Action::UserSets, {1, 1}, true, saved(0, 1), 0, kept(0, 1)},
      {Action::Restore, {0, 1}, false, saved(0, 1), 1, NO_COPY}}},
    {"missing_key_saves_light_and_exit_creates_the_values",
     std::nullopt,
     {{Action::Apply, {0, 0}, true, saved(1, 1), 1, kept(1, 1)},
      {Action::Restore, {1, 1}, false, saved(1, 1), 1, NO_COPY}}},
    {"one_missing_value_is_saved_as_light",
     Theme{NONE, 0},
     {{Action::Apply, {0, 0}, true, saved(1, 0), 1, kept(1, 0)},
      {Action::Restore, {1, 0}, false, saved(1, 0), 1, NO_COPY}}},
    // The run ends without Exit (sign-out, crash, kill): the next start takes
    // the kept copy for the user's values, not the zeros it finds.
    {"killed_while_forced_the_next_start_takes_the_kept_values",
     Theme{1, 1},
     {{Action::Apply, {0, 0}, true, saved(1, 1), 1, kept(1, 1)},
      {Action::Restart, {0, 0}, false, {}, 0, kept(1, 1)},
      {Action::Apply, {0, 0}, true, saved(1, 1), 1, kept(1, 1)},
      {Action::Restore, {1, 1}, false, saved(1, 1), 1, NO_COPY}}},
    {"killed_twice_still_the_first_values",
     Theme{1, 0},
     {{Action::Apply, {0, 0}, true, saved(1, 0), 1, kept(1, 0)},
      {Action::Restart, {0, 0}, false, {}, 0, kept(1, 0)},
      {Action::Apply, {0, 0}, true, saved(1, 0), 1, kept(1, 0)},
      {Action::Restart, {0, 0}, false, {}, 0, kept(1, 0)},
      {Action::Apply, {0, 0}, true, saved(1, 0), 1, kept(1, 0)},
      {Action::Restore, {1, 0}, false, saved(1, 0), 1, NO_COPY}}},
    {"killed_then_started_without_forcing_gives_them_back",
     Theme{1, 1},
     {{Action::Apply, {0, 0}, true, saved(1, 1), 1, kept(1, 1)},
      {Action::Restart, {0, 0}, false, {}, 0, kept(1, 1)},
      {Action::RestoreKept, {1, 1}, false, saved(1, 1), 1, NO_COPY}}},
    {"start_without_forcing_and_nothing_kept_touches_nothing",
     Theme{0, 1},
     {{Action::RestoreKept, {0, 1}, false, {}, 0, NO_COPY}}},
};

// A half that is missing reads as 99, a number no expectation uses. A half-written copy such as
// (1, 99) therefore matches neither NO_COPY nor a real pair, and the failure message shows which
// half was lost.
Kept read_kept() {
    const auto apps = registry_read_number(KEPT_THEME_PATH, APPS_THEME_VALUE);
    const auto system = registry_read_number(KEPT_THEME_PATH, SYSTEM_THEME_VALUE);
    if (!apps && !system) return NO_COPY;
    return std::make_pair(apps.value_or(99), system.value_or(99));
}

// Sets a value, or removes it for NONE.
void put(const char* name, Reading value) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on to
    // its own checks.
    if (value) {
        ASSERT_TRUE(registry_write_number(REGISTRY_THEME_PATH, name, *value));
    } else {
        // The delete must also succeed when the value is not there: a row that starts with NONE
        // calls this on a key that was created just before and is still empty.
        ASSERT_TRUE(registry_delete_value(REGISTRY_THEME_PATH, name));
    }
}

// The theme key belongs to the test: under wine it is the throw-away
// prefix's, elsewhere it lives in a throw-away store.
class ThemeFixture {
protected:
#ifdef _WIN32
    // Runs before every test, so values left by a run that was cut short cannot leak into the next
    // one. The results are ignored because the keys may not exist.
    ThemeFixture() {
        registry_delete_key(REGISTRY_THEME_PATH);
        registry_delete_key(KEPT_THEME_PATH);
    }
    ~ThemeFixture() {
        registry_delete_key(REGISTRY_THEME_PATH);
        registry_delete_key(KEPT_THEME_PATH);
    }
#else
    // As a member it is ready before the constructor's body passes its path on, and it is
    // destroyed only after the destructor's body has set another path.
    lumistrip::testing::TempDir store{"lumistrip store"};
    ThemeFixture() { set_registry_store_dir(store.str()); }
    ~ThemeFixture() { set_registry_store_dir({}); }
#endif
};

// ThemeFixture is a plain class, not a GoogleTest fixture, so the table tests and the single tests
// below can share it beside their different test bases.
class ThemeStateTable : public ThemeFixture, public ::testing::TestWithParam<Row> {};

// Prepares the registry, then runs the row's steps on one manager. After each step it compares six
// things: both live values, the managed flag, the saved map, the broadcasts and the kept copy.
TEST_P(ThemeStateTable, Steps) {
    const Row& row = GetParam();
    if (row.start) {
        ASSERT_TRUE(registry_create_key(REGISTRY_THEME_PATH));
        put(APPS_THEME_VALUE, row.start->apps);
        put(SYSTEM_THEME_VALUE, row.start->system);
    }
    // Created after the starting values are in place, as in a real start, and held by pointer so
    // that Restart can replace it.
    auto manager = std::make_unique<ThemeManager>();
    for (size_t i = 0; i < row.steps.size(); ++i) {
        const Step& step = row.steps[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        // The count keeps growing over steps and tests, so only the difference across this step is
        // compared.
        const auto broadcasts_before = settings_change_broadcast_count();
        switch (step.action) {
        case Action::Apply: manager->apply_dark_mode(); break;
        case Action::Restore: manager->restore_original_theme(); break;
        case Action::UserSets:
            // Goes straight to the registry and not through the manager, which is why these steps
            // expect no broadcast and an unchanged save.
            put(APPS_THEME_VALUE, step.theme.apps);
            put(SYSTEM_THEME_VALUE, step.theme.system);
            break;
        // The new manager is built before the old one is destroyed, with no restore in between.
        // The rows expect {0, 0} and the kept copy to survive this, so neither the constructor nor
        // the destructor may touch the theme.
        case Action::Restart: manager = std::make_unique<ThemeManager>(); break;
        case Action::RestoreKept: manager->restore_kept_theme(); break;
        }
        // EXPECT and not ASSERT, so that one wrong value does not hide the other checks of the
        // step or the steps after it.
        EXPECT_EQ(registry_read_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE), step.theme.apps);
        EXPECT_EQ(registry_read_number(REGISTRY_THEME_PATH, SYSTEM_THEME_VALUE), step.theme.system);
        EXPECT_EQ(manager->is_managed, step.managed);
        EXPECT_EQ(manager->original_settings, step.saved);
        EXPECT_EQ(settings_change_broadcast_count() - broadcasts_before, static_cast<std::uint64_t>(step.broadcasts));
        EXPECT_EQ(read_kept(), step.kept);
    }
}

// The row names become part of the test names, so they have to be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ThemeStateTable, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

class ThemeManagerTest : public ThemeFixture, public ::testing::Test {};

// Looks at the global instance. The other tests here work on managers of their own, so this holds
// in whatever order they run.
TEST_F(ThemeManagerTest, ProcessInstanceStartsUnmanagedAndEmpty) {
    EXPECT_FALSE(theme_manager.is_managed);
    EXPECT_TRUE(theme_manager.original_settings.empty());
}

TEST_F(ThemeManagerTest, GetSettingIsLightOnEveryFailedRead) {
    ThemeManager m;
    EXPECT_EQ(m._get_setting(APPS_THEME_VALUE), 1u);  // no key
    ASSERT_TRUE(registry_create_key(REGISTRY_THEME_PATH));
    EXPECT_EQ(m._get_setting(APPS_THEME_VALUE), 1u);  // no value
    // The text "0" must not be parsed into dark: a value of the wrong type counts as a failed read
    // and gives 1.
    ASSERT_TRUE(registry_set_text(REGISTRY_THEME_PATH, APPS_THEME_VALUE, "0"));
    EXPECT_EQ(m._get_setting(APPS_THEME_VALUE), 1u);  // not a number
    // The write also has to replace the text stored just before, its type included, or the next
    // read would still give 1.
    m._set_setting(APPS_THEME_VALUE, 0);
    EXPECT_EQ(m._get_setting(APPS_THEME_VALUE), 0u);
    m._set_setting(APPS_THEME_VALUE, 2);  // any number is kept as it is
    EXPECT_EQ(m._get_setting(APPS_THEME_VALUE), 2u);
}

TEST_F(ThemeManagerTest, SaveReadsBothValuesAndReplacesTheOldSave) {
    ThemeManager m;
    // 7 is not in the registry, so finding 0 afterwards proves that the value was read again and
    // not kept from the older save.
    m.original_settings = {{APPS_THEME_VALUE, 7}, {"Other", 3}};
    ASSERT_TRUE(registry_write_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE, 0));
    m.save_original_theme();
    EXPECT_EQ(m.original_settings.at(APPS_THEME_VALUE), 0u);
    EXPECT_EQ(m.original_settings.at(SYSTEM_THEME_VALUE), 1u);
    EXPECT_FALSE(m.is_managed);  // saving alone forces nothing
    // The missing value is saved as 1, but only in memory: saving must not create it in the
    // registry.
    EXPECT_EQ(registry_read_number(REGISTRY_THEME_PATH, SYSTEM_THEME_VALUE), std::nullopt);
}

TEST_F(ThemeManagerTest, ManagedWithNothingSavedRestoresNothing) {
    ThemeManager m;
    m.is_managed = true;
    const auto before = settings_change_broadcast_count();
    m.restore_original_theme();
    // The flag stays set because the restore gives up before it changes anything. Otherwise it
    // would have no values to write back.
    EXPECT_TRUE(m.is_managed);
    EXPECT_EQ(settings_change_broadcast_count(), before);
    EXPECT_FALSE(registry_key_exists(REGISTRY_THEME_PATH));
}

// Half a copy (one value lost) says nothing reliable: it is neither taken
// nor written back, and it is gone so that a later apply keeps a whole one.
TEST_F(ThemeManagerTest, HalfAKeptCopyIsDropped) {
    // The live values are dark and the kept half is light, so a half wrongly written back would
    // show as 1 in the check below.
    ASSERT_TRUE(registry_write_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE, 0));
    ASSERT_TRUE(registry_write_number(REGISTRY_THEME_PATH, SYSTEM_THEME_VALUE, 0));
    ASSERT_TRUE(registry_write_number(KEPT_THEME_PATH, APPS_THEME_VALUE, 1));
    ThemeManager m;
    const auto before = settings_change_broadcast_count();
    m.restore_kept_theme();
    EXPECT_FALSE(m.is_managed);
    EXPECT_EQ(settings_change_broadcast_count(), before);
    EXPECT_EQ(registry_read_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE), 0u);
    EXPECT_FALSE(registry_key_exists(KEPT_THEME_PATH));

    // Now the other half is left over, with a 1 against a live 0. Mixing it in would save (0, 1);
    // the expected (0, 0) shows that apply took both values from the live theme.
    ASSERT_TRUE(registry_write_number(KEPT_THEME_PATH, SYSTEM_THEME_VALUE, 1));
    m.apply_dark_mode();
    EXPECT_EQ(m.original_settings, saved(0, 0));
    EXPECT_EQ(read_kept(), kept(0, 0));
}

#ifndef _WIN32
// Where nothing can be read or written, the state moves all the same and
// the broadcast still goes out.
TEST_F(ThemeManagerTest, FailedWritesStillChangeTheStateAndBroadcast) {
    lumistrip::testing::write_file(store.path() / "a file", "x");
    // The path leads through a regular file, so no directory can be made there and every read and
    // write in the store fails.
    set_registry_store_dir((store.path() / "a file" / "below").string());
    ThemeManager m;
    const auto before = settings_change_broadcast_count();
    m.apply_dark_mode();
    EXPECT_TRUE(m.is_managed);
    // Both reads failed, and a failed read counts as light, hence 1 and 1.
    EXPECT_EQ(m.original_settings, saved(1, 1));
    EXPECT_EQ(settings_change_broadcast_count(), before + 1);
    m.restore_original_theme();
    EXPECT_FALSE(m.is_managed);
    EXPECT_EQ(settings_change_broadcast_count(), before + 2);
}
#endif

}  // namespace
