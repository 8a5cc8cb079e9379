#include "shell/settings_dialog.h"

#include "overlay/taskbar_source.h"
#include "pet/cpu_pet_manager.h"
#include "shell/fit_text_button.h"
#include "shell/platform_texts.h"
#include "shell/translations.h"
#include "visualizer/audio_capture.h"
#include "winsys/autostart.h"
#include "winsys/theme_manager.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace lumistrip {

namespace {

// The stored names, shown in the user's language.
template <std::size_t N>
QStringList item_texts(const std::array<const char*, N>& names) {
    QStringList texts;
    for (const char* name : names) texts << QCoreApplication::translate("Choices", name);
    return texts;
}

// The item of a stored choice, or the first item for a text that is none of
// them (Config keeps that text until the user picks an item).
template <typename Key>
void select_stored(QComboBox* combo, const Config& cfg, const Key& k) {
    const auto choice = k.find(cfg.get(k.name));
    combo->setCurrentIndex(choice ? static_cast<int>(*choice) : 0);
}

QSlider* make_slider(int lowest, int highest, int value) {
    auto* slider = new QSlider(Qt::Horizontal);  // owned by the form it goes into
    slider->setRange(lowest, highest);
    slider->setValue(value);  // clamped into the range by the slider
    return slider;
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

// The animals that come with the program, as the Animal box names them.
[[maybe_unused]] constexpr const char* ANIMAL_CAPTIONS[] = {
    QT_TRANSLATE_NOOP("Choices", "Cat"), QT_TRANSLATE_NOOP("Choices", "Parrot"), QT_TRANSLATE_NOOP("Choices", "Horse")};
static_assert(std::size(ANIMAL_CAPTIONS) == ANIMALS.size(), "a caption per animal");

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
    return QCoreApplication::translate("lumistrip::SettingsDialog",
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
        "&bull; <b>%1:</b> Let the app launch automatically when you log in.")
        .arg(sign_in_caption());
}

QString file_label_text(const QString& path) {
    if (path.isEmpty()) return QCoreApplication::translate("lumistrip::SettingsDialog", "None");
    const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

QString picture_problem(const QString& path) {
    if (path.isEmpty()) return {};
    // The first image read whole, as the overlay will: a readable header
    // over broken data shows nothing either.
    QImageReader reader(path);
    if (!reader.read().isNull()) return {};
    return reader.errorString();
}

int percent_of(double fraction) {
    // The integer part of the product, kept inside int for absurd values.
    const double p = std::trunc(fraction * 100.0);
    if (std::isnan(p)) return 0;
    return static_cast<int>(std::clamp(p, -1.0e9, 1.0e9));
}

SettingsDialog::SettingsDialog(Settings& settings_, CpuPetManager& pet_manager_)
    : ask_file([](QWidget* parent) {
          return QFileDialog::getOpenFileName(
              parent, tr("Choose Image or Animation"), QString(),
              tr("Image Files") + QStringLiteral(" (*.gif *.apng *.png *.jpeg *.jpg *.webp)"));
      }),
      ask_colour([](const QColor& initial) { return QColorDialog::getColor(initial); }),
      settings(settings_),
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
    tabs->addTab(build_display_tab(), tr("Display"));
    if (audio_capture_available) tabs->addTab(build_visualizer_tab(), tr("Visualizer"));
    tabs->addTab(build_pet_tab(), tr("Pet"));
    tabs->addTab(build_system_tab(), tr("System"));
    tabs->addTab(build_more_tab(), tr("MORE"));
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
    row->addWidget(new QLabel(tr("%1 Settings").arg(QString::fromUtf8(APP_NAME))));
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

    btn_choose = new FitTextButton(tr("Choose Background"));
    btn_choose->setObjectName(QStringLiteral("yellowButton"));
    file_label = new QLabel(file_label_text(settings.get(keys::file_path)));
    file_label->setWordWrap(true);
    // Under the name: why the chosen picture cannot be shown, if it cannot.
    file_problem = new QLabel;
    file_problem->setObjectName(QStringLiteral("fileProblem"));
    file_problem->setWordWrap(true);
    auto* file_column = new QVBoxLayout;
    file_column->setContentsMargins(0, 0, 0, 0);
    file_column->addWidget(file_label);
    file_column->addWidget(file_problem);
    form->addRow(btn_choose, file_column);
    show_file_problem();

    mode_combo = new QComboBox;
    mode_combo->addItems(item_texts(DISPLAY_MODE_NAMES));
    select_stored(mode_combo, settings.config(), keys::display_mode);
    form->addRow(tr("Mode:"), mode_combo);

    if (wayland_session()) {
        edge_combo = new QComboBox;
        edge_combo->addItems(item_texts(PANEL_EDGE_NAMES));
        select_stored(edge_combo, settings.config(), keys::panel_edge);
        form->addRow(tr("Panel edge:"), edge_combo);
        connect(edge_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
            if (index >= 0) settings.set(keys::panel_edge, static_cast<PanelEdgeChoice>(index));
        });
    }

