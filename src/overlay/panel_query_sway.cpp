// sway's bars, through its IPC socket (SWAYSOCK): their configurations asked
// for once, then followed through barconfig_update events on the same
// connection, so a bar that changes height, hides or moves is known without
// asking again.

#include "overlay/panel_queries.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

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

std::vector<WaylandPanel> sway_bar_panels(const std::vector<QByteArray>& bar_configs) {
    std::vector<WaylandPanel> panels;
    for (const QByteArray& text : bar_configs) {
        const QJsonObject bar = QJsonDocument::fromJson(text).object();
        if (!bar.value("id").isString() || !bar.value("mode").isString()) continue;
        const QString position = bar.value("position").toString("bottom");
        WaylandPanel panel;
        if (position == "bottom") panel.edge = TaskbarEdge::bottom;
        else if (position == "top") panel.edge = TaskbarEdge::top;
        else continue;
        const QString mode = bar.value("mode").toString();
        if (mode == "dock" || mode == "overlay") panel.hidden = false;
        else if (mode == "hide") panel.hidden = bar.value("hidden_state").toString() != "show";
        else if (mode == "invisible") panel.hidden = true;
        else continue;
        panel.thickness = std::max(0, bar.value("bar_height").toInt());

        std::vector<QString> outputs;
        for (const QJsonValue& output : bar.value("outputs").toArray()) {
            if (output.toString() == "*") {
                outputs.clear();
                break;
            }
            if (output.isString() && !output.toString().isEmpty()) outputs.push_back(output.toString());
        }
        if (outputs.empty()) {
            panels.push_back(panel);
            continue;
        }
        for (const QString& output : outputs) {
            panel.output = output;
            panels.push_back(panel);
        }
    }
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
    enum class Waiting { subscribed, ids, config };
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

    // The bars' ids, then each bar's configuration; take() when the last one came.
    void ask() {
        asking_ = true;
        again_ = false;
        send(sway_ipc::get_bar_config, QByteArray(), {Waiting::ids, {}});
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
            pending_ = static_cast<int>(ids_.size());
            if (pending_ == 0) answered_round();
            return;
        }
        case Waiting::config:
            configs_[expected.id] = m.payload;
            if (--pending_ == 0) answered_round();
            return;
        }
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
            // wrote them, so this is newer than any answer before it.
            configs_[id] = m.payload;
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
        take(sway_bar_panels(configs));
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
