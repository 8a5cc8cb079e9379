// The real worker on a real sound server: PulseAudio with a null sink as the
// default output and a quiet 1 kHz tone playing into it (scripts/env/pulse.sh, a
// server of this test's own). The worker finds the sink's monitor, emits about
// 47 blocks a second with the tone's bar the highest, starts and stops again
// and again, survives the server going away and coming back, and neither its
// stop nor its end waits on a server that no longer answers. The blocks are
// analysed on libpulse's own thread while the worker's thread sleeps.

#include "support/pulse_support.h"
#include "support/stdout_capture.h"
#include "visualizer/audio_capture.h"
#include "visualizer/audio_processor.h"
#include "visualizer/spectrum.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

using namespace lumistrip;
using namespace lumistrip::testing;

class TestPulseCapture : public QObject {
    Q_OBJECT

    // 1 kHz at 0.0005 of full scale: an amplitude of about 16.
    const QStringList kTone{"start", "1000", "0.0005"};
    PulseServer server_;
    std::unique_ptr<Config> cfg_;

    bool server(const QStringList& args) { return server_.run(args); }

    // /proc/self/task/ID of this process's thread of that name ("" when none).
    static QString thread_named(const QString& name) {
        for (const QString& id : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm("/proc/self/task/" + id + "/comm");
            if (comm.open(QIODevice::ReadOnly) && QString::fromUtf8(comm.readAll()).trimmed() == name)
                return "/proc/self/task/" + id;
        }
        return QString();
    }

    // How many times the thread has gone to sleep so far: each is a wake.
    static long sleeps(const QString& task) {
        QFile status(task + "/status");
        if (!status.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:")) return line.mid(24).trimmed().toLong();
        return -1;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(server_.valid());
        QVERIFY(probe_audio_capture());
        qputenv("PULSE_SERVER", QFile::encodeName(server_.address()));
        QVERIFY(server(kTone));
        // Quiet enough, at the least sensitive setting, that no bar is clamped
        // and the tone's bar stands out.
        cfg_ = std::make_unique<Config>();
        cfg_->set("viz_sensitivity", 100);
        set_capture_backend_factory({});
    }

    void cleanupTestCase() { server({"stop"}); }

    void captures_the_tone_about_47_times_a_second() {
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        worker.start();
        // The first read on a fresh null sink may take a while.
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= 5, 5000);
        const std::size_t before = receiver.received.size();
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(3000);
        const double per_second = (receiver.received.size() - before) * 1000.0 / clock.elapsed();
        worker.stop();
        QVERIFY(!worker.isRunning());
        QVERIFY2(per_second > 40 && per_second < 54, qPrintable(QString::number(per_second)));

        const std::size_t bar = tone_bar(1000);
        QCOMPARE(bar, std::size_t(29));
        int at_tone = 0;
        const auto& all = receiver.received;
        for (std::size_t i = before; i < all.size(); ++i) {
            QCOMPARE(all[i].size(), std::size_t(64));
            at_tone += loudest(all[i]) == bar;
        }
        QVERIFY2(at_tone == static_cast<int>(all.size() - before),
                 qPrintable(QString("%1 of %2 blocks peak at bar %3").arg(at_tone).arg(all.size() - before).arg(bar)));
        QVERIFY2(all.back()[bar] > 0.3 && all.back()[bar] < 1.0, qPrintable(QString::number(all.back()[bar])));
        QCOMPARE(out.text(), std::string());
    }

