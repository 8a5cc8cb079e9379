// LayerStrip's connection to the compositor, against a socket of the test's
// own standing in for one: it connects only in a Wayland session, does not
// block while the compositor is silent, and tells when the compositor goes.
// (The strip on a real compositor: tests/e2e/layer_strip_sway.sh.)

#include "overlay/layer_strip_wayland.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using lumistrip::LayerStrip;
using lumistrip::TaskbarEdge;

class TestLayerStripWayland : public QObject {
    Q_OBJECT

    QTemporaryDir runtime_;
    QLocalServer compositor_;  // listens where libwayland looks by default
    QByteArray saved_runtime_, saved_display_;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(runtime_.isValid());
        QVERIFY(compositor_.listen(runtime_.filePath("wayland-0")));
        saved_runtime_ = qgetenv("XDG_RUNTIME_DIR");
        saved_display_ = qgetenv("WAYLAND_DISPLAY");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        qunsetenv("WAYLAND_SOCKET");
    }

    void cleanupTestCase() {
        qputenv("XDG_RUNTIME_DIR", saved_runtime_);
        if (saved_display_.isEmpty()) qunsetenv("WAYLAND_DISPLAY");
        else qputenv("WAYLAND_DISPLAY", saved_display_);
    }

    void connects_only_in_a_wayland_session_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("connected");
        // libwayland would try "wayland-0" with no WAYLAND_DISPLAY at all: an
        // X11 session with a compositor's socket lying about must not connect.
        QTest::newRow("no WAYLAND_DISPLAY") << QByteArray() << false;
        QTest::newRow("WAYLAND_DISPLAY=wayland-0") << QByteArray("wayland-0") << true;
        QTest::newRow("WAYLAND_DISPLAY names no socket") << QByteArray("wayland-9") << false;
    }

    void connects_only_in_a_wayland_session() {
        QFETCH(QByteArray, display);
        QFETCH(bool, connected);
        if (display.isEmpty()) qunsetenv("WAYLAND_DISPLAY");
        else qputenv("WAYLAND_DISPLAY", display);
        LayerStrip strip;
        QCOMPARE(strip.connected(), connected);
        // Nothing is known, and nothing waits for the compositor.
        QVERIFY(!strip.supported());
        strip.place(QString(), TaskbarEdge::bottom, 30);
        QVERIFY(!strip.is_configured());
        QVERIFY(!strip.show(QImage(1280, 30, QImage::Format_ARGB32_Premultiplied)));
        QCOMPARE(strip.output_name(), QString());
    }

    void tells_when_the_compositor_goes() {
        // a compositor of its own, with no connection from the cases above
        QLocalServer compositor;
        QVERIFY(compositor.listen(runtime_.filePath("wayland-going")));
        qputenv("WAYLAND_DISPLAY", "wayland-going");
        LayerStrip strip;
        QVERIFY(strip.connected());
        QSignalSpy lost(&strip, &LayerStrip::lost);
        QVERIFY(compositor.waitForNewConnection(5000));
        QLocalSocket* client = compositor.nextPendingConnection();
        QVERIFY(client);
        // The client's first requests (the registry, a sync) arrive...
        QTRY_VERIFY(client->bytesAvailable() > 0 || client->waitForReadyRead(100));
        // ...and the compositor hangs up.
        client->abort();
        QVERIFY(lost.wait(5000));
        QCOMPARE(lost.count(), 1);
        QVERIFY(!strip.connected());
        delete client;
    }
};

QTEST_GUILESS_MAIN(TestLayerStripWayland)
#include "test_layer_strip_wayland.moc"
