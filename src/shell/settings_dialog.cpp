#include "shell/settings_dialog.h"

#include "overlay/taskbar_overlay.h"
#include "pet/cpu_pet_manager.h"
#include "shell/fit_text_button.h"
#include "visualizer/audio_capture.h"
#include "winsys/autostart.h"
#include "winsys/theme_manager.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lumistrip {

namespace {

const QStringList DISPLAY_MODES{"Stretch", "Fit", "Tile", "Mirror", "Seamless"};
const QStringList VIZ_THEMES{"Default", "Gradient", "Step", "Dots", "Wave", "Mirror", "RGB Cycle"};

// Defaults for readings: Config holds every key, but a hand-edited file may
// give one the wrong kind of value.
bool default_bool(const char* key) { return json_to_bool(DEFAULT_CONFIG.value(key, JsonValue()), false); }
double default_real(const char* key) { return json_to_real(DEFAULT_CONFIG.value(key, JsonValue()), 0.0); }
int default_int(const char* key) { return json_to_int(DEFAULT_CONFIG.value(key, JsonValue()), 0, -1000000, 1000000); }
QString default_text(const char* key) {
    const JsonValue v = DEFAULT_CONFIG.value(key, JsonValue());
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
}

QSlider* make_slider(int lowest, int highest, int value) {
    auto* slider = new QSlider(Qt::Horizontal);  // owned by the form it goes into
    slider->setRange(lowest, highest);
    slider->setValue(value);  // clamped into the range by the slider
    return slider;
}

// The item whose text equals `text` exactly, else the first.
void select_item(QComboBox* combo, const QString& text) {
    const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

QCheckBox* make_check(const QString& caption, bool checked) {
    auto* box = new QCheckBox(caption);
    box->setChecked(checked);
    return box;
}

QFormLayout* make_form(QWidget* page, int left, int top, int right, int bottom) {
    auto* form = new QFormLayout(page);
    form->setContentsMargins(left, top, right, bottom);
    return form;
}

QString capitalised(const QString& name) { return name.left(1).toUpper() + name.mid(1).toLower(); }

// Qt's size hints for a tab widget leave out the padding that the style sheet
// gives its pane (10 px on every side), so the tallest tab would be squeezed
// until its rows overlap. This one asks for the room.
class PaddedTabWidget : public QTabWidget {
public:
    QSize sizeHint() const override { return QTabWidget::sizeHint() + PANE_PADDING; }
    QSize minimumSizeHint() const override { return QTabWidget::minimumSizeHint() + PANE_PADDING; }

private:
    static constexpr QSize PANE_PADDING{20, 20};
};

}  // namespace

QString tutorial_text() {
    return QStringLiteral(
        "<h3>Welcome to Lumistrip!</h3><b>Display Tab:</b><br>"
        "&bull; <b>Choose Background:</b> Select a GIF or image for your taskbar.<br>"
        "&bull; <b>Mode:</b> Control how the image is displayed (stretch, fit, tile).<br>"
        "&bull; <b>Opacity:</b> Change the transparency of the background (max 90%).<br>"
        "&bull; <b>X/Y Offset:</b> Pan the image left/right and up/down in 'Fit' mode.<br>"
        "<br>"
        "<b>Visualizer Tab:</b><br>"
        "&bull; <b>Enable Visualizer:</b> Show an audio visualizer that reacts to system sound.<br>"
        "&bull; <b>Height/Width/Position:</b> Customize the size and location of the visualizer.<br>"
        "<br>"
        "<b>Pet Tab:</b><br>"
        "&bull; <b>Enable Pet:</b> Show an animated pet in your system tray that reacts to CPU usage.<br>"
        "&bull; <b>Pet Tint & Opacity:</b> Apply a custom color overlay and control its transparency.<br>"
        "<br>"
        "<b>System Tab:</b><br>"
        "&bull; <b>Start with Windows:</b> Let the app launch automatically when you log in.");
}

QString file_label_text(const QString& path) {
    if (path.isEmpty()) return QStringLiteral("None");
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

int percent_of(double fraction) {
    // The integer part of the product, kept inside int for absurd values.
    const double p = std::trunc(fraction * 100.0);
    if (std::isnan(p)) return 0;
    return static_cast<int>(std::clamp(p, -1.0e9, 1.0e9));
}

SettingsDialog::SettingsDialog(Config& cfg_, TaskbarOverlay& parent_overlay, CpuPetManager& pet_manager_)
    : ask_file([](QWidget* parent) {
          return QFileDialog::getOpenFileName(parent, QStringLiteral("Choose Image or Animation"), QString(),
                                              QStringLiteral("Image Files (*.gif *.apng *.png *.jpeg *.jpg *.webp)"));
      }),
      ask_colour([](const QColor& initial) { return QColorDialog::getColor(initial); }),
      cfg(cfg_),
      overlay(parent_overlay),
      pet_manager(pet_manager_) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    oldPos = pos();
    slider_rest = new QTimer(this);
    slider_rest->setSingleShot(true);
    slider_rest->setInterval(SLIDER_REST_MS);
    connect(slider_rest, &QTimer::timeout, this, &SettingsDialog::save);
    init_ui();
}

SettingsDialog::~SettingsDialog() { save_pending(); }

void SettingsDialog::init_ui() {
    auto* main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(2, 2, 2, 2);
    main_layout->setSpacing(0);
    main_layout->addWidget(build_title_bar());

    tabs = new PaddedTabWidget;
    // Every tab in sight: the window grows to the tab bar instead of hiding
    // tabs behind scroll arrows.
    tabs->setUsesScrollButtons(false);
    tabs->addTab(build_display_tab(), QStringLiteral("Display"));
    if (audio_capture_available) tabs->addTab(build_visualizer_tab(), QStringLiteral("Visualizer"));
    tabs->addTab(build_pet_tab(), QStringLiteral("Pet"));
    tabs->addTab(build_system_tab(), QStringLiteral("System"));
    tabs->addTab(build_more_tab(), QStringLiteral("MORE"));
    main_layout->addWidget(tabs);
    // The hidden tabs too, so their style-sheet sizes count in the hints.
    ensurePolished();
    // The sheet's "min-height: 0px" for the title bar's buttons, applied by
    // the polish, would undo their fixed size; set it again after it.
    for (QPushButton* button : titleBar->findChildren<QPushButton*>()) button->setFixedSize(30, 30);

    // Only now, with every initial value in place: building runs no handler.
    connect_handlers();
}

QWidget* SettingsDialog::build_title_bar() {
    titleBar = new QWidget;
    titleBar->setObjectName(QStringLiteral("titleBar"));
    auto* row = new QHBoxLayout(titleBar);
    row->setContentsMargins(10, 0, 0, 0);
    row->addWidget(new QLabel(QString::fromUtf8(APP_NAME) + QStringLiteral(" Settings")));
    row->addStretch();

    struct TitleButton {
        QString caption;
        const char* name;
        std::function<void()> action;
    };
    const TitleButton buttons[] = {
        {QStringLiteral("?"), "helpButton", [this] { show_tutorial(); }},
        {QString(QChar(0x2500)), "minimizeButton", [this] { showMinimized(); }},
        {QString(QChar(0x2715)), "closeButton", [this] { reject(); }},
    };
    for (const TitleButton& b : buttons) {
        auto* button = new QPushButton(b.caption);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setFixedSize(30, 30);
        connect(button, &QPushButton::clicked, this, b.action);
        row->addWidget(button);
    }
    return titleBar;
}

QWidget* SettingsDialog::build_display_tab() {
    auto* page = new QWidget;
    QFormLayout* form = make_form(page, 10, 20, 10, 10);

    btn_choose = new FitTextButton(QStringLiteral("Choose Background"));
    btn_choose->setObjectName(QStringLiteral("yellowButton"));
    file_label = new QLabel(file_label_text(cfg.get_text("file_path", QString())));
    file_label->setWordWrap(true);
    form->addRow(btn_choose, file_label);

    mode_combo = new QComboBox;
    mode_combo->addItems(DISPLAY_MODES);
    select_item(mode_combo, cfg.get_text("display_mode", default_text("display_mode")));
    form->addRow(QStringLiteral("Mode:"), mode_combo);

    opacity = make_slider(10, 90, std::min(90, percent_of(cfg.get_real("opacity", default_real("opacity")))));
    form->addRow(QStringLiteral("Opacity (Max 90%):"), opacity);
    bg_x_slider = make_slider(0, 100, cfg.get_int("bg_x_offset", default_int("bg_x_offset"), -1, 101));
    form->addRow(QStringLiteral("Background X Offset:"), bg_x_slider);
    bg_y_slider = make_slider(0, 100, cfg.get_int("bg_y_offset", default_int("bg_y_offset"), -1, 101));
    form->addRow(QStringLiteral("Background Y Offset:"), bg_y_slider);

    auto* note = new QLabel(QStringLiteral("(Offsets are for 'Fit' mode only)"));
    note->setObjectName(QStringLiteral("clarificationLabel"));
    form->addRow(new QLabel(QString()), note);

    glass = make_check(QStringLiteral("Enable Glass Effect"),
                       cfg.get_bool("enable_glass_effect", default_bool("enable_glass_effect")));
    form->addRow(glass);
    return page;
}

QWidget* SettingsDialog::build_visualizer_tab() {
    auto* page = new QWidget;
    QFormLayout* form = make_form(page, 10, 10, 10, 10);
    form->addRow(new QLabel(QStringLiteral("Visualizer:")));

    viz_enabled = make_check(QStringLiteral("Enable Visualizer"), cfg.get_bool("viz_enabled", default_bool("viz_enabled")));
    form->addRow(viz_enabled);

    viz_theme_combo = new QComboBox;
    viz_theme_combo->addItems(VIZ_THEMES);
    select_item(viz_theme_combo, cfg.get_text("viz_theme", default_text("viz_theme")));
    form->addRow(QStringLiteral("Theme:"), viz_theme_combo);

    viz_color_btn = new FitTextButton(QStringLiteral("Choose Color"));
    viz_color_btn->setObjectName(QStringLiteral("greenButton"));
    form->addRow(viz_color_btn);

    viz_opacity_slider = make_slider(0, 100, percent_of(cfg.get_real("viz_opacity", default_real("viz_opacity"))));
    form->addRow(QStringLiteral("Viz Opacity:"), viz_opacity_slider);
    viz_sensitivity = make_slider(1, 100, cfg.get_int("viz_sensitivity", default_int("viz_sensitivity"), 0, 101));
    form->addRow(QStringLiteral("Sensitivity:"), viz_sensitivity);
    viz_position = make_slider(0, 100, cfg.get_int("viz_position", default_int("viz_position"), -1, 101));
    form->addRow(QStringLiteral("Position:"), viz_position);
    viz_width = make_slider(1, 100, cfg.get_int("viz_width", default_int("viz_width"), 0, 101));
    form->addRow(QStringLiteral("Width:"), viz_width);
    viz_height_slider = make_slider(1, 100, cfg.get_int("viz_height", default_int("viz_height"), 0, 101));
    form->addRow(QStringLiteral("Height:"), viz_height_slider);
    return page;
}

QWidget* SettingsDialog::build_pet_tab() {
    auto* page = new QWidget;
    QFormLayout* form = make_form(page, 10, 20, 10, 10);

    pet_enabled = make_check(QStringLiteral("Enable Pet"), cfg.get_bool("pet_enabled", default_bool("pet_enabled")));
    form->addRow(pet_enabled);

    pet_animal_combo = new QComboBox;
    for (const char* animal : ANIMALS) pet_animal_combo->addItem(capitalised(QString::fromUtf8(animal)));
    select_item(pet_animal_combo, capitalised(cfg.get_text("pet_animal", QString::fromUtf8(DEFAULT_ANIMAL))));
    form->addRow(QStringLiteral("Animal:"), pet_animal_combo);

    pet_tint_enabled = make_check(QStringLiteral("Enable Pet Tint"),
                                  cfg.get_bool("pet_tint_enabled", default_bool("pet_tint_enabled")));
    form->addRow(pet_tint_enabled);

    pet_tint_btn = new FitTextButton(QStringLiteral("Choose Pet Tint"));
    form->addRow(pet_tint_btn);

    pet_tint_opacity_slider =
        make_slider(0, 100, cfg.get_int("pet_tint_opacity", default_int("pet_tint_opacity"), -1, 101));
    form->addRow(QStringLiteral("Tint Opacity:"), pet_tint_opacity_slider);
    return page;
}

QWidget* SettingsDialog::build_system_tab() {
    auto* page = new QWidget;
    QFormLayout* form = make_form(page, 10, 20, 10, 10);
    dark = make_check(QStringLiteral("Force dark taskbar"), cfg.get_bool("force_dark_mode", default_bool("force_dark_mode")));
    form->addRow(dark);
    start = make_check(QStringLiteral("Start with Windows"),
                       cfg.get_bool("start_with_windows", default_bool("start_with_windows")));
    form->addRow(start);
    enabled = make_check(QStringLiteral("Enable Overlay"), cfg.get_bool("overlay_enabled", default_bool("overlay_enabled")));
    form->addRow(enabled);
    return page;
}

QWidget* SettingsDialog::build_more_tab() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    website_btn = new FitTextButton(QStringLiteral("Visit ") + QStringLiteral(LUMISTRIP_WEBSITE_NAME));
    website_btn->setObjectName(QStringLiteral("yellowButton"));
    column->addWidget(website_btn);
    column->addStretch();
    return page;
}

