// The capture worker against the scripted backend: what it emits (surround
// as its front pair), the device it picks, its two messages, what it releases
// on every way out, its flag, and stop and destruction while a read never
// returns.

#include "support/program_dirs.h"
#include "support/stdout_capture.h"
#include "visualizer/audio_processor.h"
#include "support/capture_fake.h"
#include "visualizer/spectrum.h"
#ifdef LUMISTRIP_HAVE_PORTAUDIO
#include "visualizer/capture_portaudio_api.h"
#endif

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <algorithm>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

using namespace lumistrip;
using lumistrip::testing::StdoutCapture;
using namespace std::chrono_literals;
using Then = FakeCaptureScript::Then;

// QTest::addColumn and QFETCH keep their values in a QVariant, which accepts a type of one's own
// only once it is declared here. The macro has to stand outside any namespace and ahead of the
// first column that holds a script.
Q_DECLARE_METATYPE(lumistrip::FakeCaptureScript)

namespace {

// Collects the heights on the GUI thread, where the overlay receives them.
class Receiver : public QObject {
public:
    // The emission comes from the worker's thread, but the connection has this object as its
    // context, so Qt queues the call to the thread the receiver lives in. Nothing arrives until
    // that thread runs its event loop, so a test has to spin it (QTRY_..., processEvents) before
    // it looks at `received`. The context also drops the connection when the receiver goes.
    explicit Receiver(AudioProcessor& worker) {
        connect(&worker, &AudioProcessor::data_updated, this, [this](const BarHeights& heights) {
            if (QThread::currentThread() != thread()) ++off_thread;
            received.push_back(heights);
        });
    }
    std::vector<BarHeights> received;
    // Deliveries that ran on a thread other than the receiver's own. It stays 0 as long as the
    // signal is queued and not called directly from the worker.
    int off_thread = 0;
};

// Log lines look like "#1 open_library", with the backend's number in front. The blank at the end
// of the prefix matters: without it "#1" would also match the lines of backend 10. The prefix is
// cut off, so two runs can be compared with each other.
std::vector<std::string> calls_of(const FakeCaptureLog& log, int backend) {
    std::vector<std::string> out;
    const std::string prefix = "#" + std::to_string(backend) + " ";
    for (const std::string& line : log.calls())
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

// How many blocks are read before stop() takes hold depends on timing. With the reads taken out,
// what remains is a fixed sequence that can be compared whole.
std::vector<std::string> without_reads(std::vector<std::string> calls) {
    calls.erase(std::remove(calls.begin(), calls.end(), "read_block"), calls.end());
    return calls;
}

// Expected heights are calculated, not written down, so the tests can compare them for exact
// equality. The result is dereferenced unchecked: pass only a block that yields heights.
BarHeights heights_of(const std::vector<std::int16_t>& block, int rate, int bars, double sensitivity) {
    return *compute_bar_heights(block, rate, bars, sensitivity);
}

// Waits for the run to end by itself, and false means it was still going after `ms`. The limit
// turns a hang into a failed check. The wait does not run the event loop, so emissions queued
// meanwhile are still undelivered when it returns.
bool ends(AudioProcessor& worker, int ms = 3000) { return worker.wait(static_cast<unsigned long>(ms)); }

#ifdef LUMISTRIP_HAVE_PORTAUDIO
// A scripted PortAudio: WASAPI is host API 0, its default output device 0
// ("Speakers") and device 1 its loopback device; the function named in
// `failing` fails (or, for the two that describe, finds nothing). Every call
// is written to the log; the calls come from the backend's own thread.
namespace scripted_pa {

// Guards `log` and `failing`, which the test's thread sets and reads while the backend's thread
// calls the functions below.
std::mutex mutex;
std::vector<std::string> log;
std::string failing;
// Only its address is used, as a stream handle that is not null. The functions below ignore the
// handle they are given.
int stream_token;

// Notes the call first and then tells whether it is the one that should fail, so a failing call is
// in the log as well. With `failing` empty no name matches and everything succeeds.
bool enter(const char* function) {
    std::lock_guard<std::mutex> lock(mutex);
    log.emplace_back(function);
    return failing == function;
}

// One code for all scripted errors, which error_text() turns into "Scripted failure". A test that
// finds this text knows that the code of the failing call itself was reported.
constexpr PaError FAILED = paInternalError;

PaError initialize() { return enter("Pa_Initialize") ? FAILED : paNoError; }
PaError terminate() { return enter("Pa_Terminate") ? FAILED : paNoError; }
// No function here returns paInvalidHostApi or paInvalidDevice. Their texts can appear only if the
// backend chooses the code itself after getting a null description.
const char* error_text(PaError code) {
    switch (code) {
    case paHostApiNotFound: return "Host API not found";
    case paInvalidHostApi: return "Invalid host API";
    case paInvalidDevice: return "Invalid device";
    case FAILED: return "Scripted failure";
    default: return "Unexpected error code";
    }
}
PaHostApiIndex host_api_index(PaHostApiTypeId) {
    return enter("Pa_HostApiTypeIdToHostApiIndex") ? PaHostApiIndex{paHostApiNotFound} : 0;
}
// Static, because the caller gets a pointer that must stay valid after the return. The numbers at
// the end are two devices, no default input (-1) and device 0 as default output.
const PaHostApiInfo* host_api_info(PaHostApiIndex) {
    static PaHostApiInfo info{1, paWASAPI, "Windows WASAPI", 2, -1, 0};
    return enter("Pa_GetHostApiInfo") ? nullptr : &info;
}
// PortAudio reports an error here as a negative count, and FAILED is negative, so it can't be
// mistaken for a number of devices.
PaDeviceIndex device_count() { return enter("Pa_GetDeviceCount") ? FAILED : 2; }
// The speakers have two output channels and no input, the loopback device two inputs and no
// output. The default output therefore can't be recorded from directly, and the backend has to
// find device 1 through its name. Any other index gives null.
const PaDeviceInfo* device_info(PaDeviceIndex device) {
    static PaDeviceInfo speakers{2, "Speakers", 0, 0, 2, 0.01, 0.01, 0.1, 0.1, 48000.0};
    static PaDeviceInfo loopback{2, "Speakers [Loopback]", 0, 2, 0, 0.01, 0.01, 0.1, 0.1, 48000.0};
    if (enter("Pa_GetDeviceInfo")) return nullptr;
    return device == 0 ? &speakers : device == 1 ? &loopback : nullptr;
}
// Does not go through enter(), so it is missing from the log and can't be made to fail.
int is_loopback(PaDeviceIndex device) { return device == 1 ? 1 : 0; }
// On failure `*stream` is left untouched. The requested format is ignored, so these tests say
// nothing about it; the scripted backend's "open_stream" lines cover that.
PaError open_stream(PaStream** stream, const PaStreamParameters*, const PaStreamParameters*, double, unsigned long,
                    PaStreamFlags, PaStreamCallback*, void*) {
    if (enter("Pa_OpenStream")) return FAILED;
    *stream = &stream_token;
    return paNoError;
}
PaError start_stream(PaStream*) { return enter("Pa_StartStream") ? FAILED : paNoError; }
// The short sleep paces the reads roughly as a device would, instead of spinning. The buffer must
// have room for two 16-bit samples per frame, to match the two channels of the loopback device:
// 1024 frames fill 2048 samples.
PaError read_stream(PaStream*, void* buffer, unsigned long frames) {
    if (enter("Pa_ReadStream")) return FAILED;
    std::this_thread::sleep_for(2ms);
    std::fill_n(static_cast<std::int16_t*>(buffer), frames * 2, std::int16_t{0});
    return paNoError;
}
PaError stop_stream(PaStream*) { return enter("Pa_StopStream") ? FAILED : paNoError; }
PaError close_stream(PaStream*) { return enter("Pa_CloseStream") ? FAILED : paNoError; }

// The table is returned by value and holds nothing but function pointers, so copies of it can be
// handed to a backend freely. What the functions record is shared by all copies.
PortAudioApi api() {
    PortAudioApi a;
    a.initialize = initialize;
    a.terminate = terminate;
    a.error_text = error_text;
    a.host_api_index = host_api_index;
    a.host_api_info = host_api_info;
    a.device_count = device_count;
    a.device_info = device_info;
    a.open_stream = open_stream;
    a.start_stream = start_stream;
    a.read_stream = read_stream;
    a.stop_stream = stop_stream;
    a.close_stream = close_stream;
    a.is_loopback = is_loopback;
    return a;
}

// A copy made under the lock, so the caller can walk through it while the backend's thread goes on
// logging.
std::vector<std::string> calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

}  // namespace scripted_pa
#endif

}  // namespace

// QTest calls init() before and cleanup() after each test function, and again for each row of its
// data, so no case sees the configuration or the log of another. Workers are locals of the test
// functions and are gone before the next init() replaces what they refer to.
class TestAudioProcessor : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::ProgramDirs> dirs_;
    // The worker keeps a reference to this object, not a copy. A value set here during a run
    // therefore reaches the worker, and the object has to outlive it.
    std::unique_ptr<Config> cfg_;
    // Shared with the scripted backends, because a backend stuck in a read can outlive its worker
    // and still writes to the log when it is released.
    std::shared_ptr<FakeCaptureLog> log_;

