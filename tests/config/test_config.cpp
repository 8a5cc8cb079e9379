// The configuration store: the file it reads, the bytes it writes, and what a
// failed write leaves behind.

#include "config/config.h"
#include "support/program_dirs.h"
#include "support/stdout_capture.h"

#include <QtTest>

#include <algorithm>

#include <csignal>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#ifdef _WIN32
#include <windows.h>

#include <thread>
#else
#include <sys/resource.h>
#endif

using namespace lumistrip;
using lumistrip::testing::ProgramDirs;
using lumistrip::testing::StdoutCapture;

namespace {

// What saving the untouched defaults must produce: two-space indents, CRLF line ends, no line
// break after the last brace. The empty file_path holds for a program folder without
// assets/cats.gif.
const char kDefaultFile[] =
    "{\r\n"
    "  \"file_path\": \"\",\r\n"
    "  \"opacity\": 0.8,\r\n"
    "  \"start_with_windows\": false,\r\n"
    "  \"overlay_enabled\": true,\r\n"
    "  \"display_mode\": \"Stretch\",\r\n"
    "  \"force_dark_mode\": true,\r\n"
    "  \"enable_glass_effect\": true,\r\n"
    "  \"bg_x_offset\": 50,\r\n"
    "  \"bg_y_offset\": 50,\r\n"
    "  \"viz_enabled\": false,\r\n"
    "  \"viz_color\": \"#00FF7F\",\r\n"
    "  \"viz_opacity\": 1.0,\r\n"
    "  \"viz_sensitivity\": 50,\r\n"
    "  \"viz_bars\": 64,\r\n"
    "  \"viz_position\": 50,\r\n"
    "  \"viz_width\": 100,\r\n"
    "  \"viz_height\": 100,\r\n"
    "  \"viz_theme\": \"Default\",\r\n"
    "  \"pet_enabled\": false,\r\n"
    "  \"pet_animal\": \"cat\",\r\n"
    "  \"pet_tint_enabled\": false,\r\n"
    "  \"pet_tint_color\": \"#9F5DFF\",\r\n"
    "  \"pet_tint_opacity\": 50\r\n"
    "}";

// Keys come in the object's own iteration order, so comparing two results checks the order as well
// as the names.
std::vector<std::string> keys_of(const JsonValue& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

}  // namespace

// Exercises the store at two levels: parse_json_text, write_json_text and config_from_text on text
// alone, and load_config and save_config through CONFIG_FILE. Qt Test runs the private slots; one
// ending in _data fills the table for the slot of the same name, which then runs once per row.
// Tests that touch files make a ProgramDirs first, before CONFIG_FILE or the defaults are used.
class TestConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void default_file_is_byte_exact() {
        ProgramDirs dirs;
        // With no file present the load yields the defaults, so this writes them out unchanged.
        save_config(load_config());
        const QByteArray bytes = ProgramDirs::read(CONFIG_FILE);
        // The size is compared first, so a lost CR or an added line break shows as a plain number
        // before the long texts are compared.
        QCOMPARE(bytes.size(), 587);
        QCOMPARE(bytes, QByteArray(kDefaultFile));
    }

    void no_file_gives_defaults_and_creates_nothing() {
        ProgramDirs dirs;
        const Config cfg = load_config();
        QCOMPARE(cfg.snapshot(), DEFAULT_CONFIG);
        // Loading must not write; the file appears with the first save_config.
        QVERIFY(!QFile::exists(CONFIG_FILE));
    }

    // The default keys a file did not set are named, so a caller can fill
    // them from elsewhere; text that is no object sets none.
    void defaulted_keys_are_the_ones_the_file_left_out() {
        std::vector<std::string> defaulted;
        config_from_text(R"({"opacity": 0.3, "not_a_default": 1})", &defaulted);
        const auto has = [&](const char* key) {
            return std::find(defaulted.begin(), defaulted.end(), key) != defaulted.end();
        };
        QVERIFY(!has("opacity"));
        QVERIFY(!has("not_a_default"));
        QVERIFY(has("force_dark_mode"));
        // One default key is set, opacity; the unknown key does not lower the count.
        QCOMPARE(defaulted.size(), DEFAULT_CONFIG.size() - 1);
        // Emptied by hand, so the second count does not depend on whether config_from_text clears
        // the list or appends to it.
        defaulted.clear();
        config_from_text("[1, 2]", &defaulted);
        QCOMPARE(defaulted.size(), DEFAULT_CONFIG.size());
    }

