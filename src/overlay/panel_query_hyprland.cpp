// Hyprland's panels: the layer surfaces of each monitor from its request
// socket (.socket.sock, one question per connection, answered in JSON with
// the "j/" prefix), asked again when its event socket (.socket2.sock) tells
// a layer surface or a monitor came or went.

#include "overlay/panel_queries.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace lumistrip {

namespace {

bool ours(const QString& name_space) { return name_space == "lumistrip" || name_space == "lumistrip-measure"; }

// A monitor's place in the layout, logical pixels.
std::optional<QRect> monitor_box(const QJsonObject& m) {
    const double scale = m.value("scale").toDouble(1.0);
    int w = m.value("width").toInt(), h = m.value("height").toInt();
    if (scale <= 0 || w <= 0 || h <= 0) return std::nullopt;
    // transforms 1, 3, 5, 7 turn the monitor a quarter
    if (m.value("transform").toInt() % 2 == 1) std::swap(w, h);
    return QRect(m.value("x").toInt(), m.value("y").toInt(), static_cast<int>(std::lround(w / scale)),
                 static_cast<int>(std::lround(h / scale)));
}

// The edge a surface lies along as a panel, if it does.
std::optional<TaskbarEdge> panel_edge(const QRect& monitor, const QRect& s) {
    const bool across = s.width() * 2 >= monitor.width() && s.height() * 2 < monitor.height();
    const bool along = s.height() * 2 >= monitor.height() && s.width() * 2 < monitor.width();
    if (across && s.top() <= monitor.top()) return TaskbarEdge::top;
    if (across && s.bottom() >= monitor.bottom()) return TaskbarEdge::bottom;
    if (along && s.left() <= monitor.left()) return TaskbarEdge::left;
    if (along && s.right() >= monitor.right()) return TaskbarEdge::right;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<WaylandPanel>> hyprland_layer_panels(const QByteArray& monitors,
                                                               const QByteArray& layers) {
    QJsonParseError error{};
    const QJsonDocument monitors_doc = QJsonDocument::fromJson(monitors, &error);
    if (error.error != QJsonParseError::NoError || !monitors_doc.isArray()) return std::nullopt;
    const QJsonDocument layers_doc = QJsonDocument::fromJson(layers, &error);
    if (error.error != QJsonParseError::NoError || !layers_doc.isObject()) return std::nullopt;

    std::vector<WaylandPanel> panels;
    const QJsonObject by_monitor = layers_doc.object();
    for (const QJsonValue& value : monitors_doc.array()) {
        const QJsonObject monitor = value.toObject();
        const QString name = monitor.value("name").toString();
        if (name.isEmpty() || monitor.value("disabled").toBool()) continue;
        const std::optional<QRect> box = monitor_box(monitor);
        if (!box) continue;
        const QJsonObject levels = by_monitor.value(name).toObject().value("levels").toObject();
        for (const char* level : {"1", "2"}) {
            for (const QJsonValue& layer_value : levels.value(level).toArray()) {
                const QJsonObject layer = layer_value.toObject();
                if (ours(layer.value("namespace").toString())) continue;
                QRect surface(layer.value("x").toInt(), layer.value("y").toInt(), layer.value("w").toInt(),
                              layer.value("h").toInt());
                if (surface.isEmpty()) continue;
                // Places are in the layout; should one come relative to its
                // monitor instead, it is moved there.
                if (!box->intersects(surface)) surface.translate(box->topLeft());
                const std::optional<TaskbarEdge> edge = panel_edge(*box, surface);
                if (!edge) continue;
                WaylandPanel panel;
                panel.output = name;
                panel.edge = *edge;
                panel.thickness = *edge == TaskbarEdge::top || *edge == TaskbarEdge::bottom ? surface.height()
                                                                                            : surface.width();
                panels.push_back(panel);
            }
        }
    }
    return panels;
}

QString hyprland_socket_dir() {
    const QString signature = qEnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE");
    if (signature.isEmpty() || signature.contains('/')) return QString();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString dir = runtime + "/hypr/" + signature;
        if (QFileInfo::exists(dir + "/.socket.sock")) return dir;
    }
    const QString old = "/tmp/hypr/" + signature;
    if (QFileInfo::exists(old + "/.socket.sock")) return old;
    // not there yet: where current versions put it
    return runtime.isEmpty() ? old : runtime + "/hypr/" + signature;
}

namespace {

// One question on the request socket: connect, write, read until Hyprland
// closes the connection.
class HyprlandRequest : public QObject {
public:
    HyprlandRequest(const QString& path, const QByteArray& request, QObject* parent)
        : QObject(parent), socket_(new QLocalSocket(this)) {
        QObject::connect(socket_, &QLocalSocket::connected, this, [this, request] { socket_->write(request); });
        QObject::connect(socket_, &QLocalSocket::readyRead, this, [this] { answer_.append(socket_->readAll()); });
        QObject::connect(socket_, &QLocalSocket::disconnected, this, [this] { finish(true); });
        QObject::connect(socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError e) {
            // the answer's end is Hyprland closing the connection
            if (e == QLocalSocket::PeerClosedError) return;
            if (socket_->state() != QLocalSocket::ConnectedState) finish(false);
        });
        socket_->connectToServer(path);
    }
    ~HyprlandRequest() override { socket_->disconnect(this); }