    // The factory is a global, set just for the construction. The worker has to take it over in
    // its constructor: by the time start() is called the global is empty again, yet the run still
    // uses this script.
    std::unique_ptr<AudioProcessor> make(const FakeCaptureScript& script) {
        set_capture_backend_factory(fake_capture_factory(script, log_));
        auto worker = std::make_unique<AudioProcessor>(*cfg_);
        set_capture_backend_factory({});
        return worker;
    }

private Q_SLOTS:
    // ProgramDirs goes first because it points the program's constants at a temporary folder. A
    // Config made before that would not belong to this test's folder.
    void init() {
        dirs_ = std::make_unique<testing::ProgramDirs>();
        cfg_ = std::make_unique<Config>();
        // The cases below check the slider's arithmetic; the automatic gain
        // has cases of its own.
        cfg_->set("viz_auto_sensitivity", false);
        log_ = std::make_shared<FakeCaptureLog>();
    }

    // Runs after a failed check too. A check that fails returns from the test at once and may
    // leave a thread stuck in its read, which is let go here so that it can finish.
    void cleanup() {
        log_->release_blocked_reads();
        set_capture_backend_factory({});
    }

    void construction_opens_nothing() {
        auto worker = make(FakeCaptureScript());
        QVERIFY(!worker->_running);
        QVERIFY(!worker->isRunning());
        QCOMPARE(&worker->_cfg, cfg_.get());
        QCOMPARE(log_->backends(), 0);
        // A queued signal stores its arguments through their meta type, so the type has to be
        // known to Qt before the first emission crosses threads.
        QVERIFY(QMetaType::type("BarHeights") != QMetaType::UnknownType);
    }

