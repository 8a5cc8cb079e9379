#pragma once

// Orderly ends that do not come through the tray's "Exit": on Linux the
// signals a session, a service manager or a terminal send to end a program
// (SIGTERM, SIGINT, SIGHUP). Windows tells of a session's end through
// messages that Qt turns into QGuiApplication::aboutToQuit instead.

#include <QObject>

namespace lumistrip {

class EndRequests : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; there is one EndRequests per process.
    explicit EndRequests(QObject* parent = nullptr);
    ~EndRequests() override;

Q_SIGNALS:
    // On the GUI thread, once per signal received.
    void end_requested();
};

}  // namespace lumistrip
