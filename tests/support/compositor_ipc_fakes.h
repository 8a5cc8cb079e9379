#pragma once

// Stand-ins for the compositors' IPC sockets, for the panel queries' tests:
// a sway that answers GET_BAR_CONFIG from a table (GET_OUTPUTS and
// GET_WORKSPACES with what it is given) and sends events when told,
// and a Hyprland that answers "j/monitors" and "j/layers" and writes event
// lines when told. Both live on the test's event loop.

#include "overlay/panel_queries.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <map>
#include <vector>

namespace lumistrip::test {

class FakeSway : public QObject {
public:
    // ids in order, and each one's configuration as sway prints it
    std::vector<std::pair<QString, QByteArray>> bars;
    // the answers to GET_OUTPUTS and GET_WORKSPACES
    QByteArray outputs = "[]";
    QByteArray workspaces = "[]";
    // the requests received: type and payload
    std::vector<sway_ipc::Message> received;
    // answers nothing while set (a compositor that hangs)
    bool silent = false;

    bool listen(const QString& path) {
        QObject::connect(&server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = server_.nextPendingConnection()) {
                clients_.push_back(client);
                QObject::connect(client, &QLocalSocket::readyRead, this, [this, client] { on_read(client); });
            }
        });
        return server_.listen(path);
    }
    void close_all() {
        server_.close();
        for (QLocalSocket* c : clients_) c->abort();
        clients_.clear();
    }
    int connections() const { return static_cast<int>(clients_.size()); }
    int requests(std::uint32_t type, const QByteArray& payload) const {
        int n = 0;
        for (const auto& m : received) n += m.type == type && m.payload == payload;
        return n;
    }
    int requests(std::uint32_t type) const {
        int n = 0;
        for (const auto& m : received) n += m.type == type;
        return n;
    }
    void send_to_all(const QByteArray& bytes) {
        for (QLocalSocket* c : clients_) c->write(bytes);
    }
    void event(std::uint32_t type, const QByteArray& payload) { send_to_all(sway_ipc::frame(type, payload)); }

private:
    void on_read(QLocalSocket* client) {
        QByteArray& in = in_[client];
        in.append(client->readAll());
        std::vector<sway_ipc::Message> messages;
        if (!sway_ipc::take_messages(in, messages)) return;
        for (const auto& m : messages) {
            received.push_back(m);
            if (silent) continue;
            if (m.type == sway_ipc::subscribe) {
                client->write(sway_ipc::frame(m.type, R"({"success": true})"));
            } else if (m.type == sway_ipc::get_bar_config && m.payload.isEmpty()) {
                QByteArray ids = "[";
                for (const auto& bar : bars) ids += (ids.size() > 1 ? ",\"" : "\"") + bar.first.toUtf8() + "\"";
                client->write(sway_ipc::frame(m.type, ids + "]"));
            } else if (m.type == sway_ipc::get_outputs) {
                client->write(sway_ipc::frame(m.type, outputs));
            } else if (m.type == sway_ipc::get_workspaces) {
                client->write(sway_ipc::frame(m.type, workspaces));
            } else if (m.type == sway_ipc::get_bar_config) {
                QByteArray answer = R"({"success": false, "error": "No bar with that ID"})";
                for (const auto& bar : bars)
                    if (bar.first.toUtf8() == m.payload) answer = bar.second;
                client->write(sway_ipc::frame(m.type, answer));
            }
        }
    }

    QLocalServer server_;
    std::vector<QLocalSocket*> clients_;
    std::map<QLocalSocket*, QByteArray> in_;
};

class FakeHyprland : public QObject {
public:
    QByteArray monitors = "[]";
    QByteArray layers = "{}";
    std::vector<QByteArray> requests;

    // Listens as the instance `dir` names ($XDG_RUNTIME_DIR/hypr/<signature>).
    bool listen(const QString& dir) {
        QObject::connect(&request_server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = request_server_.nextPendingConnection()) {
                QObject::connect(client, &QLocalSocket::readyRead, this, [this, client] {
                    const QByteArray request = client->readAll();
                    requests.push_back(request);
                    client->write(request == "j/monitors" ? monitors : request == "j/layers" ? layers : "unknown request");
                    client->disconnectFromServer();
                });
                QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        QObject::connect(&event_server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = event_server_.nextPendingConnection()) listeners_.push_back(client);
        });
        return request_server_.listen(dir + "/.socket.sock") && event_server_.listen(dir + "/.socket2.sock");
    }
    int listeners() const { return static_cast<int>(listeners_.size()); }
    void event(const QByteArray& line) {
        for (QLocalSocket* c : listeners_) c->write(line);
    }
    void close_all() {
        request_server_.close();
        event_server_.close();
        for (QLocalSocket* c : listeners_) c->abort();
        listeners_.clear();
    }

private:
    QLocalServer request_server_, event_server_;
    std::vector<QLocalSocket*> listeners_;
};

}  // namespace lumistrip::test