    void default_picture_follows_cats_gif_at_start() {
        {
            // The inner block ends this ProgramDirs before the second is made, so the two do not
            // overlap.
            ProgramDirs dirs(/*with_cats=*/true);
            // The default holds the path in the platform's own form, with backslashes on Windows.
            const QString expected = QDir::toNativeSeparators(dirs.program_dir() + "/assets/cats.gif");
            QCOMPARE(QString::fromStdString(DEFAULT_CONFIG["file_path"].get<std::string>()), expected);
        }
        ProgramDirs dirs(false);
        // Without the picture the default goes back to empty, so the earlier path must not linger
        // in DEFAULT_CONFIG.
        QCOMPARE(DEFAULT_CONFIG["file_path"].get<std::string>(), std::string());
    }

    void load_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("changes");  // members expected on top of the defaults, in order

        QTest::newRow("partial") << QByteArray(R"({"opacity": 0.5, "display_mode": "Fit"})")
                                 << QByteArray(R"({"opacity": 0.5, "display_mode": "Fit"})");
        // The file's order does not matter for default keys: file_path still comes first in the
        // result.
        QTest::newRow("reordered") << QByteArray(R"({"pet_tint_opacity": 10, "file_path": "x"})")
                                   << QByteArray(R"({"file_path": "x", "pet_tint_opacity": 10})");
        QTest::newRow("extra keys kept after the table, in file order")
            << QByteArray(R"({"zeta": 1, "opacity": 0.3, "alpha": [1, {"b": null}, []], "mid": {}})")
            << QByteArray(R"({"opacity": 0.3, "zeta": 1, "alpha": [1, {"b": null}, []], "mid": {}})");
        QTest::newRow("duplicate key takes its last value")
            << QByteArray(R"({"opacity": 0.1, "viz_bars": 3, "opacity": 0.7})")
            << QByteArray(R"({"opacity": 0.7, "viz_bars": 3})");
        QTest::newRow("whitespace around the object") << QByteArray(" \r\n\t{\"opacity\":0.5}\n ")
                                                      << QByteArray(R"({"opacity": 0.5})");
        // A fraction or an exponent makes a number real, so 1e2 is written back as 100.0, while
        // the whole 0 given for opacity stays 0.
        QTest::newRow("reals stay reals, whole numbers stay whole")
            << QByteArray(R"({"viz_opacity": 1.0, "viz_bars": 1e2, "bg_x_offset": 5, "opacity": 0})")
            << QByteArray(R"({"viz_opacity": 1.0, "viz_bars": 100.0, "bg_x_offset": 5, "opacity": 0})");
        // Loading does not check kinds against the defaults; json_to_int and json_to_bool deal
        // with odd values when they are read.
        QTest::newRow("wrong kinds are kept as they are")
            << QByteArray(R"({"opacity": "high", "viz_bars": -5, "display_mode": null, "file_path": [1]})")
            << QByteArray(R"({"opacity": "high", "viz_bars": -5, "display_mode": null, "file_path": [1]})");

