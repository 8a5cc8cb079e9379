// sway's panels, through its IPC socket (SWAYSOCK): its bars'
// configurations asked for once, then followed through barconfig_update
// events on the same connection, so a bar that changes height, hides or moves
// is known without asking again; and the bands other panels (waybar and the
// like) keep, from the outputs' and workspaces' areas, asked again at every
// refresh. sway 1.7 sends no event when such a panel comes, hides, goes or
// changes height; the tracker's own measurement sees it and calls refresh().

#include "overlay/panel_queries.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <optional>

namespace lumistrip {

namespace sway_ipc {

namespace {
const QByteArray magic("i3-ipc");
const int header_size = 6 + 4 + 4;
// far beyond any answer sway gives about bars; anything larger is not sway
const std::uint32_t max_payload = 64u << 20;
}  // namespace

QByteArray frame(std::uint32_t type, const QByteArray& payload) {
    QByteArray message = magic;
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), 4);
    message.append(reinterpret_cast<const char*>(&type), 4);
    message.append(payload);
    return message;
}

bool take_messages(QByteArray& buffer, std::vector<Message>& out) {
    int at = 0;
    while (buffer.size() - at >= header_size) {
        if (std::memcmp(buffer.constData() + at, magic.constData(), 6) != 0) return false;
        std::uint32_t length = 0, type = 0;
        std::memcpy(&length, buffer.constData() + at + 6, 4);
        std::memcpy(&type, buffer.constData() + at + 10, 4);
        if (length > max_payload) return false;
        if (static_cast<std::uint32_t>(buffer.size() - at - header_size) < length) break;
        out.push_back({type, buffer.mid(at + header_size, static_cast<int>(length))});
        at += header_size + static_cast<int>(length);
    }
    buffer.remove(0, at);
    return true;
}

}  // namespace sway_ipc

std::vector<QString> sway_bar_ids(const QByteArray& reply) {
    std::vector<QString> ids;
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    for (const QJsonValue& id : doc.array())
        if (id.isString()) ids.push_back(id.toString());
    return ids;
}

namespace {

// One of sway's bars as its configuration says.
struct SwayBar {
    QString id;
    WaylandPanel panel;            // output left empty
    std::vector<QString> outputs;  // empty: every output
    bool docked = false;           // mode dock: keeps a band of its own
};

std::optional<SwayBar> read_bar(const QByteArray& text) {
    const QJsonObject bar = QJsonDocument::fromJson(text).object();
    if (!bar.value("id").isString() || !bar.value("mode").isString()) return std::nullopt;
    const QString position = bar.value("position").toString("bottom");
    SwayBar read;
    read.id = bar.value("id").toString();
    WaylandPanel& panel = read.panel;
    if (position == "bottom") panel.edge = TaskbarEdge::bottom;
    else if (position == "top") panel.edge = TaskbarEdge::top;
    else return std::nullopt;
    const QString mode = bar.value("mode").toString();
    if (mode == "dock" || mode == "overlay") panel.hidden = false;
    else if (mode == "hide") panel.hidden = bar.value("hidden_state").toString() != "show";
    else if (mode == "invisible") panel.hidden = true;
    else return std::nullopt;
    read.docked = mode == "dock";
    panel.thickness = std::max(0, bar.value("bar_height").toInt());
    for (const QJsonValue& output : bar.value("outputs").toArray()) {
        if (output.toString() == "*") {
            read.outputs.clear();
            break;
        }
        if (output.isString() && !output.toString().isEmpty()) read.outputs.push_back(output.toString());
    }
    return read;
}

bool on_output(const SwayBar& bar, const QString& output) {
    return bar.outputs.empty() || std::find(bar.outputs.begin(), bar.outputs.end(), output) != bar.outputs.end();
}

// What the panels keep along each edge of an output, gaps taken off.
struct Bands {
    QString output;
    std::map<TaskbarEdge, int> thickness;
};

constexpr std::array<TaskbarEdge, 4> kBandOrder{TaskbarEdge::top, TaskbarEdge::bottom, TaskbarEdge::left,
                                                TaskbarEdge::right};

std::optional<QRect> read_rect(const QJsonValue& value) {
    const QJsonObject r = value.toObject();
    for (const char* key : {"x", "y", "width", "height"})
        if (!r.value(key).isDouble()) return std::nullopt;
    const QRect rect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(), r.value("height").toInt());
    if (rect.width() <= 0 || rect.height() <= 0) return std::nullopt;
    return rect;
}

