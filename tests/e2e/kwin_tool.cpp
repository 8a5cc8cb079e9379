// The KWin desktop tests' hands on the session bus (DBUS_SESSION_BUS_ADDRESS):
//
//   kwin_tool shot FILE.png
//       The whole workspace through KWin's org.kde.KWin.ScreenShot2
//       (CaptureWorkspace, native resolution), saved as FILE.png. KWin must
//       run with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1.
//   kwin_tool script JAVASCRIPT
//       Runs the script in plasmashell (org.kde.PlasmaShell.evaluateScript)
//       and prints what it printed.
//   kwin_tool wait-name NAME SECONDS
//       Ends well once NAME is owned on the bus, badly after SECONDS.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <unistd.h>

#include <cstdio>

namespace {

int fail(const QString& why) {
    std::fprintf(stderr, "kwin_tool: %s\n", qPrintable(why));
    return 1;
}

int shot(const QString& file) {
    int fds[2];
    if (pipe(fds) != 0) return fail("no pipe");
    QDBusMessage reply;
    {
        // (the message holds a copy of the pipe's end: gone with it, the
        // pipe ends when KWin has written)
        QDBusMessage call = QDBusMessage::createMethodCall("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                                           "org.kde.KWin.ScreenShot2", "CaptureWorkspace");
        call << QVariantMap{{"native-resolution", true}} << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
        close(fds[1]);
        reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    }
    if (reply.type() != QDBusMessage::ReplyMessage) {
        close(fds[0]);
        return fail("CaptureWorkspace: " + reply.errorMessage());
    }
    // KWin writes the pixels after its answer, from a thread of its own.
    QByteArray data;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = read(fds[0], chunk, sizeof chunk);
        if (n < 0) return fail("reading the picture failed");
        if (n == 0) break;
        data.append(chunk, static_cast<int>(n));
    }
    close(fds[0]);
    QVariantMap info;
    reply.arguments().value(0).value<QDBusArgument>() >> info;
    const int width = info.value("width").toInt(), height = info.value("height").toInt();
    const int stride = info.value("stride").toInt();
    const auto format = static_cast<QImage::Format>(info.value("format").toInt());
    if (width <= 0 || height <= 0 || data.size() < stride * height)
        return fail(QString("a picture of %1x%2, stride %3, %4 bytes").arg(width).arg(height).arg(stride).arg(data.size()));
    const QImage image(reinterpret_cast<const uchar*>(data.constData()), width, height, stride, format);
    if (!image.convertToFormat(QImage::Format_RGB32).save(file)) return fail("cannot write " + file);
    return 0;
}

int script(const QString& js) {
    QDBusMessage call = QDBusMessage::createMethodCall("org.kde.plasmashell", "/PlasmaShell", "org.kde.PlasmaShell",
                                                       "evaluateScript");
    call << js;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage) return fail("evaluateScript: " + reply.errorMessage());
    std::printf("%s", qPrintable(reply.arguments().value(0).toString()));
    std::fflush(stdout);
    return 0;
}

int wait_name(const QString& name, int seconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(name)) return 0;
        QThread::msleep(100);
    }
    return fail(name + " did not come");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!QDBusConnection::sessionBus().isConnected()) return fail("no session bus");
    if (args.size() == 3 && args[1] == "shot") return shot(args[2]);
    if (args.size() == 3 && args[1] == "script") return script(args[2]);
    if (args.size() == 4 && args[1] == "wait-name") return wait_name(args[2], args[3].toInt());
    std::fprintf(stderr, "usage: kwin_tool shot FILE.png | script JAVASCRIPT | wait-name NAME SECONDS\n");
    return 2;
}
