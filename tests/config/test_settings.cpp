// Typed settings: each key's reading of odd stored values, and the one way a
// change is stored, announced and written.

#include "config/settings.h"
#include "support/program_dirs.h"

#include <QSignalSpy>
#include <QtTest>

using namespace lumistrip;
using lumistrip::testing::ProgramDirs;

namespace {

// The program's own reader: it takes NaN and Infinity as a hand-edited file may hold them.
JsonValue json(const char* text) { return parse_json_text(text).value(); }

}  // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One rule per key: what every reader (overlay, worker, pet, window) gets.
    void readings_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("read");
        QTest::newRow("bars negative") << "viz_bars" << QByteArray("-5") << "0";
        QTest::newRow("bars fraction") << "viz_bars" << QByteArray("2.5") << "2";
        QTest::newRow("bars text") << "viz_bars" << QByteArray("\"64\"") << "64";
        QTest::newRow("bars beyond the most") << "viz_bars" << QByteArray("1e308") << QString::number(MAX_VIZ_BARS);
        QTest::newRow("glass of another kind") << "enable_glass_effect" << QByteArray("null") << "true";
        QTest::newRow("glass as a number") << "enable_glass_effect" << QByteArray("0") << "false";
        QTest::newRow("opacity NaN") << "opacity" << QByteArray("NaN") << "0.8";
        QTest::newRow("opacity above one") << "opacity" << QByteArray("1.5") << "1";
        QTest::newRow("offset below the range") << "bg_x_offset" << QByteArray("-20") << "0";
        QTest::newRow("width zero") << "viz_width" << QByteArray("0") << "1";
        QTest::newRow("mode unknown paints as Fit") << "display_mode" << QByteArray("\"stretch\"") << "Fit";
        QTest::newRow("mode of another kind") << "display_mode" << QByteArray("3") << "Fit";
        QTest::newRow("theme unknown") << "viz_theme" << QByteArray("\"Neon\"") << "Default";
        QTest::newRow("theme with a space") << "viz_theme" << QByteArray("\"RGB Cycle\"") << "RGB Cycle";
        QTest::newRow("tint colour unreadable") << "pet_tint_color" << QByteArray("\"purple-ish\"") << "#9f5dff";
        QTest::newRow("bar colour of another kind") << "viz_color" << QByteArray("[1]") << "#00ff7f";
        QTest::newRow("tint opacity fraction") << "pet_tint_opacity" << QByteArray("33.9") << "33";
    }
    void readings() {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        QFETCH(QString, read);
        Config cfg;
        cfg.set(key.toStdString(), json(stored.constData()));
        const std::string k = key.toStdString();
        QString got;
        if (k == keys::viz_bars.name) got = QString::number(lumistrip::read(cfg, keys::viz_bars));
        if (k == keys::enable_glass_effect.name) got = lumistrip::read(cfg, keys::enable_glass_effect) ? "true" : "false";
        if (k == keys::opacity.name) got = QString::number(lumistrip::read(cfg, keys::opacity));
        if (k == keys::bg_x_offset.name) got = QString::number(lumistrip::read(cfg, keys::bg_x_offset));
        if (k == keys::viz_width.name) got = QString::number(lumistrip::read(cfg, keys::viz_width));
        if (k == keys::display_mode.name) got = keys::display_mode.name_of(lumistrip::read(cfg, keys::display_mode));
        if (k == keys::viz_theme.name) got = keys::viz_theme.name_of(lumistrip::read(cfg, keys::viz_theme));
        if (k == keys::pet_tint_color.name) got = lumistrip::read(cfg, keys::pet_tint_color).name();
        if (k == keys::viz_color.name) got = lumistrip::read(cfg, keys::viz_color).name();
        if (k == keys::pet_tint_opacity.name) got = QString::number(lumistrip::read(cfg, keys::pet_tint_opacity));
        QCOMPARE(got, read);
        // A reading never changes what is stored.
        QCOMPARE(write_json_text(cfg.get(k)), write_json_text(json(stored.constData())));  // NaN included
    }

    // The defaults of the file are the keys' own defaults, so no reader can
    // fall back to something else.
    void every_default_reads_as_itself() {
        const Config cfg(make_default_config(""));
        QCOMPARE(lumistrip::read(cfg, keys::enable_glass_effect), keys::enable_glass_effect.fallback);
        QCOMPARE(lumistrip::read(cfg, keys::pet_tint_color), QColor(keys::pet_tint_color.fallback));
        QCOMPARE(lumistrip::read(cfg, keys::viz_color), QColor(keys::viz_color.fallback));
        QCOMPARE(lumistrip::read(cfg, keys::display_mode), keys::display_mode.fallback);
        QCOMPARE(lumistrip::read(cfg, keys::viz_bars), keys::viz_bars.fallback);
        QCOMPARE(lumistrip::read(cfg, keys::opacity), keys::opacity.fallback);
        QCOMPARE(cfg.snapshot().size(), std::size_t(23));
    }

    void a_change_is_stored_announced_then_written() {
        ProgramDirs dirs;
        Config cfg;
        Settings settings(cfg);
        QStringList seen;
        connect(&settings, &Settings::changed, this, [&](const QString& key) {
            // Followers find the new value in Config, and the file not yet written.
            QCOMPARE(lumistrip::read(cfg, keys::display_mode), DisplayMode::Tile);
            QVERIFY(!QFile::exists(CONFIG_FILE));
            seen << key;
        });
        settings.set(keys::display_mode, DisplayMode::Tile);
        QCOMPARE(seen, QStringList{"display_mode"});
        QCOMPARE(cfg.get("display_mode"), JsonValue("Tile"));
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"display_mode\": \"Tile\","));
    }

    void the_same_value_is_written_but_not_announced() {
        ProgramDirs dirs;
        Config cfg;
        Settings settings(cfg);
        QSignalSpy spy(&settings, &Settings::changed);
        settings.set(keys::overlay_enabled, true);  // the default
        QCOMPARE(spy.count(), 0);
        QVERIFY(QFile::exists(CONFIG_FILE));
    }

    void a_later_write_waits_for_save() {
        ProgramDirs dirs;
        Config cfg;
        Settings settings(cfg);
        QSignalSpy spy(&settings, &Settings::changed);
        settings.set(keys::bg_x_offset, 20, Settings::Write::Later);
        QCOMPARE(spy.count(), 1);
        QVERIFY(!QFile::exists(CONFIG_FILE));
        settings.save();
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"bg_x_offset\": 20,"));
    }

    // Stored forms: colours in Qt's lower-case name form, choices by name.
    void stored_forms() {
        ProgramDirs dirs;
        Config cfg;
        Settings settings(cfg);
        settings.set(keys::viz_color, QColor(0xAB, 0xCD, 0xEF), Settings::Write::Later);
        settings.set(keys::viz_theme, VizTheme::RgbCycle, Settings::Write::Later);
        settings.set(keys::opacity, 0.3, Settings::Write::Later);
        QCOMPARE(cfg.get("viz_color"), JsonValue("#abcdef"));
        QCOMPARE(cfg.get("viz_theme"), JsonValue("RGB Cycle"));
        QCOMPARE(cfg.get("opacity"), JsonValue(0.3));
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