    void emits_the_heights_of_each_block_on_the_gui_thread() {
        FakeCaptureScript script;
        script.pace = 2ms;
        // Tones of different pitch and loudness, so that a block lost, repeated or out of order
        // shows up in the comparison below.
        script.blocks = {tone_block(1000, 48000, 2), tone_block(5000, 48000, 2, 3000), tone_block(60, 48000, 2, 20000)};
        script.then = Then::Silence;
        auto worker = make(script);
        Receiver receiver(*worker);
        StdoutCapture out;
        worker->start();
        QVERIFY(worker->_running);
        // At least the three tones and two blocks of the silence after them. The macro runs the
        // event loop while it waits, and this is what delivers the queued heights.
        QTRY_VERIFY(receiver.received.size() >= 5);
        worker->stop();
        QVERIFY(!worker->isRunning());
        QVERIFY(!worker->_running);

        for (int i = 0; i < 3; ++i)
            QCOMPARE(receiver.received[i], heights_of(script.blocks[i], 48000, 64, 50));
        // The first silent block. Silence is still emitted, as 64 bars of zero height, in contrast
        // to an empty block, which emits nothing.
        QCOMPARE(receiver.received[3], BarHeights(64, 0.0));
        QCOMPARE(receiver.off_thread, 0);
        // The three blocks differ, so their loudest bars do too.
        const auto loudest = [](const BarHeights& h) { return std::max_element(h.begin(), h.end()) - h.begin(); };
        QVERIFY(loudest(receiver.received[0]) != loudest(receiver.received[1]));
        QVERIFY(loudest(receiver.received[0]) != loudest(receiver.received[2]));

        // The numbers after open_stream are device, channels and rate. The stream is closed before
        // the library and the backend is destroyed last.
        QCOMPARE(without_reads(calls_of(*log_, 1)),
                 (std::vector<std::string>{"open_library", "default_output_device", "loopback_devices",
                                           "open_stream 1 2 48000", "close_stream", "close_library", "destroyed"}));
        QCOMPARE(out.text(), std::string());
    }

    void picks_the_device_and_format_data() {
        QTest::addColumn<FakeCaptureScript>("script");
        QTest::addColumn<bool>("lists_loopbacks");
        QTest::addColumn<QString>("opened");

        FakeCaptureScript s;
        // The default output can be recorded as it is, so device 3 is opened although the list
        // offers device 7 under the same name, and the list is not even asked for.
        s.default_output = {3, "Speakers [Loopback]", 2, 48000.0, true};
        s.loopbacks = {{7, "Speakers [Loopback]", 2, 48000.0, true}};
        QTest::newRow("default output is a loopback device") << s << false << "open_stream 3 2 48000";

        s = FakeCaptureScript();
        // Device 4 belongs to another output. Devices 5 and 6 both carry the name "Speakers", and
        // the first of them wins. Channels and rate come from the loopback device, not from the
        // output: 6 channels, and 44100.9 cut to 44100, where rounding would give 44101.
        s.default_output = {0, "Speakers", 0, 44100.0, false};
        s.loopbacks = {{4, "Headset [Loopback]", 1, 16000.0, true},
                       {5, "Speakers [Loopback]", 6, 44100.9, true},
                       {6, "Speakers [Loopback] 2", 2, 48000.0, true}};
        QTest::newRow("first loopback named after it; rate truncated") << s << true << "open_stream 5 6 44100";
    }

    void picks_the_device_and_format() {
        QFETCH(FakeCaptureScript, script);
        QFETCH(bool, lists_loopbacks);
        QFETCH(QString, opened);
        script.pace = 2ms;
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        QTRY_VERIFY(!receiver.received.empty());
        worker->stop();
        QCOMPARE(log_->count("loopback_devices"), lists_loopbacks ? 1 : 0);
        QCOMPARE(log_->count("open_stream"), 1);
        const auto calls = calls_of(*log_, 1);
        QVERIFY(std::find(calls.begin(), calls.end(), opened.toStdString()) != calls.end());
    }

    void no_loopback_device_data() {
        QTest::addColumn<FakeCaptureScript>("script");
        FakeCaptureScript s;
        s.loopbacks.clear();
        QTest::newRow("none at all") << s;
        // The first entry differs just in its small "s" from the "Speakers [Loopback]" that other
        // cases accept, so the names are matched with regard to case.
        s.loopbacks = {{2, "speakers [Loopback]", 2, 48000.0, true}, {3, "Headset [Loopback]", 2, 48000.0, true}};
        QTest::newRow("none named after the default output") << s;
    }

    void no_loopback_device() {
        QFETCH(FakeCaptureScript, script);
        auto worker = make(script);
        Receiver receiver(*worker);
        StdoutCapture out;
        worker->start();
        QVERIFY(ends(*worker));
        QCOMPARE(out.text(), std::string("Error: Could not find loopback device. Visualizer will not run.\n"));
        // Finding no device takes the flag down, unlike the errors further below, after which it
        // stays up.
        QVERIFY(!worker->_running);
        QVERIFY(!worker->isRunning());
        QCOMPARE(log_->count("open_stream"), 0);
        QCOMPARE(calls_of(*log_, 1), (std::vector<std::string>{"open_library", "default_output_device",
                                                               "loopback_devices", "close_library", "destroyed"}));
        // Delivers whatever might have been queued. Without this the list would be empty even if
        // the worker had emitted something.
        QCoreApplication::processEvents();
        QVERIFY(receiver.received.empty());
    }

