// Where the strips go on Wayland, from what is measured and what the
// compositor tells: the edge, the thickness, and outputs left without one.

#include "overlay/taskbar_wayland.h"

#include <QtTest>

using namespace lumistrip;

Q_DECLARE_METATYPE(lumistrip::PanelEdgeChoice)
Q_DECLARE_METATYPE(lumistrip::WaylandOutput)
Q_DECLARE_METATYPE(lumistrip::WaylandPanel)

namespace {

using Outputs = std::vector<WaylandOutput>;
using Panels = std::vector<WaylandPanel>;
using Strips = std::vector<WaylandStrip>;

const QSize kOutput(1280, 720);

WaylandOutput output(const char* name, QSize usable) { return {QString::fromLatin1(name), kOutput, usable}; }
WaylandPanel panel(const char* output, TaskbarEdge edge, int thickness = 0, bool hidden = false) {
    return {QString::fromLatin1(output), edge, thickness, hidden};
}

QString describe(const Strips& strips) {
    QStringList parts;
    for (const WaylandStrip& s : strips)
        parts << QStringLiteral("%1:%2:%3").arg(s.output).arg(static_cast<int>(s.edge)).arg(s.thickness);
    return parts.join(QLatin1Char(' '));
}

}  // namespace

class TestWaylandStrips : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void strips_data() {
        QTest::addColumn<Outputs>("outputs");
        QTest::addColumn<bool>("told");
        QTest::addColumn<Panels>("panels");
        QTest::addColumn<PanelEdgeChoice>("choice");
        QTest::addColumn<QString>("expected");
        const auto automatic = PanelEdgeChoice::Automatic;
        const auto b = TaskbarEdge::bottom, t = TaskbarEdge::top, l = TaskbarEdge::left, r = TaskbarEdge::right;
        // bottom = 0, left = 1, right = 2, top = 3 in the expectations
        QTest::newRow("nothing tells: a measured band is at the bottom")
            << Outputs{output("A", {1280, 690})} << false << Panels{} << automatic << "A:0:30";
        QTest::newRow("nothing tells: only columns kept is a left panel")
            << Outputs{output("A", {1232, 720})} << false << Panels{} << automatic << "A:1:48";
        QTest::newRow("not measured yet") << Outputs{output("A", {})} << false << Panels{} << automatic << "";
        QTest::newRow("nothing kept free") << Outputs{output("A", kOutput)} << false << Panels{} << automatic << "";
        QTest::newRow("a stub thinner than a panel")
            << Outputs{output("A", {1280, 716})} << false << Panels{} << automatic << "";
        QTest::newRow("told top, measured thickness")
            << Outputs{output("A", {1280, 690})} << true << Panels{panel("A", t)} << automatic << "A:3:30";
        QTest::newRow("told for every output")
            << Outputs{output("A", {1280, 690}), output("B", {1280, 680})} << true << Panels{panel("", t)}
            << automatic << "A:3:30 B:3:40";
        QTest::newRow("told thickness wins (Plasma's panels are not measured)")
            << Outputs{output("A", kOutput)} << true << Panels{panel("A", b, 44)} << automatic << "A:0:44";
        QTest::newRow("told hidden: no strip")
            << Outputs{output("A", kOutput)} << true << Panels{panel("A", b, 30, true)} << automatic << "";
        QTest::newRow("one hidden, one shown")
            << Outputs{output("A", {1280, 690})} << true << Panels{panel("A", b, 0, true), panel("A", t)} << automatic
            << "A:3:30";
        QTest::newRow("a strip on each panel, the bottom one first")
            << Outputs{output("A", {1280, 650})} << true << Panels{panel("A", t, 30), panel("A", b, 40)}
            << automatic << "A:0:40 A:3:30";
        QTest::newRow("the band shared with a panel told on the opposite edge")
            << Outputs{output("A", {1280, 666})} << true << Panels{panel("A", t, 24), panel("A", b)} << automatic
            << "A:0:30 A:3:24";
        QTest::newRow("a band two untold panels share is nobody's")
            << Outputs{output("A", {1280, 666})} << true << Panels{panel("A", t), panel("A", b)} << automatic
            << "";
        QTest::newRow("a side panel beside a bottom one")
            << Outputs{output("A", {1232, 690})} << true << Panels{panel("A", l), panel("A", b)} << automatic
            << "A:0:30 A:1:48";
        QTest::newRow("the choice keeps one strip")
            << Outputs{output("A", {1280, 650})} << true << Panels{panel("A", t, 30), panel("A", b, 40)}
            << PanelEdgeChoice::Top << "A:3:30";
        QTest::newRow("side panel told") << Outputs{output("A", {1220, 720})} << true << Panels{panel("A", r)}
                                         << automatic << "A:2:60";
        QTest::newRow("another output's panel only")
            << Outputs{output("A", kOutput), output("B", {1280, 690})} << true << Panels{panel("B", b)} << automatic
            << "B:0:30";
        QTest::newRow("the choice overrides what is told")
            << Outputs{output("A", {1280, 690})} << true << Panels{panel("A", b)} << PanelEdgeChoice::Top << "A:3:30";
        QTest::newRow("the choice with nothing told")
            << Outputs{output("A", {1240, 720})} << false << Panels{} << PanelEdgeChoice::Left << "A:1:40";
        QTest::newRow("the choice keeps a told thickness")
            << Outputs{output("A", kOutput)} << true << Panels{panel("A", b, 44)} << PanelEdgeChoice::Right
            << "A:2:44";
    }
    void strips() {
        QFETCH(Outputs, outputs);
        QFETCH(bool, told);
        QFETCH(Panels, panels);
        QFETCH(PanelEdgeChoice, choice);
        QFETCH(QString, expected);
        QCOMPARE(describe(wayland_strips(outputs, told ? &panels : nullptr, choice)), expected);
    }
};

QTEST_GUILESS_MAIN(TestWaylandStrips)
#include "test_wayland_strips.moc"
