// SettingsDialog on its own: what opening shows and writes, each control's
// write into Config, its live call and when it reaches the file, the pickers,
// the title bar and dragging. The tray side of the window is in
// test_settings_tray.cpp.

#include "overlay/taskbar_overlay.h"
#include "overlay/taskbar_source.h"
#include "pet/cpu_pet_manager.h"
#include "shell/fit_text_button.h"
#include "shell/platform_texts.h"
#include "shell/settings_dialog.h"
#include "shell/strip_notice.h"
#include "shell/style.h"
#include "support/overlay_support.h"
#include "support/program_dirs.h"
#include "visualizer/audio_capture.h"
#include "winsys/autostart.h"
#include "winsys/process.h"
#include "winsys/registry.h"
#include "winsys/theme_manager.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDesktopServices>
#include <QUrl>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <iostream>
#include <memory>
#include <sstream>

using namespace lumistrip;
using lumistrip::testing::ProgramDirs;

namespace {

// Stands in for the web browser: QDesktopServices hands it the URLs of its scheme.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

// One window on a fresh program folder, with the overlay and pet it works on.
struct Fixture {
    explicit Fixture(const QByteArray& file = {}, bool capture = true) {
        audio_capture_available = capture;
        if (!file.isEmpty()) ProgramDirs::write(CONFIG_FILE, file);
        initial = file;
        cfg = load_config();
        overlay = std::make_unique<TaskbarOverlay>(settings);
        overlay->resize(400, 40);
        pet = std::make_unique<CpuPetManager>(cfg, [] { return 0.0; });
        window = std::make_unique<SettingsDialog>(settings, *pet);
    }
    ~Fixture() {
        window.reset();
        audio_capture_available = false;
        theme_manager = ThemeManager();
    }

    // Written since the start or the last forget()? Any save rewrites the
    // hand-made file in the program's own form.
    bool written() const { return QFile::exists(CONFIG_FILE) && ProgramDirs::read(CONFIG_FILE) != initial; }
    void forget() {
        QFile::remove(CONFIG_FILE);
        initial.clear();
    }
    JsonValue in_file(const char* key) const {
        QFile f(CONFIG_FILE);
        if (!f.open(QIODevice::ReadOnly)) return JsonValue();
        return JsonValue::parse(f.readAll().toStdString()).value(key, JsonValue());
    }

