// The settings window as the tray opens, follows and closes it: "Settings"
// opens one window only, the tray's check marks and the window's boxes
// follow each other, and closing the window brings the worker and the pet in
// line. The worker runs on the scripted capture backend.

#include "overlay/taskbar_overlay.h"
#include "pet/cpu_pet_manager.h"
#include "shell/settings_dialog.h"
#include "shell/tray_app.h"
#include "support/program_dirs.h"
#include "support/tray_support.h"
#include "visualizer/audio_capture.h"
#include "visualizer/audio_processor.h"
#include "support/capture_fake.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QSystemTrayIcon>
#include <QtTest>

using namespace lumistrip;
using lumistrip::testing::AppArguments;
using lumistrip::testing::FakeAudio;
using lumistrip::testing::ProgramDirs;

namespace {

AppArguments g_args;

QAction* entry(TrayApp& tray, const QString& text) {
    for (QAction* a : tray.menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

bool file_says(const char* key, bool value) {
    QFile f(CONFIG_FILE);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return JsonValue::parse(f.readAll().toStdString()).value(key, JsonValue()) == JsonValue(value);
}

}  // namespace

class TestSettingsTray : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The offscreen platform has no tray; these tests are about a desktop with one.
        TrayApp::tray_available = [] { return true; };
    }

