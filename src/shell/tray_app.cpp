#include "shell/tray_app.h"

#include "overlay/taskbar_overlay.h"
#include "overlay/taskbar_overlays.h"
#include "pet/cpu_pet_manager.h"
#include "shell/end_requests.h"
#include "shell/settings_dialog.h"
#include "shell/desktop_theme.h"
#include "shell/single_instance.h"
#include "shell/strip_notice.h"
#include "shell/style.h"
#include "shell/translations.h"
#include "visualizer/audio_capture.h"
#include "visualizer/audio_processor.h"
#include "winsys/close_target.h"
#include "winsys/theme_manager.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QSessionManager>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <iostream>

namespace lumistrip {

std::function<bool()> TrayApp::tray_available = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };

TrayApp::TrayApp(int& argc, char** argv) {
    app = std::make_unique<QApplication>(argc, argv);
    // Before anything is shown or forced: a second copy only hands over.
    instance = std::make_unique<SingleInstance>(CONFIG_DIR);
    if (!instance->claim()) {
        handed_over_ = true;
        return;
    }
    // Before any window exists, so every widget wears the sheet from the start.
    setup_font();
    app->setStyleSheet(QString(ORVELLE_STYLESHEET));
    // Only "Exit" ends the program; closing the settings window must not.
    app->setQuitOnLastWindowClosed(false);

    std::vector<std::string> defaulted;
    cfg = load_config(&defaulted);
    // Where the dark box forces nothing on the desktop, a configuration with
    // no value for it starts from the desktop's own look; the desktop is
    // asked only then.
    if (std::find(defaulted.begin(), defaulted.end(), keys::force_dark_mode.name) != defaulted.end())
        if (const std::optional<bool> dark = desktop_prefers_dark()) cfg.set(keys::force_dark_mode.name, *dark);
    settings = std::make_unique<Settings>(cfg);
    // Before the first text is made.
    translations = std::make_unique<Translations>();
    translations->apply(settings->get(keys::language));
    if (settings->get(keys::force_dark_mode))
        theme_manager.apply_dark_mode();
    else
        theme_manager.restore_kept_theme();  // a run that ended while forcing

    overlays = std::make_unique<TaskbarOverlays>(*settings);
    overlay = overlays->primary();
    pet_manager = std::make_unique<CpuPetManager>(cfg);
    overlay->apply_settings();
    if (settings->get(keys::overlay_enabled)) overlay->show_overlay();

    // Only the file's existence is tested: a present but unreadable icon.png
    // is used all the same.
    const QString icon_path = join_path(SCRIPT_DIR, QStringLiteral("icon.png"));
    default_icon = QFileInfo::exists(icon_path) ? QIcon(icon_path)
                                                : app->style()->standardIcon(QStyle::SP_ComputerIcon);
    tray = std::make_unique<QSystemTrayIcon>();
    tray->setIcon(default_icon);
    tray->setVisible(true);

    build_menu();
    follow_settings();

    pet_timer = std::make_unique<QTimer>();
    QObject::connect(pet_timer.get(), &QTimer::timeout, [this] { update_pet_icon(); });

    if (audio_capture_available) {
        audio_processor = std::make_unique<AudioProcessor>(cfg);
        // The worker emits on its own thread; each block's heights reach the
        // overlays on the GUI thread, in order.
        QObject::connect(audio_processor.get(), &AudioProcessor::data_updated, overlays.get(),
                         &TaskbarOverlays::update_visualizer_data, Qt::QueuedConnection);
    }

    update_features_state();

    QObject::connect(instance.get(), &SingleInstance::activation_requested, [this] { open_settings(); });
    // A left click (the only click some trays pass on) opens the settings;
    // the right one still opens the menu.
    QObject::connect(tray.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) open_settings();
    });
    // Sign-in starts the program through its own entry: a session manager
    // that restored it as well would start a second copy, which would only
    // open the settings window of the first.
    QObject::connect(app.get(), &QGuiApplication::commitDataRequest,
                     [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
    // A session's end on Windows: Qt emits this while the system waits, and
    // the process may be gone as soon as it returns.
    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, [this] { finish(); });
    end_requests = std::make_unique<EndRequests>();
    QObject::connect(end_requests.get(), &EndRequests::end_requested, [this] { exit(); });
    close_target = std::make_unique<CloseTarget>([this] { exit(); });

    QObject::connect(overlays.get(), &TaskbarOverlays::problem_changed, [this] { tell_strip_problem(); });
    tell_strip_problem();
    // Trays often start with the session, alongside this program.
    if (!tray_available())
        QTimer::singleShot(TRAY_WAIT_MS, app.get(), [this] {
            if (!tray_available()) settle_without_tray();
        });
}

