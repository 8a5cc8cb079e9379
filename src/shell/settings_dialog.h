#pragma once

// The settings window: frameless, dragged by its title bar and empty space,
// with one control per setting. Every change goes through Settings at once
// (whoever follows the key applies it), and reaches the file at once or, for
// the sliders, when the handle is let go; a slider change made without the handle (wheel, keys, a
// click on the track) is written once the value has rested for
// SLIDER_REST_MS, or when the window closes or goes, whichever comes first.

#include "config/settings.h"

#include <QColor>
#include <QDialog>
#include <QPoint>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QMouseEvent;
class QSlider;
class QTabWidget;
class QTimer;

namespace lumistrip {

class CpuPetManager;
class FitTextButton;

class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    SettingsDialog(Settings& settings, CpuPetManager& pet_manager);
    ~SettingsDialog() override;

    static constexpr int SLIDER_REST_MS = 400;

    // Writes the whole Config; a slider change waiting for its rest goes along.
    void save();
    // Writes the file now if a slider change is still waiting for its rest.
    void save_pending();
    void done(int result) override;
    void show_tutorial();
    void open_website();
    // Shows why no strip can be shown, under "Enable Overlay", or hides the
    // line for "".
    void show_strip_problem(const QString& text);
    // Shows the Exit button, which runs `on_exit`: the way out where no tray
    // holds the menu, and brings its tab forward. Once per window.
    void offer_exit(std::function<void()> on_exit);
    void choose_file();
    void choose_viz_color();
    void choose_pet_tint_color();

    void on_setting_changed();
    void on_opacity_changed(int val);
    void on_bg_pos_changed();
    void on_visual_setting_changed();
    void on_viz_enabled_changed(int state);
    void on_viz_theme_changed(const QString& theme);
    void on_viz_opacity_changed(int value);
    void on_viz_setting_changed();
    void on_pet_enabled_changed(int state);
    // `animal`: the name to store, one of the pet's animals().
    void on_pet_animal_changed(const QString& animal);
    // The user's own pets folder in the file manager, made first if needed.
    void open_pets_folder();
    void on_pet_tint_changed(int state);
    void on_pet_tint_opacity_changed(int value);
    void on_dark_mode_changed(int state);
    void on_start_changed(int s);
    void on_enabled_changed(int s);

    // The modal pickers, replaceable so tests can answer them.
    std::function<QString(QWidget* parent)> ask_file;
    std::function<QColor(const QColor& initial)> ask_colour;

    Settings& settings;
    CpuPetManager& pet_manager;
    QPoint oldPos;

    QWidget* titleBar = nullptr;
    QTabWidget* tabs = nullptr;
    // Display
    FitTextButton* btn_choose = nullptr;
    QLabel* file_label = nullptr;
    QLabel* file_problem = nullptr;  // hidden while the picture reads
    QComboBox* mode_combo = nullptr;
    // Only in a Wayland session, where the compositor may not tell the edge.
    QComboBox* edge_combo = nullptr;
    QSlider* opacity = nullptr;
    QSlider* bg_x_slider = nullptr;
    QSlider* bg_y_slider = nullptr;
    QCheckBox* glass = nullptr;
    // Visualizer (only with audio capture)
    QCheckBox* viz_enabled = nullptr;
    QComboBox* viz_theme_combo = nullptr;
    FitTextButton* viz_color_btn = nullptr;
    QSlider* viz_opacity_slider = nullptr;
    QSlider* viz_sensitivity = nullptr;
    QCheckBox* viz_auto_sensitivity = nullptr;  // "Auto": the slider is off while it is on
    QSlider* viz_position = nullptr;
    QSlider* viz_width = nullptr;
    QSlider* viz_height_slider = nullptr;
    // Pet
    QCheckBox* pet_enabled = nullptr;
    QComboBox* pet_animal_combo = nullptr;
    FitTextButton* pets_folder_btn = nullptr;  // "Open pets folder"
    QCheckBox* pet_tint_enabled = nullptr;
    FitTextButton* pet_tint_btn = nullptr;
    QSlider* pet_tint_opacity_slider = nullptr;
    // System
    QCheckBox* dark = nullptr;
    QCheckBox* start = nullptr;
    QCheckBox* enabled = nullptr;
    // "System default", then each language by its own name; the item's data
    // is the code stored under "language".
    QComboBox* language_combo = nullptr;
    QLabel* strip_problem = nullptr;   // hidden while the strip can be shown
    FitTextButton* exit_btn = nullptr;  // hidden while a tray holds the menu
    // MORE
    FitTextButton* website_btn = nullptr;
    // Runs out once a slider change made without the handle has rested.
    QTimer* slider_rest = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void init_ui();
    QWidget* build_title_bar();
    QWidget* build_display_tab();
    QWidget* build_visualizer_tab();
    QWidget* build_pet_tab();
    QWidget* build_system_tab();
    QWidget* build_more_tab();
    void connect_handlers();
    void connect_slider(QSlider* slider);
    // What the window does when a key changes, from here or from the tray:
    // the control that shows the key shows the new value (a check box that
    // changes runs its handler, as a click does), and the two system
    // settings are applied.
    void follow(const key::Bool& k, QCheckBox* box);
    // Shows under the name why the stored picture cannot be shown, or hides
    // the line; returns what it shows.
    QString show_file_problem();
    void on_setting_announced(const QString& key);
    std::map<QString, std::function<void()>> followers_;
};

// The tutorial's rich text.
QString tutorial_text();

// What the picture label shows for a stored path: the part after the last
// slash or backslash, or "None" for no path.
QString file_label_text(const QString& path);

// Why the picture at `path` cannot be shown (Qt's reason: no reader for its
// format, no such file, broken data), or "" when it reads or there is none.
QString picture_problem(const QString& path);

// The opacity sliders show the integer part of the stored fraction times 100.
int percent_of(double fraction);

}  // namespace lumistrip