std::vector<Bands> read_bands(const QByteArray& outputs_reply, const QByteArray& workspaces_reply) {
    const QJsonArray outputs = QJsonDocument::fromJson(outputs_reply).array();
    const QJsonArray workspaces = QJsonDocument::fromJson(workspaces_reply).array();
    std::vector<Bands> all;
    for (const QJsonValue& o : outputs) {
        const QJsonObject output = o.toObject();
        const QString name = output.value("name").toString();
        const std::optional<QRect> whole = read_rect(output.value("rect"));
        if (name.isEmpty() || !whole || output.value("active") == QJsonValue(false)) continue;
        // All of an output's workspaces are laid out in the same area; the
        // visible one is taken where sway says which.
        std::optional<QRect> usable;
        for (const QJsonValue& w : workspaces) {
            const QJsonObject workspace = w.toObject();
            if (workspace.value("output").toString() != name) continue;
            const std::optional<QRect> rect = read_rect(workspace.value("rect"));
            if (!rect) continue;
            if (!usable || workspace.value("visible").toBool()) usable = rect;
            if (workspace.value("visible").toBool()) break;
        }
        if (!usable) continue;
        std::map<TaskbarEdge, int> band{
            {TaskbarEdge::top, usable->top() - whole->top()},
            {TaskbarEdge::bottom, whole->bottom() - usable->bottom()},
            {TaskbarEdge::left, usable->left() - whole->left()},
            {TaskbarEdge::right, whole->right() - usable->right()},
        };
        int common = std::numeric_limits<int>::max();
        for (auto& [edge, thickness] : band) common = std::min(common, std::max(0, thickness));
        for (auto& [edge, thickness] : band) thickness = std::max(0, thickness - common);
        all.push_back({name, std::move(band)});
    }
    return all;
}

}  // namespace

std::vector<WaylandPanel> sway_bar_panels(const std::vector<QByteArray>& bar_configs) {
    std::vector<WaylandPanel> panels;
    for (const QByteArray& text : bar_configs) {
        const std::optional<SwayBar> bar = read_bar(text);
        if (!bar) continue;
        if (bar->outputs.empty()) {
            panels.push_back(bar->panel);
            continue;
        }
        for (const QString& output : bar->outputs) {
            panels.push_back(bar->panel);
            panels.back().output = output;
        }
    }
    return panels;
}

std::vector<WaylandPanel> sway_panels(const std::vector<QByteArray>& bar_configs, const QByteArray& outputs,
                                      const QByteArray& workspaces, const std::vector<QString>& changed_since) {
    std::vector<SwayBar> bars;
    for (const QByteArray& text : bar_configs)
        if (std::optional<SwayBar> bar = read_bar(text)) bars.push_back(std::move(*bar));
    const std::vector<Bands> areas = read_bands(outputs, workspaces);

    // The bands that no bar configured on their edge explains.
    std::vector<WaylandPanel> others;
    for (const Bands& bands : areas) {
        for (TaskbarEdge edge : kBandOrder) {
            const int thickness = bands.thickness.at(edge);
            if (thickness < kMinimumTaskbarThickness) continue;
            const bool a_bar_there = std::any_of(bars.begin(), bars.end(), [&](const SwayBar& bar) {
                return bar.panel.edge == edge && on_output(bar, bands.output);
            });
            if (a_bar_there) continue;
            WaylandPanel panel;
            panel.output = bands.output;
            panel.edge = edge;
            panel.thickness = thickness;
            others.push_back(panel);
        }
    }

    std::vector<WaylandPanel> panels;
    for (const SwayBar& bar : bars) {
        // The outputs where a docked bar keeps no band on its edge while
        // another edge keeps one: its client lies elsewhere.
        std::vector<QString> away;
        const bool settled =
            std::find(changed_since.begin(), changed_since.end(), bar.id) == changed_since.end();
        if (bar.docked && settled) {
            for (const Bands& bands : areas) {
                if (!on_output(bar, bands.output) ||
                    bands.thickness.at(bar.panel.edge) >= kMinimumTaskbarThickness)
                    continue;
                if (std::any_of(others.begin(), others.end(),
                                [&](const WaylandPanel& p) { return p.output == bands.output; }))
                    away.push_back(bands.output);
            }
        }
        std::vector<QString> on = bar.outputs;
        if (on.empty() && !away.empty())
            for (const Bands& bands : areas) on.push_back(bands.output);
        if (on.empty()) {
            panels.push_back(bar.panel);
            continue;
        }
        for (const QString& output : on) {
            if (std::find(away.begin(), away.end(), output) != away.end()) continue;
            panels.push_back(bar.panel);
            panels.back().output = output;
        }
    }
    panels.insert(panels.end(), others.begin(), others.end());
    return panels;
}