    opacity = make_slider(10, 90, std::min(90, percent_of(settings.get(keys::opacity))));
    form->addRow(tr("Opacity (Max 90%):"), opacity);
    bg_x_slider = make_slider(0, 100, settings.get(keys::bg_x_offset));
    form->addRow(tr("Background X Offset:"), bg_x_slider);
    bg_y_slider = make_slider(0, 100, settings.get(keys::bg_y_offset));
    form->addRow(tr("Background Y Offset:"), bg_y_slider);

    auto* note = new QLabel(tr("(Offsets are for 'Fit' mode only)"));
    note->setObjectName(QStringLiteral("clarificationLabel"));
    form->addRow(new QLabel(QString()), note);

    glass = make_check(tr("Enable Glass Effect"), settings.get(keys::enable_glass_effect));
    form->addRow(glass);
    return page;
}

QWidget* SettingsDialog::build_visualizer_tab() {
    auto* page = new QWidget;
    QFormLayout* form = make_form(page, 10, 10, 10, 10);
    form->addRow(new QLabel(tr("Visualizer:")));

    viz_enabled = make_check(tr("Enable Visualizer"), settings.get(keys::viz_enabled));
    form->addRow(viz_enabled);

    viz_theme_combo = new QComboBox;
    viz_theme_combo->addItems(item_texts(VIZ_THEME_NAMES));
    select_stored(viz_theme_combo, settings.config(), keys::viz_theme);
    form->addRow(tr("Theme:"), viz_theme_combo);

    viz_color_btn = new FitTextButton(tr("Choose Color"));
    viz_color_btn->setObjectName(QStringLiteral("greenButton"));
    form->addRow(viz_color_btn);

    viz_opacity_slider = make_slider(0, 100, percent_of(settings.get(keys::viz_opacity)));
    form->addRow(tr("Viz Opacity:"), viz_opacity_slider);
    viz_sensitivity = make_slider(1, 100, settings.get(keys::viz_sensitivity));
    viz_auto_sensitivity = make_check(tr("Auto"), settings.get(keys::viz_auto_sensitivity));
    // The slider only sets where the automatic gain starts: nothing to move.
    viz_sensitivity->setEnabled(!viz_auto_sensitivity->isChecked());
    auto* sensitivity_row = new QHBoxLayout;
    sensitivity_row->addWidget(viz_sensitivity, 1);
    sensitivity_row->addWidget(viz_auto_sensitivity);
    form->addRow(tr("Sensitivity:"), sensitivity_row);
    viz_position = make_slider(0, 100, settings.get(keys::viz_position));
    form->addRow(tr("Position:"), viz_position);
    viz_width = make_slider(1, 100, settings.get(keys::viz_width));
    form->addRow(tr("Width:"), viz_width);
    viz_height_slider = make_slider(1, 100, settings.get(keys::viz_height));
    form->addRow(tr("Height:"), viz_height_slider);
    return page;
}

