// The application's look as TrayApp sets it up: the font from the assets
// folder with its one line on standard output, the style sheet on the whole
// application, and the tray menu wearing it. Each test makes its own TrayApp,
// which makes its own QApplication.

#include "overlay/taskbar_overlay.h"
#include "shell/settings_dialog.h"
#include "shell/style.h"
#include "shell/tray_app.h"
#include "support/program_dirs.h"
#include "support/stdout_capture.h"
#include "support/tray_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest>

#include <iostream>
#include <map>
#include <sstream>

using namespace lumistrip;
using lumistrip::testing::AppArguments;
using lumistrip::testing::FakeAudio;
using lumistrip::testing::ProgramDirs;
using lumistrip::testing::StdoutCapture;

namespace {

AppArguments g_args;

const QString kBungee = QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/Bungee-Regular.ttf");

QColor colour_at(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// Pixels of exactly `colour` in `area` of `image`.
int count_of(const QImage& image, const QRect& area, const QColor& colour) {
    int n = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += QColor(image.pixel(x, y)) == colour;
    return n;
}

// The settings window's widget of the given field name, on its shown tab.
QWidget* shown_field(SettingsDialog& w, const QString& name) {
    const std::map<QString, QWidget*> fields{
        {"mode_combo", w.mode_combo},
        {"viz_theme_combo", w.viz_theme_combo},
        {"pet_animal_combo", w.pet_animal_combo},
        {"opacity", w.opacity},
        {"bg_x_slider", w.bg_x_slider},
        {"viz_sensitivity", w.viz_sensitivity},
        {"viz_height_slider", w.viz_height_slider},
        {"pet_tint_opacity_slider", w.pet_tint_opacity_slider},
    };
    QWidget* field = fields.at(name);
    for (int i = 0; i < w.tabs->count(); ++i)
        if (w.tabs->widget(i)->isAncestorOf(field)) w.tabs->setCurrentIndex(i);
    QApplication::processEvents();
    return field;
}

}  // namespace

class TestLookAndFeel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The offscreen platform has no tray; these tests are about a desktop with one.
        TrayApp::tray_available = [] { return true; };
    }

    void font_and_sheet_at_start_data() {
        QTest::addColumn<QString>("font_file");  // what assets/Bungee-Regular.ttf is: "", "junk" or "bungee"
        QTest::addColumn<QString>("line");
        QTest::newRow("no font file") << "" << "Warning: 'Bungee-Regular.ttf' not found in assets folder.\n";
        QTest::newRow("not a font") << "junk" << "Warning: Could not load Bungee font.\n";
        QTest::newRow("the Bungee font") << "bungee" << "Bungee font loaded.\n";
    }

    void font_and_sheet_at_start() {
        QFETCH(QString, font_file);
        QFETCH(QString, line);
        ProgramDirs dirs;
        const QString target = dirs.program_dir() + "/assets/Bungee-Regular.ttf";
        if (font_file == "junk") ProgramDirs::write(target, "this is no font");
        if (font_file == "bungee") {
            if (!QFile::exists(kBungee)) QFAIL("assets/Bungee-Regular.ttf is missing: run scripts/setup.sh");
            QVERIFY(QFile::copy(kBungee, target));
        }

        std::string printed;
        {
            StdoutCapture out;
            TrayApp tray(g_args.argc, g_args.argv);
            printed = out.text();
            // The whole application wears the sheet; the program starts either way.
            QCOMPARE(qApp->styleSheet(), QString(ORVELLE_STYLESHEET));
            QVERIFY(tray.menu && tray.overlay);
            if (font_file == "bungee") QVERIFY(QFontDatabase().families().contains("Bungee"));
        }
        QCOMPARE(QString::fromStdString(printed), line);
    }

    // Later rules win over earlier ones of equal weight, so the order matters.
    void sheet_holds_its_rules_in_order() {
        const QStringList expected{
            "QDialog, QWidget", "QMessageBox", "QMessageBox QLabel", "#titleBar", "#titleBar QLabel",
            "#titleBar QPushButton", "#titleBar QPushButton:hover", "#closeButton:hover", "QMenu", "QMenu::item",
            "QMenu::item:selected", "QTabWidget::pane", "QTabBar::tab", "QTabBar::tab:hover",
            "QTabBar::tab:selected", "QGroupBox", "QLabel, QCheckBox", "#clarificationLabel",
            "QCheckBox::indicator", "QCheckBox::indicator:checked", "QPushButton", "QPushButton:hover",
            "QPushButton:pressed", "#greenButton", "#yellowButton", "QComboBox", "QComboBox::drop-down",
            "QComboBox QAbstractItemView", "QSlider::groove:horizontal", "QSlider::handle:horizontal",
            // Added after the first thirty, so these win where they overlap.
            "QSlider:horizontal", "QComboBox::down-arrow", "QMenu::separator", "QMenu::indicator",
            "QMenu::indicator:checked",
            // A slider that cannot move (Sensitivity while "Auto" is on) must look so.
            "QSlider::handle:horizontal:disabled"};
        QStringList selectors;
        const QString sheet(ORVELLE_STYLESHEET);
        for (const QString& rule : sheet.split('}', Qt::SkipEmptyParts)) {
            if (rule.trimmed().isEmpty()) continue;
            QVERIFY2(rule.count('{') == 1, qPrintable(rule));
            selectors << rule.section('{', 0, 0).simplified();
        }
        QCOMPARE(selectors, expected);
    }

    // Rules 9 to 11: a purple 1 px frame on the dark ground, and a purple band
    // behind the entry under the pointer.
    void tray_menu_wears_the_sheet() {
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        QMenu& menu = *tray.menu;
        menu.setActiveAction(menu.actions().first());
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        const int w = image.width();
        const int h = image.height();
        QCOMPARE(colour_at(image, 0, h / 2), QColor("#9F5DFF"));
        QCOMPARE(colour_at(image, w - 1, h / 2), QColor("#9F5DFF"));
        QCOMPARE(colour_at(image, w / 2, 0), QColor("#9F5DFF"));
        QCOMPARE(colour_at(image, w / 2, h - 1), QColor("#9F5DFF"));
        QCOMPARE(colour_at(image, w - 3, h - 3), QColor("#100C2A"));
        const QRect active = menu.actionGeometry(menu.actions().first());
        QCOMPARE(colour_at(image, active.right() - 2, active.center().y()), QColor("#9F5DFF"));
        const QRect last = menu.actionGeometry(menu.actions().last());
        QCOMPARE(colour_at(image, last.right() - 2, last.center().y()), QColor("#100C2A"));
    }

    // The separator above "Exit" shows as a grey line, and a checkable entry
    // shows its state either way: a green box when on, a purple ring when off.
    void tray_menu_separator_and_indicators() {
        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, R"({"overlay_enabled": true, "pet_enabled": false})");
        TrayApp tray(g_args.argc, g_args.argv);
        QMenu& menu = *tray.menu;
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        const auto row_of = [&](const QString& text) {
            for (QAction* a : menu.actions())
                if (a->text() == text) return menu.actionGeometry(a);
            return QRect();
        };
        QAction* separator = nullptr;
        for (QAction* a : menu.actions())
            if (a->isSeparator()) separator = a;
        QVERIFY(separator);
        const QRect line = menu.actionGeometry(separator);
        QVERIFY2(count_of(image, line, QColor("#4C566A")) >= line.width() / 2,
                 qPrintable(QString::number(count_of(image, line, QColor("#4C566A")))));

        const auto indicator_area = [](const QRect& row) { return QRect(row.left(), row.top(), 30, row.height()); };
        const QRect on = row_of("Enable Overlay");
        const QRect off = row_of("Enable CPU Pet");
        QVERIFY(!on.isEmpty() && !off.isEmpty());
        QVERIFY(count_of(image, indicator_area(on), QColor("#00FF7F")) >= 40);
        QVERIFY(count_of(image, indicator_area(off), QColor("#9F5DFF")) >= 20);
        QCOMPARE(count_of(image, indicator_area(off), QColor("#00FF7F")), 0);
        // An entry that cannot be checked has no indicator.
        QCOMPARE(count_of(image, indicator_area(row_of("Settings")), QColor("#9F5DFF")), 0);
    }

    // The combo boxes' drop-down area holds an arrow pointing down, in the
    // combo text colour, so they do not read as text fields.
    void combo_boxes_show_their_arrow_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("Mode") << "mode_combo";
        QTest::newRow("Theme") << "viz_theme_combo";
        QTest::newRow("Animal") << "pet_animal_combo";
    }

    void combo_boxes_show_their_arrow() {
        QFETCH(QString, field);
        ProgramDirs dirs;
        FakeAudio audio(true);
        TrayApp tray(g_args.argc, g_args.argv);
        tray.open_settings();
        QWidget* combo = shown_field(*tray.settings_dialog, field);
        const QImage image = combo->grab().toImage();
        const QRect drop_down(image.width() - 24, 0, 24, image.height());
        const QColor ink("#ECEFF4");
        QVERIFY2(count_of(image, drop_down, ink) >= 12, qPrintable(QString::number(count_of(image, drop_down, ink))));
        // Wider at the top than at the bottom: it points down.
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (count_of(image, QRect(drop_down.left(), y, drop_down.width(), 1), ink) > 0) {
                if (top < 0) top = y;
                bottom = y;
            }
        QVERIFY(bottom > top);
        QVERIFY(count_of(image, QRect(drop_down.left(), top, 24, 1), ink) >
                count_of(image, QRect(drop_down.left(), bottom, 24, 1), ink));
    }

    // A slider's handle is a 16 px green disc in a 2 px black ring, 20 px in
    // all, and the slider leaves room for all of it.
    void slider_handles_render_whole_data() {
        QTest::addColumn<QString>("field");
        for (const char* name : {"opacity", "bg_x_slider", "viz_sensitivity", "viz_height_slider",
                                 "pet_tint_opacity_slider"})
            QTest::newRow(name) << name;
    }

    void slider_handles_render_whole() {
        QFETCH(QString, field);
        ProgramDirs dirs;
        // Sensitivity's handle is grey while "Auto" is on.
        ProgramDirs::write(CONFIG_FILE, R"({"viz_auto_sensitivity": false})");
        FakeAudio audio(true);
        TrayApp tray(g_args.argc, g_args.argv);
        tray.open_settings();
        QWidget* slider = shown_field(*tray.settings_dialog, field);
        const QImage image = slider->grab().toImage();
        const QColor green("#00FF7F");
        // The handle's middle column: halfway across the columns with green.
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (count_of(image, QRect(x, 0, 1, image.height()), green) > 0) {
                if (left < 0) left = x;
                right = x;
            }
        QVERIFY(left >= 0);
        const int column = (left + right) / 2;
        // The disc's own rows, its edge rows softened a little by antialiasing.
        const auto greenish = [&](int y) {
            const QColor c = colour_at(image, column, y);
            return c.red() < 16 && c.green() > 224 && c.blue() > 100 && c.blue() < 140;
        };
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y)
            if (greenish(y)) {
                if (first < 0) first = y;
                last = y;
            }
        QVERIFY2(first >= 2 && last <= image.height() - 3,
                 qPrintable(QString("green rows %1 to %2 of %3").arg(first).arg(last).arg(image.height())));
        QCOMPARE(last - first + 1, 16);
        for (int y : {first - 2, first - 1, last + 1, last + 2}) QCOMPARE(colour_at(image, column, y), QColor(Qt::black));
    }

    // Rules 21 to 25: a raised push button with a darker 6 px bottom edge; the
    // green and yellow buttons recolour face and edge.
    void push_buttons_are_raised_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("face");
        QTest::addColumn<QColor>("edge");
        QTest::newRow("plain") << "" << QColor("#9F5DFF") << QColor("#6C3DB8");
        QTest::newRow("greenButton") << "greenButton" << QColor("#00D85E") << QColor("#008C3D");
        QTest::newRow("yellowButton") << "yellowButton" << QColor("#FFBD21") << QColor("#AE6A06");
    }

    void push_buttons_are_raised() {
        QFETCH(QString, name);
        QFETCH(QColor, face);
        QFETCH(QColor, edge);
        ProgramDirs dirs;
        TrayApp tray(g_args.argc, g_args.argv);
        QPushButton button(QStringLiteral("x"));
        button.setObjectName(name);
        button.resize(160, 60);
        const QImage image = button.grab().toImage();
        // 5 px margin, then the frame: 2 px black on top, 6 px edge at the bottom.
        const int x = 80;
        const int h = image.height();
        QVERIFY(h >= 60);
        for (int y = 5; y < 7; ++y) QCOMPARE(colour_at(image, x, y), QColor(Qt::black));
        QCOMPARE(colour_at(image, x, 7), face);
        for (int y = h - 5 - 6; y < h - 5; ++y) QCOMPARE(colour_at(image, x, y), edge);
        QCOMPARE(colour_at(image, x, h - 5 - 7), face);
    }

    // The overlay is a widget too, but translucent: the sheet's ground never shows.
    void overlay_shows_no_sheet_background() {
        ProgramDirs dirs;
        ProgramDirs::write(CONFIG_FILE, R"({"file_path": "", "enable_glass_effect": false})");
        TrayApp tray(g_args.argc, g_args.argv);
        tray.overlay->resize(400, 40);
        QImage image(400, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        tray.overlay->render(&image);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 400; ++x) QCOMPARE(qAlpha(image.pixel(x, y)), 0);
    }
};

QTEST_APPLESS_MAIN(TestLookAndFeel)
#include "test_look_and_feel.moc"