    QImage rendered() const {
        QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    ProgramDirs dirs;
    QByteArray initial;
    Config cfg;
    Settings settings{cfg};
    std::unique_ptr<TaskbarOverlay> overlay;
    std::unique_ptr<CpuPetManager> pet;
    std::unique_ptr<SettingsDialog> window;
};

// A user's drag of a slider's handle through `values`, then letting go.
void drag(QSlider* slider, std::initializer_list<int> values, const std::function<void(int)>& at_each = {}) {
    slider->setSliderDown(true);
    for (int v : values) {
        slider->setSliderPosition(v);
        if (at_each) at_each(v);
    }
    slider->setSliderDown(false);  // emits sliderReleased
}

// The sliders by their field names, with the key each writes and how the
// slider's value is stored there.
struct SliderCase {
    QSlider* slider;
    const char* key;
    JsonValue stored;
};
SliderCase slider_case(SettingsDialog& w, const QString& name) {
    const auto percent = [](QSlider* s) { return JsonValue(s->value() / 100.0); };
    if (name == "opacity") return {w.opacity, "opacity", JsonValue(std::max(0.1, w.opacity->value() / 100.0))};
    if (name == "bg_x_slider") return {w.bg_x_slider, "bg_x_offset", JsonValue(w.bg_x_slider->value())};
    if (name == "bg_y_slider") return {w.bg_y_slider, "bg_y_offset", JsonValue(w.bg_y_slider->value())};
    if (name == "viz_opacity_slider") return {w.viz_opacity_slider, "viz_opacity", percent(w.viz_opacity_slider)};
    if (name == "viz_sensitivity") return {w.viz_sensitivity, "viz_sensitivity", JsonValue(w.viz_sensitivity->value())};
    if (name == "viz_position") return {w.viz_position, "viz_position", JsonValue(w.viz_position->value())};
    if (name == "viz_width") return {w.viz_width, "viz_width", JsonValue(w.viz_width->value())};
    if (name == "viz_height_slider") return {w.viz_height_slider, "viz_height", JsonValue(w.viz_height_slider->value())};
    if (name == "pet_tint_opacity_slider")
        return {w.pet_tint_opacity_slider, "pet_tint_opacity", JsonValue(w.pet_tint_opacity_slider->value())};
    return {nullptr, "", JsonValue()};
}
const QStringList SLIDER_NAMES{"opacity",         "bg_x_slider",  "bg_y_slider",
                               "viz_opacity_slider", "viz_sensitivity", "viz_position",
                               "viz_width",       "viz_height_slider", "pet_tint_opacity_slider"};

// A file with every slider enabled: the Sensitivity slider moves only with
// "Auto" off.
const QByteArray MOVABLE_SLIDERS = R"({"viz_auto_sensitivity": false})";

// Shows the tab that holds `widget`, so it has its real size.
void show_tab_of(SettingsDialog& w, QWidget* widget) {
    for (int i = 0; i < w.tabs->count(); ++i)
        if (w.tabs->widget(i)->isAncestorOf(widget)) w.tabs->setCurrentIndex(i);
    QApplication::processEvents();
}

// A change of `slider` that is not a drag of its handle, away from the
// nearer end: "wheel", "arrow" key, "page" key, or a click on the "track".
void move_without_handle(QSlider* slider, const QString& input) {
    const bool up = slider->value() < (slider->minimum() + slider->maximum()) / 2;
    if (input == "wheel") {
        const QPoint at = slider->rect().center();
        QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
    } else if (input == "arrow") {
        QTest::keyClick(slider, up ? Qt::Key_Right : Qt::Key_Left);
    } else if (input == "page") {
        QTest::keyClick(slider, up ? Qt::Key_PageUp : Qt::Key_PageDown);
    } else {
        const int x = up ? slider->width() - 3 : 2;
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(x, slider->height() / 2));
    }
}

QStringList tab_texts(const QTabWidget* tabs) {
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    return texts;
}

// CRC-32 as PNG chunks carry it.
quint32 png_crc(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

QByteArray png_chunk(const QByteArray& type, const QByteArray& data) {
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);  // big-endian, as PNG
    out << static_cast<quint32>(data.size());
    out.writeRawData((type + data).constData(), type.size() + data.size());
    out << png_crc(type + data);
    return chunk;
}

QByteArray be32(quint32 v) {
    QByteArray b;
    QDataStream(&b, QIODevice::WriteOnly) << v;
    return b;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// An animated PNG of two frames whose default image is `image`: the
// animation control and the first frame's control go before its data, the
// second frame's after it. Qt's PNG reader passes over the chunks it does
// not know.
QByteArray apng_of(const QImage& image) {
    const QByteArray png = encoded(image, "PNG");
    const int idat = png.indexOf("IDAT") - 4;
    const QByteArray size = be32(static_cast<quint32>(image.width())) + be32(static_cast<quint32>(image.height()));
    const QByteArray frame_tail = be32(0) + be32(0) + QByteArray::fromHex("0001000a0000");  // offsets, delay, ops
    const QByteArray actl = png_chunk("acTL", be32(2) + be32(0));
    const QByteArray fctl0 = png_chunk("fcTL", be32(0) + size + frame_tail);
    const int iend = png.indexOf("IEND") - 4;
    QByteArray out = png.left(idat) + actl + fctl0 + png.mid(idat, iend - idat);
    // The second frame: a control and the same data as frame data.
    const QByteArray fctl1 = png_chunk("fcTL", be32(1) + size + frame_tail);
    QByteArray fdat;
    for (int at = idat; at < iend;) {
        QDataStream in(png.mid(at, 4));
        quint32 length = 0;
        in >> length;
        if (png.mid(at + 4, 4) == "IDAT") fdat += png_chunk("fdAT", be32(2) + png.mid(at + 8, int(length)));
        at += 12 + int(length);
    }
    return out + fctl1 + fdat + png.mid(iend);
}

// std::cout while `run` runs.
std::string printed_while(const std::function<void()>& run) {
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    run();
    std::cout.rdbuf(old);
    return captured.str();
}

}  // namespace

class TestSettingsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void window_and_tabs_data() {
        QTest::addColumn<bool>("capture");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("with audio capture") << true << QStringList{"Display", "Visualizer", "Pet", "System", "MORE"};
        QTest::newRow("without") << false << QStringList{"Display", "Pet", "System", "MORE"};
    }
    void window_and_tabs() {
        QFETCH(bool, capture);
        QFETCH(QStringList, tabs);
        Fixture f({}, capture);
        QCOMPARE(tab_texts(f.window->tabs), tabs);
        QCOMPARE(f.window->viz_enabled != nullptr, capture);
        QVERIFY(f.window->windowFlags() & Qt::FramelessWindowHint);
        // A type of its own, not Qt::Dialog: Qt::Dialog also has the Qt::Window bit.
        QCOMPARE(f.window->windowType(), Qt::Window);
        QVERIFY(!f.window->parent());
        QCOMPARE(f.window->titleBar->objectName(), QString("titleBar"));
        QVERIFY(f.window->titleBar->findChild<QLabel*>()->text() == "Lumistrip Settings");
        const auto buttons = f.window->titleBar->findChildren<QPushButton*>();
        QStringList captions, names;
        for (const QPushButton* b : buttons) {
            captions << b->text();
            names << b->objectName();
            QCOMPARE(b->size(), QSize(30, 30));
        }
        QCOMPARE(captions, (QStringList{"?", QString(QChar(0x2500)), QString(QChar(0x2715))}));
        QCOMPARE(names, (QStringList{"helpButton", "minimizeButton", "closeButton"}));
        QCOMPARE(f.window->btn_choose->objectName(), QString("yellowButton"));
        QCOMPARE(f.window->website_btn->objectName(), QString("yellowButton"));
        QCOMPARE(f.window->website_btn->text(), QString("Visit ") + LUMISTRIP_WEBSITE_NAME);
        QVERIFY(f.window->pet_tint_btn->objectName().isEmpty());
        if (capture) QCOMPARE(f.window->viz_color_btn->objectName(), QString("greenButton"));
        QVERIFY(!f.window->isVisible());  // the constructor does not show it
    }

    // The system boxes say what they do on this platform: on Linux no desktop
    // reads the stand-in theme values, so the dark box only picks the pet.
    void system_captions_name_what_the_boxes_do() {
        Fixture f;
#ifdef Q_OS_WIN
        QCOMPARE(f.window->dark->text(), QString("Force dark taskbar"));
        QCOMPARE(f.window->start->text(), QString("Start with Windows"));
#else
        QCOMPARE(f.window->dark->text(), QString("Pet drawn for a dark panel"));
        QCOMPARE(f.window->start->text(), QString("Start at login"));
#endif
        QVERIFY(tutorial_text().contains("<b>" + f.window->start->text() + ":</b>"));
    }