    // libpulse's own thread is handed the sound: it cuts the blocks and
    // analyses them itself, and the worker's thread sleeps meanwhile. Per
    // block only that thread and the receiver's wake.
    void blocks_are_analysed_on_the_library_thread() {
        AudioProcessor worker(*cfg_);
        worker.setObjectName("capture worker");  // the thread's name, to find it
        Receiver receiver(worker);
        std::mutex mutex;
        std::set<QThread*> emitters;
        connect(
            &worker, &AudioProcessor::data_updated, this,
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                emitters.insert(QThread::currentThread());
            },
            Qt::DirectConnection);
        StdoutCapture out;
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= 5, 5000);
        const QString task = thread_named("capture worker");
        QVERIFY(!task.isEmpty());
        const long before = sleeps(task);
        const std::size_t blocks_before = receiver.received.size();
        QTest::qWait(2000);
        const long slept = sleeps(task) - before;
        const std::size_t blocks = receiver.received.size() - blocks_before;
        QElapsedTimer clock;
        clock.start();
        worker.stop();
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!worker.isRunning());
        QVERIFY2(blocks > 60 && slept <= 2,
                 qPrintable(QString("the worker's thread woke %1 times for %2 blocks").arg(slept).arg(blocks)));
        std::lock_guard<std::mutex> lock(mutex);
        QVERIFY(!emitters.empty());
        for (QThread* t : emitters) QVERIFY(t != &worker && t != thread());
        QCOMPARE(out.text(), std::string());
    }

    void stops_and_starts_again() {
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        for (int run = 0; run < 4; ++run) {
            const std::size_t before = receiver.received.size();
            worker.start();
            QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= before + 3, 5000);
            QElapsedTimer clock;
            clock.start();
            worker.stop();
            QVERIFY(clock.elapsed() < 500);
            QVERIFY(!worker.isRunning());
        }
        QCOMPARE(out.text(), std::string());
    }

    void survives_the_server_going_away() {
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= 3, 5000);

        // The run waits for the server in silence, without a line.
        QVERIFY(server({"stop"}));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.last_is_silent(), 5000);
        const std::size_t now = receiver.received.size();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= now + 10, 5000);
        QVERIFY(worker.isRunning());
        worker.stop();
        QVERIFY(!worker.isRunning());
        QCOMPARE(out.text(), std::string());

        // Without a server to begin with a run ends at once, with its own line.
        worker.start();
        QVERIFY(worker.wait(5000));
        QCOMPARE(out.text(), std::string("Audio processing error: Connection refused\n"));

        QVERIFY(server(kTone));
        const std::size_t before = receiver.received.size();
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= before + 5, 5000);
        worker.stop();
        QCOMPARE(loudest(receiver.received.back()), tone_bar(1000));
        QCOMPARE(out.text(), std::string("Audio processing error: Connection refused\n"));
    }

    // The server stopped (SIGSTOP) while the worker captures: its read waits
    // for a block that does not come. stop() lets go after its second as
    // ever, and the worker's end, as at Exit, does not wait for the server:
    // it is over while the server is still stopped.
    void stop_and_end_while_the_server_does_not_answer() {
        auto worker = std::make_unique<AudioProcessor>(*cfg_);
        Receiver receiver(*worker);
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= 3, 5000);

        QFile pid_file(server_.folder() + "/pulse/pid");
        QVERIFY(pid_file.open(QIODevice::ReadOnly));
        const pid_t server = static_cast<pid_t>(QString::fromLatin1(pid_file.readAll()).trimmed().toInt());
        QVERIFY(server > 0);
        QCOMPARE(kill(server, SIGSTOP), 0);

        // Should the end wait for the server after all, the server is let go
        // after a generous while, so that the test fails rather than hangs.
        std::mutex mutex;
        std::condition_variable ended;
        bool over = false;
        bool server_let_go = false;
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> lock(mutex);
            if (!ended.wait_for(lock, std::chrono::seconds(20), [&] { return over; })) {
                server_let_go = true;
                kill(server, SIGCONT);
            }
        });
        worker->stop();
        qInfo("after stop() the run was %s", worker->isRunning() ? "still waiting for a block" : "over");
        worker.reset();
        {
            std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        ended.notify_all();
        watchdog.join();
        kill(server, SIGCONT);
        QVERIFY2(!server_let_go, "the worker's end waited for the server");
    }
};

QTEST_GUILESS_MAIN(TestPulseCapture)
#include "test_pulse_capture.moc"
