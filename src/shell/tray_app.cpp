#include "shell/tray_app.h"

#include "overlay/taskbar_overlay.h"
#include "shell/style.h"
#include "winsys/theme_manager.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>

#include <iostream>

namespace lumistrip {

TrayApp::TrayApp(int& argc, char** argv) {
    app = std::make_unique<QApplication>(argc, argv);
    // Before any window exists, so every widget wears the sheet from the start.
    setup_font();
    app->setStyleSheet(QString(ORVELLE_STYLESHEET));
    // Only "Exit" ends the program; closing the settings window must not.
    app->setQuitOnLastWindowClosed(false);

    cfg = load_config();
    if (cfg.get_bool("force_dark_mode", true)) theme_manager.apply_dark_mode();

    overlay = std::make_unique<TaskbarOverlay>(cfg);
    overlay->apply_settings();
    if (cfg.get_bool("overlay_enabled", true)) overlay->show_overlay();

    // Only the file's existence is tested: a present but unreadable icon.png
    // is used all the same.
    const QString icon_path = join_path(SCRIPT_DIR, QStringLiteral("icon.png"));
    default_icon = QFileInfo::exists(icon_path) ? QIcon(icon_path)
                                                : app->style()->standardIcon(QStyle::SP_ComputerIcon);
    tray = std::make_unique<QSystemTrayIcon>();
    tray->setIcon(default_icon);
    tray->setVisible(true);

    build_menu();
}

TrayApp::~TrayApp() = default;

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

    toggle_overlay_action = menu->addAction(QStringLiteral("Enable Overlay"));
    toggle_overlay_action->setCheckable(true);
    toggle_overlay_action->setChecked(cfg.get_bool("overlay_enabled", true));
    QObject::connect(toggle_overlay_action, &QAction::triggered, [this] { toggle_overlay(); });

    // Opens the settings window once that exists.
    menu->addAction(QStringLiteral("Settings"));

    menu->addSeparator();
    QAction* exit_action = menu->addAction(QStringLiteral("Exit"));
    QObject::connect(exit_action, &QAction::triggered, [this] { exit(); });

    tray->setContextMenu(menu.get());
}

void TrayApp::toggle_overlay() {
    // Qt has already flipped the check mark for the user's pick.
    const bool enabled = toggle_overlay_action->isChecked();
    cfg.set("overlay_enabled", enabled);
    save_config(cfg);
    if (enabled)
        overlay->show_overlay();
    else
        overlay->hide_overlay();
}

void TrayApp::exit() {
    theme_manager.restore_original_theme();
    overlay->hide();
    tray->setVisible(false);
    app->exit(0);
}

int TrayApp::run() { return app->exec(); }

}  // namespace lumistrip