void SettingsDialog::connect_handlers() {
    connect(btn_choose, &QPushButton::clicked, this, [this] { choose_file(); });
    connect(mode_combo, &QComboBox::currentTextChanged, this, [this] { on_setting_changed(); });
    connect(opacity, &QSlider::valueChanged, this, &SettingsDialog::on_opacity_changed);
    connect_slider(opacity);
    for (QSlider* slider : {bg_x_slider, bg_y_slider}) {
        connect(slider, &QSlider::valueChanged, this, [this] { on_bg_pos_changed(); });
        connect_slider(slider);
    }
    connect(glass, &QCheckBox::stateChanged, this, [this] { on_visual_setting_changed(); });

    if (viz_enabled) {
        connect(viz_enabled, &QCheckBox::stateChanged, this, &SettingsDialog::on_viz_enabled_changed);
        connect(viz_theme_combo, &QComboBox::currentTextChanged, this, &SettingsDialog::on_viz_theme_changed);
        connect(viz_color_btn, &QPushButton::clicked, this, [this] { choose_viz_color(); });
        connect(viz_opacity_slider, &QSlider::valueChanged, this, &SettingsDialog::on_viz_opacity_changed);
        connect_slider(viz_opacity_slider);
        for (QSlider* slider : {viz_sensitivity, viz_position, viz_width, viz_height_slider}) {
            connect(slider, &QSlider::valueChanged, this, [this] { on_viz_setting_changed(); });
            connect_slider(slider);
        }
    }

    connect(pet_enabled, &QCheckBox::stateChanged, this, &SettingsDialog::on_pet_enabled_changed);
    connect(pet_animal_combo, &QComboBox::currentTextChanged, this, &SettingsDialog::on_pet_animal_changed);
    connect(pet_tint_enabled, &QCheckBox::stateChanged, this, &SettingsDialog::on_pet_tint_changed);
    connect(pet_tint_btn, &QPushButton::clicked, this, [this] { choose_pet_tint_color(); });
    connect(pet_tint_opacity_slider, &QSlider::valueChanged, this, &SettingsDialog::on_pet_tint_opacity_changed);
    connect_slider(pet_tint_opacity_slider);

    connect(dark, &QCheckBox::stateChanged, this, &SettingsDialog::on_dark_mode_changed);
    connect(start, &QCheckBox::stateChanged, this, &SettingsDialog::on_start_changed);
    connect(enabled, &QCheckBox::stateChanged, this, &SettingsDialog::on_enabled_changed);

    connect(website_btn, &QPushButton::clicked, this, [this] { open_website(); });
}

