#include "overlay/panel_query_plasma.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>

#include <sys/stat.h>

#include <functional>
#include <tuple>

namespace lumistrip {

namespace {

Q_LOGGING_CATEGORY(plasma_log, "lumistrip.panels.plasma")

const QString shell_service = QStringLiteral("org.kde.plasmashell");
const QString kwin_service = QStringLiteral("org.kde.KWin");
const QString watch_path = QStringLiteral("/org/lumistrip/PanelWatch");
const QString watch_interface = QStringLiteral("org.lumistrip.PanelWatch");
const QString watch_script_name = QStringLiteral("lumistrip-panel-watch");

// A KWin script that tells this program when a dock window (a Plasma panel)
// comes, goes, moves or changes size: Plasma saves such a change to its
// files only up to ten seconds later. Written for KWin 5 (clients) and 6
// (windows).
QString kwin_watch_script(const QString& service) {
    const QString target =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList({service, watch_path, watch_interface})).toJson(QJsonDocument::Compact));
    return QStringLiteral(
               "var to = %1;\n"
               "function tell() { callDBus(to[0], to[1], to[2], 'panelsMoved'); }\n"
               "function watch(w) { if (w.dock) w.frameGeometryChanged.connect(tell); }\n"
               "function added(w) { watch(w); if (w.dock) tell(); }\n"
               "function removed(w) { if (w.dock) tell(); }\n"
               "var list = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
               "for (var i = 0; i < list.length; ++i) watch(list[i]);\n"
               "(workspace.windowAdded || workspace.clientAdded).connect(added);\n"
               "(workspace.windowRemoved || workspace.clientRemoved).connect(removed);\n")
        .arg(target);
}

// Where KWin's script calls arrive (no introspection: KWin alone calls).
class WatchReceiver final : public QDBusVirtualObject {
public:
    explicit WatchReceiver(std::function<void()> told, QObject* parent) : QDBusVirtualObject(parent), told_(std::move(told)) {}
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != watch_interface || message.member() != QLatin1String("panelsMoved")) return false;
        if (message.isReplyRequired()) connection.send(message.createReply());
        // (QtDBus may call this from its own thread: the query is asked on
        // the GUI thread)
        QMetaObject::invokeMethod(this, told_, Qt::QueuedConnection);
        return true;
    }

private:
    std::function<void()> told_;
};

std::optional<TaskbarEdge> edge_named(const QString& location) {
    if (location == QLatin1String("bottom")) return TaskbarEdge::bottom;
    if (location == QLatin1String("top")) return TaskbarEdge::top;
    if (location == QLatin1String("left")) return TaskbarEdge::left;
    if (location == QLatin1String("right")) return TaskbarEdge::right;
    return std::nullopt;
}

}  // namespace

QString plasma_panels_script(const QStringList& connectors) {
    const QString names = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(connectors)).toJson(QJsonDocument::Compact));
    // print() adds no line break of its own in every version: each line ends
    // with one here, and empty lines are skipped when read.
    return QStringLiteral(
               "var names = %1;\n"
               "print('screens ' + screenCount + '\\n');\n"
               "if (typeof screenForConnector === 'function')\n"
               "  for (var i = 0; i < names.length; ++i)\n"
               "    print('connector ' + screenForConnector(names[i]) + ' ' + names[i] + '\\n');\n"
               "var ps = panels();\n"
               "for (var j = 0; j < ps.length; ++j) {\n"
               "  var p = ps[j], s = p.screen, g = s >= 0 ? screenGeometry(s) : null;\n"
               "  var at = g ? [g.x, g.y, g.width, g.height].join(' ') : '- - - -';\n"
               "  print('panel ' + p.location + ' ' + p.height + ' ' + s + ' ' + p.hiding + ' ' + at + '\\n');\n"
               "}\n"
               "print('end\\n');\n")
        .arg(names);
}