    // Why no strip shows, under "Enable Overlay", whole in the fixed window
    // for the longest reason; gone again when the strip can be shown.
    void strip_problem_shows_whole_while_it_lasts() {
        qApp->setStyleSheet(QString(ORVELLE_STYLESHEET));
        Fixture f;
        f.window->show();
        f.window->tabs->setCurrentIndex(f.window->tabs->indexOf(f.window->enabled->parentWidget()));
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(!f.window->strip_problem->isVisible());
        QString longest;
        DesktopSession gnome;
        gnome.desktop = "GNOME";
        for (const QString& text : {strip_problem_text(StripProblem::no_compositor, {}),
                                    strip_problem_text(StripProblem::no_taskbar, {}),
                                    strip_problem_text(StripProblem::no_taskbar, gnome)})
            if (text.size() > longest.size()) longest = text;
        f.window->show_strip_problem(longest);
        QCoreApplication::processEvents();
        QLabel* line = f.window->strip_problem;
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), longest);
        QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                 qPrintable(QString("%1 px for text that needs %2").arg(line->height()).arg(line->heightForWidth(line->width()))));
        const QRect in_window(line->mapTo(f.window.get(), QPoint()), line->size());
        QVERIFY2(f.window->rect().contains(in_window), "the reason runs out of the window");
        QVERIFY(!in_window.intersects(QRect(f.window->enabled->mapTo(f.window.get(), QPoint()), f.window->enabled->size())));
        f.window->show_strip_problem(QString());
        QVERIFY(!line->isVisible());
        qApp->setStyleSheet(QString());
    }

    // The Exit button shows only when offered (no tray holds the menu) and
    // runs what it was given.
    void exit_button_only_where_offered() {
        Fixture f;
        f.window->show();
        f.window->tabs->setCurrentIndex(f.window->tabs->indexOf(f.window->enabled->parentWidget()));
        QVERIFY(!f.window->exit_btn->isVisible());
        int exits = 0;
        f.window->offer_exit([&] { ++exits; });
        QVERIFY(f.window->exit_btn->isVisible());
        QCOMPARE(f.window->exit_btn->text(), QString("Exit"));
        f.window->exit_btn->click();
        QCOMPARE(exits, 1);
    }

    // A Wayland session's compositor may not tell the panel's edge: the
    // Display tab offers it there, stored once chosen, and the styled tab
    // still has room for it. Elsewhere the row does not exist.
    void panel_edge_only_in_a_wayland_session() {
        {
            Fixture f;
            QVERIFY(!f.window->edge_combo);
        }
        qputenv("WAYLAND_DISPLAY", "wayland-test");
        if (!wayland_session()) {
            qunsetenv("WAYLAND_DISPLAY");
            QSKIP("no Wayland sessions on this system");
        }
        qApp->setStyleSheet(QString(ORVELLE_STYLESHEET));
        {
            Fixture f;
            QVERIFY(f.window->edge_combo);
            QStringList items;
            for (int i = 0; i < f.window->edge_combo->count(); ++i) items << f.window->edge_combo->itemText(i);
            QCOMPARE(items, QStringList({"Automatic", "Bottom", "Top", "Left", "Right"}));
            QCOMPARE(f.window->edge_combo->currentText(), QString("Automatic"));
            f.window->show();
            QWidget* page = f.window->edge_combo->parentWidget();
            f.window->tabs->setCurrentWidget(page);
            QApplication::processEvents();
            QVERIFY2(page->height() >= page->minimumSizeHint().height(),
                     qPrintable(QString("%1 < %2").arg(page->height()).arg(page->minimumSizeHint().height())));
            QVERIFY(!f.written());
            f.window->edge_combo->setCurrentIndex(2);
            QCOMPARE(f.in_file("panel_edge"), JsonValue("Top"));
            QCOMPARE(read(f.cfg, keys::panel_edge), PanelEdgeChoice::Top);
        }
        qApp->setStyleSheet(QString());
        qunsetenv("WAYLAND_DISPLAY");
    }

    // With the application's style sheet the window must still have room for
    // every tab: no row of the tallest tab may overlap the next, and the
    // title bar's buttons keep their 30 x 30.
    void styled_window_leaves_room_for_every_tab() {
        qApp->setStyleSheet(QString(ORVELLE_STYLESHEET));
        Fixture f;
        f.window->show();
        for (int i = 0; i < f.window->tabs->count(); ++i) {
            f.window->tabs->setCurrentIndex(i);
            QApplication::processEvents();
            QWidget* page = f.window->tabs->currentWidget();
            QVERIFY2(page->height() >= page->minimumSizeHint().height(), qPrintable(f.window->tabs->tabText(i)));
        }
        const QRect button = f.window->viz_color_btn->geometry();
        const QRect slider = f.window->viz_opacity_slider->geometry();
        QVERIFY2(button.bottom() < slider.top(), qPrintable(QString("%1 %2").arg(button.bottom()).arg(slider.top())));
        for (const QPushButton* b : f.window->titleBar->findChildren<QPushButton*>()) QCOMPARE(b->size(), QSize(30, 30));
        QCOMPARE(f.window->titleBar->height(), 30);
        qApp->setStyleSheet(QString());
    }

    void opening_shows_the_stored_values_and_writes_nothing() {
        const QByteArray file = R"({"file_path": "C:/pics/sunset.gif", "display_mode": "Tile", "opacity": 0.29,
            "bg_x_offset": 70, "bg_y_offset": 130, "enable_glass_effect": false, "viz_enabled": true,
            "viz_theme": "Wave", "viz_opacity": 0.57, "viz_sensitivity": 0, "viz_position": 12, "viz_width": 40,
            "viz_height": 75, "pet_enabled": true, "pet_animal": "parrot", "pet_tint_enabled": true,
            "pet_tint_opacity": 33, "force_dark_mode": false, "start_with_windows": true, "overlay_enabled": false})";
        Fixture f(file);
        SettingsDialog& w = *f.window;
        QCOMPARE(w.file_label->text(), QString("sunset.gif"));
        QCOMPARE(w.mode_combo->currentText(), QString("Tile"));
        QCOMPARE(w.opacity->value(), 28);  // the integer part of 0.29 x 100
        QCOMPARE(w.bg_x_slider->value(), 70);
        QCOMPARE(w.bg_y_slider->value(), 100);  // clamped
        QVERIFY(!w.glass->isChecked());
        QVERIFY(w.viz_enabled->isChecked());
        QCOMPARE(w.viz_theme_combo->currentText(), QString("Wave"));
        QCOMPARE(w.viz_opacity_slider->value(), 56);
        QCOMPARE(w.viz_sensitivity->value(), 1);
        QCOMPARE(w.viz_position->value(), 12);
        QCOMPARE(w.viz_width->value(), 40);
        QCOMPARE(w.viz_height_slider->value(), 75);
        QVERIFY(w.pet_enabled->isChecked());
        QCOMPARE(w.pet_animal_combo->currentText(), QString("Parrot"));
        QVERIFY(w.pet_tint_enabled->isChecked());
        QCOMPARE(w.pet_tint_opacity_slider->value(), 33);
        QVERIFY(!w.dark->isChecked());
        QVERIFY(!w.enabled->isChecked());
        // Nothing ran: no file, Config as loaded, no theme forced.
        QVERIFY(!f.written());
        QCOMPARE(f.cfg.get("bg_y_offset"), JsonValue(130));
        QCOMPARE(f.cfg.get("viz_sensitivity"), JsonValue(0));
        QVERIFY(!theme_manager.is_managed);
    }

    void shown_values_of_odd_stored_values_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("opacity");
        QTest::addColumn<QString>("animal");
        QTest::newRow("defaults") << QByteArray() << "None" << "Stretch" << 80 << "Cat";
        QTest::newRow("too low") << QByteArray(R"({"opacity": 0.05})") << "None" << "Stretch" << 10 << "Cat";
        QTest::newRow("too high") << QByteArray(R"({"opacity": 0.95})") << "None" << "Stretch" << 90 << "Cat";
        QTest::newRow("0.58") << QByteArray(R"({"opacity": 0.58})") << "None" << "Stretch" << 57 << "Cat";
        QTest::newRow("backslash path, unknown mode")
            << QByteArray(R"({"file_path": "C:\\pics\\a b.png", "display_mode": "fit"})") << "a b.png" << "Stretch"
            << 80 << "Cat";
        QTest::newRow("upper-case animal") << QByteArray(R"({"pet_animal": "HORSE"})") << "None" << "Stretch" << 80
                                           << "Horse";
        QTest::newRow("unknown animal") << QByteArray(R"({"pet_animal": "dog"})") << "None" << "Stretch" << 80 << "Cat";
        // Values of the wrong kind open the window all the same.
        QTest::newRow("wrong kinds") << QByteArray(R"({"file_path": 5, "display_mode": 3, "opacity": "high",
            "bg_x_offset": "left", "enable_glass_effect": "yes", "viz_theme": 2, "viz_width": 12.7,
            "pet_animal": null, "pet_tint_opacity": [1], "overlay_enabled": {}})")
                                     << "None" << "Stretch" << 80 << "Cat";
    }
    void shown_values_of_odd_stored_values() {
        QFETCH(QByteArray, file);
        QFETCH(QString, label);
        QFETCH(QString, mode);
        QFETCH(int, opacity);
        QFETCH(QString, animal);
        Fixture f(file);
        QCOMPARE(f.window->file_label->text(), label);
        QCOMPARE(f.window->mode_combo->currentText(), mode);
        QCOMPARE(f.window->opacity->value(), opacity);
        QCOMPARE(f.window->pet_animal_combo->currentText(), animal);
        QVERIFY(!f.written());
    }

    void whole_hundredths_show_exactly() {
        // Only 0.29, 0.57 and 0.58 lose a point to the integer part.
        for (int p = 0; p <= 100; ++p) {
            const int shown = percent_of(p / 100.0);
            if (p == 29 || p == 57 || p == 58)
                QCOMPARE(shown, p - 1);
            else
                QCOMPARE(shown, p);
        }
    }

    // Every control: what it writes, its live call, and when the file is written.
    void opacity_drag_follows_live_and_saves_on_release() {
        Fixture f;
        QList<double> seen;
        drag(f.window->opacity, {70, 50, 30}, [&](int) {
            seen << f.overlay->windowOpacity();
            QVERIFY(!f.written());
        });
        QCOMPARE(seen.size(), 3);
        QVERIFY(std::abs(seen.last() - 0.3) < 0.01);
        QCOMPARE(f.cfg.get("opacity"), JsonValue(0.3));
        QVERIFY(f.written());
        QCOMPARE(f.in_file("opacity"), JsonValue(0.3));
    }

    void keyboard_steps_do_not_reach_the_file() {
        Fixture f;
        f.window->bg_x_slider->setFocus();
        QTest::keyClick(f.window->bg_x_slider, Qt::Key_Right);
        QCOMPARE(f.cfg.get("bg_x_offset"), JsonValue(51));
        QVERIFY(!f.written());
        QTest::keyClick(f.window->opacity, Qt::Key_PageDown);
        QCOMPARE(f.cfg.get("opacity"), JsonValue(0.7));
        QVERIFY(!f.written());
        // The next write by any control takes them along.
        f.window->glass->click();
        QCOMPARE(f.in_file("bg_x_offset"), JsonValue(51));
        QCOMPARE(f.in_file("opacity"), JsonValue(0.7));
    }

    // A change with no handle to let go of still reaches the file: once the
    // value has rested, or when the window closes, whichever comes first.
    void slider_changes_without_release_reach_the_file_data() {
        QTest::addColumn<QString>("slider");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("then");
        for (const QString& slider : SLIDER_NAMES)
            for (const char* input : {"wheel", "arrow", "page", "track"})
                QTest::newRow(qPrintable(slider + ", " + input + ", closed at once"))
                    << slider << QString(input) << "close";
        for (const char* input : {"wheel", "arrow", "page", "track"})
            QTest::newRow(qPrintable(QString("opacity, ") + input + ", rests")) << "opacity" << QString(input) << "rest";
        QTest::newRow("pet_tint_opacity_slider, track, rests") << "pet_tint_opacity_slider" << "track" << "rest";
        QTest::newRow("viz_width, wheel, rests") << "viz_width" << "wheel" << "rest";
    }

    void slider_changes_without_release_reach_the_file() {
        QFETCH(QString, slider);
        QFETCH(QString, input);
        QFETCH(QString, then);
        Fixture f(MOVABLE_SLIDERS);
        SettingsDialog& w = *f.window;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSlider* s = slider_case(w, slider).slider;
        show_tab_of(w, s);
        s->setFocus();
        const int before = s->value();
        move_without_handle(s, input);
        QVERIFY2(s->value() != before, qPrintable(QString::number(before)));
        const SliderCase moved = slider_case(w, slider);
        QCOMPARE(f.cfg.get(moved.key), moved.stored);
        QVERIFY(!f.written());  // not at every step

        if (then == "rest") {
            QTRY_VERIFY_WITH_TIMEOUT(f.written(), 5 * SettingsDialog::SLIDER_REST_MS);
            QCOMPARE(f.in_file(moved.key), moved.stored);
            // One write for the change, not one more later.
            f.forget();
            QTest::qWait(2 * SettingsDialog::SLIDER_REST_MS);
            QVERIFY(!f.written());
        } else {
            w.titleBar->findChild<QPushButton*>("closeButton")->click();
            QVERIFY(f.written());
            QCOMPARE(f.in_file(moved.key), moved.stored);
        }
    }

    // A drag is written once, on release, by every slider alike; the value
    // that rests afterwards is not written again.
    void a_drag_writes_once_on_release_data() {
        QTest::addColumn<QString>("slider");
        for (const QString& slider : SLIDER_NAMES) QTest::newRow(qPrintable(slider)) << slider;
    }

    void a_drag_writes_once_on_release() {
        QFETCH(QString, slider);
        Fixture f(MOVABLE_SLIDERS);
        QSlider* s = slider_case(*f.window, slider).slider;
        const int low = s->minimum() + 5;
        drag(s, {low + 30, low + 20, low + 10, low}, [&](int) { QVERIFY(!f.written()); });
        const SliderCase moved = slider_case(*f.window, slider);
        QVERIFY(f.written());
        QCOMPARE(f.in_file(moved.key), moved.stored);
        f.forget();
        QTest::qWait(2 * SettingsDialog::SLIDER_REST_MS);
        f.window->close();
        QVERIFY(!f.written());
    }

    void x_offset_also_writes_y() {
        Fixture f(R"({"bg_y_offset": 130})");
        drag(f.window->bg_x_slider, {20});
        QCOMPARE(f.cfg.get("bg_x_offset"), JsonValue(20));
        QCOMPARE(f.cfg.get("bg_y_offset"), JsonValue(100));  // the Y slider's shown value
        QCOMPARE(f.in_file("bg_y_offset"), JsonValue(100));
    }

    void offsets_and_glass_repaint_the_overlay() {
        QImage picture(100, 40, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        Fixture f;
        const QString path = f.dirs.root() + "/red.png";
        QVERIFY(picture.save(path));
        f.cfg.set("file_path", path.toStdString());
        f.cfg.set("display_mode", "Fit");
        f.overlay->apply_settings();
        const QImage before = f.rendered();
        drag(f.window->bg_x_slider, {0});
        const QImage moved = f.rendered();
        QVERIFY(moved != before);
        QCOMPARE(QColor(moved.pixel(50, 20)).red(), 255);  // the picture now starts at the left
        f.window->glass->click();
        QCOMPARE(f.cfg.get("enable_glass_effect"), JsonValue(false));
        QCOMPARE(f.in_file("enable_glass_effect"), JsonValue(false));
        QVERIFY(f.rendered() != moved);
    }

    void mode_combo_saves_at_once() {
        // A picture that looks different in every mode, and no glass edge
        // above it, so the overlay's paint is the picture layer alone.
        QImage picture(30, 20, QImage::Format_ARGB32);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) picture.setPixel(x, y, qRgb(8 * x, 12 * y, 90));
        Fixture f(R"({"enable_glass_effect": false})");
        const QString path = f.dirs.root() + "/ramp.png";
        QVERIFY(picture.save(path));
        f.cfg.set("file_path", path.toStdString());
        f.overlay->apply_settings();
        f.window->mode_combo->setCurrentText("Mirror");
        QCOMPARE(f.cfg.get("display_mode"), JsonValue("Mirror"));
        const QImage shown = f.rendered();
        const QImage mirrored = lumistrip::testing::picture_in_mode(path, DisplayMode::Mirror, f.overlay->size());
        QVERIFY2(shown == mirrored, qPrintable(lumistrip::testing::first_difference(shown, mirrored)));
        QCOMPARE(f.in_file("display_mode"), JsonValue("Mirror"));
    }

    void visualizer_controls() {
        Fixture f;
        SettingsDialog& w = *f.window;
        f.overlay->update_visualizer_data(BarHeights(64, 0.8));
        const QImage off = f.rendered();

        w.viz_enabled->click();
        QCOMPARE(f.cfg.get("viz_enabled"), JsonValue(true));
        QCOMPARE(f.in_file("viz_enabled"), JsonValue(true));
        const QImage on = f.rendered();
        QVERIFY(on != off);  // the bars are drawn at once

        f.forget();
        w.viz_theme_combo->setCurrentText("Dots");
        QCOMPARE(f.cfg.get("viz_theme"), JsonValue("Dots"));
        QCOMPARE(f.in_file("viz_theme"), JsonValue("Dots"));

        f.forget();
        drag(w.viz_opacity_slider, {40, 20}, [&](int) { QVERIFY(!f.written()); });
        QCOMPARE(f.cfg.get("viz_opacity"), JsonValue(0.2));
        QCOMPARE(f.in_file("viz_opacity"), JsonValue(0.2));

        f.forget();
        drag(w.viz_position, {10}, [&](int) { QVERIFY(!f.written()); });
        // All four keys from the four sliders, whichever moved.
        QCOMPARE(f.cfg.get("viz_position"), JsonValue(10));
        QCOMPARE(f.cfg.get("viz_sensitivity"), JsonValue(w.viz_sensitivity->value()));
        QCOMPARE(f.cfg.get("viz_width"), JsonValue(w.viz_width->value()));
        QCOMPARE(f.cfg.get("viz_height"), JsonValue(w.viz_height_slider->value()));
        QCOMPARE(f.in_file("viz_position"), JsonValue(10));
    }

    void colour_pickers_data() {
        QTest::addColumn<bool>("pet");
        QTest::addColumn<QColor>("answer");
        QTest::newRow("visualizer colour") << false << QColor(0xAB, 0xCD, 0xEF);
        QTest::newRow("visualizer cancelled") << false << QColor();
        QTest::newRow("tint colour") << true << QColor(0x12, 0x34, 0x56);
        QTest::newRow("tint cancelled") << true << QColor();
    }
    void colour_pickers() {
        QFETCH(bool, pet);
        QFETCH(QColor, answer);
        Fixture f;
        const char* key = pet ? "pet_tint_color" : "viz_color";
        const JsonValue stored = f.cfg.get(key);
        QColor offered;
        f.window->ask_colour = [&](const QColor& initial) {
            offered = initial;
            return answer;
        };
        (pet ? f.window->pet_tint_btn : f.window->viz_color_btn)->click();
        QCOMPARE(offered, QColor(QString::fromStdString(stored.get<std::string>())));
        if (answer.isValid()) {
            QCOMPARE(f.cfg.get(key), JsonValue(answer.name().toStdString()));  // lower-case #rrggbb
            QCOMPARE(f.in_file(key), JsonValue(answer.name().toStdString()));
        } else {
            QCOMPARE(f.cfg.get(key), stored);
            QVERIFY(!f.written());
        }
    }

    void choose_file_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("chosen") << false;
        QTest::newRow("cancelled") << true;
    }
    void choose_file() {
        QFETCH(bool, cancel);
        Fixture f;
        QImage picture(20, 10, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        const QString path = f.dirs.root() + "/pics/green.png";
        QDir().mkpath(f.dirs.root() + "/pics");
        QVERIFY(picture.save(path));
        f.window->ask_file = [&](QWidget* parent) {
            [&] { QCOMPARE(parent, static_cast<QWidget*>(f.window.get())); }();
            return cancel ? QString() : path;
        };
        f.window->btn_choose->click();
        if (cancel) {
            QCOMPARE(f.window->file_label->text(), QString("None"));
            QVERIFY(!f.written());
            QCOMPARE(f.rendered().pixel(200, 30), qRgba(0, 0, 0, 0));  // still no picture
        } else {
            QCOMPARE(f.window->file_label->text(), QString("green.png"));
            QCOMPARE(f.cfg.get("file_path"), JsonValue(path.toStdString()));
            QCOMPARE(f.in_file("file_path"), JsonValue(path.toStdString()));
            QCOMPARE(f.rendered().pixel(200, 30), QColor(Qt::green).rgba());  // the overlay shows it
        }
    }

    // Every picture the file dialog offers shows, or the window says why
    // not, beside its name, and in one line on standard output; the choice
    // is stored all the same.
    void chosen_picture_that_cannot_be_read_data() {
        QImage green(20, 10, QImage::Format_RGB32);
        green.fill(Qt::green);
        const QByteArray png = encoded(green, "PNG");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");  // no file at all when null
        QTest::addColumn<bool>("shows");
        QTest::newRow("png") << "green.png" << png << true;
        QTest::newRow("jpeg") << "green.jpg" << encoded(green, "JPG") << true;
        QTest::newRow("jpeg named .jpeg") << "green.jpeg" << encoded(green, "JPG") << true;
        QTest::newRow("animated png: its default image") << "green.apng" << apng_of(green) << true;
        QTest::newRow("text named .png") << "notes.png" << QByteArray("not a picture\n") << false;
        QTest::newRow("cut-off png") << "cut.png" << png.left(png.size() / 2) << false;
        QTest::newRow("no such file") << "gone.png" << QByteArray() << false;
        QTest::newRow("empty file") << "empty.webp" << QByteArray("") << false;
    }
    void chosen_picture_that_cannot_be_read() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shows);
        Fixture f;
        QDir().mkpath(f.dirs.root() + "/pics");
        const QString path = f.dirs.root() + "/pics/" + name;
        if (!bytes.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QCOMPARE(picture_problem(path).isEmpty(), shows);
        f.window->ask_file = [&](QWidget*) { return path; };
        const std::string printed = printed_while([&] { f.window->btn_choose->click(); });
        QCOMPARE(f.window->file_label->text(), name);
        QCOMPARE(f.cfg.get("file_path"), JsonValue(path.toStdString()));
        QCOMPARE(f.in_file("file_path"), JsonValue(path.toStdString()));
        if (shows) {
            QVERIFY(f.window->file_problem->isHidden());
            QCOMPARE(printed, std::string());
            // Green, within what JPEG's compression moves.
            const QRgb shown = f.rendered().pixel(200, 30);
            QVERIFY2(qRed(shown) < 8 && qGreen(shown) > 247 && qBlue(shown) < 8 && qAlpha(shown) == 255,
                     qPrintable(QString::number(shown, 16)));
        } else {
            QVERIFY(!f.window->file_problem->isHidden());
            const QString why = f.window->file_problem->text();
            QVERIFY(!why.isEmpty());
            QCOMPARE(why, picture_problem(path));
            QCOMPARE(printed, "Cannot show the picture '" + path.toStdString() + "': " + why.toStdString() + "\n");
            QCOMPARE(f.rendered().pixel(200, 30), qRgba(0, 0, 0, 0));
        }
        // A readable picture chosen next puts the line away.
        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        QVERIFY(blue.save(f.dirs.root() + "/pics/blue.png"));
        f.window->ask_file = [&](QWidget*) { return f.dirs.root() + "/pics/blue.png"; };
        QCOMPARE(printed_while([&] { f.window->btn_choose->click(); }), std::string());
        QVERIFY(f.window->file_problem->isHidden());
    }

    // Opening the window tells of a stored picture that cannot be shown,
    // without a line on standard output: the line is for the choice.
    void opening_with_a_picture_that_cannot_be_read() {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.png");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture\n");
        file.close();
        std::unique_ptr<Fixture> f;
        const std::string printed = printed_while(
            [&] { f = std::make_unique<Fixture>(QByteArray(R"({"file_path": ")") + path.toUtf8() + "\"}"); });
        QCOMPARE(f->window->file_label->text(), QString("notes.png"));
        QVERIFY(!f->window->file_problem->isHidden());
        QCOMPARE(f->window->file_problem->text(), picture_problem(path));
        QVERIFY(printed.find("Cannot show") == std::string::npos);
        QVERIFY(!f->written());
        // No picture: nothing to say.
        Fixture none;
        QVERIFY(none.window->file_problem->isHidden());
    }

    void pet_controls() {
        Fixture f(R"({"pet_animal": "parrot"})");
        SettingsDialog& w = *f.window;
        w.pet_animal_combo->setCurrentText("Horse");
        QCOMPARE(f.cfg.get("pet_animal"), JsonValue("horse"));
        QCOMPARE(f.pet->current_animal, QString("horse"));
        QCOMPARE(f.in_file("pet_animal"), JsonValue("horse"));

        f.forget();
        w.pet_enabled->click();
        QCOMPARE(f.cfg.get("pet_enabled"), JsonValue(true));
        QCOMPARE(f.in_file("pet_enabled"), JsonValue(true));
        QVERIFY(!f.pet->is_running);  // the pet starts when the window closes

        f.forget();
        w.pet_tint_enabled->click();
        QCOMPARE(f.in_file("pet_tint_enabled"), JsonValue(true));

        // The tint opacity follows the handle in Config, and reaches the file
        // on release, like the other sliders.
        f.forget();
        drag(w.pet_tint_opacity_slider, {40, 30, 20}, [&](int v) {
            QCOMPARE(f.cfg.get("pet_tint_opacity"), JsonValue(v));
            QVERIFY(!f.written());
        });
        QVERIFY(f.written());  // the release
        QCOMPARE(f.in_file("pet_tint_opacity"), JsonValue(20));
        QCOMPARE(f.cfg.get("pet_tint_opacity"), JsonValue(20));
    }

    // "Auto" beside the Sensitivity slider: on by default, files written
    // before it included, with the slider disabled; off, the slider moves
    // again, and the choice is written at once.
    void auto_sensitivity_box() {
        {
            Fixture f(R"({"viz_sensitivity": 30})");
            SettingsDialog& w = *f.window;
            QVERIFY(w.viz_auto_sensitivity->isChecked());
            QVERIFY(!w.viz_sensitivity->isEnabled());
            QVERIFY(f.settings.get(keys::viz_auto_sensitivity));
            w.viz_auto_sensitivity->click();
            QVERIFY(w.viz_sensitivity->isEnabled());
            QCOMPARE(f.cfg.get("viz_auto_sensitivity"), JsonValue(false));
            QCOMPARE(f.in_file("viz_auto_sensitivity"), JsonValue(false));
            QCOMPARE(f.in_file("viz_sensitivity"), JsonValue(30));
            w.viz_auto_sensitivity->click();
            QVERIFY(!w.viz_sensitivity->isEnabled());
            QCOMPARE(f.in_file("viz_auto_sensitivity"), JsonValue(true));
        }
        Fixture off(MOVABLE_SLIDERS);
        QVERIFY(!off.window->viz_auto_sensitivity->isChecked());
        QVERIFY(off.window->viz_sensitivity->isEnabled());
    }

    // The user's own pets follow the three animals in the Animal box, shown
    // by their folder's name; choosing one stores that name, and a stored one
    // is chosen when the window opens. "Open pets folder" makes the folder
    // and hands it to the file manager.
    void own_pets_in_the_animal_box() {
        Fixture f(R"({"pet_animal": "zebra"})");
        QImage frame(16, 16, QImage::Format_ARGB32);
        frame.fill(Qt::red);
        for (const char* name : {"zebra", "Ant"}) {
            QDir().mkpath(OWN_PETS_DIR + "/" + name);
            QVERIFY(frame.save(OWN_PETS_DIR + "/" + name + "/a.png"));
        }
        // Pets added while the program runs are there when the window opens again.
        f.window = std::make_unique<SettingsDialog>(f.settings, *f.pet);
        SettingsDialog& w = *f.window;
        QStringList items;
        for (int i = 0; i < w.pet_animal_combo->count(); ++i) items << w.pet_animal_combo->itemText(i);
        QCOMPARE(items, (QStringList{"Cat", "Parrot", "Horse", "Ant", "zebra"}));
        QCOMPARE(w.pet_animal_combo->currentText(), QString("zebra"));
        w.pet_animal_combo->setCurrentText("Ant");
        QCOMPARE(f.cfg.get("pet_animal"), JsonValue("Ant"));
        QCOMPARE(f.in_file("pet_animal"), JsonValue("Ant"));
        QCOMPARE(f.pet->current_animal, QString("Ant"));

        QVERIFY(QDir(OWN_PETS_DIR).removeRecursively());
        UrlCatcher files;
        QDesktopServices::setUrlHandler("file", &files, "open");
        w.pets_folder_btn->click();
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(files.opened, QList<QUrl>{QUrl::fromLocalFile(OWN_PETS_DIR)});
        QVERIFY(QFileInfo(OWN_PETS_DIR).isDir());
    }

    void system_controls() {
        const QString autostart_home = QDir::tempPath() + "/lumistrip-settings-xdg";
        QDir(autostart_home).removeRecursively();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(autostart_home));
        Fixture f(R"({"force_dark_mode": false})");
        SettingsDialog& w = *f.window;
        registry_write_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE, 1);
        registry_write_number(REGISTRY_THEME_PATH, SYSTEM_THEME_VALUE, 1);

        w.dark->click();
        QVERIFY(theme_manager.is_managed);
        QCOMPARE(registry_read_number(REGISTRY_THEME_PATH, APPS_THEME_VALUE), std::optional<std::uint32_t>(0));
        QCOMPARE(f.in_file("force_dark_mode"), JsonValue(true));
        w.dark->click();
        QVERIFY(!theme_manager.is_managed);
        QCOMPARE(registry_read_number(REGISTRY_THEME_PATH, SYSTEM_THEME_VALUE), std::optional<std::uint32_t>(1));
        QCOMPARE(f.in_file("force_dark_mode"), JsonValue(false));

        // The sign-in entry: the Run value on Windows, the autostart file
        // elsewhere. The Run value names the program as main() records it.
        set_program_argument0(executable_path());
        const auto entry_exists = [&] {
#ifdef _WIN32
            return registry_read_text(RUN_KEY, APP_NAME).has_value();
#else
            return QFile::exists(autostart_home + "/autostart/lumistrip.desktop");
#endif
        };
        // A window opened later shows whether the next sign-in starts the
        // program, not what the file says.
        const auto box_of_a_new_window = [&] { return SettingsDialog(f.settings, *f.pet).start->isChecked(); };
        QVERIFY(!box_of_a_new_window());
        w.start->click();
        QCOMPARE(f.in_file("start_with_windows"), JsonValue(true));
        QVERIFY(entry_exists());
        QVERIFY(box_of_a_new_window());
        // Removed behind the program's back (Task Manager, the desktop's
        // settings, a cleaner): the file still says on, the box says off.