// Connected after the slider's handler, so Config holds the new value first.
void SettingsDialog::connect_slider(QSlider* slider) {
    // A drag is written once, when the handle is let go. Any other change
    // (wheel, keys, a click on the track) has no release to wait for: it is
    // written once the value rests, so a burst of steps is one write.
    connect(slider, &QSlider::valueChanged, this, [this, slider] {
        if (!slider->isSliderDown()) slider_rest->start();
    });
    connect(slider, &QSlider::sliderReleased, this, &SettingsDialog::save);
}

void SettingsDialog::save() {
    slider_rest->stop();
    save_config(cfg);
}

void SettingsDialog::save_pending() {
    if (slider_rest->isActive()) save();
}

void SettingsDialog::done(int result) {
    // Every way of closing ends here: nothing the user changed stays unwritten.
    save_pending();
    QDialog::done(result);
}

void SettingsDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) oldPos = event->globalPos();
}

void SettingsDialog::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::LeftButton) return;  // exactly the left button
    const QPoint delta = event->globalPos() - oldPos;
    move(pos() + delta);
    oldPos = event->globalPos();
}

void SettingsDialog::show_tutorial() {
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("How to Use Lumistrip"));
    box.setTextFormat(Qt::RichText);
    box.setText(tutorial_text());
    box.exec();
}

