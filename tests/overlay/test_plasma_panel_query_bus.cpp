// The Plasma panel query against stand-ins for plasmashell and KWin on a
// session bus of the test's own (dbus-daemon): when it asks, what it takes
// from the answers, and that it never asks more than once at a time.

#include "overlay/panel_query_plasma.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace lumistrip;

namespace {

// Answers evaluateScript at /PlasmaShell (or loadScript and the like at
// /Scripting) and keeps what it was asked.
class Stand_in : public QDBusVirtualObject {
public:
    QString answer;
    QStringList calls;  // member names
    QList<QVariantList> arguments;
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        calls << message.member();
        arguments << message.arguments();
        connection.send(message.member() == "evaluateScript" ? message.createReply(answer) : message.createReply());
        return true;
    }
    int count(const QString& member) const { return static_cast<int>(calls.count(member)); }
};

// Another program on the bus, owning a name, with a stand-in at a path; gone
// from the bus with this object, however the test ends.
struct Program {
    QDBusConnection bus;
    Stand_in object;
    QString service, path;
    Program(const QString& address, const QString& service_, const QString& path_)
        : bus(QDBusConnection::connectToBus(address, service_ + "-" + QString::number(++made))), service(service_),
          path(path_) {}
    bool start() { return bus.registerVirtualObject(path, &object) && bus.registerService(service); }
    ~Program() {
        bus.unregisterService(service);
        bus.unregisterObject(path);
        QDBusConnection::disconnectFromBus(bus.name());
    }
    static inline int made = 0;
};

const QString bottom_44 = "screens 1\npanel bottom 44 0 none 0 0 1280 720\nend\n";
const QString top_30 = "screens 1\npanel top 30 0 none 0 0 1280 720\nend\n";

QString describe(const std::vector<WaylandPanel>& panels) {
    QStringList out;
    for (const WaylandPanel& p : panels)
        out << QString("%1/%2/%3%4")
                   .arg(p.output)
                   .arg(p.edge == TaskbarEdge::top ? "top" : p.edge == TaskbarEdge::bottom ? "bottom" : "side")
                   .arg(p.thickness)
                   .arg(p.hidden ? "/hidden" : "");
    return out.join(", ");
}

}  // namespace

class TestPlasmaPanelQueryBus : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QProcess bus_daemon_;
    QString address_;
    std::unique_ptr<Program> shell_program() {
        return std::make_unique<Program>(address_, "org.kde.plasmashell", "/PlasmaShell");
    }
    QString config(const QString& name) const { return dir_.path() + "/config/" + name; }
    static void save(const QString& path, const QByteArray& text) {
        QSaveFile file(path);  // replaced whole, as KConfig does
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        QVERIFY(file.commit());
    }

