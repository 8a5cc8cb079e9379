// The real worker on the Core Audio backend, with a scripted Core Audio under
// it (support/core_audio_fake_win.h): an endpoint that stops delivering
// packets, as an idle endpoint does, lets the bars fall and every stop return
// at once, leaving no stream behind; a lost device, a restarting audio
// service and resources taken back are waited out in silence and the stream
// comes back on its own; any other failure still ends the run with its line;
// a 5.1 or 7.1 mix draws what a stereo one draws.

#include "support/block_receiver.h"
#include "support/core_audio_fake_win.h"
#include "support/stdout_capture.h"
#include "visualizer/audio_processor.h"
#include "visualizer/capture_wasapi.h"

#include <audioclient.h>

#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <thread>

using namespace lumistrip;
using lumistrip::testing::all_zero;
using lumistrip::testing::FakeCoreAudio;
using lumistrip::testing::loudest;
using lumistrip::testing::Receiver;
using lumistrip::testing::StdoutCapture;
using Play = FakeCoreAudio::Play;

Q_DECLARE_METATYPE(HRESULT)

namespace {

// Every backend the worker makes runs on `audio`, with no watch on the
// default output.
void use(const std::shared_ptr<FakeCoreAudio>& audio) {
    set_capture_backend_factory([audio] {
        CoreAudioSystem system;
        system.make_enumerator = [audio](IMMDeviceEnumerator** e) { return audio->make_enumerator(e); };
        system.watch_default_output = [] { return std::unique_ptr<DefaultOutputWatch>(); };
        return make_wasapi_capture_backend(std::move(system));
    });
}

}  // namespace

class TestCaptureWasapi : public QObject {
    Q_OBJECT

    std::unique_ptr<Config> cfg_;

    // Waits for `n` blocks more than now.
    static bool more_blocks(const Receiver& r, std::size_t n, int ms = 5000) {
        const std::size_t target = r.received.size() + n;
        return QTest::qWaitFor([&] { return r.received.size() >= target; }, ms);
    }
    static bool hears_the_tone(const Receiver& r, int ms = 5000) {
        const std::size_t before = r.received.size();
        return QTest::qWaitFor(
            [&] { return r.received.size() > before && !all_zero(r.received.back()); }, ms);
    }
    static bool falls_silent(const Receiver& r, int ms = 5000) {
        const std::size_t before = r.received.size();
        return QTest::qWaitFor([&] { return r.received.size() > before && r.last_is_silent(); }, ms);
    }
    // The backend polls no more: no client is left and none is asked.
    static bool nothing_left(const FakeCoreAudio& audio) {
        if (!QTest::qWaitFor([&] { return audio.clients_alive() == 0; }, 2000)) return false;
        const long long queries = audio.packet_queries();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return audio.packet_queries() == queries;
    }

private Q_SLOTS:
    void initTestCase() { cfg_ = std::make_unique<Config>(); }
    void cleanup() { set_capture_backend_factory({}); }

    void when_packets_stop_the_bars_fall_and_stop_returns_at_once() {
        auto audio = std::make_shared<FakeCoreAudio>();
        use(audio);
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        worker.start();
        QVERIFY(hears_the_tone(receiver));
        const int clients = audio->clients_made();

        // Paused: the endpoint delivers nothing at all from now on.
        audio->play(Play::Nothing);
        QVERIFY(falls_silent(receiver));
        // And the blocks of silence keep coming, so the loop comes round.
        QVERIFY(more_blocks(receiver, 10));
        for (std::size_t i = receiver.received.size() - 10; i < receiver.received.size(); ++i)
            QVERIFY(all_zero(receiver.received[i]));

        // Playing again.
        audio->play(Play::Tone);
        QVERIFY(hears_the_tone(receiver));
        audio->play(Play::Nothing);
        QVERIFY(falls_silent(receiver));

        QElapsedTimer clock;
        clock.start();
        worker.stop();
        qInfo("stop in silence took %lld ms", static_cast<long long>(clock.elapsed()));
        // stop() waits at most a second; the run has ended within it.
        QVERIFY(worker.isFinished());
        QVERIFY(nothing_left(*audio));
        // Silence is no failure: the stream was never opened again.
        QCOMPARE(audio->clients_made(), clients);
        QCOMPARE(out.text(), std::string());
    }

