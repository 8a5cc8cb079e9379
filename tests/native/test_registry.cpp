// The four registry operations and what each does in every state of its key
// and value. The same tests run against the Windows registry (under wine)
// and against the file store that stands in for it elsewhere.

#include "native_support.h"
#include "winsys/registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

using namespace lumistrip;
using lumistrip::testing::RegistrySandbox;

namespace {

// What the key and its value "Value" hold.
enum class Kind { NoKey, EmptyKey, Number, Text };

// The constructor is not explicit, so a table row can write a state as {Kind::NoKey} or
// {Kind::Number, 7}. The number counts only for Kind::Number and the text only for Kind::Text;
// make() and expect() ignore them otherwise.
struct Held {
    Held(Kind k, std::uint32_t n = 0, std::string t = {}) : kind(k), number(n), text(std::move(t)) {}
    Kind kind;
    std::uint32_t number;
    std::string text;
};

enum class Op { ReadNumber, ReadText, WriteNumber, SetText, Delete };

// Rows are filled by position, so the order of the fields matters. Only the field that fits the
// operation is compared: the answers for the two reads, the success flag for writes and deletes.
// The true in the read rows is a filler.
struct Row {
    const char* name;
    Held before;
    Op op;
    bool succeeds;                        // the writes' result
    std::optional<std::uint32_t> number;  // ReadNumber's answer
    std::optional<std::string> text;      // ReadText's answer
    Held after;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Row.
// Without it a failing test would print the row as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

constexpr char NAME[] = "Value";
// Quotes, spaces and backslashes must all come back unchanged. It stands above the table because
// the rows copy it during initialization, which runs from top to bottom.
const std::string NEW_TEXT = "\"C:\\Program Files\\Lumistrip\\lumistrip.exe\" \"C:\\x y\\z.exe\"";

const Row ROWS[] = {
    {"read_number_of_missing_key", {Kind::NoKey}, Op::ReadNumber, true, std::nullopt, std::nullopt, {Kind::NoKey}},
    {"read_number_of_missing_value", {Kind::EmptyKey}, Op::ReadNumber, true, std::nullopt, std::nullopt,
     {Kind::EmptyKey}},
    {"read_number", {Kind::Number, 7}, Op::ReadNumber, true, 7u, std::nullopt, {Kind::Number, 7}},
    {"read_number_of_text", {Kind::Text, 0, "7"}, Op::ReadNumber, true, std::nullopt, std::nullopt,
     {Kind::Text, 0, "7"}},
    {"read_text_of_missing_key", {Kind::NoKey}, Op::ReadText, true, std::nullopt, std::nullopt, {Kind::NoKey}},
    {"read_text_of_number", {Kind::Number, 7}, Op::ReadText, true, std::nullopt, std::nullopt, {Kind::Number, 7}},
    {"read_text", {Kind::Text, 0, "seven"}, Op::ReadText, true, std::nullopt, "seven", {Kind::Text, 0, "seven"}},
    {"write_number_creates_missing_key", {Kind::NoKey}, Op::WriteNumber, true, std::nullopt, std::nullopt,
     {Kind::Number, 0xFFFFFFFFu}},
    {"write_number_into_empty_key", {Kind::EmptyKey}, Op::WriteNumber, true, std::nullopt, std::nullopt,
     {Kind::Number, 0xFFFFFFFFu}},
    {"write_number_over_number", {Kind::Number, 7}, Op::WriteNumber, true, std::nullopt, std::nullopt,
     {Kind::Number, 0xFFFFFFFFu}},
    {"write_number_over_text", {Kind::Text, 0, "7"}, Op::WriteNumber, true, std::nullopt, std::nullopt,
     {Kind::Number, 0xFFFFFFFFu}},
    {"set_text_never_creates_the_key", {Kind::NoKey}, Op::SetText, false, std::nullopt, std::nullopt, {Kind::NoKey}},
    {"set_text_in_empty_key", {Kind::EmptyKey}, Op::SetText, true, std::nullopt, std::nullopt,
     {Kind::Text, 0, NEW_TEXT}},
    {"set_text_over_number", {Kind::Number, 7}, Op::SetText, true, std::nullopt, std::nullopt,
     {Kind::Text, 0, NEW_TEXT}},
    {"set_text_over_text", {Kind::Text, 0, "old"}, Op::SetText, true, std::nullopt, std::nullopt,
     {Kind::Text, 0, NEW_TEXT}},
    {"delete_in_missing_key_fails", {Kind::NoKey}, Op::Delete, false, std::nullopt, std::nullopt, {Kind::NoKey}},
    {"delete_of_missing_value_is_done", {Kind::EmptyKey}, Op::Delete, true, std::nullopt, std::nullopt,
     {Kind::EmptyKey}},
    {"delete_number", {Kind::Number, 7}, Op::Delete, true, std::nullopt, std::nullopt, {Kind::EmptyKey}},
    {"delete_text", {Kind::Text, 0, "7"}, Op::Delete, true, std::nullopt, std::nullopt, {Kind::EmptyKey}},
};

class RegistryOperation : public ::testing::TestWithParam<Row> {
protected:
    // Must be declared before the path, whose initializer calls it. GoogleTest builds a new
    // fixture for each row, so each row also gets its own sandbox object.
    RegistrySandbox sandbox;
    const std::string path = sandbox.key("Outer\\Inner");
    // A second value beside the one under test, which no operation may touch.
    const std::string neighbour = "Neighbour";

