#pragma once

// The tray controller: builds every long-lived object in order, puts the icon
// and its menu into the notification area, and runs the event loop until "Exit".

#include "config/config.h"

#include <QIcon>

#include <memory>

class QAction;
class QApplication;
class QMenu;
class QSystemTrayIcon;

namespace lumistrip {

class TaskbarOverlay;

class TrayApp {
public:
    // Makes the Qt application object from the process's arguments; `argc`
    // must outlive the TrayApp, as QApplication requires.
    TrayApp(int& argc, char** argv);
    ~TrayApp();
    TrayApp(const TrayApp&) = delete;
    TrayApp& operator=(const TrayApp&) = delete;

    // Registers assets/Bungee-Regular.ttf as an application font, saying in one
    // line on standard output how that went.
    void setup_font();
    void build_menu();
    void toggle_overlay();
    void exit();
    int run();

    // Declared in the order construction sets them, so they go in reverse.
    std::unique_ptr<QApplication> app;
    Config cfg;
    std::unique_ptr<TaskbarOverlay> overlay;
    QIcon default_icon;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QSystemTrayIcon> tray;
    QAction* toggle_overlay_action = nullptr;  // owned by `menu`
};

}  // namespace lumistrip
