// Plasma's panels as read from the shell's scripting answer.

#include "overlay/panel_query_plasma.h"

#include <QtTest>

using namespace lumistrip;

Q_DECLARE_METATYPE(std::vector<lumistrip::WaylandPanel>)
Q_DECLARE_METATYPE(std::vector<lumistrip::PlasmaKnownOutput>)

namespace {

WaylandPanel panel(const QString& output, TaskbarEdge edge, int thickness, bool hidden = false) {
    WaylandPanel p;
    p.output = output;
    p.edge = edge;
    p.thickness = thickness;
    p.hidden = hidden;
    return p;
}

QString describe(const std::vector<WaylandPanel>& panels) {
    QStringList out;
    for (const WaylandPanel& p : panels)
        out << QString("%1/%2/%3%4").arg(p.output).arg(static_cast<int>(p.edge)).arg(p.thickness).arg(p.hidden ? "/hidden" : "");
    return out.join(", ");
}

const std::vector<PlasmaKnownOutput> two_outputs = {{"DP-1", QRect(0, 0, 1920, 1080)},
                                                     {"HDMI-A-1", QRect(1920, 0, 1280, 1024)}};

}  // namespace

class TestPanelQueryPlasma : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reads_the_panels_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::vector<PlasmaKnownOutput>>("outputs");
        QTest::addColumn<std::vector<WaylandPanel>>("expected");

        const std::vector<PlasmaKnownOutput> one = {{"HEADLESS-1", QRect(0, 0, 1280, 720)}};
        QTest::newRow("the default bottom panel, as Plasma 5.27 answered")
            << "screens 1\nconnector 0 HEADLESS-1\npanel bottom 44 0 none 0 0 1280 720\nend\n" << one
            << std::vector<WaylandPanel>{panel("HEADLESS-1", TaskbarEdge::bottom, 44)};
        QTest::newRow("every edge")
            << "screens 1\nconnector 0 HEADLESS-1\npanel top 30 0 none 0 0 1280 720\npanel left 48 0 none 0 0 1280 720\n"
               "panel right 36 0 windowscover 0 0 1280 720\npanel bottom 44 0 windowsbelow 0 0 1280 720\nend\n"
            << one
            << std::vector<WaylandPanel>{panel("HEADLESS-1", TaskbarEdge::top, 30),
                                         panel("HEADLESS-1", TaskbarEdge::left, 48),
                                         panel("HEADLESS-1", TaskbarEdge::right, 36),
                                         panel("HEADLESS-1", TaskbarEdge::bottom, 44)};
        QTest::newRow("lines broken or not, empty lines between")
            << "screens 1\n\nconnector 0 HEADLESS-1\n\npanel top 30 0 none 0 0 1280 720\n\nend\n\n" << one
            << std::vector<WaylandPanel>{panel("HEADLESS-1", TaskbarEdge::top, 30)};
        QTest::newRow("hiding: autohide and dodgewindows are off the screen at rest")
            << "screens 1\nconnector 0 HEADLESS-1\npanel bottom 44 0 autohide 0 0 1280 720\n"
               "panel top 30 0 dodgewindows 0 0 1280 720\npanel left 40 0 normalpanel 0 0 1280 720\n"
               "panel right 40 0 windowsgobelow 0 0 1280 720\nend\n"
            << one
            << std::vector<WaylandPanel>{panel("HEADLESS-1", TaskbarEdge::bottom, 44, true),
                                         panel("HEADLESS-1", TaskbarEdge::top, 30, true),
                                         panel("HEADLESS-1", TaskbarEdge::left, 40),
                                         panel("HEADLESS-1", TaskbarEdge::right, 40)};
        QTest::newRow("floating and desktop containments are no panels along an edge")
            << "screens 1\npanel floating 44 0 none 0 0 1280 720\npanel desktop 0 0 none 0 0 1280 720\n"
               "panel bottom 44 0 none 0 0 1280 720\nend\n"
            << one << std::vector<WaylandPanel>{panel("", TaskbarEdge::bottom, 44)};
        QTest::newRow("one screen, connector not known to Plasma: every output")
            << "screens 1\nconnector -1 XWAYLAND0\npanel bottom 44 0 none 0 0 1280 720\nend\n"
            << std::vector<PlasmaKnownOutput>{{"XWAYLAND0", QRect(0, 0, 1280, 720)}}
            << std::vector<WaylandPanel>{panel("", TaskbarEdge::bottom, 44)};
        QTest::newRow("one screen, a shell without screenForConnector")
            << "screens 1\npanel top 26 0 none - - - -\nend\n" << std::vector<PlasmaKnownOutput>{}
            << std::vector<WaylandPanel>{panel("", TaskbarEdge::top, 26)};
        QTest::newRow("two screens named by Plasma")
            << "screens 2\nconnector 1 DP-1\nconnector 0 HDMI-A-1\npanel bottom 44 0 none 1920 0 1280 1024\n"
               "panel top 30 1 none 0 0 1920 1080\nend\n"
            << two_outputs
            << std::vector<WaylandPanel>{panel("HDMI-A-1", TaskbarEdge::bottom, 44),
                                         panel("DP-1", TaskbarEdge::top, 30)};
        QTest::newRow("two screens told apart by their geometry")
            << "screens 2\npanel bottom 44 0 none 0 0 1920 1080\npanel left 60 1 none 1920 0 1280 1024\nend\n"
            << two_outputs
            << std::vector<WaylandPanel>{panel("DP-1", TaskbarEdge::bottom, 44),
                                         panel("HDMI-A-1", TaskbarEdge::left, 60)};
        QTest::newRow("geometry given as real numbers")
            << "screens 2\npanel bottom 44 1 none 1920.0 0 1280.0 1024\nend\n" << two_outputs
            << std::vector<WaylandPanel>{panel("HDMI-A-1", TaskbarEdge::bottom, 44)};
        QTest::newRow("two screens, one not told apart: left out, not guessed")
            << "screens 2\nconnector 0 DP-1\npanel bottom 44 0 none 0 0 1920 1080\n"
               "panel bottom 40 1 none 5000 0 800 600\nend\n"
            << two_outputs << std::vector<WaylandPanel>{panel("DP-1", TaskbarEdge::bottom, 44)};
        QTest::newRow("two screens of one geometry (mirrored): left out")
            << "screens 2\npanel bottom 44 1 none 0 0 1920 1080\nend\n"
            << std::vector<PlasmaKnownOutput>{{"DP-1", QRect(0, 0, 1920, 1080)}, {"DP-2", QRect(0, 0, 1920, 1080)}}
            << std::vector<WaylandPanel>{};
        QTest::newRow("a panel on no screen now") << "screens 1\npanel bottom 44 -1 none - - - -\nend\n" << one
                                                  << std::vector<WaylandPanel>{};
        QTest::newRow("no panels") << "screens 1\nconnector 0 HEADLESS-1\nend\n" << one << std::vector<WaylandPanel>{};
        QTest::newRow("unknown lines between are passed over")
            << "screens 1\nTypeError: something\npanel bottom 44 0 none 0 0 1280 720\nend\n" << one
            << std::vector<WaylandPanel>{panel("", TaskbarEdge::bottom, 44)};
    }
    void reads_the_panels() {
        QFETCH(QString, answer);
        QFETCH(std::vector<PlasmaKnownOutput>, outputs);
        QFETCH(std::vector<WaylandPanel>, expected);
        const auto panels = plasma_panels_from_answer(answer, outputs);
        QVERIFY(panels.has_value());
        QCOMPARE(describe(*panels), describe(expected));
    }

    void refuses_what_is_not_a_whole_answer_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("empty") << "";
        QTest::newRow("cut short") << "screens 1\npanel bottom 44 0 none 0 0 1280 720\n";
        QTest::newRow("a script error") << "ReferenceError: screenGeometry is not defined\n";
        QTest::newRow("no screens line") << "panel bottom 44 0 none 0 0 1280 720\nend\n";
        QTest::newRow("the recipe's own format") << "panel location=bottom height=44 screen=0 hiding=none\n";
    }
    void refuses_what_is_not_a_whole_answer() {
        QFETCH(QString, answer);
        QVERIFY(!plasma_panels_from_answer(answer, {}).has_value());
    }

    void knows_a_plasma_session_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("plasma");
        QTest::newRow("KDE") << QByteArray("KDE") << true;
        QTest::newRow("in a list") << QByteArray("ubuntu:KDE") << true;
        QTest::newRow("lower case") << QByteArray("kde") << true;
        QTest::newRow("GNOME") << QByteArray("GNOME") << false;
        QTest::newRow("sway") << QByteArray("sway") << false;
        QTest::newRow("a name containing it") << QByteArray("KDE-like") << false;
        QTest::newRow("unset") << QByteArray() << false;
    }
    void knows_a_plasma_session() {
        QFETCH(QByteArray, value);
        QFETCH(bool, plasma);
        QCOMPARE(is_plasma_desktop(value), plasma);
    }

    // The script carries the names it asks about as a JavaScript literal, so
    // a name cannot end the string early.
    void script_quotes_the_names() {
        const QString script = plasma_panels_script({"DP-1", "we'ird\"name\\"});
        QVERIFY(script.contains(QStringLiteral("[\"DP-1\",\"we'ird\\\"name\\\\\"]")));
        QVERIFY(script.contains("screenForConnector"));
        QVERIFY(script.contains("print('end\\n')"));
    }
};

QTEST_GUILESS_MAIN(TestPanelQueryPlasma)
#include "test_panel_query_plasma.moc"
