// TrayApp: what construction builds from the configuration, the menu, the
// overlay switch, the reconcile of the visualizer worker and the pet, the
// pet's frame tick, and "Exit". Each test makes its own TrayApp, which makes
// its own QApplication; the worker runs on the scripted capture backend.

#include "overlay/taskbar_overlay.h"
#include "overlay/taskbar_overlays.h"
#include "pet/cpu_pet_manager.h"
#include "shell/settings_dialog.h"
#include "shell/tray_app.h"
#include "shell/fit_text_button.h"
#include "support/overlay_support.h"
#include "support/program_dirs.h"
#include "support/tray_support.h"
#include "visualizer/audio_capture.h"
#include "visualizer/audio_processor.h"
#include "support/capture_fake.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace lumistrip;
using lumistrip::testing::AppArguments;
using lumistrip::testing::FakeAudio;
using lumistrip::testing::ProgramDirs;

namespace {

AppArguments g_args;

QStringList menu_texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions()) texts << (a->isSeparator() ? QStringLiteral("---") : a->text());
    return texts;
}

// The bars the overlay draws in the default colour: one rectangle per bar.
std::vector<QRectF> drawn_bars(TaskbarOverlay& overlay) {
    std::vector<QRectF> bars;
    for (const lumistrip::testing::Drawn& d : lumistrip::testing::record(overlay))
        if (d.kind == lumistrip::testing::Drawn::Rect && d.brush.color().rgb() == QColor("#00FF7F").rgb())
            bars.push_back(d.rect);
    return bars;
}

// Taller than the one-pixel floor every bar keeps in silence: heights arrived.
bool bars_show_sound(TaskbarOverlay& overlay) {
    for (const QRectF& bar : drawn_bars(overlay))
        if (bar.height() > 1.5) return true;
    return false;
}

void write_pet_frames(const QString& animal, int count) {
    for (int i = 0; i < count; ++i) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor(40 * (i + 1), 200, 0));
        const QString path = QString("%1/%2/light/frame%3.ico").arg(PETS_DIR, animal).arg(i);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QVERIFY(image.save(path, "ICO"));
    }
}

}  // namespace

class TestTrayApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The offscreen platform has no tray; these tests are about a desktop with one.
        TrayApp::tray_available = [] { return true; };
    }

    void menu_entries_in_order_data() {
        QTest::addColumn<bool>("capture");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("with audio capture")
            << true << QStringList{"Enable Overlay", "Enable Visualizer", "Enable CPU Pet", "Settings", "---", "Exit"};
        QTest::newRow("without") << false << QStringList{"Enable Overlay", "Enable CPU Pet", "Settings", "---", "Exit"};
    }
    void menu_entries_in_order() {
        QFETCH(bool, capture);
        QFETCH(QStringList, entries);
        ProgramDirs dirs;
        FakeAudio audio(capture);
        TrayApp tray(g_args.argc, g_args.argv);
        QCOMPARE(menu_texts(*tray.menu), entries);
        QVERIFY(tray.toggle_overlay_action->isCheckable() && tray.toggle_overlay_action->isChecked());
        QVERIFY(tray.toggle_pet_action->isCheckable() && !tray.toggle_pet_action->isChecked());
        QCOMPARE(tray.toggle_viz_action != nullptr, capture);
        QCOMPARE(tray.audio_processor != nullptr, capture);
        QCOMPARE(tray.tray->contextMenu(), tray.menu.get());
        QVERIFY(!QApplication::quitOnLastWindowClosed());
        QVERIFY(!tray.pet_timer->isActive());
    }

    void construction_follows_the_file() {
        ProgramDirs dirs;
        // A picture that looks different in every mode, and no glass edge, so
        // the overlay's paint shows the mode it took from the file.
        QImage picture(300, 30, QImage::Format_ARGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 300; ++x) picture.setPixel(x, y, qRgb(x % 256, 8 * y, 90));
        const QString path = dirs.root() + "/ramp.png";
        QVERIFY(picture.save(path));
        const QByteArray file = QString("{\"overlay_enabled\": false, \"opacity\": 0.5, \"display_mode\": \"Fit\", "
                                        "\"enable_glass_effect\": false, \"file_path\": \"%1\", "
                                        "\"viz_enabled\": true, \"pet_enabled\": true}")
                                    .arg(path)
                                    .toUtf8();
        ProgramDirs::write(CONFIG_FILE, file);
        FakeAudio audio(true);
        TrayApp tray(g_args.argc, g_args.argv);
        QVERIFY(!tray.toggle_overlay_action->isChecked());
        QVERIFY(tray.toggle_viz_action->isChecked());
        QVERIFY(tray.toggle_pet_action->isChecked());
        QVERIFY(!tray.overlay->isVisible());
        QVERIFY(std::abs(tray.overlay->windowOpacity() - 0.5) <= 1 / 255.0);  // Qt keeps 8 bits
        // Above the bottom row, where the bars keep their one-pixel floor.
        tray.overlay->resize(800, 40);
        const QImage shown =
            lumistrip::testing::render(*tray.overlay, QImage::Format_ARGB32_Premultiplied).copy(0, 0, 800, 39);
        const QImage fitted =
            lumistrip::testing::picture_in_mode(path, DisplayMode::Fit, QSize(800, 40)).copy(0, 0, 800, 39);
        QVERIFY2(shown == fitted, qPrintable(lumistrip::testing::first_difference(shown, fitted)));
        // The reconcile at the end of construction started both features.
        QVERIFY(tray.audio_processor->isRunning());
        QVERIFY(tray.pet_timer->isActive());
        QVERIFY(tray.pet_manager->is_running);
        QCOMPARE(tray.pet_timer->interval(), 100);
        // Construction reads the file and never writes it.
        QCOMPARE(ProgramDirs::read(CONFIG_FILE), file);
        tray.audio_processor->stop();
    }

    void overlay_entry_switches_and_saves() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        tray.toggle_overlay_action->trigger();  // the user's pick: Qt flips the mark first
        QVERIFY(!tray.toggle_overlay_action->isChecked());
        QCOMPARE(tray.cfg.get("overlay_enabled"), JsonValue(false));
        QVERIFY(!tray.overlay->isVisible());
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"overlay_enabled\": false,"));

        tray.toggle_overlay_action->trigger();
        QCOMPARE(tray.cfg.get("overlay_enabled"), JsonValue(true));
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"overlay_enabled\": true,"));
    }

    // Each row: the two keys, the worker and the pet timer before the
    // reconcile, and what must hold after it.
    void reconcile_table_data() {
        QTest::addColumn<bool>("viz_key");
        QTest::addColumn<bool>("worker_before");
        QTest::addColumn<bool>("pet_key");
        QTest::addColumn<bool>("pet_before");
        QTest::newRow("start both") << true << false << true << false;
        QTest::newRow("stop both") << false << true << false << true;
        QTest::newRow("keep both running") << true << true << true << true;
        QTest::newRow("keep both off") << false << false << false << false;
        QTest::newRow("start worker, stop pet") << true << false << false << true;
        QTest::newRow("stop worker, start pet") << false << true << true << false;
    }
    void reconcile_table() {
        QFETCH(bool, viz_key);
        QFETCH(bool, worker_before);
        QFETCH(bool, pet_key);
        QFETCH(bool, pet_before);
        ProgramDirs dirs;
        FakeAudio audio(true);
        TrayApp tray(g_args.argc, g_args.argv);
        if (worker_before) {
            tray.audio_processor->start();
            QVERIFY(audio.log->wait_for("read_block", 1, std::chrono::seconds(5)));
        }
        if (pet_before) {
            tray.pet_manager->start();
            tray.pet_timer->start(100);
        }
        tray.cfg.set("viz_enabled", viz_key);
        tray.cfg.set("pet_enabled", pet_key);
        tray.update_features_state();

        QCOMPARE(tray.audio_processor->isRunning(), viz_key);
        QCOMPARE(tray.pet_timer->isActive(), pet_key);
        QCOMPARE(tray.pet_manager->is_running, pet_key);
        // One run at most: a running worker is not started again.
        if (viz_key || worker_before) QVERIFY(audio.log->wait_for("open_stream", 1, std::chrono::seconds(5)));
        QCOMPARE(audio.log->count("open_stream"), viz_key || worker_before ? 1 : 0);
        if (tray.audio_processor->isRunning()) tray.audio_processor->stop();
    }

    // While the pet runs, the tray's tooltip shows the load it runs at; the
    // tooltip goes with the pet.
    void pet_tooltip_shows_the_load() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        QVERIFY(tray.tray->toolTip().isEmpty());
        tray.toggle_pet_action->trigger();
        QVERIFY(tray.pet_timer->isActive());
        tray.pet_manager->_cpu_smooth = 22.6;
        tray.update_pet_icon();
        QCOMPARE(tray.tray->toolTip(), pet_load_text(tray.pet_manager->_cpu_smooth));
        QVERIFY(tray.tray->toolTip().startsWith("CPU "));
        tray.toggle_pet_action->trigger();
        QVERIFY(tray.tray->toolTip().isEmpty());
    }

    void pet_row_tests_the_tray_timer() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        tray.cfg.set("pet_enabled", true);
        tray.pet_manager->start();  // running manager, stopped tray timer
        tray.pet_manager->_cpu_smooth = 50;
        tray.pet_manager->update_animation();
        const int pace = tray.pet_manager->timer->interval();
        QVERIFY(pace != 100);
        tray.update_features_state();
        QVERIFY(tray.pet_timer->isActive());
        QCOMPARE(tray.pet_timer->interval(), 100);
        QCOMPARE(tray.pet_manager->timer->interval(), pace);  // start on a running manager keeps its pace
    }

    void worker_that_ended_is_started_by_the_next_reconcile_data() {
        QTest::addColumn<bool>("via_pet_entry");
        QTest::newRow("visualizer entry twice") << false;
        QTest::newRow("pet entry") << true;
    }
    void worker_that_ended_is_started_by_the_next_reconcile() {
        QFETCH(bool, via_pet_entry);
        ProgramDirs dirs;
        FakeCaptureScript failing;
        failing.then = FakeCaptureScript::Then::Fail;
        FakeAudio audio(true, failing);
        ProgramDirs::write(CONFIG_FILE, R"({"viz_enabled": true})");
        TrayApp tray(g_args.argc, g_args.argv);
        QTRY_VERIFY_WITH_TIMEOUT(!tray.audio_processor->isRunning(), 5000);  // ended by itself
        QCOMPARE(audio.log->count("open_library"), 1);
        QVERIFY(tray.toggle_viz_action->isChecked());  // the mark stays

        if (via_pet_entry) {
            tray.toggle_pet_action->trigger();
        } else {
            tray.toggle_viz_action->trigger();  // off: nothing runs, nothing to stop
            QCOMPARE(audio.log->count("open_library"), 1);
            tray.toggle_viz_action->trigger();  // on again
        }
        QVERIFY(audio.log->wait_for("open_library", 2, std::chrono::seconds(5)));
        QTRY_VERIFY_WITH_TIMEOUT(!tray.audio_processor->isRunning(), 5000);
    }

    void visualizer_entry_saves_and_tells_the_overlay() {
        ProgramDirs dirs;
        FakeAudio audio(true);
        TrayApp tray(g_args.argc, g_args.argv);
        tray.overlay->resize(640, 40);
        QVERIFY(drawn_bars(*tray.overlay).empty());
        tray.toggle_viz_action->trigger();
        QCOMPARE(tray.cfg.get("viz_enabled"), JsonValue(true));
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"viz_enabled\": true,"));
        QVERIFY(tray.audio_processor->isRunning());
        // The overlay draws the bars from the pick on, before any sound...
        QCOMPARE(drawn_bars(*tray.overlay).size(), size_t(64));
        // ...and heights reach it on the GUI thread through the queued signal.
        QTRY_VERIFY_WITH_TIMEOUT(bars_show_sound(*tray.overlay), 5000);

        tray.toggle_viz_action->trigger();
        QVERIFY(drawn_bars(*tray.overlay).empty());
        QVERIFY(!tray.audio_processor->isRunning());
        QCOMPARE(tray.cfg.get("viz_enabled"), JsonValue(false));
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"viz_enabled\": false,"));
    }

    void without_audio_capture_the_reconcile_ignores_the_visualizer() {
        ProgramDirs dirs;
        FakeAudio audio(false);
        ProgramDirs::write(CONFIG_FILE, R"({"viz_enabled": true})");
        TrayApp tray(g_args.argc, g_args.argv);
        QVERIFY(!tray.audio_processor);
        tray.update_features_state();
        QCOMPARE(audio.log->backends(), 0);
        QCOMPARE(tray.cfg.get("viz_enabled"), JsonValue(true));
    }

    void pet_animates_the_tray_and_stops_at_once() {
        ProgramDirs dirs;
        write_pet_frames("cat", 3);
        ProgramDirs::write(CONFIG_FILE, R"({"force_dark_mode": false})");  // light frames
        TrayApp tray(g_args.argc, g_args.argv);
        const qint64 default_key = tray.default_icon.cacheKey();

        tray.toggle_pet_action->trigger();
        QVERIFY(ProgramDirs::read(CONFIG_FILE).contains("\"pet_enabled\": true,"));
        QVERIFY(tray.pet_timer->isActive() && tray.pet_manager->timer->isActive());
        QCOMPARE(tray.tray->icon().cacheKey(), default_key);  // the first frame comes at the first tick
        QTRY_VERIFY_WITH_TIMEOUT(tray.tray->icon().cacheKey() != default_key, 2000);
        // The tray's timer takes the pace the manager computed.
        QCOMPARE(tray.pet_timer->interval(), tray.pet_manager->timer->interval());
        QVERIFY(tray.pet_timer->interval() >= 50 && tray.pet_timer->interval() <= 500);

        tray.toggle_pet_action->trigger();
        QCOMPARE(tray.tray->icon().cacheKey(), default_key);
        QVERIFY(!tray.pet_timer->isActive());
        QVERIFY(!tray.pet_manager->timer->isActive());
    }

    void pet_tick_shows_the_next_frame() {
        ProgramDirs dirs;
        write_pet_frames("cat", 2);
        ProgramDirs::write(CONFIG_FILE, R"({"force_dark_mode": false})");
        TrayApp tray(g_args.argc, g_args.argv);
        tray.cfg.set("pet_enabled", true);
        tray.update_features_state();
        tray.update_pet_icon();
        QCOMPARE(tray.pet_manager->_frame_index, 1);
        QCOMPARE(tray.tray->icon().pixmap(32, 32).toImage().pixel(16, 16), QColor(80, 200, 0).rgb());
        tray.update_pet_icon();
        QCOMPARE(tray.tray->icon().pixmap(32, 32).toImage().pixel(16, 16), QColor(40, 200, 0).rgb());
    }

    void pet_without_frames_keeps_the_default_icon() {
        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, R"({"pet_enabled": true})");
        TrayApp tray(g_args.argc, g_args.argv);
        QVERIFY(tray.pet_timer->isActive() && tray.pet_manager->timer->isActive());
        QTest::qWait(350);
        tray.update_pet_icon();
        QCOMPARE(tray.tray->icon().cacheKey(), tray.default_icon.cacheKey());
        QVERIFY(tray.pet_timer->isActive() && tray.pet_manager->timer->isActive());
    }

    void exit_quits_with_zero_and_writes_nothing() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        tray.cfg.set("opacity", 0.3);  // a change that only a save would write
        QTimer::singleShot(0, [&] { tray.menu->actions().last()->trigger(); });
        QCOMPARE(tray.run(), 0);
        QVERIFY(!tray.overlay->isVisible());
        QVERIFY(!tray.tray->isVisible());
        QVERIFY(!QFile::exists(CONFIG_FILE));
    }

    void exit_stops_a_capturing_worker() {
        ProgramDirs dirs;
        FakeAudio audio(true);
        ProgramDirs::write(CONFIG_FILE, R"({"viz_enabled": true})");
        TrayApp tray(g_args.argc, g_args.argv);
        QVERIFY(audio.log->wait_for("read_block", 2, std::chrono::seconds(5)));
        QTimer::singleShot(0, [&] { tray.menu->actions().last()->trigger(); });
        QCOMPARE(tray.run(), 0);
        QVERIFY(!tray.audio_processor->isRunning());
        QVERIFY(audio.log->wait_for("close_library", 1, std::chrono::seconds(1)));
    }

    void exit_goes_on_while_the_worker_is_blocked_in_a_read() {
        ProgramDirs dirs;
        FakeCaptureScript stuck;
        stuck.then = FakeCaptureScript::Then::BlockForever;
        FakeAudio audio(true, stuck);
        ProgramDirs::write(CONFIG_FILE, R"({"viz_enabled": true})");
        {
            TrayApp tray(g_args.argc, g_args.argv);
            QVERIFY(audio.log->wait_for("read_block", 1, std::chrono::seconds(5)));
            QElapsedTimer clock;
            clock.start();
            QTimer::singleShot(0, [&] { tray.menu->actions().last()->trigger(); });
            QCOMPARE(tray.run(), 0);
            QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        }  // the TrayApp goes with its worker still blocked: no abort
        audio.log->release_blocked_reads();
    }

    // The visualizer entry picked while nothing plays, so the worker's read
    // waits: "on" must still mean capture once sound plays, "off" none, and
    // Exit must end promptly whatever the state.
    void visualizer_entry_while_the_read_waits_for_sound_data() {
        QTest::addColumn<bool>("initially");
        QTest::addColumn<int>("picks");
        QTest::addColumn<bool>("exit_in_silence");
        QTest::newRow("on, off, on; sound") << true << 2 << false;
        QTest::newRow("on, off, on; Exit in silence") << true << 2 << true;
        QTest::newRow("off, on, off, on, off; sound") << false << 4 << false;
        QTest::newRow("off, on, off, on, off; Exit in silence") << false << 4 << true;
        QTest::newRow("rapid, ends on; sound") << false << 7 << false;
        QTest::newRow("rapid, ends on; Exit in silence") << false << 7 << true;
        QTest::newRow("rapid, ends off; sound") << true << 6 << false;
    }

    void visualizer_entry_while_the_read_waits_for_sound() {
        QFETCH(bool, initially);
        QFETCH(int, picks);
        QFETCH(bool, exit_in_silence);
        const bool on = initially != (picks % 2 == 1);
        ProgramDirs dirs;
        FakeCaptureScript silent;
        silent.pace = std::chrono::milliseconds(2);
        silent.then = FakeCaptureScript::Then::BlockForever;
        FakeAudio audio(true, silent);
        ProgramDirs::write(CONFIG_FILE, initially ? R"({"viz_enabled": true})" : R"({"viz_enabled": false})");
        {
            TrayApp tray(g_args.argc, g_args.argv);
            for (int i = 0; i < picks; ++i) {
                // Once the worker waits in its read, the switches come at once.
                if (tray.audio_processor->isRunning())
                    QVERIFY(audio.log->wait_for("read_block", 1, std::chrono::seconds(5)));
                tray.toggle_viz_action->trigger();
            }
            QCOMPARE(tray.cfg.get_bool("viz_enabled", false), on);

            if (!exit_in_silence) {
                audio.log->release_blocked_reads();
                if (on) {
                    const int reads = audio.log->count("read_block");
                    QVERIFY(audio.log->wait_for("read_block", reads + 20, std::chrono::seconds(5)));
                    // Blocks reach the GUI thread as the overlay's own
                    // connection delivers them (queued, in order).
                    // Shared: blocks already queued may still arrive after this scope.
                    const auto delivered = std::make_shared<int>(0);
                    const QMetaObject::Connection counting = QObject::connect(
                        tray.audio_processor.get(), &AudioProcessor::data_updated, tray.overlays.get(),
                        [delivered] { ++*delivered; }, Qt::QueuedConnection);
                    QTRY_VERIFY_WITH_TIMEOUT(*delivered > 0, 5000);
                    QObject::disconnect(counting);
                    QVERIFY(tray.audio_processor->isRunning());
                } else {
                    QTRY_VERIFY_WITH_TIMEOUT(!tray.audio_processor->isRunning(), 5000);
                    const int reads = audio.log->count("read_block");
                    QTest::qWait(100);
                    QCOMPARE(audio.log->count("read_block"), reads);
                }
            }

            QElapsedTimer clock;
            clock.start();
            QTimer::singleShot(0, [&] { tray.menu->actions().last()->trigger(); });
            QCOMPARE(tray.run(), 0);
            // One second of stop() at most, then the exit goes on.
            QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
            if (!exit_in_silence) QVERIFY(!tray.audio_processor->isRunning());
        }
        audio.log->release_blocked_reads();
        QVERIFY(audio.log->wait_for("destroyed", audio.log->backends(), std::chrono::seconds(5)));
        QCOMPARE(audio.log->count("close_library"), audio.log->count("open_library"));
    }

    // With no tray to hold the menu, the settings window opens once the wait
    // is over and carries "Exit", which ends the program; a tray that comes
    // within the wait leaves everything as usual.
    void without_a_tray_the_settings_window_holds_exit_data() {
        QTest::addColumn<int>("tray_after_ms");  // -1: never
        QTest::newRow("no tray") << -1;
        QTest::newRow("a tray within the wait") << TrayApp::TRAY_WAIT_MS / 3;
    }
    void without_a_tray_the_settings_window_holds_exit() {
        QFETCH(int, tray_after_ms);
        ProgramDirs dirs;
        bool tray_there = false;
        TrayApp::tray_available = [&] { return tray_there; };
        TrayApp tray(g_args.argc, g_args.argv);
        if (tray_after_ms >= 0) QTimer::singleShot(tray_after_ms, [&] { tray_there = true; });
        bool exit_seen = false;
        QTimer::singleShot(TrayApp::TRAY_WAIT_MS + 500, [&] {
            if (tray.settings_dialog) {
                exit_seen = tray.settings_dialog->isVisible() && tray.settings_dialog->exit_btn->isVisibleTo(tray.settings_dialog.get());
                tray.settings_dialog->exit_btn->click();
            } else {
                tray.app->exit(3);  // nothing opened: the loop ends here instead
            }
        });
        const int code = tray.run();
        TrayApp::tray_available = [] { return true; };
        QCOMPARE(tray.without_tray(), tray_after_ms < 0);
        QCOMPARE(exit_seen, tray_after_ms < 0);
        QCOMPARE(code, tray_after_ms < 0 ? 0 : 3);
    }

    // A second start asks the first for its settings window: without a tray
    // that window comes with "Exit" as well.
    void without_a_tray_a_reopened_window_holds_exit() {
        ProgramDirs dirs;
        TrayApp::tray_available = [] { return false; };
        TrayApp tray(g_args.argc, g_args.argv);
        bool exit_seen = false;
        QTimer::singleShot(TrayApp::TRAY_WAIT_MS + 500, [&] {
            QVERIFY(tray.settings_dialog);
            tray.settings_dialog->close();
            QTimer::singleShot(100, [&] {
                tray.open_settings();  // what a second start's hand-over runs
                exit_seen = tray.settings_dialog->exit_btn->isVisibleTo(tray.settings_dialog.get());
                tray.exit();
            });
        });
        QCOMPARE(tray.run(), 0);
        TrayApp::tray_available = [] { return true; };
        QVERIFY(exit_seen);
    }

    // Why no strip shows reaches the open settings window, under "Enable
    // Overlay", and goes when the overlay is switched off. Offscreen there is
    // no taskbar at all, which the overlays call a problem after a while.
    void the_reason_for_no_strip_shows_in_the_settings_window() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        tray.open_settings();
        QLabel* line = tray.settings_dialog->strip_problem;
        QVERIFY(line->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(tray.overlays->problem(), StripProblem::no_taskbar, 6000);
        QVERIFY2(line->text().contains("No panel to dress"), qPrintable(line->text()));
        QVERIFY(!line->isHidden());
        tray.toggle_overlay_action->trigger();  // off
        QTRY_COMPARE(tray.overlays->problem(), StripProblem::none);
        QVERIFY(line->isHidden());
        // A window opened later shows the reason as well.
        tray.toggle_overlay_action->trigger();  // on
        QTRY_COMPARE_WITH_TIMEOUT(tray.overlays->problem(), StripProblem::no_taskbar, 6000);
        tray.settings_dialog->close();
        QTest::qWait(50);
        tray.open_settings();
        QVERIFY(tray.settings_dialog->strip_problem->text().contains("No panel to dress"));
    }

    void default_icon_comes_from_icon_png_when_present() {
        ProgramDirs dirs;
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(dirs.program_dir() + "/icon.png"));
        {
            TrayApp tray(g_args.argc, g_args.argv);
            QCOMPARE(tray.default_icon.pixmap(32, 32).toImage().pixel(16, 16), QColor(Qt::red).rgb());
            QCOMPARE(tray.tray->icon().cacheKey(), tray.default_icon.cacheKey());
        }
        QFile::remove(dirs.program_dir() + "/icon.png");
        TrayApp tray(g_args.argc, g_args.argv);
        QVERIFY(!tray.default_icon.isNull());  // the style's computer icon
        QVERIFY(tray.default_icon.pixmap(32, 32).toImage().pixel(16, 16) != QColor(Qt::red).rgb());
    }
};

QTEST_APPLESS_MAIN(TestTrayApp)
#include "test_tray_app.moc"
