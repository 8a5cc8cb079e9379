// The words a user reads when the overlay is on and no strip can be shown:
// one reason per case, and the desktops whose panels cannot be dressed named
// as such, whatever form their session's desktop name takes.

#include "shell/strip_notice.h"

#include <QtTest>

using namespace lumistrip;


class TestStripNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void words_for_each_case_data() {
        QTest::addColumn<StripProblem>("problem");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QString>("says");  // "" for no words at all
        const auto no_taskbar = StripProblem::no_taskbar;
        QTest::newRow("none") << StripProblem::none << "GNOME" << true << "";
        QTest::newRow("no compositor, on any desktop") << StripProblem::no_compositor << "GNOME" << true
                                                       << "no compositing manager is running";
        QTest::newRow("no panel, plain X11") << no_taskbar << "" << false << "found no panel";
        QTest::newRow("no panel, Xfce") << no_taskbar << "XFCE" << false << "found no panel";
        QTest::newRow("GNOME") << no_taskbar << "GNOME" << false << "GNOME draws its panels";
        QTest::newRow("Ubuntu's GNOME") << no_taskbar << "ubuntu:GNOME" << false << "GNOME draws its panels";
        QTest::newRow("GNOME, any case") << no_taskbar << "gnome" << false << "GNOME draws its panels";
        QTest::newRow("GNOME Flashback's panel is a window") << no_taskbar << "GNOME-Flashback:GNOME" << false
                                                             << "found no panel";
        QTest::newRow("Budgie's panel is a window") << no_taskbar << "Budgie:GNOME" << false << "found no panel";
        QTest::newRow("Cinnamon") << no_taskbar << "X-Cinnamon" << false << "Cinnamon draws its panels";
        QTest::newRow("no panel on Wayland") << no_taskbar << "KDE" << true << "keeping an edge of your screen free";
        QTest::newRow("Wayland first, even on GNOME") << no_taskbar << "GNOME" << true << "keeping an edge";
        QTest::newRow("no layer shell") << StripProblem::no_layer_shell << "GNOME" << true << "X11 session";
    }
    void words_for_each_case() {
        QFETCH(StripProblem, problem);
        QFETCH(QString, desktop);
        QFETCH(bool, wayland);
        QFETCH(QString, says);
        DesktopSession session;
        session.desktop = desktop;
        session.wayland = wayland;
        const QString text = strip_problem_text(problem, session);
        if (says.isEmpty())
            QVERIFY(text.isEmpty());
        else
            QVERIFY2(text.contains(says), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestStripNotice)
#include "test_strip_notice.moc"