        // The rows from here on are refused as a whole. Even where a complete member comes before
        // the fault, as in "cut off", opacity stays at its default and is not taken as 0.5.
        const QByteArray none = "{}";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{\"opacity\": 0.5}") << none;
        QTest::newRow("array") << QByteArray("[1, 2]") << none;
        QTest::newRow("number") << QByteArray("42") << none;
        QTest::newRow("text") << QByteArray("\"opacity\"") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("empty") << QByteArray("") << none;
        QTest::newRow("cut off") << QByteArray("{\"opacity\": 0.5, \"viz_") << none;
        QTest::newRow("trailing comma") << QByteArray(R"({"opacity": 0.5,})") << none;
        QTest::newRow("text after the object") << QByteArray(R"({"opacity": 0.5} x)") << none;
        QTest::newRow("two objects") << QByteArray(R"({"opacity": 0.5} {})") << none;
        QTest::newRow("not UTF-8") << QByteArray("{\"file_path\": \"\xff\"}") << none;
        QTest::newRow("single quotes") << QByteArray("{'opacity': 0.5}") << none;
        QTest::newRow("raw line break in a text") << QByteArray("{\"file_path\": \"a\nb\"}") << none;
        // 100000 levels of arrays: a reader that recursed once per level without a limit could run
        // out of stack here.
        QTest::newRow("deep nesting") << (QByteArray(100000, '[') + QByteArray(100000, ']')) << none;
    }

    void load() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, changes);
        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, file);

        // The expected result is built by hand: assigning to a default key keeps its place, and a
        // new key goes to the end, so "zeta" lands after pet_tint_opacity.
        JsonValue expected = DEFAULT_CONFIG;
        const JsonValue overrides = parse_json_text(changes.toStdString()).value_or(JsonValue::object());
        for (const auto& [key, value] : overrides.items()) expected[key] = value;

        const Config cfg = load_config();
        // Compared as written text, which tells 100 from 100.0 and gives a readable difference
        // when a row fails.
        QCOMPARE(QString::fromStdString(write_json_text(cfg.snapshot())),
                 QString::fromStdString(write_json_text(expected)));
        QCOMPARE(keys_of(cfg.snapshot()), keys_of(expected));

        // An unreadable file stays as it was until the next save replaces it.
        QCOMPARE(ProgramDirs::read(CONFIG_FILE), file);
        // The save writes the merged result: all defaults plus the file's extra keys. For a
        // refused file this replaces the unreadable bytes with plain defaults.
        save_config(cfg);
        QCOMPARE(ProgramDirs::read(CONFIG_FILE), QByteArray::fromStdString(write_json_text(expected)));
    }

    // Objects of any size keep the file's order, and a key given again keeps
    // its first place and takes its last value, whether the object is read
    // with a plain search or, once large, with its table of key hashes.
    void large_objects_keep_order_and_the_duplicate_rule_data() {
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("repeat_every");  // every n-th member repeats an earlier key; 0 for none
        QTest::addColumn<bool>("nested");
        // The first three rows sit just below, at and just above 16 members, so both ways of
        // searching and the change between them are covered.
        QTest::newRow("15, just below the table") << 15 << 4 << false;
        QTest::newRow("16, the table is made") << 16 << 5 << false;
        QTest::newRow("17") << 17 << 3 << false;
        QTest::newRow("100, no repeats") << 100 << 0 << false;
        QTest::newRow("5000, many repeats") << 5000 << 2 << false;
        QTest::newRow("70000, some repeats") << 70000 << 7 << false;
        // Here the large object is built while two outer containers are still open.
        QTest::newRow("3000, inside an array inside an object") << 3000 << 3 << true;
    }

    void large_objects_keep_order_and_the_duplicate_rule() {
        QFETCH(int, members);
        QFETCH(int, repeat_every);
        QFETCH(bool, nested);
        // The text, and what it must read as, built the plain way.
        std::string text = "{";
        std::vector<std::string> order;
        std::map<std::string, int> last;
        // Works out which key member i carries. With 15 members and repeat_every 4, members 3, 7
        // and 11 all draw id 1, which leaves 12 different keys. The product stays within int: in
        // the largest row it peaks at 69999 * 7919 = 554322081.
        for (int i = 0; i < members; ++i) {
            // Repeats go back to the first key, to keys of the search phase
            // and to ones of the table phase.
            const int id = (repeat_every && i % repeat_every == repeat_every - 1) ? (i * 7919) % (i / 2 + 1) : i;
            // The padding is 0, 9 or 18 letters and depends on the id alone, so key lengths vary
            // but a repeated id spells the same key.
            const std::string key = "key " + std::to_string(id) + std::string(static_cast<std::size_t>(id % 3) * 9, 'x');
            if (i) text += ", ";
            text += "\"" + key + "\": " + std::to_string(i);
            // Whether a key is new is decided by looking it up, not by its id. In the 17-member
            // row, i = 8 draws id 2, yet i = 2 had drawn id 0, so "key 2" first appears at member
            // 8.
            if (!last.count(key)) order.push_back(key);
            last[key] = i;
        }
        text += "}";
        // Members follow the large object both in the list and outside it, so the reader must also
        // carry on correctly once it is closed.
        if (nested) text = R"({"before": 1, "list": [true, )" + text + R"(, null], "after": 2})";

        const auto parsed = parse_json_text(text);
        QVERIFY(parsed);
        // The large object is the second element of the list, after true.
        const JsonValue& object = nested ? (*parsed)["list"][1] : *parsed;
        QCOMPARE(keys_of(object), order);
        // Member by member in order: a lookup by key would search them all.
        for (const auto& item : object.items()) QCOMPARE(item.value().get<int>(), last[item.key()]);
        if (nested) QCOMPARE(keys_of(*parsed), (std::vector<std::string>{"before", "list", "after"}));
        // Written back unchanged.
        QCOMPARE(parse_json_text(write_json_text(*parsed)), parsed);
    }

    // The merge over the defaults: default keys stay where the table puts
    // them, whatever their place in the file; the rest follow in file order.
    void large_file_merges_over_the_defaults() {
        ProgramDirs dirs;
        std::string text = "{";
        std::vector<std::string> extras;
        for (int i = 0; i < 20000; ++i) {
            const std::string key = "extra " + std::to_string(i);
            text += "\"" + key + "\": " + std::to_string(i) + ", ";
            extras.push_back(key);
            // Default keys turn up in the middle of the extras, and must still come out in the
            // table's place and not after "extra 10000".
            if (i == 10000) text += R"("viz_bars": 12, "opacity": 0.25, )";
        }
        // Second values for viz_bars and "extra 3": the checks below expect 13 and "again", with
        // "extra 3" still in fourth place among the extras.
        text += R"("file_path": "last", "extra 3": "again", "viz_bars": 13})";

        const Config cfg = config_from_text(text);
        std::vector<std::string> expected = keys_of(DEFAULT_CONFIG);
        expected.insert(expected.end(), extras.begin(), extras.end());
        QCOMPARE(keys_of(cfg.snapshot()), expected);
        QCOMPARE(cfg.get("viz_bars"), JsonValue(13));
        QCOMPARE(cfg.get("opacity"), JsonValue(0.25));
        QCOMPARE(cfg.get("file_path"), JsonValue("last"));
        QCOMPARE(cfg.get("extra 3"), JsonValue("again"));
        QCOMPARE(cfg.get("extra 19999"), JsonValue(19999));
        // load_config reads a file the same way.
        ProgramDirs::write(CONFIG_FILE, QByteArray::fromStdString(text));
        QCOMPARE(load_config().snapshot(), cfg.snapshot());
    }

    void non_finite_numbers_round_trip() {
        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, R"({"opacity": NaN, "viz_opacity": -Infinity, "bg_x_offset": Infinity})");
        const Config cfg = load_config();
        // NaN is not equal to itself, so it needs isnan where the other values could be compared.
        QVERIFY(std::isnan(cfg.get("opacity").get<double>()));
        save_config(cfg);
        const QByteArray saved = ProgramDirs::read(CONFIG_FILE);
        // These three spellings are not standard JSON; the reader and the writer both have to know
        // them for the values to survive a save.
        QVERIFY(saved.contains("\"opacity\": NaN,\r\n"));
        QVERIFY(saved.contains("\"viz_opacity\": -Infinity,\r\n"));
        QVERIFY(saved.contains("\"bg_x_offset\": Infinity,\r\n"));
    }

    void non_ascii_path_is_escaped_and_reads_back() {
        ProgramDirs dirs;
        const std::string path = "C:\\Bilder\\K\xC3\xA4tzchen \xF0\x9F\x90\xB1.gif";  // ä and a cat face
        Config cfg = load_config();
        cfg.set("file_path", path);
        save_config(cfg);
        const QByteArray saved = ProgramDirs::read(CONFIG_FILE);
        // A character past U+FFFF is written as a surrogate pair. For U+1F431, less 0x10000,
        // 0xF431 remains; its upper bits 0x3D give d83d and its lower ten bits 0x31 give dc31.
        QVERIFY2(saved.contains(R"("file_path": "C:\\Bilder\\K\u00e4tzchen \ud83d\udc31.gif",)"), saved.constData());
        // Any byte of 0x80 or more would mean that a character slipped through unescaped.
        for (char c : saved) QVERIFY(static_cast<unsigned char>(c) < 0x80);
        QCOMPARE(load_config().get("file_path").get<std::string>(), path);
    }

    void slider_values_are_written_as_reals() {
        ProgramDirs dirs;
        Config cfg = load_config();
        // Dividing by 100.0 keeps the value a double, so even a slider at 0 is written as 0.0 and
        // not as 0.
        cfg.set("opacity", 57 / 100.0);
        cfg.set("viz_opacity", 0 / 100.0);
        save_config(cfg);
        const QByteArray saved = ProgramDirs::read(CONFIG_FILE);
        QVERIFY(saved.contains("\"opacity\": 0.57,\r\n"));
        QVERIFY(saved.contains("\"viz_opacity\": 0.0,\r\n"));
    }

    void format_real_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.8") << 0.8 << "0.8";
        QTest::newRow("1.0") << 1.0 << "1.0";
        QTest::newRow("0.0") << 0.0 << "0.0";
        QTest::newRow("-0.0") << -0.0 << "-0.0";
        QTest::newRow("0.29") << 0.29 << "0.29";
        // The sum is not the double nearest to 0.3, so it needs 17 digits to read back as the same
        // value.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("0.0001") << 0.0001 << "0.0001";
        // The exponent form starts below 0.0001 and has at least two exponent digits.
        QTest::newRow("1e-05") << 1e-05 << "1e-05";
        QTest::newRow("2.5e-07") << 2.5e-07 << "2.5e-07";
        QTest::newRow("1e15") << 1e15 << "1000000000000000.0";
        // At the upper end the change comes between 1e15, still written out in full, and 1e16.
        QTest::newRow("1e16") << 1e16 << "1e+16";
        QTest::newRow("-1.5e300") << -1.5e300 << "-1.5e+300";
        QTest::newRow("1e308") << 1e308 << "1e+308";
        QTest::newRow("denormal") << 5e-324 << "5e-324";
        QTest::newRow("123.456") << 123.456 << "123.456";
        // Past 2^53 neighbouring doubles are 2 apart; all 16 digits must still come out, followed
        // by .0.
        QTest::newRow("2^53 + 2") << 9007199254740994.0 << "9007199254740994.0";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::newRow("Infinity") << std::numeric_limits<double>::infinity() << "Infinity";
        QTest::newRow("-Infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
    }

    void format_real() {
        QFETCH(double, value);
        QFETCH(QString, text);
        // Qualified because the slot has the same name and would hide the function.
        QCOMPARE(QString::fromStdString(lumistrip::format_real(value)), text);
        if (std::isfinite(value)) {
            const auto back = parse_json_text(lumistrip::format_real(value));
            // The text has to read back as a real, which is why 1.0 may not shrink to 1.
            QVERIFY(back && back->is_number_float());
            QCOMPARE(back->get<double>(), value);
        }
    }

    void writer_escapes_and_layout() {
        JsonValue v = JsonValue::object();
        // The length is given explicitly and counts ten characters. The slash is written as it is,
        // while 0x7f is escaped like the control characters.
        v["s"] = std::string("\"\\/\n\r\t\b\f\x01\x7f", 10);
        // A filled array or object puts its members on separate lines, two spaces deeper per
        // level; an empty one stays on one line as [] or {}.
        v["a"] = JsonValue::array({1, JsonValue::object({{"k", false}}), JsonValue::array()});
        v["o"] = JsonValue::object();
        // 2^64 - 1 fits an unsigned 64-bit number but no signed one, and a double could not hold
        // it exactly.
        v["big"] = 18446744073709551615ULL;
        v["neg"] = -3;
        const std::string expected =
            "{\r\n"
            "  \"s\": \"\\\"\\\\/\\n\\r\\t\\b\\f\\u0001\\u007f\",\r\n"
            "  \"a\": [\r\n"
            "    1,\r\n"
            "    {\r\n"
            "      \"k\": false\r\n"
            "    },\r\n"
            "    []\r\n"
            "  ],\r\n"
            "  \"o\": {},\r\n"
            "  \"big\": 18446744073709551615,\r\n"
            "  \"neg\": -3\r\n"
            "}";
        QCOMPARE(QString::fromStdString(write_json_text(v)), QString::fromStdString(expected));
        QCOMPARE(*parse_json_text(expected), v);
    }

    void reader_edge_numbers() {
        QCOMPARE(parse_json_text("-0")->get<int64_t>(), 0);
        // Whole numbers too large for 64 bits are not refused; they become reals and lose
        // precision.
        QVERIFY(parse_json_text("99999999999999999999999")->is_number_float());
        // Out of range is no error either: too large reads as infinity, too small as zero.
        QCOMPARE(parse_json_text("1e400")->get<double>(), std::numeric_limits<double>::infinity());
        QCOMPARE(parse_json_text("-1e-400")->get<double>(), 0.0);
        // Refused spellings: a leading zero, a point with no digit after it, a plus sign, and NaN
        // in lower case.
        QVERIFY(!parse_json_text("01"));
        QVERIFY(!parse_json_text("1."));
        QVERIFY(!parse_json_text("+1"));
        QVERIFY(!parse_json_text("nan"));
        // Half a surrogate pair is kept, not refused: D83D becomes the three bytes ED A0 BD, and
        // the writer turns them back into the same escape.
        QCOMPARE(parse_json_text(R"("\ud83d")")->get<std::string>(), std::string("\xED\xA0\xBD"));
        QCOMPARE(write_json_text(*parse_json_text(R"("\ud83d")")), std::string(R"("\ud83d")"));
    }