std::optional<std::vector<WaylandPanel>> plasma_panels_from_answer(const QString& answer,
                                                                   const std::vector<PlasmaKnownOutput>& outputs) {
    struct Seen {
        QString location, hiding;
        int thickness = 0, screen = -1;
        QRect geometry;
    };
    int screens = -1;
    bool ended = false;
    QHash<int, QString> connector_of;
    std::vector<Seen> seen;
    const QStringList lines = answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList f = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.isEmpty()) continue;
        if (f[0] == QLatin1String("screens") && f.size() == 2) {
            screens = f[1].toInt();
        } else if (f[0] == QLatin1String("connector") && f.size() == 3) {
            bool ok = false;
            const int id = f[1].toInt(&ok);
            if (ok && id >= 0 && !connector_of.contains(id)) connector_of.insert(id, f[2]);
        } else if (f[0] == QLatin1String("panel") && f.size() >= 5) {
            Seen s;
            s.location = f[1].toLower();
            s.thickness = std::max(0, f[2].toInt());
            bool ok = false;
            s.screen = f[3].toInt(&ok);
            if (!ok) s.screen = -1;
            s.hiding = f[4].toLower();
            if (f.size() == 9) {
                bool okx = false, oky = false, okw = false, okh = false;
                // (Plasma gives the geometry as real numbers)
                const QRect g(qRound(f[5].toDouble(&okx)), qRound(f[6].toDouble(&oky)), qRound(f[7].toDouble(&okw)),
                              qRound(f[8].toDouble(&okh)));
                if (okx && oky && okw && okh && g.isValid()) s.geometry = g;
            }
            seen.push_back(s);
        } else if (f[0] == QLatin1String("end") && f.size() == 1) {
            ended = true;
        }
    }
    if (!ended || screens < 0) return std::nullopt;

    std::vector<WaylandPanel> panels;
    for (const Seen& s : seen) {
        const std::optional<TaskbarEdge> edge = edge_named(s.location);
        if (!edge || s.screen < 0) continue;
        WaylandPanel panel;
        panel.edge = *edge;
        panel.thickness = s.thickness;
        panel.hidden = s.hiding == QLatin1String("autohide") || s.hiding == QLatin1String("dodgewindows");
        if (connector_of.contains(s.screen)) {
            panel.output = connector_of.value(s.screen);
        } else if (screens <= 1) {
            panel.output.clear();  // the one output there is
        } else {
            const PlasmaKnownOutput* match = nullptr;
            int matches = 0;
            for (const PlasmaKnownOutput& o : outputs)
                if (s.geometry.isValid() && o.geometry == s.geometry) {
                    match = &o;
                    ++matches;
                }
            if (matches != 1) continue;
            panel.output = match->name;
        }
        panels.push_back(panel);
    }
    return panels;
}

bool is_plasma_desktop(const QByteArray& current_desktop) {
    for (const QByteArray& name : current_desktop.split(':'))
        if (name.trimmed().compare("KDE", Qt::CaseInsensitive) == 0) return true;
    return false;
}

namespace {

// Asks plasmashell whenever its panels may have changed: when it comes onto
// the bus, when KWin's watching script tells a panel window moved, came or
// went, when the shell's configuration files change on disk (it saves the
// panels' place, size and hiding there, some of it seconds later), on
// refresh(), and when Qt's screens change. One question at a time; what
// arrives meanwhile asks once more after it.
class PlasmaPanelQuery final : public PanelQuery {
public:
    explicit PlasmaPanelQuery(const QDBusConnection& bus) : bus_(bus) {
        auto* service = new QDBusServiceWatcher(shell_service, bus_,
                                                QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(service, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& owner) {
                    if (owner.isEmpty()) take({});  // the shell went, its panels with it
                    else ask();
                });

        config_dir_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        files_ = new QFileSystemWatcher(this);
        // The files are replaced whole when saved, which ends a watch on the
        // file itself: the folder is watched too and the files added again.
        connect(files_, &QFileSystemWatcher::directoryChanged, this, [this] { files_touched(); });
        connect(files_, &QFileSystemWatcher::fileChanged, this, [this] { files_touched(); });
        if (QDir(config_dir_).exists()) files_->addPath(config_dir_);
        stamps_ = stamp_files();

        // KWin tells at once when a panel moves; asked again when it restarts.
        receiver_ = new WatchReceiver([this] { ask(); }, this);
        watching_ = bus_.registerVirtualObject(watch_path, receiver_);
        if (watching_) {
            auto* kwin = new QDBusServiceWatcher(kwin_service, bus_, QDBusServiceWatcher::WatchForRegistration, this);
            connect(kwin, &QDBusServiceWatcher::serviceRegistered, this, [this] { watch_kwin(); });
            watch_kwin();
        }

        if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            connect(gui, &QGuiApplication::screenAdded, this, [this] { ask(); });
            connect(gui, &QGuiApplication::screenRemoved, this, [this] { ask(); });
        }
        ask();
    }

    ~PlasmaPanelQuery() override {
        if (!script_file_.isEmpty()) {
            kwin_call(QStringLiteral("unloadScript"), {watch_script_name});
            QFile::remove(script_file_);
        }
        if (watching_) bus_.unregisterObject(watch_path);
    }

    void refresh() override { ask(); }

private:
    // The shell's files that hold the panels, and when each last changed.
    using Stamp = std::tuple<qint64, qint64, qint64, qint64>;  // inode, size, mtime s, mtime ns
    QHash<QString, Stamp> stamp_files() {
        QHash<QString, Stamp> stamps;
        QStringList names = QDir(config_dir_).entryList({QStringLiteral("plasma-*-appletsrc")}, QDir::Files);
        names << QStringLiteral("plasmashellrc");
        for (const QString& name : names) {
            const QString path = config_dir_ + QLatin1Char('/') + name;
            struct stat st {};
            if (::stat(QFile::encodeName(path).constData(), &st) != 0) continue;
            stamps.insert(path, Stamp(static_cast<qint64>(st.st_ino), static_cast<qint64>(st.st_size),
                                      static_cast<qint64>(st.st_mtim.tv_sec), static_cast<qint64>(st.st_mtim.tv_nsec)));
            if (!files_->files().contains(path)) files_->addPath(path);
        }
        return stamps;
    }