    void switched_off_and_on_in_silence_leaves_nothing_behind() {
        auto audio = std::make_shared<FakeCoreAudio>();
        audio->play(Play::Nothing);
        use(audio);
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        // Each run asks one client for the mix format, and opens another.
        for (int round = 1; round <= 3; ++round) {
            worker.start();
            QVERIFY(more_blocks(receiver, 3));
            QVERIFY(all_zero(receiver.received.back()));
            worker.stop();
            QVERIFY(worker.isFinished());
            QVERIFY(nothing_left(*audio));
            QCOMPARE(audio->clients_made(), 2 * round);
        }
        QCOMPARE(out.text(), std::string());
    }

    void a_lost_stream_comes_back_data() {
        QTest::addColumn<HRESULT>("code");
        QTest::newRow("device invalidated") << AUDCLNT_E_DEVICE_INVALIDATED;
        QTest::newRow("audio service restarting") << AUDCLNT_E_SERVICE_NOT_RUNNING;
        QTest::newRow("resources invalidated") << AUDCLNT_E_RESOURCES_INVALIDATED;
    }

    void a_lost_stream_comes_back() {
        QFETCH(HRESULT, code);
        auto audio = std::make_shared<FakeCoreAudio>();
        use(audio);
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        worker.start();
        QVERIFY(hears_the_tone(receiver));

        // The stream fails, and so does every new try, for a while.
        const int clients = audio->clients_made();
        audio->fail_with(code);
        QVERIFY(falls_silent(receiver));
        QVERIFY(more_blocks(receiver, 60));  // more than a second of blocks: a try or more failed
        QVERIFY(all_zero(receiver.received.back()));
        QVERIFY(worker.isRunning());

        // Back: the next try opens a new stream.
        audio->fail_with(S_OK);
        QVERIFY(hears_the_tone(receiver));
        QVERIFY(worker.isRunning());
        QCOMPARE(audio->clients_made(), clients + 1);

        worker.stop();
        QVERIFY(worker.isFinished());
        QVERIFY(nothing_left(*audio));
        QCOMPARE(out.text(), std::string());
    }

    void any_other_failure_ends_the_run() {
        auto audio = std::make_shared<FakeCoreAudio>();
        use(audio);
        AudioProcessor worker(*cfg_);
        Receiver receiver(worker);
        StdoutCapture out;
        worker.start();
        QVERIFY(hears_the_tone(receiver));
        audio->fail_with(AUDCLNT_E_BUFFER_ERROR);
        QVERIFY(worker.wait(3000));
        QVERIFY(nothing_left(*audio));
        const std::string text = out.text();
        // Whichever call of the capture client met it first.
        QVERIFY2(text.rfind("Audio processing error: Core Audio: IAudioCaptureClient::", 0) == 0, text.c_str());
        QVERIFY2(text.find(" failed (0x88890018 AUDCLNT_E_BUFFER_ERROR)") != std::string::npos, text.c_str());
        QCOMPARE(std::count(text.begin(), text.end(), '\n'), 1);
    }

    // The endpoint's mix format has 1, 2, 6 or 8 channels, each playing the
    // same tone: the bars are those of the stereo mix.
    void surround_mixes_draw_what_stereo_draws_data() {
        QTest::addColumn<int>("channels");
        QTest::newRow("mono") << 1;
        QTest::newRow("stereo") << 2;
        QTest::newRow("5.1") << 6;
        QTest::newRow("7.1") << 8;
    }

    void surround_mixes_draw_what_stereo_draws() {
        QFETCH(int, channels);
        const auto loudest_bar = [this](int n) {
            auto audio = std::make_shared<FakeCoreAudio>(n, 48000, 1000.0);
            use(audio);
            AudioProcessor worker(*cfg_);
            Receiver receiver(worker);
            worker.start();
            const bool heard = more_blocks(receiver, 20);
            worker.stop();
            if (!heard) return std::size_t(0);
            return loudest(receiver.received.back());
        };
        const std::size_t stereo = loudest_bar(2);
        const std::size_t bar = loudest_bar(channels);
        qInfo("%d channels: loudest bar %zu (stereo %zu)", channels, bar, stereo);
        QVERIFY(bar > 0);
        // Mono is analysed as itself: its spectrum is not the interleaved
        // stereo's, and stays as it was.
        if (channels != 1) QCOMPARE(bar, stereo);
    }
};

QTEST_GUILESS_MAIN(TestCaptureWasapi)
#include "test_capture_wasapi_win.moc"