#ifndef _WIN32
    // A full disk is made with a file size limit, which Windows does not have.
    void failed_write_keeps_the_old_file_and_says_so() {
        ProgramDirs dirs;
        Config cfg = load_config();
        save_config(cfg);
        const QByteArray before = ProgramDirs::read(CONFIG_FILE);

        // A disk that is full after a few bytes: every write past them fails.
        cfg.set("opacity", 0.42);
        // Going past the limit raises SIGXFSZ, which ends the process by default; once it is
        // ignored, the write just returns an error.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit{};
        getrlimit(RLIMIT_FSIZE, &old_limit);
        rlimit tiny = old_limit;
        // The soft limit alone is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        tiny.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &tiny);
        std::string said;
        {
            StdoutCapture capture;
            save_config(cfg);
            said = capture.text();
        }
        // Put back before the checks: a failing QCOMPARE leaves the function at once, and the
        // tests after it would then run under the 16-byte limit.
        setrlimit(RLIMIT_FSIZE, &old_limit);

        QCOMPARE(ProgramDirs::read(CONFIG_FILE), before);
        // The failed save does not undo the change in memory, so a later save can still write it.
        QCOMPARE(cfg.get("opacity").get<double>(), 0.42);
        QVERIFY2(said.rfind("Could not write the configuration file ", 0) == 0, said.c_str());
        QCOMPARE(std::count(said.begin(), said.end(), '\n'), 1);
        // No partly written file may stay behind next to config.json.
        const QStringList leftovers = QDir(CONFIG_DIR).entryList(QDir::Files);
        QCOMPARE(leftovers, QStringList{"config.json"});

        // The next write that can succeed brings the file up to date.
        save_config(cfg);
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"opacity\": 0.42,"));
    }