    // Brings the key into the given state through the registry functions themselves. It returns
    // void because the ASSERT macros can only be used in such functions.
    void make(const Held& held) {
        if (held.kind == Kind::NoKey) return;
        ASSERT_TRUE(registry_create_key(path));
        // Written in every state that has a key, so EmptyKey really means a key without "Value",
        // not one without any values.
        ASSERT_TRUE(registry_write_number(path, neighbour, 42));
        if (held.kind == Kind::Number) {
            ASSERT_TRUE(registry_write_number(path, NAME, held.number));
        }
        if (held.kind == Kind::Text) {
            ASSERT_TRUE(registry_set_text(path, NAME, held.text));
        }
    }

    // Asks both readers whatever the state, so the type of the value is checked too: after text
    // has replaced the number 7, the number reader must answer nullopt.
    void expect(const Held& held, bool neighbour_kept) {
        EXPECT_EQ(registry_key_exists(path), held.kind != Kind::NoKey);
        // The explicit optional gives both branches of the conditional a common type; a plain
        // number beside nullopt would not compile.
        EXPECT_EQ(registry_read_number(path, NAME),
                  held.kind == Kind::Number ? std::optional<std::uint32_t>(held.number) : std::nullopt);
        EXPECT_EQ(registry_read_text(path, NAME),
                  held.kind == Kind::Text ? std::optional<std::string>(held.text) : std::nullopt);
        if (neighbour_kept) {
            EXPECT_EQ(registry_read_number(path, neighbour), 42u);
        }
    }
};

TEST_P(RegistryOperation, FromEachState) {
    const Row& row = GetParam();
    make(row.before);
    switch (row.op) {
    case Op::ReadNumber: EXPECT_EQ(registry_read_number(path, NAME), row.number); break;
    case Op::ReadText: EXPECT_EQ(registry_read_text(path, NAME), row.text); break;
    // The table's after states repeat this number, so the two must change together.
    case Op::WriteNumber: EXPECT_EQ(registry_write_number(path, NAME, 0xFFFFFFFFu), row.succeeds); break;
    case Op::SetText: EXPECT_EQ(registry_set_text(path, NAME, NEW_TEXT), row.succeeds); break;
    case Op::Delete: EXPECT_EQ(registry_delete_value(path, NAME), row.succeeds); break;
    }
    // Runs after reads as well, so a read that alters the key fails. The neighbour depends on the
    // state before: write_number_creates_missing_key goes from NoKey to Number, and the new key
    // never had a neighbour.
    expect(row.after, row.before.kind != Kind::NoKey);
}

// Row names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RegistryOperation, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(Registry, WriteNumberCreatesEveryMissingParentKey) {
    RegistrySandbox sandbox;
    // Building a path in the sandbox must not create the key, or the checks below would prove
    // nothing.
    EXPECT_FALSE(registry_key_exists(sandbox.key("A")));
    ASSERT_TRUE(registry_write_number(sandbox.key("A\\B\\C"), "n", 1));
    EXPECT_TRUE(registry_key_exists(sandbox.key("A")));
    EXPECT_TRUE(registry_key_exists(sandbox.key("A\\B")));
    EXPECT_TRUE(registry_key_exists(sandbox.key("A\\B\\C")));
    EXPECT_EQ(registry_read_number(sandbox.key("A\\B\\C"), "n"), 1u);
    // The value sits in the deepest key only.
    EXPECT_EQ(registry_read_number(sandbox.key("A\\B"), "n"), std::nullopt);
}

TEST(Registry, NumbersKeepAllThirtyTwoBits) {
    RegistrySandbox sandbox;
    const std::string path = sandbox.key("Numbers");
    // Zero must read as a stored number, not as a missing one. 0x7FFFFFFF and 0x80000000 lie on
    // either side of the sign bit: read as signed, the second would turn from 2147483648 into
    // -2147483648.
    for (const std::uint32_t n : {0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        ASSERT_TRUE(registry_write_number(path, "n", n));
        EXPECT_EQ(registry_read_number(path, "n"), n);
    }
}

TEST(Registry, TextAndNamesBeyondAscii) {
    RegistrySandbox sandbox;
    const std::string path = sandbox.key(u8"Schlüssel ключ");
    // Needed first, because setting text fails when the key is missing.
    ASSERT_TRUE(registry_create_key(path));
    const std::string texts[] = {
        u8"C:\\Users\\Zoë Ångström\\Программы\\lumistrip.exe",
        u8"日本語のパス\\🐱 cat.exe",  // the cat is a surrogate pair in UTF-16
        "",
        "tab\there, new\nline, back\\slash",
    };
    for (const std::string& text : texts) {
        // Each pass overwrites the same value, so a longer text must leave nothing behind when a
        // shorter one follows.
        ASSERT_TRUE(registry_set_text(path, u8"Wert ü", text));
        EXPECT_EQ(registry_read_text(path, u8"Wert ü"), text);
    }
    // Only the name with the umlaut was written; a lossy conversion that turns ü into u would find
    // a value here.
    EXPECT_EQ(registry_read_text(path, "Wert u"), std::nullopt);
}

TEST(Registry, DeleteKeyRemovesItsValuesAndSubkeysOnly) {
    RegistrySandbox sandbox;
    // Creates "Gone" on the way, so the next line adds a value to a key that already has a subkey.
    ASSERT_TRUE(registry_write_number(sandbox.key("Gone\\Deeper"), "n", 1));
    ASSERT_TRUE(registry_write_number(sandbox.key("Gone"), "n", 2));
    ASSERT_TRUE(registry_write_number(sandbox.key("Gone2"), "n", 3));  // shares a prefix, not a parent
    ASSERT_TRUE(registry_delete_key(sandbox.key("Gone")));
    EXPECT_FALSE(registry_key_exists(sandbox.key("Gone")));
    EXPECT_FALSE(registry_key_exists(sandbox.key("Gone\\Deeper")));
    EXPECT_EQ(registry_read_number(sandbox.key("Gone2"), "n"), 3u);
    // Unlike deleting a value, which fails when its key is missing, deleting a missing key reports
    // success.
    EXPECT_TRUE(registry_delete_key(sandbox.key("Gone")));  // already gone: no error
}

}  // namespace
