// TrayApp and the forced dark theme: construction forces it when
// force_dark_mode is true, "Exit" writes the user's values back. The theme
// values live in the file store beside each test's configuration.

#include "shell/tray_app.h"
#include "support/program_dirs.h"
#include "support/tray_support.h"
#include "winsys/registry.h"
#include "winsys/theme_manager.h"

#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <csignal>

using namespace lumistrip;
using lumistrip::testing::AppArguments;
using lumistrip::testing::ProgramDirs;

namespace {

AppArguments g_args;

constexpr int MISSING = -1;

#ifdef _WIN32
constexpr bool DEFAULT_FORCES = true;
#else
constexpr bool DEFAULT_FORCES = false;
#endif
const QByteArray FORCED(R"({"force_dark_mode": true})");

int read_value(const char* name) {
    const auto v = registry_read_number(REGISTRY_THEME_PATH, name);
    return v ? static_cast<int>(*v) : MISSING;
}

void seed(int apps, int system) {
    if (apps != MISSING) QVERIFY(registry_write_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE, apps));
    if (system != MISSING) QVERIFY(registry_write_number(REGISTRY_THEME_PATH, SYSTEM_THEME_VALUE, system));
}

#ifndef _WIN32
QString store_file() { return join_path(CONFIG_DIR, QString::fromLatin1(REGISTRY_STORE_FILE)); }
#endif

// Whether anything was ever written for the theme: the file store elsewhere,
// the key itself on Windows.
bool theme_store_exists() {
#ifdef _WIN32
    return registry_key_exists(REGISTRY_THEME_PATH);
#else
    return QFileInfo::exists(store_file());
#endif
}

}  // namespace

class TestTrayTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The offscreen platform has no tray; these tests are about a desktop with one.
        TrayApp::tray_available = [] { return true; };
    }

    void init() { theme_manager = ThemeManager(); }  // each test is a new process

    void construction_and_exit_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("apps");
        QTest::addColumn<int>("system");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<int>("apps_after_exit");
        QTest::addColumn<int>("system_after_exit");

        // Windows forces by default; elsewhere a new configuration follows the
        // desktop's look, light here (the offscreen palette, no portal).
        QTest::newRow("default on a light desktop") << QByteArray("{}") << 1 << 1 << DEFAULT_FORCES << 1 << 1;
        QTest::newRow("forced while already dark") << QByteArray(R"({"force_dark_mode": true})") << 0 << 0 << true
                                                   << 0 << 0;
        QTest::newRow("forced, mixed values") << QByteArray(R"({"force_dark_mode": true})") << 1 << 0 << true << 1
                                              << 0;
        QTest::newRow("forced, no theme values yet") << FORCED << MISSING << MISSING << true << 1 << 1;
        QTest::newRow("not forced") << QByteArray(R"({"force_dark_mode": false})") << 1 << 0 << false << 1 << 0;
        QTest::newRow("not forced, no theme values")
            << QByteArray(R"({"force_dark_mode": false})") << MISSING << MISSING << false << MISSING << MISSING;
    }

    void construction_and_exit() {
        QFETCH(QByteArray, file);
        QFETCH(int, apps);
        QFETCH(int, system);
        QFETCH(bool, forced);
        QFETCH(int, apps_after_exit);
        QFETCH(int, system_after_exit);

        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, file);
        seed(apps, system);
        const bool store_before = theme_store_exists();

        const auto sent_before = settings_change_broadcast_count();
        TrayApp tray(g_args.argc, g_args.argv);
        QCOMPARE(theme_manager.is_managed, forced);
        QCOMPARE(settings_change_broadcast_count() - sent_before, forced ? 1u : 0u);
        QCOMPARE(read_value(APPS_THEME_VALUE), forced ? 0 : apps);
        QCOMPARE(read_value(SYSTEM_THEME_VALUE), forced ? 0 : system);

        tray.exit();
        QVERIFY(!theme_manager.is_managed);
        QCOMPARE(settings_change_broadcast_count() - sent_before, forced ? 2u : 0u);
        QCOMPARE(read_value(APPS_THEME_VALUE), apps_after_exit);
        QCOMPARE(read_value(SYSTEM_THEME_VALUE), system_after_exit);
        // Not forcing never touches the store.
        if (!forced) QCOMPARE(theme_store_exists(), store_before);
    }

    // The process ends without "Exit" while dark is forced (killed, a
    // crash): the values stay dark, and the next start, forcing or not, gives
    // the user's own values back in the end.
    void killed_while_forced_data() {
        QTest::addColumn<bool>("next_forces");
        QTest::newRow("next start forces dark") << true;
        QTest::newRow("next start does not force") << false;
    }

    void killed_while_forced() {
        QFETCH(bool, next_forces);
        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, FORCED);
        seed(1, 0);
        {
            TrayApp first(g_args.argc, g_args.argv);
            QCOMPARE(read_value(APPS_THEME_VALUE), 0);
        }
        QCOMPARE(read_value(APPS_THEME_VALUE), 0);  // destruction restores nothing
        QCOMPARE(read_value(SYSTEM_THEME_VALUE), 0);

        theme_manager = ThemeManager();  // the next process
        if (!next_forces) ProgramDirs::write(CONFIG_FILE, R"({"force_dark_mode": false})");
        TrayApp second(g_args.argc, g_args.argv);
        if (next_forces) {
            QCOMPARE(theme_manager.original_settings.at(APPS_THEME_VALUE), 1u);
            QCOMPARE(theme_manager.original_settings.at(SYSTEM_THEME_VALUE), 0u);
            QCOMPARE(read_value(APPS_THEME_VALUE), 0);
        } else {
            QVERIFY(!theme_manager.is_managed);
            QCOMPARE(read_value(APPS_THEME_VALUE), 1);  // back at the start
        }
        second.exit();
        QCOMPARE(read_value(APPS_THEME_VALUE), 1);
        QCOMPARE(read_value(SYSTEM_THEME_VALUE), 0);
        QVERIFY(!registry_key_exists(KEPT_THEME_PATH));
    }

    // Ends that are not "Exit" but orderly: the event loop ending under the
    // program (what a Windows session's end does, through aboutToQuit) and,
    // on Linux, the signals that ask a program to end. Each gives the theme
    // back as "Exit" does.
    void orderly_ends_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("event loop ends") << 0;
#ifndef _WIN32
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
#endif
    }

    void orderly_ends() {
        QFETCH(int, how);
        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, FORCED);
        seed(1, 1);
        TrayApp tray(g_args.argc, g_args.argv);
        QCOMPARE(read_value(APPS_THEME_VALUE), 0);
        const auto sent_before = settings_change_broadcast_count();
        QTimer::singleShot(0, [how] {
            if (how == 0)
                QCoreApplication::quit();
            else
                ::raise(how);
        });
        QTimer guard;  // never fires when it works
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        guard.start(5000);
        QCOMPARE(tray.run(), 0);
        QVERIFY(!theme_manager.is_managed);
        QCOMPARE(read_value(APPS_THEME_VALUE), 1);
        QCOMPARE(read_value(SYSTEM_THEME_VALUE), 1);
        QCOMPARE(settings_change_broadcast_count() - sent_before, 1u);
        QVERIFY(!registry_key_exists(KEPT_THEME_PATH));
        tray.exit();  // after an orderly end, Exit has nothing left to give back
        QCOMPARE(settings_change_broadcast_count() - sent_before, 1u);
    }

#ifndef _WIN32
    // The file store is each run's configuration folder, so values forced by
    // one run are there for the next run's "Exit".
    void store_lives_beside_the_configuration() {
        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, FORCED);
        TrayApp tray(g_args.argc, g_args.argv);
        QVERIFY(QFileInfo::exists(store_file()));
        QVERIFY(store_file().startsWith(CONFIG_DIR));
    }
#endif
};

QTEST_APPLESS_MAIN(TestTrayTheme)
#include "test_tray_theme.moc"