#ifdef _WIN32
        registry_delete_value(RUN_KEY, APP_NAME);
#else
        QFile::remove(autostart_home + "/autostart/lumistrip.desktop");
#endif
        QVERIFY(!box_of_a_new_window());
        QCOMPARE(f.cfg.get("start_with_windows"), JsonValue(true));
        // The box still writes as before: on makes the entry again.
        w.start->click();
        w.start->click();
        QCOMPARE(f.in_file("start_with_windows"), JsonValue(true));
        QVERIFY(entry_exists());
        w.start->click();
        QCOMPARE(f.in_file("start_with_windows"), JsonValue(false));
        QVERIFY(!entry_exists());

        f.overlay->show_overlay();
        w.enabled->click();
        QCOMPARE(f.cfg.get("overlay_enabled"), JsonValue(false));
        QCOMPARE(f.in_file("overlay_enabled"), JsonValue(false));
        QVERIFY(!f.overlay->isVisible());
        qunsetenv("XDG_CONFIG_HOME");
        QDir(autostart_home).removeRecursively();
    }

    void tutorial_text_and_box() {
        Fixture f;
        // The sixteen pieces as the design gives them, written out here on
        // their own: the box must show exactly these, joined with nothing.
        const QStringList pieces{
            "<h3>Welcome to Lumistrip!</h3><b>Display Tab:</b><br>",
            "&bull; <b>Choose Background:</b> Select a GIF or image for your taskbar.<br>",
            "&bull; <b>Mode:</b> Control how the image is displayed (stretch, fit, tile).<br>",
            "&bull; <b>Opacity:</b> Change the transparency of the background (max 90%).<br>",
            "&bull; <b>X/Y Offset:</b> Pan the image left/right and up/down in 'Fit' mode.<br>",
            "<br>",
            "<b>Visualizer Tab:</b><br>",
            "&bull; <b>Enable Visualizer:</b> Show an audio visualizer that reacts to system sound.<br>",
            "&bull; <b>Height/Width/Position:</b> Customize the size and location of the visualizer.<br>",
            "<br>",
            "<b>Pet Tab:</b><br>",
            "&bull; <b>Enable Pet:</b> Show an animated pet in your system tray that reacts to CPU usage.<br>",
            "&bull; <b>Pet Tint & Opacity:</b> Apply a custom color overlay and control its transparency.<br>",
            "<br>",
            "<b>System Tab:</b><br>",
            "&bull; <b>" + sign_in_caption() + ":</b> Let the app launch automatically when you log in.",
        };
        QCOMPARE(pieces.size(), 16);
        const QString text = pieces.join(QString());
        QCOMPARE(tutorial_text(), text);
        QString title, shown;
        int buttons = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            shown = box->text();
            buttons = box->buttons().size();
            QCOMPARE(box->textFormat(), Qt::RichText);
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QCOMPARE(box->parentWidget(), static_cast<QWidget*>(f.window.get()));
            box->accept();
        });
        f.window->titleBar->findChild<QPushButton*>("helpButton")->click();
        QCOMPARE(title, QString("How to Use Lumistrip"));
        QCOMPARE(shown, text);
        QCOMPARE(buttons, 1);
    }

    void website_button_opens_the_address() {
        Fixture f;
        UrlCatcher browser;
        const QUrl address(LUMISTRIP_WEBSITE_URL);
        QDesktopServices::setUrlHandler(address.scheme(), &browser, "open");
        f.window->website_btn->click();
        QDesktopServices::unsetUrlHandler(address.scheme());
        QCOMPARE(browser.opened, QList<QUrl>{address});
        QVERIFY(!f.written());
    }

    void title_buttons_and_escape_close_or_minimise() {
        Fixture f;
        int finished = 0;
        connect(f.window.get(), &QDialog::finished, [&] { ++finished; });
        f.window->show();
        f.window->titleBar->findChild<QPushButton*>("minimizeButton")->click();
        QVERIFY(f.window->isMinimized());
        QVERIFY(f.window->isVisible());
        f.window->showNormal();
        f.window->titleBar->findChild<QPushButton*>("closeButton")->click();
        QVERIFY(!f.window->isVisible());
        QCOMPARE(finished, 1);
        f.window->show();
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.window->isVisible());
        QCOMPARE(finished, 2);
    }

    void dragging_moves_by_the_left_button_only() {
        Fixture f;
        f.window->show();
        f.window->move(100, 100);
        QWidget* bar = f.window->titleBar;
        const QPoint grip(60, 10);
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(bar, &event);
        };
        const QPoint start = f.window->pos();
        send(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, grip + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(f.window->pos(), start + QPoint(30, 20));
        // The left button together with another one does not move it.
        send(QEvent::MouseMove, grip + QPoint(60, 40), Qt::NoButton, Qt::LeftButton | Qt::RightButton);
        QCOMPARE(f.window->pos(), start + QPoint(30, 20));
        // A right press sets no reference.
        const QPoint reference = f.window->oldPos;
        send(QEvent::MouseButtonPress, grip + QPoint(5, 5), Qt::RightButton, Qt::RightButton);
        QCOMPARE(f.window->oldPos, reference);
    }
};

QTEST_MAIN(TestSettingsDialog)
#include "test_settings_dialog.moc"
