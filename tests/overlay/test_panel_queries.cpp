// The compositors' panel queries: what sway's bar configurations (as sway
// 1.7 prints them, tests/overlay/sway_bars), its outputs' and workspaces'
// areas (as sway 1.7 printed them under waybar, tests/overlay/sway_areas)
// and Hyprland's layer lists (in
// the shape its "j/layers" and "j/monitors" answers have) say about the
// panels; sway's framing; and the queries' sockets against stand-ins that
// answer, send events, hang or go away.
// (Against a real sway: tests/e2e/panel_query_sway.sh.)

#include "overlay/panel_queries.h"
#include "support/compositor_ipc_fakes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using lumistrip::TaskbarEdge;
using lumistrip::WaylandPanel;
using lumistrip::test::FakeHyprland;
using lumistrip::test::FakeSway;
namespace sway_ipc = lumistrip::sway_ipc;
using Panels = std::vector<WaylandPanel>;

namespace {

QByteArray sway_bar(const char* name) {
    QFile file(QStringLiteral(LUMISTRIP_SOURCE_DIR "/tests/overlay/sway_bars/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("no sway bar %s", name);
    return file.readAll();
}

// GET_OUTPUTS' or GET_WORKSPACES' answer captured in one of the cases
QByteArray sway_area(const QString& name) {
    QFile file(QStringLiteral(LUMISTRIP_SOURCE_DIR "/tests/overlay/sway_areas/%1.json").arg(name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("no sway answer %s", qPrintable(name));
    return file.readAll();
}

// a captured answer with one piece of its text replaced
QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to) {
    if (!text.contains(from)) qFatal("no %s", from.constData());
    return text.replace(from, to);
}

// a captured configuration with one field's value replaced
QByteArray with(QByteArray config, const QByteArray& field, const QByteArray& value) {
    const int at = config.indexOf("\"" + field + "\": ");
    if (at < 0) qFatal("no field %s", field.constData());
    const int start = at + field.size() + 4;
    const int end = config.indexOf(',', start);
    return config.replace(start, end - start, value);
}

WaylandPanel panel(const QString& output, TaskbarEdge edge, int thickness, bool hidden = false) {
    WaylandPanel p;
    p.output = output;
    p.edge = edge;
    p.thickness = thickness;
    p.hidden = hidden;
    return p;
}

QString describe(const Panels& panels) {
    QStringList parts;
    for (const WaylandPanel& p : panels)
        parts << QString("%1/%2/%3/%4")
                     .arg(p.output.isEmpty() ? "*" : p.output)
                     .arg(static_cast<int>(p.edge))
                     .arg(p.thickness)
                     .arg(p.hidden ? "hidden" : "shown");
    return parts.join(' ');
}

// A Hyprland layer surface as "j/layers" lists it.
QByteArray layer(const char* name_space, int x, int y, int w, int h) {
    return QStringLiteral(R"({"address": "0x55d0c0a1b2c0", "x": %1, "y": %2, "w": %3, "h": %4, "namespace": "%5", "pid": 1234})")
        .arg(x).arg(y).arg(w).arg(h).arg(name_space).toUtf8();
}
QByteArray monitor(const char* name, int x, int y, int width, int height, double scale = 1.0, int transform = 0,
                   bool disabled = false) {
    return QStringLiteral(R"({"id": 0, "name": "%1", "description": "Test monitor", "make": "Test", "model": "T",
        "serial": "", "width": %2, "height": %3, "refreshRate": 60.00000, "x": %4, "y": %5,
        "activeWorkspace": {"id": 1, "name": "1"}, "specialWorkspace": {"id": 0, "name": ""},
        "reserved": [0, 0, 0, 0], "scale": %6, "transform": %7, "focused": true, "dpmsStatus": true,
        "vrr": false, "activelyTearing": false, "disabled": %8, "currentFormat": "XRGB8888",
        "availableModes": []})")
        .arg(name).arg(width).arg(height).arg(x).arg(y).arg(scale, 0, 'f', 2).arg(transform)
        .arg(disabled ? "true" : "false").toUtf8();
}
// "j/layers": per monitor, the four levels' surfaces
QByteArray layers(const std::vector<std::pair<const char*, std::vector<std::vector<QByteArray>>>>& by_monitor) {
    QByteArray out = "{";
    for (const auto& [name, levels] : by_monitor) {
        if (out.size() > 1) out += ",";
        out += QByteArray("\"") + name + "\": {\"levels\": {";
        for (size_t level = 0; level < levels.size(); ++level) {
            if (level) out += ",";
            out += "\"" + QByteArray::number(static_cast<int>(level)) + "\": [";
            for (size_t i = 0; i < levels[level].size(); ++i) out += (i ? "," : "") + levels[level][i];
            out += "]";
        }
        out += "}}";
    }
    return out + "}";
}

}  // namespace

class TestPanelQueries : public QObject {
    Q_OBJECT

    QTemporaryDir runtime_;
    QByteArray saved_[4];
    const char* const vars_[4] = {"SWAYSOCK", "I3SOCK", "HYPRLAND_INSTANCE_SIGNATURE", "XDG_RUNTIME_DIR"};

    void clear_session() {
        for (const char* v : vars_) qunsetenv(v);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(runtime_.isValid());
        for (int i = 0; i < 4; ++i) saved_[i] = qgetenv(vars_[i]);
    }
    void init() { clear_session(); }
    void cleanupTestCase() {
        for (int i = 0; i < 4; ++i) {
            if (saved_[i].isNull()) qunsetenv(vars_[i]);
            else qputenv(vars_[i], saved_[i]);
        }
    }

    // --- sway: the configurations --------------------------------------------

    void sway_bars_make_panels_data() {
        QTest::addColumn<std::vector<QByteArray>>("configs");
        QTest::addColumn<QString>("expected");
        const QByteArray bottom = sway_bar("bottom-30"), top = sway_bar("top-auto"),
                         hide = sway_bar("hide-two-outputs"), invisible = sway_bar("invisible"),
                         overlay = sway_bar("overlay-22");
        QTest::newRow("docked at the bottom, 30 px") << std::vector<QByteArray>{bottom}
                                                      << describe(Panels{panel("", TaskbarEdge::bottom, 30)});
        QTest::newRow("docked at the top, sized by its font")
            << std::vector<QByteArray>{top} << describe(Panels{panel("", TaskbarEdge::top, 0)});
        QTest::newRow("hide mode, on two outputs")
            << std::vector<QByteArray>{hide}
            << describe(Panels{panel("HEADLESS-1", TaskbarEdge::top, 0, true), panel("HEADLESS-2", TaskbarEdge::top, 0, true)});
        QTest::newRow("hide mode shown for good (hidden_state show)")
            << std::vector<QByteArray>{with(hide, "hidden_state", "\"show\"")}
            << describe(Panels{panel("HEADLESS-1", TaskbarEdge::top, 0), panel("HEADLESS-2", TaskbarEdge::top, 0)});
        QTest::newRow("invisible") << std::vector<QByteArray>{invisible}
                                   << describe(Panels{panel("", TaskbarEdge::bottom, 0, true)});
        QTest::newRow("overlay: shown, its configured height")
            << std::vector<QByteArray>{overlay} << describe(Panels{panel("", TaskbarEdge::bottom, 22)});
        QTest::newRow("a height changed") << std::vector<QByteArray>{with(bottom, "bar_height", "40")}
                                          << describe(Panels{panel("", TaskbarEdge::bottom, 40)});
        QTest::newRow("moved to the top") << std::vector<QByteArray>{with(bottom, "position", "\"top\"")}
                                          << describe(Panels{panel("", TaskbarEdge::top, 30)});
        QTest::newRow("several bars, in order")
            << std::vector<QByteArray>{bottom, top, hide}
            << describe(Panels{panel("", TaskbarEdge::bottom, 30), panel("", TaskbarEdge::top, 0),
                      panel("HEADLESS-1", TaskbarEdge::top, 0, true), panel("HEADLESS-2", TaskbarEdge::top, 0, true)});
        QTest::newRow("no bars") << std::vector<QByteArray>{} << describe(Panels{});
        QTest::newRow("an unknown position is left out")
            << std::vector<QByteArray>{with(bottom, "position", "\"left\""), top} << describe(Panels{panel("", TaskbarEdge::top, 0)});
        QTest::newRow("an unknown mode is left out")
            << std::vector<QByteArray>{with(bottom, "mode", "\"floating\"")} << describe(Panels{});
        QTest::newRow("no position: sway's default, the bottom")
            << std::vector<QByteArray>{QByteArray(R"({"id": "b", "mode": "dock", "bar_height": 26})")}
            << describe(Panels{panel("", TaskbarEdge::bottom, 26)});
        QTest::newRow("\"*\" among the outputs: every output")
            << std::vector<QByteArray>{QByteArray(R"({"id": "b", "mode": "dock", "position": "top", "outputs": ["DP-1", "*"]})")}
            << describe(Panels{panel("", TaskbarEdge::top, 0)});
        QTest::newRow("malformed, an error, not an object, empty: skipped")
            << std::vector<QByteArray>{bottom.left(bottom.size() / 2), R"({"success": false, "error": "No bar with that ID"})",
                                       "[1, 2]", "", "\xff\xfe{", top}
            << describe(Panels{panel("", TaskbarEdge::top, 0)});
        QTest::newRow("fields of the wrong types")
            << std::vector<QByteArray>{R"({"id": 3, "mode": "dock"})", R"({"id": "b", "mode": "dock", "bar_height": "big", "outputs": "DP-1"})"}
            << describe(Panels{panel("", TaskbarEdge::bottom, 0)});
    }

    void sway_bars_make_panels() {
        QFETCH(std::vector<QByteArray>, configs);
        QFETCH(QString, expected);
        QCOMPARE(describe(lumistrip::sway_bar_panels(configs)), expected);
    }

    // --- sway: the bands other panels keep ---------------------------------------

    void sway_areas_make_panels_data() {
        QTest::addColumn<std::vector<QByteArray>>("configs");
        QTest::addColumn<QByteArray>("outputs");
        QTest::addColumn<QByteArray>("workspaces");
        QTest::addColumn<QString>("expected");
        const auto outputs = [](const char* c) { return sway_area(QString(c) + "-outputs"); };
        const auto workspaces = [](const char* c) { return sway_area(QString(c) + "-workspaces"); };
        const QByteArray swaybar_top = sway_area("swaybar-top-24");
        using Configs = std::vector<QByteArray>;
        const WaylandPanel waybar_top = panel("HEADLESS-1", TaskbarEdge::top, 30);

        QTest::newRow("waybar at the top, alone") << Configs{} << outputs("waybar-top") << workspaces("waybar-top")
                                                  << describe(Panels{waybar_top});
        QTest::newRow("waybar at the bottom under a 24 px swaybar at the top: the bar's band told once")
            << Configs{swaybar_top} << outputs("waybar-bottom-swaybar-top") << workspaces("waybar-bottom-swaybar-top")
            << describe(Panels{panel("", TaskbarEdge::top, 24), panel("HEADLESS-1", TaskbarEdge::bottom, 30)});
        QTest::newRow("the same bands with no bar configured: both told")
            << Configs{} << outputs("waybar-bottom-swaybar-top") << workspaces("waybar-bottom-swaybar-top")
            << describe(Panels{panel("HEADLESS-1", TaskbarEdge::top, 24), panel("HEADLESS-1", TaskbarEdge::bottom, 30)});
        QTest::newRow("the swaybar hidden: its band, not gone yet, is still its own")
            << Configs{with(swaybar_top, "mode", "\"hide\"")} << outputs("waybar-bottom-swaybar-top")
            << workspaces("waybar-bottom-swaybar-top")
            << describe(Panels{panel("", TaskbarEdge::top, 24, true), panel("HEADLESS-1", TaskbarEdge::bottom, 30)});
        QTest::newRow("a swaybar on another output leaves this one's band to tell")
            << Configs{replaced(swaybar_top, "\"id\": \"bar-0\",", "\"id\": \"bar-0\", \"outputs\": [\"DP-1\"],")}
            << outputs("waybar-bottom-swaybar-top") << workspaces("waybar-bottom-swaybar-top")
            << describe(Panels{panel("DP-1", TaskbarEdge::top, 24), panel("HEADLESS-1", TaskbarEdge::top, 24),
                               panel("HEADLESS-1", TaskbarEdge::bottom, 30)});
        QTest::newRow("two outputs: at the top of one, 47 px on the left of the other")
            << Configs{} << outputs("two-outputs") << workspaces("two-outputs")
            << describe(Panels{waybar_top, panel("HEADLESS-2", TaskbarEdge::left, 47)});
        QTest::newRow("outer gaps 10 and inner 4: taken off every edge")
            << Configs{} << outputs("waybar-top-gaps") << workspaces("waybar-top-gaps") << describe(Panels{waybar_top});
        QTest::newRow("a fullscreen window: the workspace keeps its area")
            << Configs{} << outputs("waybar-top-fullscreen") << workspaces("waybar-top-fullscreen")
            << describe(Panels{waybar_top});
        QTest::newRow("scale 2: logical pixels") << Configs{} << outputs("waybar-top-scale2")
                                                 << workspaces("waybar-top-scale2") << describe(Panels{waybar_top});
        QTest::newRow("no panel: no band")
            << Configs{} << outputs("waybar-top")
            << replaced(replaced(workspaces("waybar-top"), "\"y\": 30", "\"y\": 0"), "690", "720") << describe(Panels{});
        QTest::newRow("a band thinner than 8 px is not a panel")
            << Configs{} << outputs("waybar-top")
            << replaced(replaced(workspaces("waybar-top"), "\"y\": 30", "\"y\": 7"), "690", "713") << describe(Panels{});
        QTest::newRow("no workspace said visible: one of the output's all the same")
            << Configs{} << outputs("waybar-top") << replaced(workspaces("waybar-top"), "\"visible\": true", "\"visible\": false")
            << describe(Panels{waybar_top});
        QTest::newRow("a workspace of another output")
            << Configs{} << outputs("waybar-top") << replaced(workspaces("waybar-top"), "\"HEADLESS-1\"", "\"DP-1\"")
            << describe(Panels{});
        QTest::newRow("an output switched off")
            << Configs{} << replaced(outputs("waybar-top"), "\"active\": true", "\"active\": false")
            << workspaces("waybar-top") << describe(Panels{});
        QTest::newRow("answers that are not sway's: the bars alone")
            << Configs{swaybar_top} << QByteArray(R"({"success": false})") << workspaces("waybar-top").left(300)
            << describe(Panels{panel("", TaskbarEdge::top, 24)});
        QTest::newRow("rects of the wrong types")
            << Configs{} << replaced(outputs("waybar-top"), "\"width\": 1280", "\"width\": \"1280\"")
            << workspaces("waybar-top") << describe(Panels{});
    }

    void sway_areas_make_panels() {
        QFETCH(std::vector<QByteArray>, configs);
        QFETCH(QByteArray, outputs);
        QFETCH(QByteArray, workspaces);
        QFETCH(QString, expected);
        QCOMPARE(describe(lumistrip::sway_panels(configs, outputs, workspaces)), expected);
    }

    // "swaybar_command waybar": sway's bar says the bottom, waybar lies at the top.
    void sway_docked_bar_without_its_band_is_left_where_another_panel_is() {
        const QByteArray bar = sway_area("swaybar-command-waybar-bar");
        const QByteArray outputs = sway_area("swaybar-command-waybar-outputs");
        const QByteArray workspaces = sway_area("swaybar-command-waybar-workspaces");
        QCOMPARE(describe(lumistrip::sway_panels({bar}, outputs, workspaces)), QString("HEADLESS-1/3/30/shown"));
        // told by an event since the areas were asked: taken as told
        QCOMPARE(describe(lumistrip::sway_panels({bar}, outputs, workspaces, {"bar-0"})),
                 QString("*/0/0/shown HEADLESS-1/3/30/shown"));
        // hidden, or no other band: as told
        QCOMPARE(describe(lumistrip::sway_panels({with(bar, "mode", "\"hide\"")}, outputs, workspaces)),
                 QString("*/0/0/hidden HEADLESS-1/3/30/shown"));
        const QByteArray no_band =
            replaced(replaced(sway_area("waybar-top-workspaces"), "\"y\": 30", "\"y\": 0"), "690", "720");
        QCOMPARE(describe(lumistrip::sway_panels({bar}, outputs, no_band)), QString("*/0/0/shown"));
        // a bar on every output, keeping its band on one of two: told there alone
        QCOMPARE(describe(lumistrip::sway_panels({sway_area("swaybar-top-24")}, sway_area("two-outputs-outputs"),
                                                 sway_area("two-outputs-workspaces"))),
                 QString("HEADLESS-1/3/24/shown HEADLESS-2/1/47/shown"));
    }

    void sway_bar_ids_are_read() {
        QCOMPARE(lumistrip::sway_bar_ids(sway_bar("ids")),
                 (std::vector<QString>{"bar-0", "top1", "per", "inv", "ov"}));
        QVERIFY(lumistrip::sway_bar_ids("[]").empty());
        QVERIFY(lumistrip::sway_bar_ids("{\"id\": \"bar-0\"}").empty());
        QVERIFY(lumistrip::sway_bar_ids("[\"bar-0\"").empty());
    }

    // --- sway: the framing ------------------------------------------------------

    void sway_messages_are_framed_as_sway_documents() {
        // sway-ipc(7)'s example: the "exit" command, type 0, 4 bytes
        const QByteArray exit = sway_ipc::frame(0, "exit");
        QCOMPARE(exit.toHex(), QByteArray("6933" "2d697063" "04000000" "00000000" "65786974"));
    }

    void sway_messages_are_taken_whole_however_they_arrive() {
        const QByteArray stream = sway_ipc::frame(sway_ipc::get_bar_config, sway_bar("bottom-30")) +
                                  sway_ipc::frame(sway_ipc::event_barconfig_update, sway_bar("top-auto")) +
                                  sway_ipc::frame(sway_ipc::subscribe, "");
        for (int split = 0; split <= stream.size(); ++split) {
            QByteArray buffer;
            std::vector<sway_ipc::Message> got;
            buffer.append(stream.left(split));
            QVERIFY(sway_ipc::take_messages(buffer, got));
            buffer.append(stream.mid(split));
            QVERIFY(sway_ipc::take_messages(buffer, got));
            QVERIFY2(buffer.isEmpty(), qPrintable(QString("split at %1").arg(split)));
            QCOMPARE(got.size(), size_t(3));
            QCOMPARE(got[0].type, std::uint32_t(sway_ipc::get_bar_config));
            QCOMPARE(got[0].payload, sway_bar("bottom-30"));
            QCOMPARE(got[1].type, std::uint32_t(sway_ipc::event_barconfig_update));
            QCOMPARE(got[1].payload, sway_bar("top-auto"));
            QCOMPARE(got[2].payload, QByteArray());
        }
    }

    void a_stream_that_is_not_sways_is_refused() {
        std::vector<sway_ipc::Message> got;
        QByteArray wrong_magic = "HTTP/1.1 200 OK\r\n\r\n";
        QVERIFY(!sway_ipc::take_messages(wrong_magic, got));
        QByteArray huge = sway_ipc::frame(6, "").left(6) + QByteArray("\xff\xff\xff\xff\x06\0\0\0", 8);
        QVERIFY(!sway_ipc::take_messages(huge, got));
        QVERIFY(got.empty());
    }

    // --- sway: the query on its socket -------------------------------------------

    void sway_is_recognised_by_its_socket_data() {
        QTest::addColumn<QByteArray>("swaysock");
        QTest::addColumn<QByteArray>("i3sock");
        QTest::addColumn<bool>("sway");
        QTest::newRow("SWAYSOCK") << QByteArray("/run/user/1000/sway-ipc.1000.42.sock") << QByteArray() << true;
        QTest::newRow("I3SOCK naming sway's socket") << QByteArray() << QByteArray("/run/user/1000/sway-ipc.1000.42.sock") << true;
        QTest::newRow("I3SOCK naming i3's") << QByteArray() << QByteArray("/run/user/1000/i3/ipc-socket.1234") << false;
        QTest::newRow("neither") << QByteArray() << QByteArray() << false;
    }

    void sway_is_recognised_by_its_socket() {
        QFETCH(QByteArray, swaysock);
        QFETCH(QByteArray, i3sock);
        QFETCH(bool, sway);
        if (!swaysock.isEmpty()) qputenv("SWAYSOCK", swaysock);
        if (!i3sock.isEmpty()) qputenv("I3SOCK", i3sock);
        QCOMPARE(lumistrip::make_sway_panel_query() != nullptr, sway);
    }

    void sway_answers_then_events_are_followed() {
        FakeSway sway;
        sway.bars = {{"bar-0", sway_bar("bottom-30")}, {"top1", sway_bar("top-auto")}};
        const QString path = runtime_.filePath("sway-ipc.0.1.sock");
        QVERIFY(sway.listen(path));
        qputenv("SWAYSOCK", QFile::encodeName(path));
        auto query = lumistrip::make_sway_panel_query();
        QVERIFY(query);
        QVERIFY(!query->answered());
        QSignalSpy changed(query.get(), &lumistrip::PanelQuery::panels_changed);
        QVERIFY(changed.wait(5000));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(describe(query->panels()), QString("*/0/30/shown */3/0/shown"));
        QCOMPARE(sway.requests(sway_ipc::subscribe), 2);
        const int asked = sway.requests(sway_ipc::get_bar_config);
        QCOMPARE(asked, 3);

        // The bar hides, then grows: each told by an event alone, nothing asked.
        sway.event(sway_ipc::event_barconfig_update, with(sway_bar("bottom-30"), "mode", "\"hide\""));
        QVERIFY(changed.wait(5000));
        QCOMPARE(describe(query->panels()), QString("*/0/30/hidden */3/0/shown"));
        sway.event(sway_ipc::event_barconfig_update,
                   with(with(sway_bar("bottom-30"), "mode", "\"hide\""), "bar_height", "40"));
        QVERIFY(changed.wait(5000));
        QCOMPARE(describe(query->panels()), QString("*/0/40/hidden */3/0/shown"));
        QCOMPARE(sway.requests(sway_ipc::get_bar_config), asked);

        // A bar not known yet (the configuration was reloaded): asked again.
        sway.bars.push_back({"per", sway_bar("hide-two-outputs")});
        sway.bars[0].second = with(sway_bar("bottom-30"), "bar_height", "40");
        sway.event(sway_ipc::event_barconfig_update, sway_bar("hide-two-outputs"));
        QVERIFY(changed.wait(5000));
        QCOMPARE(describe(query->panels()),
                 QString("*/0/40/shown */3/0/shown HEADLESS-1/3/0/hidden HEADLESS-2/3/0/hidden"));
        QCOMPARE(sway.requests(sway_ipc::get_bar_config, ""), 2);

        // A reload and an output: asked again (the answer is the same: no signal).
        sway.event(sway_ipc::event_workspace, R"({"change": "reload", "old": null, "current": null})");
        sway.event(sway_ipc::event_output, R"({"change": "unspecified"})");
        QTRY_COMPARE(sway.requests(sway_ipc::get_bar_config, ""), 4);
        QTRY_COMPARE(sway.requests(sway_ipc::get_bar_config), 3 + 4 + 4 + 4);
        // other workspace events are not
        sway.event(sway_ipc::event_workspace, R"({"change": "focus", "old": null, "current": null})");
        QTest::qWait(100);
        QCOMPARE(sway.requests(sway_ipc::get_bar_config, ""), 4);
        QCOMPARE(changed.count(), 4);
    }

    void sway_refresh_asks_again_once_at_a_time() {
        FakeSway sway;
        sway.bars = {{"bar-0", sway_bar("bottom-30")}};
        const QString path = runtime_.filePath("sway-ipc.0.2.sock");
        QVERIFY(sway.listen(path));
        qputenv("SWAYSOCK", QFile::encodeName(path));
        auto query = lumistrip::make_sway_panel_query();
        QTRY_VERIFY(query->answered());
        QCOMPARE(sway.requests(sway_ipc::get_bar_config, ""), 1);
        sway.bars[0].second = with(sway_bar("bottom-30"), "position", "\"top\"");
        // three while the first is answered: one more round after it
        query->refresh();
        query->refresh();
        query->refresh();
        QTRY_COMPARE(describe(query->panels()), QString("*/3/30/shown"));
        QTest::qWait(100);
        QCOMPARE(sway.requests(sway_ipc::get_bar_config, ""), 3);
    }

    void sway_refresh_asks_for_the_areas_again() {
        FakeSway sway;
        sway.outputs = sway_area("waybar-top-outputs");
        sway.workspaces = sway_area("waybar-top-workspaces");
        const QString path = runtime_.filePath("sway-ipc.0.5.sock");
        QVERIFY(sway.listen(path));
        qputenv("SWAYSOCK", QFile::encodeName(path));
        auto query = lumistrip::make_sway_panel_query();
        QTRY_COMPARE(describe(query->panels()), QString("HEADLESS-1/3/30/shown"));
        QCOMPARE(sway.requests(sway_ipc::get_outputs), 1);
        QCOMPARE(sway.requests(sway_ipc::get_workspaces), 1);

        // waybar hidden: sway sends no event, the measurement calls refresh()
        sway.workspaces = replaced(replaced(sway.workspaces, "\"y\": 30", "\"y\": 0"), "690", "720");
        query->refresh();
        QTRY_VERIFY(query->panels().empty());
        QCOMPARE(sway.requests(sway_ipc::get_workspaces), 2);

        // a bar added: asked again, areas too
        sway.bars = {{"bar-0", sway_bar("bottom-30")}};
        sway.event(sway_ipc::event_barconfig_update, sway_bar("bottom-30"));
        QTRY_COMPARE(describe(query->panels()), QString("*/0/30/shown"));
        QCOMPARE(sway.requests(sway_ipc::get_workspaces), 3);
        // a known bar's event is told with the areas last asked, asking nothing
        sway.event(sway_ipc::event_barconfig_update, with(sway_bar("bottom-30"), "mode", "\"hide\""));
        QTRY_COMPARE(describe(query->panels()), QString("*/0/30/hidden"));
        QTest::qWait(100);
        QCOMPARE(sway.requests(sway_ipc::get_workspaces), 3);
        QCOMPARE(sway.requests(sway_ipc::get_outputs), 3);
    }

    void sway_bar_events_after_the_areas_are_taken_as_told() {
        FakeSway sway;
        sway.bars = {{"bar-0", sway_area("swaybar-command-waybar-bar")}};
        sway.outputs = sway_area("swaybar-command-waybar-outputs");
        sway.workspaces = sway_area("swaybar-command-waybar-workspaces");
        const QString path = runtime_.filePath("sway-ipc.0.6.sock");
        QVERIFY(sway.listen(path));
        qputenv("SWAYSOCK", QFile::encodeName(path));
        auto query = lumistrip::make_sway_panel_query();
        QTRY_COMPARE(describe(query->panels()), QString("HEADLESS-1/3/30/shown"));
        // docked again by the user: the areas are older than the bar's event
        sway.event(sway_ipc::event_barconfig_update, sway.bars[0].second);
        QTRY_COMPARE(describe(query->panels()), QString("*/0/0/shown HEADLESS-1/3/30/shown"));
        // the next round's areas are newer
        query->refresh();
        QTRY_COMPARE(describe(query->panels()), QString("HEADLESS-1/3/30/shown"));
    }

    void sway_going_away_leaves_no_panels_and_a_refresh_reconnects() {
        auto sway = std::make_unique<FakeSway>();
        sway->bars = {{"bar-0", sway_bar("bottom-30")}};
        const QString path = runtime_.filePath("sway-ipc.0.3.sock");
        QVERIFY(sway->listen(path));
        qputenv("SWAYSOCK", QFile::encodeName(path));
        auto query = lumistrip::make_sway_panel_query();
        QSignalSpy changed(query.get(), &lumistrip::PanelQuery::panels_changed);
        QTRY_COMPARE(query->panels().size(), size_t(1));
        sway->close_all();
        QTRY_VERIFY(query->panels().empty());
        QVERIFY(query->answered());
        QCOMPARE(changed.count(), 2);

        // sway again, under the same name: a refresh does not wait for the next try
        sway = std::make_unique<FakeSway>();
        sway->bars = {{"bar-0", sway_bar("top-auto")}};
        QVERIFY(sway->listen(path));
        query->refresh();
        QTRY_COMPARE_WITH_TIMEOUT(describe(query->panels()), QString("*/3/0/shown"), 2000);
    }

    void sway_never_blocks_and_refuses_what_is_not_sway() {
        FakeSway sway;
        sway.silent = true;
        const QString path = runtime_.filePath("sway-ipc.0.4.sock");
        QVERIFY(sway.listen(path));
        qputenv("SWAYSOCK", QFile::encodeName(path));
        QElapsedTimer clock;
        clock.start();
        auto query = lumistrip::make_sway_panel_query();
        query->refresh();
        QVERIFY(clock.elapsed() < 500);
        QTRY_COMPARE(sway.requests(sway_ipc::get_bar_config), 1);
        QTest::qWait(200);
        QVERIFY(!query->answered());
        // garbage on the socket: dropped, no panels
        sway.send_to_all("not sway at all, but long enough");
        QTRY_VERIFY(query->answered());
        QVERIFY(query->panels().empty());
    }

    void sway_absent_socket_is_no_panels() {
        qputenv("SWAYSOCK", QFile::encodeName(runtime_.filePath("sway-ipc.nobody.sock")));
        auto query = lumistrip::make_sway_panel_query();
        QVERIFY(query);
        QTRY_VERIFY(query->answered());
        QVERIFY(query->panels().empty());
    }

    // --- Hyprland: the layer surfaces --------------------------------------------

    void hyprland_layers_make_panels_data() {
        QTest::addColumn<QByteArray>("monitors");
        QTest::addColumn<QByteArray>("layers");
        QTest::addColumn<QString>("expected");
        const QByteArray one = "[" + monitor("DP-1", 0, 0, 1920, 1080) + "]";
        const std::vector<QByteArray> none;
        QTest::newRow("a bar at the bottom, on the top layer")
            << one << layers({{"DP-1", {none, none, {layer("waybar", 0, 1050, 1920, 30)}, none}}})
            << "DP-1/0/30/shown";
        QTest::newRow("at the top, on the bottom layer")
            << one << layers({{"DP-1", {none, {layer("panel", 0, 0, 1920, 34)}, none, none}}}) << "DP-1/3/34/shown";
        QTest::newRow("along the left and the right")
            << one
            << layers({{"DP-1", {none, none, {layer("dock", 0, 0, 48, 1080), layer("side", 1872, 140, 48, 800)}, none}}})
            << "DP-1/1/48/shown DP-1/2/48/shown";
        QTest::newRow("half of the edge is enough, less is not")
            << one
            << layers({{"DP-1", {none, none, {layer("half", 480, 1040, 960, 40), layer("small", 0, 0, 900, 30)}, none}}})
            << "DP-1/0/40/shown";
        QTest::newRow("a surface off the edge is not a panel")
            << one << layers({{"DP-1", {none, none, {layer("floating", 0, 1000, 1920, 40)}, none}}}) << "";
        QTest::newRow("background, overlay, whole-screen and our own surfaces are not panels")
            << one
            << layers({{"DP-1",
                        {{layer("wallpaper", 0, 0, 1920, 1080), layer("bg-bar", 0, 1050, 1920, 30)},
                         {layer("fullscreen-thing", 0, 0, 1920, 1080)},
                         {layer("lumistrip", 0, 1050, 1920, 30), layer("lumistrip-measure", 0, 0, 1920, 1050)},
                         {layer("notifications", 0, 1050, 1920, 30)}}}})
            << "";
        QTest::newRow("a monitor at 150 %: logical pixels")
            << "[" + monitor("eDP-1", 0, 0, 2880, 1800, 1.5) + "]"
            << layers({{"eDP-1", {none, none, {layer("waybar", 0, 1170, 1920, 30)}, none}}}) << "eDP-1/0/30/shown";
        QTest::newRow("a monitor turned a quarter")
            << "[" + monitor("HDMI-A-1", 0, 0, 1920, 1080, 1.0, 1) + "]"
            << layers({{"HDMI-A-1", {none, none, {layer("waybar", 0, 0, 1080, 30)}, none}}}) << "HDMI-A-1/3/30/shown";
        QTest::newRow("two monitors, places in the layout")
            << "[" + monitor("DP-1", 0, 0, 1920, 1080) + "," + monitor("DP-2", 1920, 0, 2560, 1440) + "]"
            << layers({{"DP-1", {none, none, {layer("waybar", 0, 0, 1920, 30)}, none}},
                       {"DP-2", {none, none, {layer("waybar", 1920, 1400, 2560, 40)}, none}}})
            << "DP-1/3/30/shown DP-2/0/40/shown";
        QTest::newRow("places relative to their monitor are taken as such")
            << "[" + monitor("DP-1", 0, 0, 1920, 1080) + "," + monitor("DP-2", 1920, 0, 2560, 1440) + "]"
            << layers({{"DP-2", {none, none, {layer("waybar", 0, 1400, 2560, 40)}, none}}}) << "DP-2/0/40/shown";
        QTest::newRow("a disabled monitor, and layers of a monitor not listed")
            << "[" + monitor("DP-1", 0, 0, 1920, 1080, 1.0, 0, true) + "]"
            << layers({{"DP-1", {none, none, {layer("waybar", 0, 0, 1920, 30)}, none}},
                       {"DP-9", {none, none, {layer("waybar", 0, 0, 1920, 30)}, none}}})
            << "";
        QTest::newRow("no monitors") << QByteArray("[]") << QByteArray("{}") << "";
        QTest::newRow("missing levels and fields")
            << one << QByteArray(R"({"DP-1": {"levels": {"2": [{"namespace": "x"}, 7, "y"]}}, "DP-2": 3})") << "";
    }

    void hyprland_layers_make_panels() {
        QFETCH(QByteArray, monitors);
        QFETCH(QByteArray, layers);
        QFETCH(QString, expected);
        const auto panels = lumistrip::hyprland_layer_panels(monitors, layers);
        QVERIFY(panels);
        QCOMPARE(describe(*panels), expected);
    }

    void hyprland_answers_that_are_not_json_are_no_answer_data() {
        QTest::addColumn<QByteArray>("monitors");
        QTest::addColumn<QByteArray>("layers");
        const QByteArray one = "[" + monitor("DP-1", 0, 0, 1920, 1080) + "]";
        QTest::newRow("cut short") << one.left(40) << QByteArray("{}");
        QTest::newRow("an error text") << one << QByteArray("unknown request");
        QTest::newRow("swapped") << QByteArray("{}") << one;
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    void hyprland_answers_that_are_not_json_are_no_answer() {
        QFETCH(QByteArray, monitors);
        QFETCH(QByteArray, layers);
        QVERIFY(!lumistrip::hyprland_layer_panels(monitors, layers));
    }

    void hyprland_sockets_are_found_data() {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("in_runtime");
        QTest::addColumn<QString>("expected");  // with RUNTIME for the runtime folder
        QTest::newRow("none") << QString() << false << QString();
        QTest::newRow("in the runtime folder") << "sigA" << true << "RUNTIME/hypr/sigA";
        QTest::newRow("not there yet: the runtime folder") << "sigB" << false << "RUNTIME/hypr/sigB";
        QTest::newRow("a signature with a slash") << "../x" << false << QString();
    }

    void hyprland_sockets_are_found() {
        QFETCH(QString, signature);
        QFETCH(bool, in_runtime);
        QFETCH(QString, expected);
        if (!signature.isEmpty()) qputenv("HYPRLAND_INSTANCE_SIGNATURE", signature.toUtf8());
        if (in_runtime) {
            QVERIFY(QDir(runtime_.path()).mkpath("hypr/" + signature));
            QFile socket(runtime_.filePath("hypr/" + signature + "/.socket.sock"));
            QVERIFY(socket.open(QIODevice::WriteOnly));
        }
        QCOMPARE(lumistrip::hyprland_socket_dir(), QString(expected).replace("RUNTIME", runtime_.path()));
        QCOMPARE(lumistrip::make_hyprland_panel_query() != nullptr, !expected.isEmpty());
    }

    // --- Hyprland: the query on its sockets ----------------------------------------

    void hyprland_answers_and_layer_events_ask_again() {
        const QString dir = runtime_.filePath("hypr/sigC");
        QVERIFY(QDir().mkpath(dir));
        FakeHyprland hyprland;
        hyprland.monitors = "[" + monitor("DP-1", 0, 0, 1920, 1080) + "]";
        const std::vector<QByteArray> none;
        hyprland.layers = layers({{"DP-1", {none, none, {layer("waybar", 0, 1050, 1920, 30)}, none}}});
        QVERIFY(hyprland.listen(dir));
        qputenv("HYPRLAND_INSTANCE_SIGNATURE", "sigC");
        QElapsedTimer clock;
        clock.start();
        auto query = lumistrip::make_hyprland_panel_query();
        QVERIFY(clock.elapsed() < 500);
        QSignalSpy changed(query.get(), &lumistrip::PanelQuery::panels_changed);
        QVERIFY(changed.wait(5000));
        QCOMPARE(describe(query->panels()), QString("DP-1/0/30/shown"));
        // (both asked at once: in either order)
        std::vector<QByteArray> asked = hyprland.requests;
        std::sort(asked.begin(), asked.end());
        QCOMPARE(asked, (std::vector<QByteArray>{"j/layers", "j/monitors"}));

        // our own surfaces coming do not ask again; a panel moving to the top does
        hyprland.layers = layers({{"DP-1", {none, none, {layer("waybar", 0, 0, 1920, 30)}, none}}});
        hyprland.event("openlayer>>lumistrip\nactivewindow>>kitty,~\n");
        QTest::qWait(200);
        QCOMPARE(hyprland.requests.size(), size_t(2));
        hyprland.event("closelayer>>waybar\nopenlayer>>waybar\n");
        QVERIFY(changed.wait(5000));
        QCOMPARE(describe(query->panels()), QString("DP-1/3/30/shown"));
        QCOMPARE(hyprland.requests.size(), size_t(4));

        // a monitor coming, told in two writes
        hyprland.monitors = "[" + monitor("DP-1", 0, 0, 1920, 1080) + "," + monitor("DP-2", 1920, 0, 1920, 1080) + "]";
        hyprland.layers = layers({{"DP-1", {none, none, {layer("waybar", 0, 0, 1920, 30)}, none}},
                                  {"DP-2", {none, none, {layer("waybar", 1920, 0, 1920, 30)}, none}}});
        hyprland.event("monitorad");
        QTest::qWait(100);
        hyprland.event("ded>>DP-2\n");
        QVERIFY(changed.wait(5000));
        QCOMPARE(describe(query->panels()), QString("DP-1/3/30/shown DP-2/3/30/shown"));

        // Hyprland goes: no panels
        hyprland.close_all();
        QVERIFY(changed.wait(5000));
        QVERIFY(query->panels().empty());
        QVERIFY(query->answered());
    }
};

QTEST_GUILESS_MAIN(TestPanelQueries)
#include "test_panel_queries.moc"
