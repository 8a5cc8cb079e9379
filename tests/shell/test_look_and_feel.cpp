// The application's look as TrayApp sets it up: the font from the assets
// folder with its one line on standard output, the style sheet on the whole
// application, and the tray menu wearing it. Each test makes its own TrayApp,
// which makes its own QApplication.

#include "overlay/taskbar_overlay.h"
#include "shell/style.h"
#include "shell/tray_app.h"
#include "support/program_dirs.h"
#include "support/stdout_capture.h"
#include "support/tray_support.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <iostream>
#include <sstream>

using namespace lumistrip;
using lumistrip::testing::AppArguments;
using lumistrip::testing::ProgramDirs;
using lumistrip::testing::StdoutCapture;

namespace {

AppArguments g_args;

const QString kBungee = QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/Bungee-Regular.ttf");

QColor colour_at(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

}  // namespace

class TestLookAndFeel : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
            "QComboBox QAbstractItemView", "QSlider::groove:horizontal", "QSlider::handle:horizontal"};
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