    void a_failure_ends_the_run_and_releases_what_it_opened_data() {
        QTest::addColumn<QString>("fail_at");
        QTest::addColumn<QStringList>("calls");
        // Each row is the full sequence cut off at the failing call, followed by the release of
        // what had succeeded until then. A library that failed to open is not closed, and a stream
        // that failed to open gets no close_stream.
        QTest::newRow("library") << "open_library" << QStringList{"open_library", "destroyed"};
        QTest::newRow("default output") << "default_output_device"
                                        << QStringList{"open_library", "default_output_device", "close_library",
                                                       "destroyed"};
        QTest::newRow("loopback list") << "loopback_devices"
                                       << QStringList{"open_library", "default_output_device", "loopback_devices",
                                                      "close_library", "destroyed"};
        QTest::newRow("stream") << "open_stream"
                                << QStringList{"open_library", "default_output_device", "loopback_devices",
                                               "open_stream 1 2 48000", "close_library", "destroyed"};
        QTest::newRow("read") << "read_block"
                              << QStringList{"open_library", "default_output_device", "loopback_devices",
                                             "open_stream 1 2 48000", "read_block", "close_stream", "close_library",
                                             "destroyed"};
    }

    void a_failure_ends_the_run_and_releases_what_it_opened() {
        QFETCH(QString, fail_at);
        QFETCH(QStringList, calls);
        FakeCaptureScript script;
        script.pace = 0ms;
        script.error_text = "Unanticipated host error";
        // A failing read is scripted through what follows the blocks. As there are no blocks here,
        // the very first read fails, so exactly one read_block is expected and the calls can be
        // compared with the reads left in.
        if (fail_at == "read_block")
            script.then = Then::Fail;
        else
            script.fail_at = fail_at.toStdString();
        auto worker = make(script);
        StdoutCapture out;
        worker->start();
        QVERIFY(ends(*worker));
        QCOMPARE(out.text(), std::string("Audio processing error: Unanticipated host error\n"));
        std::vector<std::string> expected;
        for (const QString& c : calls) expected.push_back(c.toStdString());
        QCOMPARE(calls_of(*log_, 1), expected);
        // The run flag stays up: the next start raises it anew anyway.
        QVERIFY(worker->_running);
    }