QWidget* SettingsDialog::build_pet_tab() {
    auto* page = new QWidget;
    QFormLayout* form = make_form(page, 10, 20, 10, 10);

    pet_enabled = make_check(tr("Enable Pet"), settings.get(keys::pet_enabled));
    form->addRow(pet_enabled);

    pet_animal_combo = new QComboBox;
    // Pets added to the folder since the last look are offered too.
    pet_manager.load_own_pets();
    // The animals that come with the program show capitalised and match the
    // stored name in any letter case; the user's own show and match their
    // folder's name as it is. Each item holds the name to store.
    const QString stored = keys::pet_animal.text(settings.config().get(keys::pet_animal.name));
    int current = 0;
    for (const QString& animal : pet_manager.animals()) {
        const bool own = pet_manager.own_animals.contains(animal);
        if (own ? stored == animal : stored.compare(animal, Qt::CaseInsensitive) == 0)
            current = pet_animal_combo->count();
        pet_animal_combo->addItem(
            own ? animal : QCoreApplication::translate("Choices", capitalised(animal).toUtf8().constData()), animal);
    }
    pet_animal_combo->setCurrentIndex(current);
    pets_folder_btn = new FitTextButton(tr("Open pets folder"));
    auto* animal_row = new QHBoxLayout;
    // At the top, where the form puts the row's label; the button is taller.
    animal_row->addWidget(pet_animal_combo, 1, Qt::AlignTop);
    animal_row->addWidget(pets_folder_btn);
    form->addRow(tr("Animal:"), animal_row);

    pet_tint_enabled = make_check(tr("Enable Pet Tint"), settings.get(keys::pet_tint_enabled));
    form->addRow(pet_tint_enabled);

    pet_tint_btn = new FitTextButton(tr("Choose Pet Tint"));
    form->addRow(pet_tint_btn);

    pet_tint_opacity_slider = make_slider(0, 100, settings.get(keys::pet_tint_opacity));
    form->addRow(tr("Tint Opacity:"), pet_tint_opacity_slider);
    return page;
}

QWidget* SettingsDialog::build_system_tab() {
    auto* page = new QWidget;
    QFormLayout* form = make_form(page, 10, 20, 10, 10);
    dark = make_check(dark_box_caption(), settings.get(keys::force_dark_mode));
    form->addRow(dark);
    // What will happen at the next sign-in, whoever changed the entry since.
    start = make_check(sign_in_caption(), start_with_windows_active());
    form->addRow(start);
    enabled = make_check(tr("Enable Overlay"), settings.get(keys::overlay_enabled));
    form->addRow(enabled);
    language_combo = new QComboBox;
    language_combo->addItem(tr("System default"), QString());
    const QString language = settings.get(keys::language);
    for (const Language& l : LANGUAGES) {
        language_combo->addItem(QString::fromUtf8(l.own_name), QString::fromLatin1(l.code));
        if (language == QLatin1String(l.code)) language_combo->setCurrentIndex(language_combo->count() - 1);
    }
    form->addRow(tr("Language:"), language_combo);
    strip_problem = new QLabel;
    strip_problem->setObjectName(QStringLiteral("stripProblem"));
    strip_problem->setWordWrap(true);
    strip_problem->hide();
    form->addRow(strip_problem);
    // Only where there is no tray to hold the menu's "Exit".
    exit_btn = new FitTextButton(tr("Exit"));
    exit_btn->hide();
    form->addRow(exit_btn);
    return page;
}