namespace {

// sway's own socket: SWAYSOCK, or I3SOCK where it names one of sway's
// ("sway-ipc.<uid>.<pid>.sock"; i3 itself is not a Wayland compositor).
QString sway_socket() {
    const QString sway = qEnvironmentVariable("SWAYSOCK");
    if (!sway.isEmpty()) return sway;
    const QString i3 = qEnvironmentVariable("I3SOCK");
    if (!i3.isEmpty() && QFileInfo(i3).fileName().startsWith("sway-ipc.")) return i3;
    return QString();
}

class SwayPanelQuery : public PanelQuery {
public:
    explicit SwayPanelQuery(const QString& path) : path_(path) {
        retry_.setSingleShot(true);
        QObject::connect(&retry_, &QTimer::timeout, this, [this] { connect_now(); });
        connect_now();
    }

    ~SwayPanelQuery() override {
        // the socket's own teardown must not call back into a query half gone
        if (socket_) socket_->disconnect(this);
    }

    void refresh() override {
        if (!socket_ || socket_->state() != QLocalSocket::ConnectedState) {
            if (!socket_) {
                retry_.stop();
                delay_ms_ = first_delay_ms;
                connect_now();
            }
            return;
        }
        if (asking_) {
            again_ = true;
            return;
        }
        ask();
    }

private:
    enum class Waiting { subscribed, ids, config, outputs, workspaces };
    struct Expected {
        Waiting what;
        QString id;  // for config
    };
    static constexpr int first_delay_ms = 3000;
    static constexpr int longest_delay_ms = 30000;

    void connect_now() {
        if (socket_) return;
        socket_ = new QLocalSocket(this);
        QObject::connect(socket_, &QLocalSocket::connected, this, [this] { on_connected(); });
        QObject::connect(socket_, &QLocalSocket::readyRead, this, [this] { on_ready_read(); });
        QObject::connect(socket_, &QLocalSocket::disconnected, this, [this] { on_lost(); });
        QObject::connect(socket_, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
            if (socket_ && socket_->state() != QLocalSocket::ConnectedState) on_lost();
        });
        socket_->connectToServer(path_);
    }

    void on_connected() {
        delay_ms_ = first_delay_ms;
        in_.clear();
        expected_.clear();
        // Known to every sway that has bars; "output" (sway 1.8 on) goes alone,
        // since sway refuses a whole subscription with a name it does not know.
        send(sway_ipc::subscribe, R"(["barconfig_update","workspace"])", {Waiting::subscribed, {}});
        send(sway_ipc::subscribe, R"(["output"])", {Waiting::subscribed, {}});
        ask();
    }

    void send(std::uint32_t type, const QByteArray& payload, Expected expected) {
        expected_.push_back(std::move(expected));
        socket_->write(sway_ipc::frame(type, payload));
    }

    // The bars' ids, the outputs and the workspaces, then each bar's
    // configuration; take() when the last one came.
    void ask() {
        asking_ = true;
        again_ = false;
        pending_ = 3;
        send(sway_ipc::get_bar_config, QByteArray(), {Waiting::ids, {}});
        send(sway_ipc::get_outputs, QByteArray(), {Waiting::outputs, {}});
        send(sway_ipc::get_workspaces, QByteArray(), {Waiting::workspaces, {}});
    }