    // A hand-edited value of the wrong kind or range is read by the same
    // rule the overlay uses: the worker goes on capturing, no error line.
    void unusable_sensitivity_reads_as_the_default_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("read_as");
        QTest::newRow("text") << QByteArray("\"loud\"") << 50;
        QTest::newRow("null") << QByteArray("null") << 50;
        QTest::newRow("above the range") << QByteArray("1000") << 100;
        QTest::newRow("fraction") << QByteArray("70.9") << 70;
    }

    void unusable_sensitivity_reads_as_the_default() {
        QFETCH(QByteArray, json);
        QFETCH(int, read_as);
        // Quiet on purpose. A loud tone would reach full height at several settings, and the rows
        // could not be told apart; at this loudness 50 and 100 give different heights, as
        // sensitivity_takes_effect_from_the_next_block checks.
        const auto block = tone_block(1000, 48000, 2, 500);
        cfg_->set("viz_sensitivity", JsonValue::parse(json.toStdString()));
        FakeCaptureScript script;
        script.pace = 2ms;
        script.blocks.assign(40, block);
        auto worker = make(script);
        Receiver receiver(*worker);
        StdoutCapture out;
        worker->start();
        QTRY_VERIFY(receiver.received.size() >= 3);
        worker->stop();
        QCOMPARE(QString::fromStdString(out.text()), QString());
        QCOMPARE(receiver.received.front(), heights_of(block, 48000, 64, read_as));
    }

    void bar_count_follows_the_configuration_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("length");
        // With no bars the worker still emits for each block, just with an empty list. The test
        // waits for three such emissions.
        QTest::newRow("none") << QByteArray("0") << 0;
        QTest::newRow("a few") << QByteArray("7") << 7;
        QTest::newRow("whole real") << QByteArray("12.0") << 12;
        QTest::newRow("millions, read as the most there can be") << QByteArray("9000000") << MAX_VIZ_BARS;
        // As the overlay reads them, so the two always agree on the length.
        QTest::newRow("negative, read as none") << QByteArray("-1") << 0;
        QTest::newRow("fraction, truncated") << QByteArray("2.5") << 2;
        QTest::newRow("text, read as the default") << QByteArray("\"many\"") << 64;
    }

    void bar_count_follows_the_configuration() {
        QFETCH(QByteArray, json);
        QFETCH(int, length);
        cfg_->set("viz_bars", JsonValue::parse(json.toStdString()));
        FakeCaptureScript script;
        script.pace = 2ms;
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        QTRY_VERIFY(receiver.received.size() >= 3);
        worker->stop();
        for (const BarHeights& h : receiver.received) QCOMPARE(static_cast<int>(h.size()), length);
    }

    // The same 1 kHz tone on every channel of a 1, 2, 6 and 8 channel
    // device: surround draws exactly what stereo draws, and mono and stereo
    // are analysed as they always were, the block as it is.
    void surround_is_analysed_as_its_front_pair_data() {
        QTest::addColumn<int>("channels");
        QTest::addColumn<BarHeights>("expected");
        // Mono needs an expectation of its own. A stereo block is analysed with its two channels
        // interleaved, so the same tone gives another sequence of samples and other heights.
        const BarHeights mono = heights_of(tone_block(1000, 48000, 1), 48000, 64, 50);
        const BarHeights stereo = heights_of(tone_block(1000, 48000, 2), 48000, 64, 50);
        QTest::newRow("mono") << 1 << mono;
        QTest::newRow("stereo") << 2 << stereo;
        QTest::newRow("5.1") << 6 << stereo;
        QTest::newRow("7.1") << 8 << stereo;
    }

    void surround_is_analysed_as_its_front_pair() {
        QFETCH(int, channels);
        QFETCH(BarHeights, expected);
        FakeCaptureScript script;
        script.pace = 2ms;
        script.loopbacks = {{1, "Speakers [Loopback]", channels, 48000.0, true}};
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        QTRY_VERIFY(!receiver.received.empty());
        worker->stop();
        QCOMPARE(receiver.received.front(), expected);
    }

    // Only the front pair counts: a loud centre, surround and low-frequency
    // channel change nothing.
    void the_other_channels_of_a_surround_mix_are_left_out() {
        // Made as single channels, one sample per frame, and woven together below into six samples
        // per frame. The other channels carry a louder tone of another pitch, so any share of it
        // in the analysis would change the heights.
        const std::vector<std::int16_t> front = tone_block(1000, 48000, 1);
        const std::vector<std::int16_t> other = tone_block(5000, 48000, 1, 20000);
        std::vector<std::int16_t> block;
        for (int f = 0; f < FRAMES_PER_BLOCK; ++f) {
            // Front left, front right, centre, LFE, back left, back right.
            for (std::int16_t v : {front[f], front[f], other[f], other[f], other[f], other[f]}) block.push_back(v);
        }
        FakeCaptureScript script;
        script.pace = 2ms;
        script.loopbacks = {{1, "Speakers [Loopback]", 6, 48000.0, true}};
        script.blocks = {block};
        script.then = Then::Silence;
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        QTRY_VERIFY(!receiver.received.empty());
        worker->stop();
        QCOMPARE(receiver.received.front(), heights_of(tone_block(1000, 48000, 2), 48000, 64, 50));
    }

    void sensitivity_takes_effect_from_the_next_block() {
        const auto block = tone_block(1000, 48000, 2, 500);
        FakeCaptureScript script;
        // Slow enough to change the setting between two blocks. The first heights arrive, the
        // value is set a moment later, and the second block is not due for nearly 200 ms, so it is
        // already analysed at 100.
        script.pace = 200ms;
        script.blocks.assign(40, block);
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        QTRY_VERIFY(!receiver.received.empty());
        // The next read is under way; its block is analysed when it is done.
        cfg_->set("viz_sensitivity", 100);
        QTRY_VERIFY(receiver.received.size() >= 3);
        worker->stop();
        const BarHeights at50 = heights_of(block, 48000, 64, 50);
        const BarHeights at100 = heights_of(block, 48000, 64, 100);
        // Makes sure that the two settings can be told apart for this block; otherwise the
        // comparisons below would pass whichever was used.
        QVERIFY(at50 != at100);
        QCOMPARE(receiver.received.front(), at50);
        for (std::size_t i = 1; i < receiver.received.size(); ++i) QCOMPARE(receiver.received[i], at100);
    }

    // With "Auto" on (the default) a loud tone, which the slider at 50 clips,
    // stands at the automatic gain's height; switched off the next block
    // has the slider's arithmetic exactly, and on again the gain starts
    // from the slider.
    void automatic_sensitivity() {
        cfg_->set("viz_auto_sensitivity", JsonValue());  // as in a file written before it
        const auto block = tone_block(1000, 48000, 2, 30000);
        FakeCaptureScript script;
        script.pace = 20ms;
        // 400 blocks of 20 ms are 8 seconds of tone. The test waits for about nine blocks, so it
        // ends long before the tone does.
        script.blocks.assign(400, block);
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        QTRY_VERIFY(receiver.received.size() >= 3);
        const auto loudest = [](const BarHeights& h) { return *std::max_element(h.begin(), h.end()); };
        const BarHeights at50 = heights_of(block, 48000, 64, 50);
        // The slider at 50 drives this tone to the top, so a height near the target can come only
        // from the automatic gain.
        QCOMPARE(loudest(at50), 1.0);
        QVERIFY(std::abs(loudest(receiver.received[1]) - AutoGain::TARGET_HEIGHT) < 0.01);

        cfg_->set("viz_auto_sensitivity", false);
        // A few emissions made before the switch may still be on their way. Waiting for three more
        // and then looking at the last one leaves those out.
        const std::size_t off = receiver.received.size();
        QTRY_VERIFY(receiver.received.size() >= off + 3);
        QCOMPARE(receiver.received.back(), at50);
        cfg_->set("viz_auto_sensitivity", true);
        const std::size_t on = receiver.received.size();
        QTRY_VERIFY(receiver.received.size() >= on + 3);
        worker->stop();
        QVERIFY(std::abs(loudest(receiver.received.back()) - AutoGain::TARGET_HEIGHT) < 0.01);
    }

    void empty_blocks_emit_nothing() {
        FakeCaptureScript script;
        script.pace = 2ms;
        script.then = Then::Empty;
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        // Five reads have begun, so several empty blocks have gone through the worker before the
        // result is judged.
        QVERIFY(log_->wait_for("read_block", 5, 3s));
        worker->stop();
        QVERIFY(!worker->isRunning());
        QCoreApplication::processEvents();
        QVERIFY(receiver.received.empty());
    }

    void stop_during_a_read_lets_that_block_through() {
        FakeCaptureScript script;
        script.pace = 150ms;
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        QTRY_VERIFY(!receiver.received.empty());
        // The second read has begun and takes 150 ms, so stop() arrives in the middle of it.
        QVERIFY(log_->wait_for("read_block", 2, 1s));
        const int reads = log_->count("read_block");
        QElapsedTimer clock;
        clock.start();
        worker->stop();
        // Well under the second after which stop() gives up on a stuck read. It returned because
        // the read had finished, not because its time ran out.
        QVERIFY(clock.elapsed() < 900);
        QVERIFY(!worker->isRunning());
        QCOMPARE(log_->count("read_block"), reads);
        // Every read became one emission, the last one after stop().
        QTRY_COMPARE(static_cast<int>(receiver.received.size()), reads);
    }

    void stop_right_after_start_is_not_lost() {
        FakeCaptureScript script;
        script.pace = 0ms;
        auto worker = make(script);
        worker->start();
        worker->stop();
        QVERIFY(ends(*worker));
        QVERIFY(!worker->_running);
        // The stop may reach the thread before or after it has opened the library. Both are fine
        // as long as nothing is read and each opening has its closing.
        QCOMPARE(log_->count("read_block"), 0);
        QCOMPARE(log_->count("close_library"), log_->count("open_library"));
    }

    void every_start_is_a_fresh_run() {
        FakeCaptureScript script;
        script.pace = 2ms;
        auto worker = make(script);
        Receiver receiver(*worker);
        for (int run = 1; run <= 3; ++run) {
            const std::size_t before = receiver.received.size();
            worker->start();
            QTRY_VERIFY(receiver.received.size() >= before + 2);
            worker->stop();
            QVERIFY(!worker->isRunning());
            // Each start makes a new backend, numbered from 1, so the number of the run also picks
            // its calls out of the log.
            QCOMPARE(log_->backends(), run);
            QCOMPARE(without_reads(calls_of(*log_, run)),
                     (std::vector<std::string>{"open_library", "default_output_device", "loopback_devices",
                                               "open_stream 1 2 48000", "close_stream", "close_library",
                                               "destroyed"}));
        }
    }

    void start_after_a_failure_touches_nothing_of_the_old_run() {
        FakeCaptureScript script;
        script.pace = 2ms;
        script.blocks = {tone_block(1000, 48000, 2)};
        script.then = Then::Fail;
        auto worker = make(script);
        Receiver receiver(*worker);
        StdoutCapture out;
        worker->start();
        QVERIFY(ends(*worker));
        worker->start();
        QVERIFY(ends(*worker));
        QCOMPARE(out.text(), std::string("Audio processing error: Device unavailable\n"
                                         "Audio processing error: Device unavailable\n"));
        // One block from each run; the failing read adds nothing. The heights are still queued
        // here, because waiting for the thread does not run the event loop.
        QTRY_COMPARE(receiver.received.size(), std::size_t(2));
        // Everything of the first run happened before the second began.
        const auto calls = log_->calls();
        // Looks for the first call of the second backend and then checks that the first one makes
        // no call after it, not even its own destruction.
        const auto first_of_second = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
            return c.rfind("#2 ", 0) == 0;
        });
        QVERIFY(first_of_second != calls.end());
        QVERIFY(std::none_of(first_of_second, calls.end(), [](const std::string& c) { return c.rfind("#1 ", 0) == 0; }));
        QCOMPARE(calls_of(*log_, 1), calls_of(*log_, 2));
    }

    void stop_returns_while_a_read_never_does() {
        FakeCaptureScript script;
        script.then = Then::BlockForever;
        auto worker = make(script);
        worker->start();
        QVERIFY(log_->wait_for("read_block", 1, 3s));
        QElapsedTimer clock;
        clock.start();
        worker->stop();
        const auto took = clock.elapsed();
        // stop() waits about one second for the run to end and then returns without it. The lower
        // limit leaves a little room for coarse timers, the upper one for a busy machine.
        QVERIFY2(took >= 950 && took < 1500, qPrintable(QString::number(took)));
        QVERIFY(worker->isRunning());

        // Destroying it does not wait for the read and does not abort.
        clock.restart();
        worker.reset();
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        // The backend is still alive although the worker is gone: the thread stuck in the read is
        // using it, so it must not be freed with the worker.
        QCOMPARE(log_->count("destroyed"), 0);

        // Should the read return after all, its thread releases everything.
        log_->release_blocked_reads();
        // The release comes from the thread left behind. It can't rely on the destroyed worker,
        // and the order is the same as after a normal stop.
        QVERIFY(log_->wait_for("destroyed", 1, 3s));
        QCOMPARE(without_reads(calls_of(*log_, 1)),
                 (std::vector<std::string>{"open_library", "default_output_device", "loopback_devices",
                                           "open_stream 1 2 48000", "close_stream", "close_library", "destroyed"}));
    }

    // A read on a silent loopback stream may not return for a long time; the
    // switches made meanwhile must still add up: after the last "on" capture
    // goes on once sound plays, after the last "off" it ends. "sound" lets the
    // stuck read return (and every later one at once).
    void switches_while_a_read_waits_for_sound_data() {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("capturing");
        QTest::newRow("off, on") << QStringList{"off", "on"} << true;
        QTest::newRow("off, on, off") << QStringList{"off", "on", "off"} << false;
        QTest::newRow("off, on, off, on") << QStringList{"off", "on", "off", "on"} << true;
        QTest::newRow("on while already on") << QStringList{"on", "on"} << true;
        QTest::newRow("off, on twice") << QStringList{"off", "on", "on"} << true;
        QTest::newRow("off, sound, on at once") << QStringList{"off", "sound", "on"} << true;
        QTest::newRow("off, on, sound, off at once") << QStringList{"off", "on", "sound", "off"} << false;
        QTest::newRow("rapid, ends on")
            << QStringList{"off", "on", "off", "on", "off", "on", "off", "on"} << true;
    }

    void switches_while_a_read_waits_for_sound() {
        QFETCH(QStringList, switches);
        QFETCH(bool, capturing);
        FakeCaptureScript script;
        script.pace = 2ms;
        script.then = Then::BlockForever;
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        // The switches must meet a read that is already stuck; before that they would test an
        // ordinary start and stop.
        QVERIFY(log_->wait_for("read_block", 1, 3s));
        bool sound = false;
        for (const QString& s : switches) {
            if (s == "on") worker->start();
            else if (s == "off") worker->stop();
            else {
                log_->release_blocked_reads();
                sound = true;
            }
        }
        // Rows without a "sound" of their own get it now, after their last switch, so the final
        // state is judged with reads returning in each row.
        if (!sound) log_->release_blocked_reads();

        if (capturing) {
            // Blocks keep coming, and keep reaching the GUI thread.
            const int reads = log_->count("read_block");
            // Twenty more reads, counted from now, show that capture goes on and that this was not
            // just the stuck read coming back.
            QVERIFY(log_->wait_for("read_block", reads + 20, 5s));
            QTRY_VERIFY(receiver.received.size() >= 10);
            QVERIFY(worker->isRunning());
            QVERIFY(worker->_running);
        } else {
            QVERIFY(ends(*worker));
            // Reads no longer block at this point, so a thread still capturing would raise the
            // count well within 100 ms.
            const int reads = log_->count("read_block");
            QTest::qWait(100);
            QCOMPARE(log_->count("read_block"), reads);
            QVERIFY(!worker->_running);
        }
        // Whatever came before, stop() ends it and releases everything.
        worker->stop();
        QVERIFY(!worker->isRunning());
        // The switches may have led to more than one run, so openings and closings are compared
        // with each other and not with a fixed number.
        QCOMPARE(log_->count("close_library"), log_->count("open_library"));
        QCOMPARE(log_->count("close_stream"), log_->count("open_stream"));
    }