TrayApp::~TrayApp() {
    // A settings window closed just before the end still waits for its
    // deferred deletion; let it go while the application exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TrayApp::setup_font() {
    const QString path = join_path(ASSETS_DIR, QStringLiteral("Bungee-Regular.ttf"));
    if (!QFileInfo::exists(path)) {
        std::cout << "Warning: 'Bungee-Regular.ttf' not found in assets folder." << std::endl;
        return;
    }
    // Without it the sheet's families fall back to whatever Qt matches.
    if (QFontDatabase::addApplicationFont(path) != -1)
        std::cout << "Bungee font loaded." << std::endl;
    else
        std::cout << "Warning: Could not load Bungee font." << std::endl;
}

void TrayApp::build_menu() {
    menu = std::make_unique<QMenu>();

    toggle_overlay_action = menu->addAction(QString());
    toggle_overlay_action->setCheckable(true);
    toggle_overlay_action->setChecked(settings->get(keys::overlay_enabled));
    QObject::connect(toggle_overlay_action, &QAction::triggered, [this] { toggle_overlay(); });

    if (audio_capture_available) {
        toggle_viz_action = menu->addAction(QString());
        toggle_viz_action->setCheckable(true);
        toggle_viz_action->setChecked(settings->get(keys::viz_enabled));
        QObject::connect(toggle_viz_action, &QAction::triggered, [this] { toggle_visualizer(); });
    }

    toggle_pet_action = menu->addAction(QString());
    toggle_pet_action->setCheckable(true);
    toggle_pet_action->setChecked(settings->get(keys::pet_enabled));
    QObject::connect(toggle_pet_action, &QAction::triggered, [this] { toggle_pet(); });

    settings_action = menu->addAction(QString());
    QObject::connect(settings_action, &QAction::triggered, [this] { open_settings(); });

    menu->addSeparator();
    exit_action = menu->addAction(QString());
    QObject::connect(exit_action, &QAction::triggered, [this] { exit(); });

    translate_menu();
    tray->setContextMenu(menu.get());
}

void TrayApp::translate_menu() {
    toggle_overlay_action->setText(QCoreApplication::translate("TrayApp", "Enable Overlay"));
    if (toggle_viz_action) toggle_viz_action->setText(QCoreApplication::translate("TrayApp", "Enable Visualizer"));
    toggle_pet_action->setText(QCoreApplication::translate("TrayApp", "Enable CPU Pet"));
    settings_action->setText(QCoreApplication::translate("TrayApp", "Settings"));
    exit_action->setText(QCoreApplication::translate("TrayApp", "Exit"));
}

void TrayApp::change_language() {
    translations->apply(settings->get(keys::language));
    translate_menu();
    if (pet_timer->isActive()) tray->setToolTip(pet_load_text(pet_manager->_cpu_smooth));
    if (!settings_dialog || !settings_dialog->isVisible()) return;
    // Made anew rather than closed: closing would start or stop the
    // visualizer and the pet, which waits for the user's own close.
    const QPoint where = settings_dialog->pos();
    const int tab = settings_dialog->tabs->currentIndex();
    settings_dialog->save_pending();
    settings_dialog->hide();
    // Not deleted at once: the old window's language box is still inside
    // the handler that brought us here.
    settings_dialog.release()->deleteLater();
    open_settings();
    settings_dialog->move(where);
    settings_dialog->tabs->setCurrentIndex(tab);
}

void TrayApp::follow_settings() {
    const auto follow = [this](const key::Bool& k, QAction* action) {
        if (!action) return;  // no visualizer entry without audio capture
        // setChecked on an action runs none of the menu's handlers.
        QObject::connect(settings.get(), &Settings::changed, action, [this, k, action](const QString& name) {
            if (name == QLatin1String(k.name)) action->setChecked(settings->get(k));
        });
    };
    follow(keys::overlay_enabled, toggle_overlay_action);
    follow(keys::viz_enabled, toggle_viz_action);
    follow(keys::pet_enabled, toggle_pet_action);
    QObject::connect(settings.get(), &Settings::changed, menu.get(), [this](const QString& name) {
        if (name == QLatin1String(keys::language.name)) change_language();
    });
}

void TrayApp::toggle_overlay() {
    // Qt has already flipped the check mark for the user's pick. The overlay
    // shows or hides itself, and an open window's box follows, on the notice.
    settings->set(keys::overlay_enabled, toggle_overlay_action->isChecked());
}

