#pragma once

// One running copy per configuration folder, so the configuration file never
// has two writers and two strips are never stacked on one taskbar. A second
// start hands over to the running copy, which opens its settings window, and
// ends.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace lumistrip {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `config_dir` names the copy: the lock lives there, and the hand-over
    // address is made from it (and, on Windows, the session).
    explicit SingleInstance(const QString& config_dir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running copy (it then listens for
    // later starts). False when another copy holds the folder: that copy has
    // been asked to show its settings, as far as it answered within about a
    // second.
    bool claim();

    // The hand-over address, for tests.
    QString server_name() const { return server_name_; }

Q_SIGNALS:
    // A later start asked this copy to show itself.
    void activation_requested();

private:
    bool ask_running_copy();

    QString dir_;
    QString server_name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace lumistrip