void SettingsDialog::open_website() { QDesktopServices::openUrl(QUrl(QStringLiteral(LUMISTRIP_WEBSITE_URL))); }

void SettingsDialog::choose_file() {
    const QString path = ask_file(this);
    if (path.isEmpty()) return;
    cfg.set("file_path", path.toStdString());
    file_label->setText(file_label_text(path));
    overlay.apply_settings();
    save();
}

void SettingsDialog::choose_viz_color() {
    const QColor colour = ask_colour(QColor(cfg.get_text("viz_color", default_text("viz_color"))));
    if (!colour.isValid()) return;
    cfg.set("viz_color", colour.name().toStdString());
    overlay.set_config(cfg);
    save();
}

void SettingsDialog::choose_pet_tint_color() {
    const QColor colour = ask_colour(QColor(cfg.get_text("pet_tint_color", default_text("pet_tint_color"))));
    if (!colour.isValid()) return;
    cfg.set("pet_tint_color", colour.name().toStdString());
    save();
}

void SettingsDialog::on_setting_changed() {
    cfg.set("display_mode", mode_combo->currentText().toStdString());
    overlay.set_config(cfg);
    save();
}

void SettingsDialog::on_opacity_changed(int val) {
    const double value = std::max(0.1, val / 100.0);
    cfg.set("opacity", value);
    overlay.set_opacity(value);
}

