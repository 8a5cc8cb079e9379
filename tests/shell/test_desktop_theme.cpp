// The dark box's default on Linux: the desktop portal's colour scheme, asked
// on a session bus of the test's own where a stand-in portal answers as the
// real one does (the value wrapped in one variant more than the signature
// says), and the palette where the portal has no preference, is not running
// or does not answer in time.

#include "shell/desktop_theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QPalette>
#include <QProcess>
#include <QThread>
#include <QtTest>

using namespace lumistrip;

namespace {

class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    QAtomicInt scheme{0};
    QAtomicInt delay_ms{0};
    QAtomicInt reads{0};

public Q_SLOTS:
    QDBusVariant Read(const QString& name_space, const QString& key) {
        ++reads;
        if (delay_ms.loadRelaxed() > 0) QThread::msleep(static_cast<unsigned long>(delay_ms.loadRelaxed()));
        if (name_space != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
        return QDBusVariant(QVariant::fromValue(QDBusVariant(static_cast<uint>(scheme.loadRelaxed()))));
    }
};

QPalette palette_with_window(const QColor& colour) {
    QPalette palette;
    palette.setColor(QPalette::Window, colour);
    return palette;
}

}  // namespace

class TestDesktopTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        bus_.setProgram("dbus-daemon");
        bus_.setArguments({"--session", "--nofork", "--print-address=1"});
        bus_.start();
        QVERIFY2(bus_.waitForStarted(5000), "dbus-daemon did not start");
        QVERIFY(bus_.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        // The stand-in answers from a thread of its own, as another process
        // would, while the question blocks this one.
        portal_thread_.start();
        portal_.moveToThread(&portal_thread_);
        portal_bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "fake-portal"));
        QVERIFY(portal_bus_->isConnected());
        QVERIFY(portal_bus_->registerObject("/org/freedesktop/portal/desktop", &portal_,
                                            QDBusConnection::ExportAllSlots));
        QVERIFY(portal_bus_->registerService("org.freedesktop.portal.Desktop"));
    }

    void cleanupTestCase() {
        portal_bus_->unregisterService("org.freedesktop.portal.Desktop");
        QDBusConnection::disconnectFromBus("fake-portal");
        portal_bus_.reset();
        portal_thread_.quit();
        portal_thread_.wait();
        bus_.terminate();
        bus_.waitForFinished(3000);
    }

    void default_follows_the_desktop_data() {
        QTest::addColumn<int>("scheme");    // what the portal answers
        QTest::addColumn<int>("delay_ms");  // how long it takes
        QTest::addColumn<bool>("dark_palette");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark scheme over a light palette") << 1 << 0 << false << true;
        QTest::newRow("light scheme over a dark palette") << 2 << 0 << true << false;
        QTest::newRow("no preference: a dark palette") << 0 << 0 << true << true;
        QTest::newRow("no preference: a light palette") << 0 << 0 << false << false;
        QTest::newRow("a portal too slow: the palette")
            << 1 << PORTAL_WAIT_MS * 3 << false << false;
    }
    void default_follows_the_desktop() {
        QFETCH(int, scheme);
        QFETCH(int, delay_ms);
        QFETCH(bool, dark_palette);
        QFETCH(bool, dark);
        portal_.scheme = scheme;
        portal_.delay_ms = delay_ms;
        const int reads = portal_.reads;
        QApplication::setPalette(palette_with_window(dark_palette ? QColor(30, 30, 34) : QColor(239, 239, 239)));
        QCOMPARE(desktop_prefers_dark(), std::optional<bool>(dark));
        QCOMPARE(int(portal_.reads), reads + 1);  // the portal was asked, not passed by
        portal_.delay_ms = 0;
        // Let the late answer arrive and be dropped before the next row.
        if (delay_ms > 0) QTest::qWait(delay_ms);
    }

    // No portal on the bus: the palette, at once (no D-Bus activation).
    void without_a_portal_the_palette() {
        QVERIFY(portal_bus_->unregisterService("org.freedesktop.portal.Desktop"));
        QApplication::setPalette(palette_with_window(QColor(20, 20, 20)));
        QCOMPARE(desktop_prefers_dark(), std::optional<bool>(true));
        QApplication::setPalette(palette_with_window(QColor(250, 250, 250)));
        QCOMPARE(desktop_prefers_dark(), std::optional<bool>(false));
        QVERIFY(portal_bus_->registerService("org.freedesktop.portal.Desktop"));
    }

private:
    QProcess bus_;
    QThread portal_thread_;
    FakePortal portal_;
    std::unique_ptr<QDBusConnection> portal_bus_;
};

QTEST_MAIN(TestDesktopTheme)
#include "test_desktop_theme.moc"
