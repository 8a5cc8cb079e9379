// TrayApp: what construction builds from the configuration, the menu, the
// overlay switch and "Exit". Each test makes its own TrayApp, which makes
// its own QApplication.

#include "overlay/taskbar_overlay.h"
#include "shell/tray_app.h"
#include "support/program_dirs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

using namespace lumistrip;
using lumistrip::testing::ProgramDirs;

namespace {

int g_argc = 1;
char g_arg0[] = "test_tray_app";
char* g_argv[] = {g_arg0, nullptr};

QStringList menu_texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions()) texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return texts;
}

}  // namespace

class TestTrayApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menu_entries_in_order() {
        ProgramDirs dirs;
        TrayApp tray(g_argc, g_argv);
        QCOMPARE(menu_texts(*tray.menu), (QStringList{"Enable Overlay", "Settings", "---", "Exit"}));
        QVERIFY(tray.toggle_overlay_action->isCheckable());
        QVERIFY(tray.toggle_overlay_action->isChecked());
        QCOMPARE(tray.tray->contextMenu(), tray.menu.get());
        QVERIFY(!QApplication::quitOnLastWindowClosed());
    }

    void construction_follows_the_file() {
        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, R"({"overlay_enabled": false, "opacity": 0.5, "display_mode": "Fit"})");
        TrayApp tray(g_argc, g_argv);
        QVERIFY(!tray.toggle_overlay_action->isChecked());
        QVERIFY(!tray.overlay->isVisible());
        QVERIFY(std::abs(tray.overlay->windowOpacity() - 0.5) <= 1 / 255.0);  // Qt keeps 8 bits
        QCOMPARE(tray.overlay->display_mode, QString("Fit"));
        // Construction reads the file and never writes it.
        QCOMPARE(ProgramDirs::read(CONFIG_FILE),
                 QByteArray(R"({"overlay_enabled": false, "opacity": 0.5, "display_mode": "Fit"})"));
    }

    void overlay_entry_switches_and_saves() {
        ProgramDirs dirs;
        TrayApp tray(g_argc, g_argv);
        tray.toggle_overlay_action->trigger();  // the user's pick: Qt flips the mark first
        QVERIFY(!tray.toggle_overlay_action->isChecked());
        QCOMPARE(tray.cfg.get("overlay_enabled"), JsonValue(false));
        QVERIFY(!tray.overlay->isVisible());
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"overlay_enabled\": false,"));

        tray.toggle_overlay_action->trigger();
        QCOMPARE(tray.cfg.get("overlay_enabled"), JsonValue(true));
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"overlay_enabled\": true,"));
    }

    void exit_quits_with_zero_and_writes_nothing() {
        ProgramDirs dirs;
        TrayApp tray(g_argc, g_argv);
        tray.cfg.set("opacity", 0.3);  // a change that only a save would write
        QTimer::singleShot(0, [&] { tray.menu->actions().last()->trigger(); });
        QCOMPARE(tray.run(), 0);
        QVERIFY(!tray.overlay->isVisible());
        QVERIFY(!tray.tray->isVisible());
        QVERIFY(!QFile::exists(CONFIG_FILE));
    }

    void default_icon_comes_from_icon_png_when_present() {
        ProgramDirs dirs;
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dirs.program_dir() + "/icon.png"));
        {
            TrayApp tray(g_argc, g_argv);
            QCOMPARE(tray.default_icon.pixmap(32, 32).toImage().pixel(16, 16), QColor(Qt::red).rgb());
            QCOMPARE(tray.tray->icon().cacheKey(), tray.default_icon.cacheKey());
        }
        QFile::remove(dirs.program_dir() + "/icon.png");
        TrayApp tray(g_argc, g_argv);
        QVERIFY(!tray.default_icon.isNull());  // the style's computer icon
        QVERIFY(tray.default_icon.pixmap(32, 32).toImage().pixel(16, 16) != QColor(Qt::red).rgb());
    }
};

QTEST_APPLESS_MAIN(TestTrayApp)
#include "test_tray_app.moc"