#ifdef LUMISTRIP_HAVE_PORTAUDIO
    // On every way out of a run PortAudio is left in order: the stream that
    // was opened is stopped and closed, then the library is terminated, and
    // nothing is called after that.
    void portaudio_is_released_in_order_when_a_step_fails_data() {
        QTest::addColumn<QString>("failing");
        // The calls that open and release, with the failing one, in order.
        QTest::addColumn<QStringList>("lifecycle");
        QTest::addColumn<QString>("line");
        const QString scripted = "Audio processing error: Scripted failure\n";
        // The sequence once a stream is open. A failing read belongs between start and stop, which
        // is index 3. A failed start changes nothing: the stream was opened, so it is still
        // stopped and closed.
        const auto opened = [](const QString& failing) {
            QStringList calls{"Pa_Initialize", "Pa_OpenStream", "Pa_StartStream", "Pa_StopStream", "Pa_CloseStream",
                              "Pa_Terminate"};
            if (failing == "Pa_ReadStream") calls.insert(3, failing);
            return calls;
        };
        // A failure before there is a stream leaves only the library to release, so Pa_Terminate
        // follows directly.
        const auto not_opened = [](const QString& failing) {
            return QStringList{"Pa_Initialize", failing, "Pa_Terminate"};
        };
        // Pa_Terminate belongs to a Pa_Initialize that succeeded, so after this failure nothing
        // may follow.
        QTest::newRow("Pa_Initialize") << "Pa_Initialize" << QStringList{"Pa_Initialize"} << scripted;
        QTest::newRow("Pa_HostApiTypeIdToHostApiIndex")
            << "Pa_HostApiTypeIdToHostApiIndex" << not_opened("Pa_HostApiTypeIdToHostApiIndex")
            << "Audio processing error: Host API not found\n";
        QTest::newRow("Pa_GetHostApiInfo") << "Pa_GetHostApiInfo" << not_opened("Pa_GetHostApiInfo")
                                           << "Audio processing error: Invalid host API\n";
        QTest::newRow("Pa_GetDeviceInfo") << "Pa_GetDeviceInfo" << not_opened("Pa_GetDeviceInfo")
                                          << "Audio processing error: Invalid device\n";
        QTest::newRow("Pa_GetDeviceCount") << "Pa_GetDeviceCount" << not_opened("Pa_GetDeviceCount") << scripted;
        QTest::newRow("Pa_OpenStream") << "Pa_OpenStream" << not_opened("Pa_OpenStream") << scripted;
        QTest::newRow("Pa_StartStream") << "Pa_StartStream" << opened("Pa_StartStream") << scripted;
        QTest::newRow("Pa_ReadStream") << "Pa_ReadStream" << opened("Pa_ReadStream") << scripted;
        // Failures while releasing change nothing of the order and print nothing.
        QTest::newRow("Pa_StopStream, after stop()") << "Pa_StopStream" << opened("") << "";
        QTest::newRow("Pa_CloseStream, after stop()") << "Pa_CloseStream" << opened("") << "";
        QTest::newRow("Pa_Terminate, after stop()") << "Pa_Terminate" << opened("") << "";
        QTest::newRow("nothing fails, after stop()") << "" << opened("") << "";
    }

    void portaudio_is_released_in_order_when_a_step_fails() {
        QFETCH(QString, failing);
        QFETCH(QStringList, lifecycle);
        QFETCH(QString, line);
        {
            // The scripted functions share one log for all rows, so it is emptied and the failing
            // name set before a worker exists that could call them.
            std::lock_guard<std::mutex> lock(scripted_pa::mutex);
            scripted_pa::log.clear();
            scripted_pa::failing = failing.toStdString();
        }
        const PortAudioApi api = scripted_pa::api();
        // The table is captured by copy, so the backend does not depend on this local. As in
        // make(), the factory is needed only while the worker is constructed.
        set_capture_backend_factory([api] { return make_portaudio_capture_backend(api); });
        auto worker = std::make_unique<AudioProcessor>(*cfg_);
        set_capture_backend_factory({});
        StdoutCapture out;
        worker->start();
        // An empty line marks the rows in which no step ends the run by itself. They are stopped
        // from here, after three reads, so that the release starts from a running stream.
        if (line.isEmpty()) {
            QTRY_VERIFY([] {
                const auto calls = scripted_pa::calls();
                return std::count(calls.begin(), calls.end(), "Pa_ReadStream") >= 3;
            }());
            worker->stop();
        }
        QVERIFY(ends(*worker));
        worker.reset();  // nothing of the run may be left to release later

        const std::vector<std::string> calls = scripted_pa::calls();
        QStringList seen;
        for (const std::string& c : calls) {
            const QString call = QString::fromStdString(c);
            // Queries such as Pa_GetDeviceCount are kept only in the row where they fail. Reads
            // are dropped unless they are the failing step, because the number of successful ones
            // varies.
            if (lifecycle.contains(call) && (call != "Pa_ReadStream" || call == failing)) seen << call;
        }
        QCOMPARE(seen, lifecycle);
        // Checked against the unfiltered log, so a query or read after the last release would be
        // noticed as well.
        QCOMPARE(QString::fromStdString(calls.back()), lifecycle.last());
        QCOMPARE(QString::fromStdString(out.text()), line);
    }