QWidget* SettingsDialog::build_more_tab() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    website_btn = new FitTextButton(tr("Visit %1").arg(QStringLiteral(LUMISTRIP_WEBSITE_NAME)));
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
        connect(viz_auto_sensitivity, &QCheckBox::toggled, this, [this](bool on) {
            viz_sensitivity->setEnabled(!on);
            settings.set(keys::viz_auto_sensitivity, on);
        });
        for (QSlider* slider : {viz_sensitivity, viz_position, viz_width, viz_height_slider}) {
            connect(slider, &QSlider::valueChanged, this, [this] { on_viz_setting_changed(); });
            connect_slider(slider);
        }
    }

    connect(pet_enabled, &QCheckBox::stateChanged, this, &SettingsDialog::on_pet_enabled_changed);
    connect(pet_animal_combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { on_pet_animal_changed(pet_animal_combo->itemData(index).toString()); });
    connect(pets_folder_btn, &QPushButton::clicked, this, [this] { open_pets_folder(); });
    connect(pet_tint_enabled, &QCheckBox::stateChanged, this, &SettingsDialog::on_pet_tint_changed);
    connect(pet_tint_btn, &QPushButton::clicked, this, [this] { choose_pet_tint_color(); });
    connect(pet_tint_opacity_slider, &QSlider::valueChanged, this, &SettingsDialog::on_pet_tint_opacity_changed);
    connect_slider(pet_tint_opacity_slider);

    connect(dark, &QCheckBox::stateChanged, this, &SettingsDialog::on_dark_mode_changed);
    connect(start, &QCheckBox::stateChanged, this, &SettingsDialog::on_start_changed);
    connect(enabled, &QCheckBox::stateChanged, this, &SettingsDialog::on_enabled_changed);
    connect(language_combo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0) settings.set(keys::language, language_combo->itemData(index).toString());
    });

    connect(website_btn, &QPushButton::clicked, this, [this] { open_website(); });

    // The boxes that the tray menu can also switch show its picks.
    follow(keys::overlay_enabled, enabled);
    follow(keys::viz_enabled, viz_enabled);
    follow(keys::pet_enabled, pet_enabled);
    connect(&settings, &Settings::changed, this, &SettingsDialog::on_setting_announced);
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
    settings.save();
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
    if (event->button() != Qt::LeftButton) return;
    oldPos = event->globalPos();
    // A Wayland client cannot place its own window: the compositor moves it,
    // when asked while the button is down.
    if (QGuiApplication::platformName() == QLatin1String("wayland") && windowHandle())
        windowHandle()->startSystemMove();
}

void SettingsDialog::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::LeftButton) return;  // exactly the left button
    const QPoint delta = event->globalPos() - oldPos;
    move(pos() + delta);
    oldPos = event->globalPos();
}

void SettingsDialog::show_tutorial() {
    QMessageBox box(this);
    box.setWindowTitle(tr("How to Use Lumistrip"));
    box.setTextFormat(Qt::RichText);
    box.setText(tutorial_text());
    box.exec();
}

void SettingsDialog::show_strip_problem(const QString& text) {
    strip_problem->setText(text);
    strip_problem->setVisible(!text.isEmpty());
}

void SettingsDialog::offer_exit(std::function<void()> on_exit) {
    connect(exit_btn, &QPushButton::clicked, this, std::move(on_exit));
    exit_btn->show();
    tabs->setCurrentWidget(exit_btn->parentWidget());
}

void SettingsDialog::open_website() { QDesktopServices::openUrl(QUrl(QStringLiteral(LUMISTRIP_WEBSITE_URL))); }

void SettingsDialog::choose_file() {
    const QString path = ask_file(this);
    if (path.isEmpty()) return;
    settings.set(keys::file_path, path);
}

void SettingsDialog::choose_viz_color() {
    const QColor colour = ask_colour(settings.get(keys::viz_color));
    if (colour.isValid()) settings.set(keys::viz_color, colour);
}

void SettingsDialog::choose_pet_tint_color() {
    const QColor colour = ask_colour(settings.get(keys::pet_tint_color));
    if (colour.isValid()) settings.set(keys::pet_tint_color, colour);
}

// The combo boxes list the names in the order of their enumerations.
void SettingsDialog::on_setting_changed() {
    settings.set(keys::display_mode, static_cast<DisplayMode>(mode_combo->currentIndex()));
}

void SettingsDialog::on_opacity_changed(int val) {
    settings.set(keys::opacity, std::max(0.1, val / 100.0), Settings::Write::Later);
}