#else
    // Indexers, virus scanners and sync clients open the file without delete
    // sharing, which keeps the new file from taking its place: a brief hold
    // only delays the save, a lasting one fails it, said as a failure.
    void save_outlives_a_brief_hold_data() {
        QTest::addColumn<int>("hold_ms");
        QTest::addColumn<bool>("saved");
        // The two holds lie on either side of how long save_config keeps trying: 300 ms must be
        // waited out, 3 s must not.
        QTest::newRow("held for 300 ms") << 300 << true;
        QTest::newRow("held for 3 s") << 3000 << false;
    }

    void save_outlives_a_brief_hold() {
        QFETCH(int, hold_ms);
        QFETCH(bool, saved);
        ProgramDirs dirs;
        Config cfg = load_config();
        // Creates the file first, since the hold below opens an existing one.
        QVERIFY(save_config(cfg));
        const QByteArray before = ProgramDirs::read(CONFIG_FILE);
        // Sharing covers reading and writing but leaves out FILE_SHARE_DELETE, which is what
        // blocks the replacement. The cast works because wchar_t is 16 bits on Windows, as are
        // QString's units.
        HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(CONFIG_FILE.utf16()), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        // The handle is let go from another thread because save_config keeps this one busy while
        // it waits.
        std::thread letting_go([held, hold_ms] {
            Sleep(static_cast<DWORD>(hold_ms));
            CloseHandle(held);
        });
        cfg.set("opacity", 0.42);
        std::string said;
        bool ok = false;
        {
            StdoutCapture capture;
            ok = save_config(cfg);
            said = capture.text();
        }
        // Joined before any check: a failing one returns from the function, and destroying a
        // thread that is still joinable ends the program.
        letting_go.join();
        QCOMPARE(ok, saved);
        QCOMPARE(ProgramDirs::read(CONFIG_FILE).contains("\"opacity\": 0.42,"), saved);
        if (!saved) {
            QCOMPARE(ProgramDirs::read(CONFIG_FILE), before);
            QVERIFY2(said.rfind("Could not write the configuration file ", 0) == 0, said.c_str());
        } else {
            // A save that had to wait but succeeded prints nothing.
            QVERIFY2(said.empty(), said.c_str());
        }
        QCOMPARE(QDir(CONFIG_DIR).entryList(QDir::Files), QStringList{"config.json"});
    }