    void settings_opens_one_window() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        entry(tray, "Settings")->trigger();
        QPointer<SettingsDialog> first = tray.settings_dialog.get();
        QVERIFY(first && first->isVisible());
        QVERIFY(!QFile::exists(CONFIG_FILE));  // opening writes nothing
        entry(tray, "Settings")->trigger();
        QCOMPARE(tray.settings_dialog.get(), first.data());
        first->showMinimized();
        entry(tray, "Settings")->trigger();
        QCOMPARE(tray.settings_dialog.get(), first.data());
        QVERIFY(first->isMinimized());  // neither restored nor raised
    }

    // A left click on the tray icon opens the settings, as "Settings" does;
    // other clicks leave them to the menu.
    void left_click_on_the_icon_opens_the_settings() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        for (const auto reason : {QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick})
            Q_EMIT tray.tray->activated(reason);
        QVERIFY(!tray.settings_dialog);
        Q_EMIT tray.tray->activated(QSystemTrayIcon::Trigger);
        QVERIFY(tray.settings_dialog && tray.settings_dialog->isVisible());
        QPointer<SettingsDialog> first = tray.settings_dialog.get();
        Q_EMIT tray.tray->activated(QSystemTrayIcon::Trigger);
        QCOMPARE(tray.settings_dialog.get(), first.data());
    }

    void closing_forgets_the_window_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("close button") << false;
        QTest::newRow("Escape") << true;
    }
    void closing_forgets_the_window() {
        QFETCH(bool, escape);
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        entry(tray, "Settings")->trigger();
        QPointer<SettingsDialog> window = tray.settings_dialog.get();
        window->pet_enabled->click();  // on in Config, but the pet waits for the close
        QVERIFY(!tray.pet_timer->isActive());
        if (escape)
            QTest::keyClick(window.data(), Qt::Key_Escape);
        else
            window->titleBar->findChild<QPushButton*>("closeButton")->click();
        QVERIFY(!tray.settings_dialog);
        QVERIFY(tray.pet_timer->isActive());  // the reconcile ran
        QVERIFY(window);                       // deleted later, not inside its own signal
        QTRY_VERIFY(!window);
        entry(tray, "Settings")->trigger();  // a new window from Config
        QVERIFY(tray.settings_dialog && tray.settings_dialog.get() != window.data());
        QVERIFY(tray.settings_dialog->pet_enabled->isChecked());
    }

    // A slider step with no release (here a key) made just before "Exit", with
    // the window still open, is in the file when the program has ended.
    void exit_keeps_a_slider_change_of_the_open_window_data() {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<double>("opacity");
        QTest::newRow("arrow") << Qt::Key_Left << 0.79;
        QTest::newRow("page") << Qt::Key_PageDown << 0.7;
    }
    void exit_keeps_a_slider_change_of_the_open_window() {
        QFETCH(Qt::Key, key);
        QFETCH(double, opacity);
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        entry(tray, "Settings")->trigger();
        QTest::keyClick(tray.settings_dialog->opacity, key);
        QCOMPARE(tray.cfg.get("opacity"), JsonValue(opacity));
        QVERIFY(!QFile::exists(CONFIG_FILE));
        QTimer::singleShot(0, [&] { entry(tray, "Exit")->trigger(); });
        QCOMPARE(tray.run(), 0);
        QFile f(CONFIG_FILE);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(JsonValue::parse(f.readAll().toStdString()).value("opacity", JsonValue()), JsonValue(opacity));
    }

    void overlay_box_and_menu_follow_each_other() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        entry(tray, "Settings")->trigger();
        SettingsDialog* window = tray.settings_dialog.get();

        window->enabled->click();
        QVERIFY(!tray.toggle_overlay_action->isChecked());
        QVERIFY(!tray.overlay->isVisible());
        QVERIFY(file_says("overlay_enabled", false));

        tray.toggle_overlay_action->trigger();  // the menu pick: the box follows and its handler runs
        QVERIFY(window->enabled->isChecked());
        QVERIFY(tray.toggle_overlay_action->isChecked());
        QCOMPARE(tray.cfg.get("overlay_enabled"), JsonValue(true));
        QVERIFY(file_says("overlay_enabled", true));
    }

    void visualizer_box_and_menu_follow_each_other() {
        ProgramDirs dirs;
        FakeAudio audio(true);
        TrayApp tray(g_args.argc, g_args.argv);
        entry(tray, "Settings")->trigger();
        SettingsDialog* window = tray.settings_dialog.get();

        // From the window: the mark follows at once, the worker waits for the close.
        window->viz_enabled->click();
        QVERIFY(tray.toggle_viz_action->isChecked());
        QVERIFY(file_says("viz_enabled", true));
        QVERIFY(!tray.audio_processor->isRunning());
        window->reject();
        QVERIFY(tray.audio_processor->isRunning());
        QVERIFY(audio.log->wait_for("open_library", 1, std::chrono::seconds(5)));
        QCOMPARE(audio.log->backends(), 1);

        // From the menu with a window open: the box follows, the worker stops once.
        entry(tray, "Settings")->trigger();
        window = tray.settings_dialog.get();
        QVERIFY(window->viz_enabled->isChecked());
        tray.toggle_viz_action->trigger();
        QVERIFY(!window->viz_enabled->isChecked());
        QVERIFY(!tray.toggle_viz_action->isChecked());
        QVERIFY(!tray.audio_processor->isRunning());
        QVERIFY(file_says("viz_enabled", false));
        window->reject();
        QVERIFY(!tray.audio_processor->isRunning());
        QCOMPARE(audio.log->backends(), 1);
    }

    void pet_box_and_menu_follow_each_other() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        entry(tray, "Settings")->trigger();
        SettingsDialog* window = tray.settings_dialog.get();
        tray.toggle_pet_action->trigger();  // on from the menu: at once, and the box follows
        QVERIFY(window->pet_enabled->isChecked());
        QVERIFY(tray.pet_timer->isActive());
        QVERIFY(file_says("pet_enabled", true));

        window->pet_enabled->click();  // off in the window: the pet runs on until the close
        QVERIFY(!tray.toggle_pet_action->isChecked());
        QVERIFY(tray.pet_timer->isActive());
        window->reject();
        QVERIFY(!tray.pet_timer->isActive());
        QCOMPARE(tray.tray->icon().cacheKey(), tray.default_icon.cacheKey());
    }

    void without_audio_capture_no_visualizer_follower() {
        ProgramDirs dirs;
        FakeAudio audio(false);
        TrayApp tray(g_args.argc, g_args.argv);
        entry(tray, "Settings")->trigger();
        QVERIFY(!tray.settings_dialog->viz_enabled);
        QVERIFY(!tray.toggle_viz_action);
        tray.settings_dialog->reject();
        QCOMPARE(audio.log->backends(), 0);
    }
};

QTEST_APPLESS_MAIN(TestSettingsTray)
#include "test_settings_tray.moc"