    void files_touched() {
        if (!files_->directories().contains(config_dir_) && QDir(config_dir_).exists()) files_->addPath(config_dir_);
        auto stamps = stamp_files();
        // (the folder changes for every program's settings: only ours ask)
        if (stamps == stamps_) return;
        stamps_ = std::move(stamps);
        ask();
    }

    // Calls KWin's scripting without waiting: one connection's calls reach
    // it in the order sent.
    void kwin_call(const QString& method, const QVariantList& args) {
        QDBusMessage call = QDBusMessage::createMethodCall(kwin_service, QStringLiteral("/Scripting"),
                                                           QStringLiteral("org.kde.kwin.Scripting"), method);
        call.setArguments(args);
        call.setAutoStartService(false);
        bus_.asyncCall(call);
    }

    // Loads the watching script into KWin (anew: an older one of this name,
    // left by an earlier run, goes first). KWin reads the file when it runs
    // the script: it is kept while the query lives.
    void watch_kwin() {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty()) return;
        QSaveFile file(folder + QStringLiteral("/lumistrip-panel-watch.js"));
        if (!file.open(QIODevice::WriteOnly) || file.write(kwin_watch_script(bus_.baseService()).toUtf8()) < 0 ||
            !file.commit()) {
            qCWarning(plasma_log) << "cannot write KWin's watching script in" << folder;
            return;
        }
        script_file_ = file.fileName();
        kwin_call(QStringLiteral("unloadScript"), {watch_script_name});
        kwin_call(QStringLiteral("loadScript"), {script_file_, watch_script_name});
        kwin_call(QStringLiteral("start"), {});
    }

    std::vector<PlasmaKnownOutput> known_outputs() const {
        std::vector<PlasmaKnownOutput> outputs;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            for (QScreen* screen : QGuiApplication::screens())
                outputs.push_back({screen->name(), screen->geometry()});
        return outputs;
    }

    void ask() {
        if (pending_) {
            again_ = true;
            return;
        }
        again_ = false;
        const std::vector<PlasmaKnownOutput> outputs = known_outputs();
        QStringList names;
        for (const PlasmaKnownOutput& o : outputs) names << o.name;
        QDBusMessage call = QDBusMessage::createMethodCall(shell_service, QStringLiteral("/PlasmaShell"),
                                                           QStringLiteral("org.kde.PlasmaShell"),
                                                           QStringLiteral("evaluateScript"));
        call << plasma_panels_script(names);
        // Never start the shell for a question.
        call.setAutoStartService(false);
        pending_ = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
        connect(pending_, &QDBusPendingCallWatcher::finished, this,
                [this, outputs](QDBusPendingCallWatcher* w) { on_answer(w, outputs); });
    }

    void on_answer(QDBusPendingCallWatcher* w, const std::vector<PlasmaKnownOutput>& outputs) {
        w->deleteLater();
        pending_ = nullptr;
        const QDBusPendingReply<QString> reply = *w;
        if (reply.isError()) {
            // (asked not to start it, the bus says the name has no owner)
            const QDBusError error = reply.error();
            if (error.type() == QDBusError::ServiceUnknown ||
                error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
                take({});  // no shell (yet): its coming is watched
            } else {
                qCWarning(plasma_log) << "plasmashell did not tell its panels:" << reply.error().message();
                if (!answered()) take({});
            }
        } else if (auto panels = plasma_panels_from_answer(reply.value(), outputs)) {
            take(std::move(*panels));
        } else {
            qCWarning(plasma_log) << "plasmashell's answer was not understood:" << reply.value().left(200);
            if (!answered()) take({});
        }
        if (again_) ask();
    }

    QDBusConnection bus_;
    WatchReceiver* receiver_ = nullptr;
    bool watching_ = false;
    QString script_file_;
    QFileSystemWatcher* files_ = nullptr;
    QString config_dir_;
    QHash<QString, Stamp> stamps_;
    QDBusPendingCallWatcher* pending_ = nullptr;
    bool again_ = false;
};

}  // namespace

std::unique_ptr<PanelQuery> make_plasma_panel_query() {
    if (!is_plasma_desktop(qgetenv("XDG_CURRENT_DESKTOP"))) return nullptr;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return nullptr;
    return std::make_unique<PlasmaPanelQuery>(bus);
}

}  // namespace lumistrip