void SettingsDialog::on_bg_pos_changed() {
    settings.set(keys::bg_x_offset, bg_x_slider->value(), Settings::Write::Later);
    settings.set(keys::bg_y_offset, bg_y_slider->value(), Settings::Write::Later);
}

void SettingsDialog::on_visual_setting_changed() { settings.set(keys::enable_glass_effect, glass->isChecked()); }

void SettingsDialog::on_viz_enabled_changed(int state) { settings.set(keys::viz_enabled, state == Qt::Checked); }

void SettingsDialog::on_viz_theme_changed(const QString&) {
    settings.set(keys::viz_theme, static_cast<VizTheme>(viz_theme_combo->currentIndex()));
}

void SettingsDialog::on_viz_opacity_changed(int value) {
    settings.set(keys::viz_opacity, value / 100.0, Settings::Write::Later);
}

void SettingsDialog::on_viz_setting_changed() {
    settings.set(keys::viz_sensitivity, viz_sensitivity->value(), Settings::Write::Later);
    settings.set(keys::viz_position, viz_position->value(), Settings::Write::Later);
    settings.set(keys::viz_width, viz_width->value(), Settings::Write::Later);
    settings.set(keys::viz_height, viz_height_slider->value(), Settings::Write::Later);
}

void SettingsDialog::on_pet_enabled_changed(int state) { settings.set(keys::pet_enabled, state == Qt::Checked); }

void SettingsDialog::on_pet_animal_changed(const QString& animal) {
    // The pet checks the name and stores it itself.
    pet_manager.set_animal(animal);
    save();
}

void SettingsDialog::open_pets_folder() {
    // Made on first use, so that the file manager has a folder to show.
    if (!QDir().mkpath(OWN_PETS_DIR) || !QDesktopServices::openUrl(QUrl::fromLocalFile(OWN_PETS_DIR)))
        std::cout << "Could not open the pets folder " << OWN_PETS_DIR.toStdString() << std::endl;
}

void SettingsDialog::on_pet_tint_changed(int state) { settings.set(keys::pet_tint_enabled, state == Qt::Checked); }

void SettingsDialog::on_pet_tint_opacity_changed(int value) {
    // Read at the pet's next frame; the file is written as for the other
    // sliders, not at every value of a drag.
    settings.set(keys::pet_tint_opacity, value, Settings::Write::Later);
}

void SettingsDialog::on_dark_mode_changed(int state) { settings.set(keys::force_dark_mode, state == Qt::Checked); }

void SettingsDialog::on_start_changed(int s) { settings.set(keys::start_with_windows, s == Qt::Checked); }

void SettingsDialog::on_enabled_changed(int s) { settings.set(keys::overlay_enabled, s == Qt::Checked); }

QString SettingsDialog::show_file_problem() {
    const QString problem = picture_problem(settings.get(keys::file_path));
    file_problem->setText(problem);
    file_problem->setHidden(problem.isEmpty());
    return problem;
}

void SettingsDialog::follow(const key::Bool& k, QCheckBox* box) {
    if (box) followers_[QString::fromUtf8(k.name)] = [this, k, box] { box->setChecked(settings.get(k)); };
}

void SettingsDialog::on_setting_announced(const QString& key) {
    if (key == QLatin1String(keys::file_path.name)) {
        file_label->setText(file_label_text(settings.get(keys::file_path)));
        if (!show_file_problem().isEmpty())
            std::cout << "Cannot show the picture '" << settings.get(keys::file_path).toStdString()
                      << "': " << file_problem->text().toStdString() << std::endl;
    }
    // The two settings that act on the system, not on a part of this program.
    if (key == QLatin1String(keys::force_dark_mode.name)) {
        if (settings.get(keys::force_dark_mode))
            theme_manager.apply_dark_mode();
        else
            theme_manager.restore_original_theme();
    }
    if (key == QLatin1String(keys::start_with_windows.name))
        set_start_with_windows(settings.get(keys::start_with_windows));
    const auto found = followers_.find(key);
    if (found != followers_.end()) found->second();
}

}  // namespace lumistrip