void TrayApp::update_features_state() {
    if (audio_processor) {
        const bool wanted = settings->get(keys::viz_enabled);
        // start() also while a stopped run still waits in its read (a silent
        // loopback stream): the worker keeps the request, where a test of
        // isRunning() would leave the visualizer off until the next switch.
        if (wanted)
            audio_processor->start();
        else if (audio_processor->isRunning())
            audio_processor->stop();  // waits at most 1000 ms
    }

    // The pet row tests the tray's own frame timer, not the manager.
    const bool pet_wanted = settings->get(keys::pet_enabled);
    if (pet_wanted && !pet_timer->isActive()) {
        pet_manager->start();
        pet_timer->start(100);
    } else if (!pet_wanted && pet_timer->isActive()) {
        pet_manager->stop();
        pet_timer->stop();
        tray->setIcon(default_icon);
        tray->setToolTip(QString());
    }
}

void TrayApp::update_pet_icon() {
    pet_manager->update_animation();
    // Setting the interval of a running timer restarts it: the next frame
    // comes one new interval from now.
    pet_timer->setInterval(pet_manager->timer->interval());
    if (const std::optional<QIcon> icon = pet_manager->get_next_frame()) tray->setIcon(*icon);
    // The load the pet runs at, as a whole percentage; set only when it
    // changes, since every new tooltip goes out to the tray.
    const QString tip = pet_load_text(pet_manager->_cpu_smooth);
    if (tray->toolTip() != tip) tray->setToolTip(tip);
}

void TrayApp::handle_toggle_action(QAction* action, const std::string& config_key) {
    // The notice tells the overlay (the bars appear or go at once) and an
    // open window's box, whose own handler then saves the same value again.
    const key::Bool& k = config_key == keys::viz_enabled.name ? keys::viz_enabled : keys::pet_enabled;
    settings->set(k, action->isChecked());
    update_features_state();
}

void TrayApp::toggle_visualizer() { handle_toggle_action(toggle_viz_action, "viz_enabled"); }

void TrayApp::toggle_pet() { handle_toggle_action(toggle_pet_action, "pet_enabled"); }

void TrayApp::open_settings() {
    // A window that is open, minimised included, is left as it is.
    if (settings_dialog && settings_dialog->isVisible()) return;
    if (settings_dialog) settings_dialog.release()->deleteLater();

    settings_dialog = std::make_unique<SettingsDialog>(*settings, *pet_manager);
    SettingsDialog* window = settings_dialog.get();
    window->show_strip_problem(strip_problem_text(overlays->problem(), DesktopSession::current()));
    if (without_tray_) window->offer_exit([this] { exit(); });
    QObject::connect(window, &QDialog::finished, [this] { on_settings_closed(); });
    window->show();
    window->activateWindow();
}

void TrayApp::tell_strip_problem() {
    const StripProblem problem = overlays->problem();
    const QString text = strip_problem_text(problem, DesktopSession::current());
    if (settings_dialog) settings_dialog->show_strip_problem(text);
    if (problem == StripProblem::none || !told_.insert(static_cast<int>(problem)).second) return;
    std::cout << "No strip: "
              << strip_problem_text(problem, DesktopSession::current(), Wording::english).toStdString() << std::endl;
    if (without_tray_)
        open_settings();
    else if (tray->isVisible() && tray_available() && QSystemTrayIcon::supportsMessages())
        tray->showMessage(QStringLiteral("Lumistrip"), text, QSystemTrayIcon::Information);
    // With a tray still to come, the settings window opened for its absence
    // shows the reason.
}

void TrayApp::settle_without_tray() {
    without_tray_ = true;
    std::cout << "No system tray: the settings window holds Exit." << std::endl;
    // A window the user already opened gets the button; otherwise a new one
    // comes with it.
    if (settings_dialog && settings_dialog->isVisible())
        settings_dialog->offer_exit([this] { exit(); });
    else
        open_settings();
}

void TrayApp::on_settings_closed() {
    update_features_state();
    // Never destroyed from inside its own signal.
    if (settings_dialog) settings_dialog.release()->deleteLater();
}

void TrayApp::exit() {
    finish();
    overlays->hide_all();
    tray->setVisible(false);
    app->exit(0);
}

void TrayApp::finish() {
    if (finished_ || handed_over_) return;
    finished_ = true;
    // The exit goes on whether or not the worker finished within its second.
    if (audio_processor && audio_processor->isRunning()) audio_processor->stop();
    // Exit writes no configuration of its own, but a slider change in an open
    // window that is still waiting for its rest must not be lost.
    if (settings_dialog) settings_dialog->save_pending();
    theme_manager.restore_original_theme();
}

int TrayApp::run() { return handed_over_ ? 0 : app->exec(); }

}  // namespace lumistrip