#endif

    void destroyed_while_capturing() {
        FakeCaptureScript script;
        script.pace = 5ms;
        auto worker = make(script);
        Receiver receiver(*worker);
        worker->start();
        QTRY_VERIFY(!receiver.received.empty());
        worker.reset();
        // Destroying the worker without stop() must end the run too. The backend may be released
        // slightly later, on the capture thread, so the test waits for it before counting.
        QVERIFY(log_->wait_for("destroyed", 1, 3s));
        QCOMPARE(log_->count("close_stream"), 1);
        QCOMPARE(log_->count("close_library"), 1);
    }

    void process_ends_at_once_while_a_read_never_returns_data() {
        QTest::addColumn<QString>("ownership");
        QTest::newRow("held by the caller") << "owned";
        QTest::newRow("child of the application") << "child";
    }

    void process_ends_at_once_while_a_read_never_returns() {
        QFETCH(QString, ownership);
        QProcess helper;
        QElapsedTimer clock;
        clock.start();
        helper.start(QStringLiteral(LUMISTRIP_EXIT_HELPER), {ownership});
        // The limit is generous so that a helper that hangs fails this check; how quickly it ended
        // is judged at the bottom.
        QVERIFY(helper.waitForFinished(10000));
        const auto took = clock.elapsed();
        const QString out = QString::fromLocal8Bit(helper.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(helper.readAllStandardError());
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QVERIFY2(helper.exitCode() == 0, qPrintable(out + err));
        // Proves that the read was still stuck when the process ended. If the thread had finished
        // earlier, a clean exit would show nothing.
        QVERIFY2(out.contains("still running: 1"), qPrintable(out));
        // Qt prints a message starting with "QThread" when a thread object is destroyed while its
        // thread still runs.
        QVERIFY2(!err.contains("QThread"), qPrintable(err));
        // One second of stop(), then no more waiting.
        QVERIFY2(took < 3000, qPrintable(QString::number(took)));
    }
};

// Provides a QCoreApplication, whose event loop the queued heights need, and does without a
// display.
QTEST_GUILESS_MAIN(TestAudioProcessor)
#include "test_audio_processor.moc"
