#pragma once

// The tray controller: builds every long-lived object in order, puts the icon
// and its menu into the notification area, keeps the visualizer worker and the
// pet in line with the configuration, and runs the event loop until "Exit".

#include "config/config.h"
#include "config/settings.h"

#include <QIcon>

#include <functional>
#include <memory>
#include <set>
#include <string>

class QAction;
class QApplication;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace lumistrip {

class AudioProcessor;
class CloseTarget;
class CpuPetManager;
class EndRequests;
class SingleInstance;
class SettingsDialog;
class TaskbarOverlay;
class TaskbarOverlays;
class Translations;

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
    // Sets the menu's texts in the language in use.
    void translate_menu();
    // The language chosen in the settings window, at once: the menu, the
    // tooltip and an open settings window (made anew, where it was, on the
    // same tab) speak it.
    void change_language();
    void toggle_overlay();
    // Starts or stops the worker and the pet so that they match viz_enabled
    // and pet_enabled.
    void update_features_state();
    void update_pet_icon();
    void handle_toggle_action(QAction* action, const std::string& config_key);
    void toggle_visualizer();
    void toggle_pet();
    void open_settings();
    void on_settings_closed();
    void exit();
    // What every orderly end does, "Exit" or not (a session ending, a signal
    // to end): stop the worker, write a pending slider change, give the
    // user's theme back. Runs once; later calls do nothing.
    void finish();
    int run();

    // How long a start with no tray waits for one (a panel starting at the
    // same login) before it opens the settings window, which then carries
    // the menu's "Exit".
    static constexpr int TRAY_WAIT_MS = 5000;
    // Whether a tray can hold the icon; QSystemTrayIcon's answer unless a
    // test replaces it before making a TrayApp.
    static std::function<bool()> tray_available;
    // No tray came within TRAY_WAIT_MS of the start.
    bool without_tray() const { return without_tray_; }

    // True when another copy was already running: this one handed over to it
    // and run() ends at once.
    bool handed_over() const { return handed_over_; }

    // The tray's check marks show their keys: a change from anywhere (the
    // menu, the settings window) is shown at once.
    void follow_settings();

    // Declared in the order construction sets them, so they go in reverse.
    std::unique_ptr<QApplication> app;
    std::unique_ptr<SingleInstance> instance;
    Config cfg;
    std::unique_ptr<Settings> settings;  // every change of cfg goes through it
    std::unique_ptr<Translations> translations;
    // One overlay per taskbar; `overlay` is the primary taskbar's, which
    // is always there.
    std::unique_ptr<TaskbarOverlays> overlays;
    TaskbarOverlay* overlay = nullptr;
    std::unique_ptr<CpuPetManager> pet_manager;
    std::unique_ptr<SettingsDialog> settings_dialog;  // the open settings window, if any
    QIcon default_icon;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<QSystemTrayIcon> tray;
    QAction* toggle_overlay_action = nullptr;  // the actions are owned by `menu`
    QAction* toggle_viz_action = nullptr;      // only with audio capture
    QAction* toggle_pet_action = nullptr;
    QAction* settings_action = nullptr;
    QAction* exit_action = nullptr;
    std::unique_ptr<QTimer> pet_timer;
    std::unique_ptr<AudioProcessor> audio_processor;  // only with audio capture
    std::unique_ptr<EndRequests> end_requests;  // signals to end, on Linux
    // The installer's and uninstaller's way to run exit(); made last, gone first.
    std::unique_ptr<CloseTarget> close_target;

private:
    // The overlays' reason for showing no strip changed: the settings window
    // shows it, and the user is told each reason once per run.
    void tell_strip_problem();
    void settle_without_tray();

    bool handed_over_ = false;
    bool without_tray_ = false;
    std::set<int> told_;  // the StripProblem values already told
    bool finished_ = false;
};

}  // namespace lumistrip