    bool done() const { return done_; }
    bool ok() const { return ok_; }
    const QByteArray& answer() const { return answer_; }
    std::function<void()> on_done;

private:
    void finish(bool ok) {
        if (done_) return;
        answer_.append(socket_->readAll());
        done_ = true;
        ok_ = ok;
        if (on_done) on_done();
    }

    QLocalSocket* socket_;
    QByteArray answer_;
    bool done_ = false;
    bool ok_ = false;
};

class HyprlandPanelQuery : public PanelQuery {
public:
    HyprlandPanelQuery() {
        retry_.setSingleShot(true);
        QObject::connect(&retry_, &QTimer::timeout, this, [this] { connect_events(); });
        // Hyprland answers at once; a question unanswered this long is dropped.
        guard_.setSingleShot(true);
        guard_.setInterval(5000);
        QObject::connect(&guard_, &QTimer::timeout, this, [this] { drop_round(); });
        connect_events();
    }

    ~HyprlandPanelQuery() override {
        if (events_) events_->disconnect(this);
        drop_round();
    }

    void refresh() override {
        if (!events_) {
            retry_.stop();
            delay_ms_ = first_delay_ms;
            connect_events();
            return;
        }
        if (events_->state() != QLocalSocket::ConnectedState) return;
        if (monitors_ || layers_) {
            again_ = true;
            return;
        }
        ask();
    }

private:
    static constexpr int first_delay_ms = 3000;
    static constexpr int longest_delay_ms = 30000;

    void connect_events() {
        if (events_) return;
        dir_ = hyprland_socket_dir();
        events_ = new QLocalSocket(this);
        QObject::connect(events_, &QLocalSocket::connected, this, [this] {
            delay_ms_ = first_delay_ms;
            lines_.clear();
            ask();
        });
        QObject::connect(events_, &QLocalSocket::readyRead, this, [this] { on_events(); });
        QObject::connect(events_, &QLocalSocket::disconnected, this, [this] { on_lost(); });
        QObject::connect(events_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
            if (events_ && events_->state() != QLocalSocket::ConnectedState) on_lost();
        });
        events_->connectToServer(dir_ + "/.socket2.sock");
    }

    // "EVENT>>DATA" lines; the ones that may change the panels ask again.
    void on_events() {
        lines_.append(events_->readAll());
        bool changed = false;
        int end;
        while ((end = lines_.indexOf('\n')) >= 0) {
            const QByteArray line = lines_.left(end);
            lines_.remove(0, end + 1);
            const int split = line.indexOf(">>");
            if (split < 0) continue;
            const QByteArray event = line.left(split);
            const QString data = QString::fromUtf8(line.mid(split + 2));
            if ((event == "openlayer" || event == "closelayer") && !ours(data)) changed = true;
            else if (event == "monitoradded" || event == "monitoraddedv2" || event == "monitorremoved" ||
                     event == "configreloaded")
                changed = true;
        }
        // a runaway line without an end is not Hyprland's
        if (lines_.size() > (1 << 20)) lines_.clear();
        if (changed) refresh();
    }

    void ask() {
        again_ = false;
        const QString path = dir_ + "/.socket.sock";
        monitors_ = new HyprlandRequest(path, "j/monitors", this);
        layers_ = new HyprlandRequest(path, "j/layers", this);
        monitors_->on_done = layers_->on_done = [this] { on_answer(); };
        guard_.start();
        // (a request may have failed at once, inside its constructor)
        on_answer();
    }

    void on_answer() {
        if (!monitors_ || !layers_ || !monitors_->done() || !layers_->done()) return;
        guard_.stop();
        std::optional<std::vector<WaylandPanel>> panels;
        if (monitors_->ok() && layers_->ok()) panels = hyprland_layer_panels(monitors_->answer(), layers_->answer());
        // (deleted later: this runs inside a request's own signal)
        monitors_->deleteLater();
        layers_->deleteLater();
        monitors_ = layers_ = nullptr;
        if (panels) {
            told_none_ = false;
            take(std::move(*panels));
        }
        if (again_) ask();
    }

    void drop_round() {
        guard_.stop();
        for (HyprlandRequest* r : {monitors_.data(), layers_.data()})
            if (r) {
                r->on_done = nullptr;
                r->deleteLater();
            }
        monitors_ = layers_ = nullptr;
        again_ = false;
    }

    // Hyprland went (or restarts): no panels until it answers again, and
    // another try later, less often each time.
    void on_lost() {
        if (!events_) return;
        events_->disconnect(this);
        events_->deleteLater();
        events_ = nullptr;
        drop_round();
        if (!told_none_) {
            told_none_ = true;
            take({});
        }
        retry_.start(delay_ms_);
        delay_ms_ = std::min(delay_ms_ * 2, longest_delay_ms);
    }

    QString dir_;
    QLocalSocket* events_ = nullptr;
    QByteArray lines_;
    QPointer<HyprlandRequest> monitors_, layers_;
    QTimer retry_, guard_;
    int delay_ms_ = first_delay_ms;
    bool again_ = false;
    bool told_none_ = false;
};

}  // namespace

std::unique_ptr<PanelQuery> make_hyprland_panel_query() {
    if (hyprland_socket_dir().isEmpty()) return nullptr;
    return std::make_unique<HyprlandPanelQuery>();
}

}  // namespace lumistrip