    void on_ready_read() {
        in_.append(socket_->readAll());
        std::vector<sway_ipc::Message> messages;
        if (!sway_ipc::take_messages(in_, messages)) {
            socket_->abort();  // not sway speaking: on_lost() follows
            return;
        }
        for (const sway_ipc::Message& m : messages) {
            if (!socket_) return;
            if (m.type & 0x80000000u) on_event(m);
            else on_reply(m);
        }
    }

    void on_reply(const sway_ipc::Message& m) {
        if (expected_.empty()) return;
        const Expected expected = expected_.front();
        expected_.pop_front();
        switch (expected.what) {
        case Waiting::subscribed:
            return;
        case Waiting::ids: {
            ids_ = sway_bar_ids(m.payload);
            std::map<QString, QByteArray> kept;
            for (const QString& id : ids_) {
                kept[id] = configs_[id];
                send(sway_ipc::get_bar_config, id.toUtf8(), {Waiting::config, id});
            }
            configs_ = std::move(kept);
            pending_ += static_cast<int>(ids_.size());
            break;
        }
        case Waiting::config:
            configs_[expected.id] = m.payload;
            break;
        case Waiting::outputs:
            outputs_ = m.payload;
            break;
        case Waiting::workspaces:
            workspaces_ = m.payload;
            since_areas_.clear();
            break;
        }
        if (--pending_ == 0) answered_round();
    }

    void answered_round() {
        asking_ = false;
        tell();
        if (again_) ask();
    }

    void on_event(const sway_ipc::Message& m) {
        switch (m.type) {
        case sway_ipc::event_barconfig_update: {
            const QString id = QJsonDocument::fromJson(m.payload).object().value("id").toString();
            if (configs_.count(id) == 0) {
                refresh();  // a bar not known yet (a reload added it)
                return;
            }
            // Answers and events share the connection in the order sway
            // wrote them, so this is newer than any answer before it, and
            // newer than the areas last asked: the bar's band may not have
            // followed it yet.
            configs_[id] = m.payload;
            if (std::find(since_areas_.begin(), since_areas_.end(), id) == since_areas_.end())
                since_areas_.push_back(id);
            if (!asking_) tell();
            return;
        }
        case sway_ipc::event_workspace:
            if (QJsonDocument::fromJson(m.payload).object().value("change").toString() == "reload") refresh();
            return;
        case sway_ipc::event_output:
            refresh();
            return;
        default:
            return;
        }
    }

    void tell() {
        std::vector<QByteArray> configs;
        configs.reserve(ids_.size());
        for (const QString& id : ids_) configs.push_back(configs_[id]);
        told_none_ = false;
        take(sway_panels(configs, outputs_, workspaces_, since_areas_));
    }

    // The connection failed or went (sway ended, or restarts): no panels
    // until it answers again, and another try later, less often each time.
    void on_lost() {
        if (!socket_) return;
        socket_->disconnect(this);
        socket_->deleteLater();
        socket_ = nullptr;
        asking_ = again_ = false;
        pending_ = 0;
        expected_.clear();
        ids_.clear();
        configs_.clear();
        outputs_.clear();
        workspaces_.clear();
        since_areas_.clear();
        if (!told_none_) {
            told_none_ = true;
            take({});
        }
        retry_.start(delay_ms_);
        delay_ms_ = std::min(delay_ms_ * 2, longest_delay_ms);
    }

    QString path_;
    QLocalSocket* socket_ = nullptr;
    QTimer retry_;
    int delay_ms_ = first_delay_ms;
    QByteArray in_;
    std::deque<Expected> expected_;
    std::vector<QString> ids_;
    std::map<QString, QByteArray> configs_;
    QByteArray outputs_, workspaces_;  // GET_OUTPUTS' and GET_WORKSPACES' last answers
    std::vector<QString> since_areas_;  // bars told by an event since those answers
    int pending_ = 0;
    bool asking_ = false;
    bool again_ = false;
    bool told_none_ = false;
};

}  // namespace

std::unique_ptr<PanelQuery> make_sway_panel_query() {
    const QString path = sway_socket();
    if (path.isEmpty()) return nullptr;
    return std::make_unique<SwayPanelQuery>(path);
}

}  // namespace lumistrip
