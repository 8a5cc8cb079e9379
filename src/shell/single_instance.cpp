#include "shell/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#ifdef _WIN32
#include <windows.h>
#endif

#include <iostream>

namespace lumistrip {
namespace {

constexpr char LOCK_FILE[] = "lumistrip.lock";
constexpr char SHOW_REQUEST[] = "show\n";
constexpr int HAND_OVER_MS = 1000;

QString make_server_name(const QString& config_dir) {
    const QByteArray id =
        QCryptographicHash::hash(QDir(config_dir).absolutePath().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
#ifdef _WIN32
    // Pipe names are seen by every session of the machine.
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return QStringLiteral("lumistrip-%1-%2").arg(QString::fromLatin1(id)).arg(session);
#else
    // A path of the user's own rather than a name in the shared /tmp, which
    // another user could take first.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = config_dir;
    return QDir(dir).filePath(QStringLiteral("lumistrip-%1").arg(QString::fromLatin1(id)));
#endif
}

}  // namespace

SingleInstance::SingleInstance(const QString& config_dir, QObject* parent)
    : QObject(parent),
      dir_(config_dir),
      server_name_(make_server_name(config_dir)),
      lock_(std::make_unique<QLockFile>(QDir(config_dir).filePath(QString::fromLatin1(LOCK_FILE)))) {
    // Held for the whole run: never taken over because it is old, only
    // because the process that held it is gone.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    // The folder may not be there yet; the program makes it at start anyway.
    QDir().mkpath(dir_);
    if (!lock_->tryLock(0)) {
        if (lock_->error() == QLockFile::LockFailedError) {
            ask_running_copy();
            return false;
        }
        // A folder where no lock can be made (read-only, say) must not keep
        // the program from running.
        std::cout << "Could not take the lock in the configuration folder; running anyway." << std::endl;
        return true;
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Whatever listened there before ended without cleaning up: the lock says
    // no other copy runs.
    QLocalServer::removeServer(server_name_);
    if (!server_->listen(server_name_)) {
        std::cout << "Could not listen for later starts: " << server_->errorString().toStdString() << std::endl;
        return true;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                while (socket->canReadLine())
                    if (socket->readLine() == SHOW_REQUEST) Q_EMIT activation_requested();
            });
        }
    });
    return true;
}

bool SingleInstance::ask_running_copy() {
    // The running copy may be between taking the lock and listening: try
    // again for a moment.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < HAND_OVER_MS) {
        QLocalSocket socket;
        socket.connectToServer(server_name_);
        if (socket.waitForConnected(HAND_OVER_MS - static_cast<int>(clock.elapsed()))) {
            socket.write(SHOW_REQUEST);
            const bool sent = socket.waitForBytesWritten(HAND_OVER_MS);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(200);
            if (sent) {
                std::cout << "Lumistrip is already running; its settings window was asked to open." << std::endl;
                return true;
            }
        }
        QThread::msleep(50);
    }
    std::cout << "Lumistrip is already running and did not answer." << std::endl;
    return false;
}

}  // namespace lumistrip
