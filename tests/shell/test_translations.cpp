// The program in other languages: which language a system's preferences
// choose, every text of the tray menu and the settings window translated and
// whole in its place in each language (and in a pseudo-language 30 % longer
// than English), the language picked in the window taking effect at once,
// and standard output staying English.

#include "overlay/taskbar_overlays.h"
#include "shell/fit_text_button.h"
#include "shell/settings_dialog.h"
#include "shell/strip_notice.h"
#include "shell/translations.h"
#include "shell/tray_app.h"
#include "support/program_dirs.h"
#include "support/pseudo_translator.h"
#include "support/tray_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace lumistrip;
using lumistrip::testing::AppArguments;
using lumistrip::testing::FakeAudio;
using lumistrip::testing::ProgramDirs;

namespace {

AppArguments g_args;

// What a widget shows of its text that does not fit: "" when all of it does.
// Sizes are the laid-out ones, measured with the font the widget draws with.
QString clipped(QWidget* w, QWidget* window) {
    const QRect in_window(w->mapTo(window, QPoint()), w->size());
    if (!window->rect().contains(in_window)) return QStringLiteral("runs out of the window");
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty()) return {};
        if (label->wordWrap())
            return label->height() >= label->heightForWidth(label->width())
                       ? QString()
                       : QStringLiteral("%1 px high, needs %2").arg(label->height()).arg(label->heightForWidth(label->width()));
        return label->width() >= label->sizeHint().width()
                   ? QString()
                   : QStringLiteral("%1 px wide, needs %2").arg(label->width()).arg(label->sizeHint().width());
    }
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return box->width() >= box->sizeHint().width()
                   ? QString()
                   : QStringLiteral("%1 px wide, needs %2").arg(box->width()).arg(box->sizeHint().width());
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        // The room inside the sheet's padding and borders.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        const QFontMetrics metrics(button->font());
        const int needed = metrics.horizontalAdvance(button->text());
        if (needed > room) return QStringLiteral("text %1 px in %2 px").arg(needed).arg(room);
        // A caption shrunk to fit is whole, but must stay readable.
        if (button->font().pointSize() > 0 && button->font().pointSize() < 8)
            return QStringLiteral("shrunk to %1 pt").arg(button->font().pointSize());
        return {};
    }
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->width() >= combo->sizeHint().width()
                   ? QString()
                   : QStringLiteral("%1 px wide, its longest item needs %2").arg(combo->width()).arg(combo->sizeHint().width());
    if (auto* bar = qobject_cast<QTabBar*>(w))  // narrower than its tabs want, it cuts their captions
        return bar->width() >= bar->sizeHint().width()
                   ? QString()
                   : QStringLiteral("%1 px wide, its tabs need %2").arg(bar->width()).arg(bar->sizeHint().width());
    return {};
}

// Every visible text of the window on each of its tabs, with what is cut.
QStringList clipped_texts(SettingsDialog& window) {
    QStringList problems;
    for (int tab = 0; tab < window.tabs->count(); ++tab) {
        window.tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            const QString problem = clipped(w, &window);
            if (problem.isEmpty()) continue;
            QString text = w->property("text").toString();
            if (auto* combo = qobject_cast<QComboBox*>(w)) text = combo->currentText();
            problems << QStringLiteral("%1 '%2' on tab %3: %4")
                            .arg(QString::fromLatin1(w->metaObject()->className()), text.left(40),
                                 window.tabs->tabText(tab), problem);
        }
    }
    return problems;
}

QStringList menu_texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* a : menu.actions())
        if (!a->isSeparator()) texts << a->text();
    return texts;
}

// A configuration that asks for `language`, and the display font the program
// loads from beside itself.
void prepare(ProgramDirs& dirs, const QString& language) {
    QDir().mkpath(dirs.program_dir() + "/assets");
    QFile::copy(QStringLiteral(LUMISTRIP_SOURCE_DIR "/assets/Bungee-Regular.ttf"),
                dirs.program_dir() + "/assets/Bungee-Regular.ttf");
    ProgramDirs::write(CONFIG_FILE, QStringLiteral(R"({"language": "%1"})").arg(language).toUtf8());
}

QString stored_language() {
    QFile file(CONFIG_FILE);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("(no file)");
    return QJsonDocument::fromJson(file.readAll()).object().value("language").toString();
}

const QStringList ENGLISH_MENU{"Enable Overlay", "Enable Visualizer", "Enable CPU Pet", "Settings", "Exit"};

}  // namespace

class TestTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // An English system, whatever the machine running the tests speaks.
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        qunsetenv("LANGUAGE");
        qputenv("LANG", "C");
        TrayApp::tray_available = [] { return true; };
    }

    void language_from_the_system_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("shown");
        QTest::newRow("German of Austria") << QStringList{"de-AT"} << "de";
        QTest::newRow("French of Canada") << QStringList{"fr-CA", "en-CA"} << "fr";
        QTest::newRow("Latin American Spanish") << QStringList{"es-419"} << "es";
        QTest::newRow("Brazilian Portuguese") << QStringList{"pt-BR"} << "pt_BR";
        QTest::newRow("European Portuguese is not Brazilian") << QStringList{"pt-PT"} << "";
        QTest::newRow("European Portuguese, then Brazilian") << QStringList{"pt-PT", "pt-BR"} << "pt_BR";
        QTest::newRow("Russian") << QStringList{"ru-RU"} << "ru";
        QTest::newRow("Japanese") << QStringList{"ja-JP"} << "ja";
        QTest::newRow("Simplified Chinese by region") << QStringList{"zh-CN"} << "zh_CN";
        QTest::newRow("Simplified Chinese by script") << QStringList{"zh-Hans-CN"} << "zh_CN";
        QTest::newRow("Traditional Chinese is not Simplified") << QStringList{"zh-Hant-TW"} << "";
        QTest::newRow("English first, German second") << QStringList{"en-US", "de-DE"} << "";
        QTest::newRow("a language we lack, then German") << QStringList{"it-IT", "de-DE"} << "de";
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("C locale") << QStringList{"C"} << "";
    }
    void language_from_the_system() {
        QFETCH(QStringList, preferred);
        QFETCH(QString, shown);
        QCOMPARE(language_for(preferred), shown);
    }

    // In each language (English, each translation, and one 30 % longer than
    // English) the menu and the window speak it, and every label, check box,
    // button, combo box and tab shows its whole text in its place.
    void every_text_whole_in_every_language_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "";
        for (const Language& l : LANGUAGES) QTest::newRow(l.code) << QString::fromLatin1(l.code);
        QTest::newRow("30 % longer than English") << "pseudo";
    }
    void every_text_whole_in_every_language() {
        QFETCH(QString, language);
        ProgramDirs dirs;
        FakeAudio audio(true);  // the Visualizer tab too
        prepare(dirs, language == "pseudo" ? QString() : language);
        TrayApp tray(g_args.argc, g_args.argv);
        lumistrip::testing::PseudoTranslator pseudo;
        if (language == "pseudo") {
            QCoreApplication::installTranslator(&pseudo);
            tray.translate_menu();
        }
        const QStringList menu = menu_texts(*tray.menu);
        tray.open_settings();
        SettingsDialog& window = *tray.settings_dialog;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The longest reason for no strip, in the line under "Enable Overlay".
        window.show_strip_problem(strip_problem_text(StripProblem::no_compositor, {}));

        // Qt's own dialogs speak it too (on Windows from the packages' files).
        const QString qt_text = QCoreApplication::translate("QColorDialog", "Select Color");
        if (language.isEmpty()) {
            QCOMPARE(menu, ENGLISH_MENU);
        } else {
#ifndef _WIN32
            if (language != "pseudo") QVERIFY2(qt_text != "Select Color", "Qt's dialogs are not translated");
#endif
            for (int i = 0; i < menu.size(); ++i)
                QVERIFY2(menu[i] != ENGLISH_MENU[i], qPrintable(menu[i] + " is English"));
            QVERIFY(window.tabs->tabText(0) != "Display");
        }
        const QStringList problems = clipped_texts(window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // The window is laid out from what it holds, so a longer language
        // widens it (and so does a wider fallback font for letters the display
        // font lacks: Russian under wine takes 881 px); it must still fit the
        // smallest screen in use.
        qInfo().noquote() << language << "window" << window.width() << "x" << window.height();
        QVERIFY2(window.width() <= 1024 && window.height() <= 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(window.width()).arg(window.height())));
        if (language == "pseudo") QCoreApplication::removeTranslator(&pseudo);
    }

    // Picked in the window, a language takes effect at once: the menu, and
    // the window made anew where it was, on the same tab; picked again as
    // "System default", English comes back. The choice is saved.
    void picked_language_takes_effect_at_once() {
        ProgramDirs dirs;
        FakeAudio audio(true);
        TrayApp tray(g_args.argc, g_args.argv);
        tray.open_settings();
        SettingsDialog* first = tray.settings_dialog.get();
        QPointer<SettingsDialog> old(first);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        first->move(40, 30);
        first->tabs->setCurrentIndex(first->tabs->indexOf(first->language_combo->parentWidget()));
        const QPoint where = first->pos();

        first->language_combo->setCurrentIndex(first->language_combo->findData(QStringLiteral("de")));
        const QStringList german = menu_texts(*tray.menu);
        QCOMPARE(german.mid(3), (QStringList{"Einstellungen", "Beenden"}));
        for (int i = 0; i < german.size(); ++i) QVERIFY2(german[i] != ENGLISH_MENU[i], qPrintable(german[i]));
        SettingsDialog* second = tray.settings_dialog.get();
        QVERIFY(second && second != first && second->isVisible());
        QCOMPARE(second->pos(), where);
        QCOMPARE(second->tabs->currentWidget(), second->language_combo->parentWidget());
        QCOMPARE(second->language_combo->currentData().toString(), QStringLiteral("de"));
        QCOMPARE(second->tabs->tabText(0), QStringLiteral("Anzeige"));
        QCOMPARE(stored_language(), QStringLiteral("de"));
        QTRY_VERIFY(old.isNull());  // the old window goes

        second->language_combo->setCurrentIndex(0);
        QCOMPARE(menu_texts(*tray.menu), ENGLISH_MENU);
        QCOMPARE(tray.settings_dialog->tabs->tabText(0), QStringLiteral("Display"));
        QCOMPARE(stored_language(), QString());
    }

    // Standard output is for logs: the reason for no strip goes there in
    // English whatever the user reads.
    void standard_output_stays_english() {
        ProgramDirs dirs;
        prepare(dirs, QStringLiteral("fr"));
        TrayApp tray(g_args.argc, g_args.argv);
        const QString english = strip_problem_text(StripProblem::no_compositor, {}, Wording::english);
        QVERIFY(english.startsWith("The strip is hidden"));
        QVERIFY(strip_problem_text(StripProblem::no_compositor, {}) != english);
    }
};

QTEST_APPLESS_MAIN(TestTranslations)
#include "test_translations.moc"