void SettingsDialog::on_bg_pos_changed() {
    cfg.set("bg_x_offset", bg_x_slider->value());
    cfg.set("bg_y_offset", bg_y_slider->value());
    overlay.set_config(cfg);
}

void SettingsDialog::on_visual_setting_changed() {
    cfg.set("enable_glass_effect", glass->isChecked());
    overlay.set_config(cfg);
    save();
}

void SettingsDialog::on_viz_enabled_changed(int state) {
    cfg.set("viz_enabled", state == Qt::Checked);
    overlay.set_config(cfg);
    save();
}

void SettingsDialog::on_viz_theme_changed(const QString& theme) {
    cfg.set("viz_theme", theme.toStdString());
    overlay.set_config(cfg);
    save();
}

void SettingsDialog::on_viz_opacity_changed(int value) {
    cfg.set("viz_opacity", value / 100.0);
    overlay.set_config(cfg);
}

void SettingsDialog::on_viz_setting_changed() {
    cfg.set("viz_sensitivity", viz_sensitivity->value());
    cfg.set("viz_position", viz_position->value());
    cfg.set("viz_width", viz_width->value());
    cfg.set("viz_height", viz_height_slider->value());
    overlay.set_config(cfg);
}

void SettingsDialog::on_pet_enabled_changed(int state) {
    cfg.set("pet_enabled", state == Qt::Checked);
    save();
}

void SettingsDialog::on_pet_animal_changed(const QString& text) {
    pet_manager.set_animal(text.toLower());
    save();
}

void SettingsDialog::on_pet_tint_changed(int state) {
    cfg.set("pet_tint_enabled", state == Qt::Checked);
    save();
}

void SettingsDialog::on_pet_tint_opacity_changed(int value) {
    // Read at the pet's next frame; the file is written as for the other
    // sliders, not at every value of a drag.
    cfg.set("pet_tint_opacity", value);
}

void SettingsDialog::on_dark_mode_changed(int state) {
    const bool on = state == Qt::Checked;
    cfg.set("force_dark_mode", on);
    if (on)
        theme_manager.apply_dark_mode();
    else
        theme_manager.restore_original_theme();
    save();
}

void SettingsDialog::on_start_changed(int s) {
    const bool on = s == Qt::Checked;
    cfg.set("start_with_windows", on);
    set_start_with_windows(on);
    save();
}

void SettingsDialog::on_enabled_changed(int s) {
    const bool on = s == Qt::Checked;
    cfg.set("overlay_enabled", on);
    if (on)
        overlay.show_overlay();
    else
        overlay.hide_overlay();
    save();
}

}  // namespace lumistrip
