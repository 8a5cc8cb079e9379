// The real worker follows the default output while it runs. A sound server of
// this test's own (scripts/env/pulse.sh, started afresh for every test) has two
// null sinks, each playing a quiet tone of its own: 1 kHz into "ci_sink", the
// default, and 4 kHz into "second_sink". The loudest bar tells which sink the
// worker hears: it follows `pactl set-default-sink` there and back, gives way
// to the new default when the captured sink is unloaded, and, with no sink
// left at all, lets the bars fall until a new sink comes. When the server
// itself goes (stopped, then started again, as a restarted PulseAudio or
// PipeWire does), the bars fall, stop and the worker's end never wait for it,
// and the tone comes back with the server, without a line printed. A 5.1
// sink draws what its front pair plays.

#include "support/pulse_support.h"
#include "support/stdout_capture.h"
#include "visualizer/audio_capture.h"
#include "visualizer/audio_processor.h"
#include "visualizer/spectrum.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace lumistrip;
using namespace lumistrip::testing;

namespace {

// At most one line, and that one the worker's error line.
bool at_most_one_error_line(const std::string& text) {
    const auto lines = std::count(text.begin(), text.end(), '\n');
    return lines == 0 || (lines == 1 && text.rfind("Audio processing error: ", 0) == 0);
}

}  // namespace

class TestPulseFollow : public QObject {
    Q_OBJECT

    // 0.0005 of full scale: an amplitude of about 16, so that at the least
    // sensitive setting no bar is clamped and the tone's bar stands out.
    const QString kVolume = "0.0005";
    const std::size_t kLowBar = tone_bar(1000);
    const std::size_t kHighBar = tone_bar(4000);
    PulseServer server_;
    std::unique_ptr<Config> cfg_;

    bool server(const QStringList& args) { return server_.run(args); }

    bool pactl(const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start("pactl", args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Waits until the newest block's loudest bar is `bar`; how long that took
    // since `clock` began (the change, say) goes to the log.
    static bool hears(const Receiver& receiver, std::size_t bar, const char* what, QElapsedTimer clock = {}) {
        if (!clock.isValid()) clock.start();
        const std::size_t before = receiver.received.size();
        const auto heard = [&] {
            return receiver.received.size() > before && loudest(receiver.received.back()) == bar;
        };
        if (!QTest::qWaitFor(heard, 5000)) {
            if (receiver.received.size() > before)
                qInfo("%s: still bar %zu, not %zu, after %zu blocks", what, loudest(receiver.received.back()), bar,
                      receiver.received.size() - before);
            else
                qInfo("%s: no block", what);
            return false;
        }
        qInfo("%s: bar %zu after %lld ms", what, bar, static_cast<long long>(clock.elapsed()));
        return true;
    }

    // Starts a worker, hears the tone, stops the server and waits for the
    // bars to fall; blocks keep coming meanwhile.
    bool loses_the_server(AudioProcessor& worker, Receiver& receiver) {
        worker.start();
        if (!hears(receiver, kLowBar, "ci_sink at the start")) return false;
        if (!server({"stop"})) return false;
        if (!QTest::qWaitFor([&] { return receiver.last_is_silent(); }, 5000)) return false;
        const std::size_t now = receiver.received.size();
        if (!QTest::qWaitFor([&] { return receiver.received.size() >= now + 30; }, 5000)) return false;
        return receiver.last_is_silent() && worker.isRunning();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(server_.valid());
        QVERIFY(probe_audio_capture());
        qputenv("PULSE_SERVER", QFile::encodeName(server_.address()));
        QVERIFY(kLowBar != kHighBar);
        cfg_ = std::make_unique<Config>();
        cfg_->set("viz_sensitivity", 100);
        set_capture_backend_factory({});
    }

    void init() {
        QVERIFY(server({"start", "1000", kVolume}));
        QVERIFY(server({"sink", "second_sink", "4000", kVolume}));
    }

    void cleanup() { server({"stop"}); }

    void follows_the_default_output_and_back() {
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        worker.start();
        QVERIFY(hears(receiver, kLowBar, "ci_sink at the start"));

        QElapsedTimer clock;
        clock.start();
        QVERIFY(pactl({"set-default-sink", "second_sink"}));
        QVERIFY(hears(receiver, kHighBar, "second_sink made the default", clock));
        QVERIFY(worker.isRunning());

        clock.restart();
        QVERIFY(pactl({"set-default-sink", "ci_sink"}));
        QVERIFY(hears(receiver, kLowBar, "ci_sink made the default again", clock));
        // And it stays there: the next blocks peak at the same bar.
        const std::size_t now = receiver.received.size();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= now + 10, 5000);
        for (std::size_t i = now; i < receiver.received.size(); ++i) QCOMPARE(loudest(receiver.received[i]), kLowBar);

        QVERIFY(worker.isRunning());
        worker.stop();
        QVERIFY(!worker.isRunning());
        QCOMPARE(out.text(), std::string());
    }

    void a_removed_sink_gives_way_to_the_new_default() {
        QVERIFY(pactl({"set-default-sink", "second_sink"}));
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        worker.start();
        QVERIFY(hears(receiver, kHighBar, "second_sink at the start"));

        // The server makes ci_sink the default once second_sink is gone.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(server({"unload", "second_sink"}));
        QVERIFY(hears(receiver, kLowBar, "ci_sink after second_sink was unloaded", clock));
        QVERIFY(worker.isRunning());

        worker.stop();
        QVERIFY(!worker.isRunning());
        const std::string lines = out.text();
        qInfo("printed: \"%s\"", lines.c_str());
        QVERIFY2(at_most_one_error_line(lines), lines.c_str());
    }

    void the_tone_comes_back_with_a_restarted_server() {
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        QVERIFY(loses_the_server(worker, receiver));

        QVERIFY(server({"start", "1000", kVolume}));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(hears(receiver, kLowBar, "ci_sink on the restarted server", clock));
        QVERIFY(worker.isRunning());

        // And again: every loss is survived, not just the first.
        QVERIFY(server({"stop"}));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.last_is_silent(), 5000);
        QVERIFY(server({"start", "1000", kVolume}));
        clock.restart();
        QVERIFY(hears(receiver, kLowBar, "ci_sink on the server started a third time", clock));

        worker.stop();
        QVERIFY(!worker.isRunning());
        QCOMPARE(out.text(), std::string());
    }