#endif

    void folders_are_created_and_failures_reported() {
        ProgramDirs dirs;
        QString error;
        QVERIFY(create_startup_folders(&error));
        QVERIFY(QDir(CONFIG_DIR).exists() && QDir(ASSETS_DIR).exists() && QDir(PETS_DIR).exists());
        QVERIFY(create_startup_folders(&error));  // existing folders are no error

        // A file standing where a folder's parent should be.
        ProgramDirs::write(dirs.root() + "/blocker", "x");
        // A regular file stands in the path, so no folder can be made below it. init_constants
        // still succeeds with this setting; the failure shows when the folders are created.
        qputenv("APPDATA", QFile::encodeName(dirs.root() + "/blocker"));
        QVERIFY(init_constants(dirs.program_dir(), &error));
        QVERIFY(!create_startup_folders(&error));
        // The message has to contain the path at fault.
        QVERIFY(error.contains("blocker"));
    }

    void typed_readings_of_wrong_kinds_data() {
        // Numbers outside the range go to its nearer end: -5 gives 0 and 1e308 gives 100. NaN has
        // no nearer end and takes the fallback, as do text, even "12", and true or false. For the
        // bool reading, zero and false are the values that give false.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("as_int");  // fallback 7, range 0..100
        QTest::addColumn<bool>("as_bool");  // fallback true
        QTest::newRow("whole") << QByteArray("42") << 42 << true;
        QTest::newRow("negative") << QByteArray("-5") << 0 << true;
        QTest::newRow("real truncates") << QByteArray("2.9") << 2 << true;
        QTest::newRow("huge real") << QByteArray("1e308") << 100 << true;
        QTest::newRow("huge whole") << QByteArray("18446744073709551615") << 100 << true;
        QTest::newRow("NaN") << QByteArray("NaN") << 7 << true;
        QTest::newRow("-Infinity") << QByteArray("-Infinity") << 0 << true;
        QTest::newRow("zero") << QByteArray("0") << 0 << false;
        QTest::newRow("text") << QByteArray("\"12\"") << 7 << true;
        QTest::newRow("null") << QByteArray("null") << 7 << true;
        QTest::newRow("false") << QByteArray("false") << 7 << false;
        QTest::newRow("array") << QByteArray("[1]") << 7 << true;
    }

    void typed_readings_of_wrong_kinds() {
        QFETCH(QByteArray, value);
        QFETCH(int, as_int);
        QFETCH(bool, as_bool);
        const JsonValue v = *parse_json_text(value.toStdString());
        // The fallback 7 differs from both ends of the range, so a row shows whether a value was
        // clamped or replaced.
        QCOMPARE(json_to_int(v, 7, 0, 100), as_int);
        QCOMPARE(json_to_bool(v, true), as_bool);
    }
};

// Supplies a main() with a core application and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