private Q_SLOTS:
    void initTestCase() {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) QSKIP("no dbus-daemon");
        QVERIFY(dir_.isValid());
        QDir(dir_.path()).mkpath("config");
        QDir(dir_.path()).mkpath("run");
        QFile::setPermissions(dir_.path() + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        address_ = "unix:path=" + dir_.path() + "/bus";
        bus_daemon_.start("dbus-daemon", {"--session", "--nofork", "--address=" + address_});
        QVERIFY(bus_daemon_.waitForStarted());
        QTRY_VERIFY(QFile::exists(dir_.path() + "/bus"));
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (dir_.path() + "/run").toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        QVERIFY(QDBusConnection::sessionBus().isConnected());
    }
    void cleanupTestCase() {
        if (bus_daemon_.state() == QProcess::Running) {
            bus_daemon_.terminate();
            bus_daemon_.waitForFinished();
        }
    }

    void only_in_a_plasma_session() {
        qputenv("XDG_CURRENT_DESKTOP", "sway");
        QVERIFY(!make_plasma_panel_query());
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        QVERIFY(make_plasma_panel_query());
    }

    // Without the shell the query answers "none known", and asks once it
    // comes; it follows the shell's files, and the shell's going.
    void follows_the_shell_and_its_files() {
        std::unique_ptr<PanelQuery> query = make_plasma_panel_query();
        QVERIFY(query);
        QSignalSpy changed(query.get(), &PanelQuery::panels_changed);
        QTRY_VERIFY(query->answered());
        QVERIFY(query->panels().empty());

        auto shell_program_ = shell_program();
        Stand_in& shell = shell_program_->object;
        shell.answer = bottom_44;
        QVERIFY(shell_program_->start());
        QTRY_COMPARE(describe(query->panels()), QString("/bottom/44"));
        const int asked = shell.count("evaluateScript");
        QCOMPARE(asked, 1);
        QVERIFY(shell.arguments.last().value(0).toString().contains("panels()"));

        // another program's settings: not asked again
        save(config("kwinrc"), "[Windows]\nx=1\n");
        QTest::qWait(300);
        QCOMPARE(shell.count("evaluateScript"), asked);

        // the shell saves its panels: asked again, the new answer taken
        shell.answer = top_30;
        changed.clear();
        save(config("plasma-org.kde.plasma.desktop-appletsrc"), "[Containments][2]\nlocation=3\n");
        QTRY_COMPARE(describe(query->panels()), QString("/top/30"));
        QCOMPARE(changed.count(), 1);
        // and again after being replaced once more (the watch survives it)
        shell.answer = bottom_44;
        save(config("plasmashellrc"), "[PlasmaViews][Panel 2][Defaults]\nthickness=44\n");
        QTRY_COMPARE(describe(query->panels()), QString("/bottom/44"));

        // the same answer again: nothing told
        changed.clear();
        query->refresh();
        QTRY_COMPARE(shell.count("evaluateScript"), asked + 3);
        QTest::qWait(100);
        QCOMPARE(changed.count(), 0);

        // the shell goes, its panels with it
        QVERIFY(shell_program_->bus.unregisterService("org.kde.plasmashell"));
        QTRY_VERIFY(query->panels().empty());
    }

    // Questions asked while one is out are merged into one more.
    void asks_one_at_a_time() {
        auto shell_program_ = shell_program();
        Stand_in& shell = shell_program_->object;
        shell.answer = bottom_44;
        QVERIFY(shell_program_->start());
        std::unique_ptr<PanelQuery> query = make_plasma_panel_query();
        for (int i = 0; i < 10; ++i) query->refresh();
        QTRY_COMPARE(describe(query->panels()), QString("/bottom/44"));
        QTest::qWait(200);
        QCOMPARE(shell.count("evaluateScript"), 2);
    }

    // KWin gets a script that calls the query back when a panel window
    // moves; such a call makes it ask again. The script goes with the query.
    void kwin_tells_when_a_panel_moves() {
        auto shell_program_ = shell_program();
        Stand_in& shell = shell_program_->object;
        shell.answer = bottom_44;
        QVERIFY(shell_program_->start());
        Program kwin_program(address_, "org.kde.KWin", "/Scripting");
        Stand_in& kwin = kwin_program.object;
        QVERIFY(kwin_program.start());

        std::unique_ptr<PanelQuery> query = make_plasma_panel_query();
        QTRY_COMPARE(kwin.calls, QStringList({"unloadScript", "loadScript", "start"}));
        const QString script_path = kwin.arguments[1].value(0).toString();
        QCOMPARE(kwin.arguments[1].value(1).toString(), QString("lumistrip-panel-watch"));
        QFile script(script_path);
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(script.readAll());
        QVERIFY2(text.contains(QDBusConnection::sessionBus().baseService()), qPrintable(text));
        QVERIFY(text.contains("frameGeometryChanged"));
        QTRY_COMPARE(describe(query->panels()), QString("/bottom/44"));

        // KWin's call, as its script makes it
        shell.answer = top_30;
        const int asked = shell.count("evaluateScript");
        QDBusMessage moved = QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                                            "/org/lumistrip/PanelWatch", "org.lumistrip.PanelWatch",
                                                            "panelsMoved");
        const QDBusMessage reply = kwin_program.bus.call(moved, QDBus::BlockWithGui, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(describe(query->panels()), QString("/top/30"));
        QCOMPARE(shell.count("evaluateScript"), asked + 1);

        query.reset();
        QTRY_COMPARE(kwin.calls.last(), QString("unloadScript"));
        QVERIFY(!QFile::exists(script_path));
    }
};

QTEST_GUILESS_MAIN(TestPlasmaPanelQueryBus)
#include "test_plasma_panel_query_bus.moc"