    void stop_and_the_end_never_wait_for_a_lost_server() {
        StdoutCapture out;
        {
            AudioProcessor worker(*cfg_);
            Receiver receiver(worker);
            QVERIFY(loses_the_server(worker, receiver));
            QElapsedTimer clock;
            clock.start();
            worker.stop();
            qInfo("stop without a server took %lld ms", static_cast<long long>(clock.elapsed()));
            QVERIFY(worker.isFinished());
            // Switched on again while the server is still gone: the run
            // cannot connect and says so once; switched off, it is over.
            receiver.received.clear();
            worker.start();
            QVERIFY(worker.wait(5000));
        }
        {
            // The program's end while the server is gone: the worker goes
            // at once.
            QVERIFY(server({"start", "1000", kVolume}));
            auto worker = std::make_unique<AudioProcessor>(*cfg_);
            Receiver receiver(*worker);
            QVERIFY(loses_the_server(*worker, receiver));
            QElapsedTimer clock;
            clock.start();
            worker.reset();
            qInfo("destroyed without a server in %lld ms", static_cast<long long>(clock.elapsed()));
        }
        const std::string lines = out.text();
        qInfo("printed: \"%s\"", lines.c_str());
        QVERIFY2(at_most_one_error_line(lines), lines.c_str());
    }

    // A 5.1 sink made the default plays 1 kHz on its front pair and a
    // louder 4 kHz on its other four channels: the bars are those of the
    // front pair alone, as on a stereo sink.
    void a_surround_sink_draws_its_front_pair() {
        const QString layout = "front-left,front-right,front-center,lfe,rear-left,rear-right";
        QVERIFY(pactl({"load-module", "module-null-sink", "sink_name=surround_sink", "rate=48000", "channels=6",
                       "channel_map=" + layout}));
        QProcess player;
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start("sh", {"-c", "sox -q -n -t raw -r 48000 -c 6 -b 16 -e signed-integer - synth 600 "
                                  "sine 1000 sine 1000 sine 4000 sine 4000 sine 4000 sine 4000 "
                                  "remix 1v0.0005 2v0.0005 3v0.004 4v0.004 5v0.004 6v0.004 | "
                                  "exec pacat --device=surround_sink --raw --format=s16le --rate=48000 --channels=6 "
                                  "--channel-map=" + layout + " --latency-msec=20"});
        QVERIFY(player.waitForStarted());
        QVERIFY(pactl({"set-default-sink", "surround_sink"}));

        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        worker.start();
        QVERIFY(hears(receiver, kLowBar, "the front pair of surround_sink"));
        // And it stays there.
        const std::size_t now = receiver.received.size();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= now + 20, 5000);
        for (std::size_t i = now; i < receiver.received.size(); ++i) QCOMPARE(loudest(receiver.received[i]), kLowBar);
        worker.stop();
        player.kill();
        player.waitForFinished();
        QCOMPARE(out.text(), std::string());
    }

    void without_any_sink_the_bars_fall_until_one_comes() {
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        worker.start();
        QVERIFY(hears(receiver, kLowBar, "ci_sink at the start"));

        // Both sinks go; the server is left without a default output.
        QVERIFY(server({"unload", "second_sink"}));
        QVERIFY(pactl({"unload-module", "module-null-sink"}));
        QTRY_VERIFY_WITH_TIMEOUT(receiver.last_is_silent(), 5000);
        // Silence keeps coming at the stream's pace while there is no sink.
        const std::size_t now = receiver.received.size();
        QTRY_VERIFY_WITH_TIMEOUT(receiver.received.size() >= now + 10, 5000);
        QVERIFY(receiver.last_is_silent());
        QVERIFY(worker.isRunning());

        // A new sink becomes the default, since there is no other.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(server({"sink", "third_sink", "2000", kVolume}));
        QVERIFY(hears(receiver, tone_bar(2000), "third_sink, the first sink after none", clock));
        QVERIFY(worker.isRunning());

        worker.stop();
        QVERIFY(!worker.isRunning());
        const std::string lines = out.text();
        qInfo("printed: \"%s\"", lines.c_str());
        QVERIFY2(at_most_one_error_line(lines), lines.c_str());
    }
};

QTEST_GUILESS_MAIN(TestPulseFollow)
#include "test_pulse_follow.moc"
