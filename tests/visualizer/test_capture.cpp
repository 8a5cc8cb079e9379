// The capture layer without Qt: the device choice, the stream format, the
// runner that lets a stuck call go or interrupts a backend it calls directly,
// the scripted fake, the choice between a preferred backend and a fallback,
// the PortAudio backend where WASAPI is missing, and the start-up probe.

#include "visualizer/audio_capture.h"
#include "visualizer/backend_runner.h"
#include "support/capture_fake.h"
#include "visualizer/capture_fallback.h"
#ifdef LUMISTRIP_HAVE_PORTAUDIO
#include "visualizer/capture_portaudio.h"
#endif

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

using namespace lumistrip;
using namespace std::chrono_literals;

#if defined(__SANITIZE_ADDRESS__)
// PortAudio's ALSA side loads libraries whose constructors leak, then unloads
// them; only full stacks show _dl_init, which the leak suppressions name.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

namespace {

// The loopback flag comes before channels and rate, unlike in the record itself, so that most rows
// can leave the last two at their defaults.
DeviceRecord device(int index, const std::string& name, bool loopback, int channels = 2, double rate = 48000.0) {
    return {index, name, channels, rate, loopback};
}

// One row of the table. `chosen` is compared with the record's index field, not with a position in
// `loopbacks`: in the first row 4 is the output's own index, while the only listed loopback device
// has 7.
struct ChoiceCase {
    const char* what;
    DeviceRecord output;
    std::vector<DeviceRecord> loopbacks;
    int chosen;  // index, or -1 for none
};

// Empty, as it only carries the parameter. The plain TEST of the same name below does not use this
// class, and the instantiated tests get the prefix "Table/", so the two suites stay apart.
class DeviceChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(DeviceChoice, Picks) {
    const ChoiceCase& c = GetParam();
    const auto chosen = choose_capture_device(c.output, c.loopbacks);
    if (c.chosen < 0) {
        EXPECT_FALSE(chosen) << c.what;
    } else {
        // ASSERT rather than EXPECT: the next line reads through `chosen`, so the test has to end
        // here when there is none.
        ASSERT_TRUE(chosen) << c.what;
        EXPECT_EQ(chosen->index, c.chosen) << c.what;
    }
}

// The match runs one way: the output's name must occur inside the loopback device's name.
// "Speakers" is found in "Speakers 2 [Loopback]", so index 8 wins by coming first although index 3
// is the closer name; "Speakers (Realtek)" does not occur in "Speakers [Loopback]", so the last
// row picks nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceChoice,
    ::testing::Values(
        ChoiceCase{"default output is itself a loopback device",
                   device(4, "Speakers [Loopback]", true), {device(7, "Speakers [Loopback]", true)}, 4},
        ChoiceCase{"name contained, text around it",
                   device(1, "Speakers (Realtek)", false),
                   {device(5, "Headphones (USB) [Loopback]", true), device(6, "Speakers (Realtek) [Loopback]", true)}, 6},
        ChoiceCase{"two matches: the first in enumeration order",
                   device(1, "Speakers", false),
                   {device(8, "Speakers 2 [Loopback]", true), device(3, "Speakers [Loopback]", true)}, 8},
        ChoiceCase{"letter case differs: no match",
                   device(1, "Speakers", false), {device(2, "speakers [Loopback]", true)}, -1},
        ChoiceCase{"no loopback device at all", device(1, "Speakers", false), {}, -1},
        ChoiceCase{"monitor named after the default sink",
                   device(0, "ci_sink", false), {device(1, "other.monitor", true), device(2, "ci_sink.monitor", true)}, 2},
        ChoiceCase{"a longer name does not match a shorter one",
                   device(0, "Speakers (Realtek)", false), {device(2, "Speakers [Loopback]", true)}, -1}));

TEST(DeviceChoice, ReturnsTheWholeRecord) {
    // Channels and rate differ from the output's (6 against 0, 44100 against 48000), so a result
    // that mixed fields of the two records would not compare equal.
    const DeviceRecord monitor = device(9, "ci_sink.monitor", true, 6, 44100.0);
    EXPECT_EQ(choose_capture_device(device(0, "ci_sink", false, 0, 48000.0), {monitor}), monitor);
}

TEST(StreamFormat, TruncatesTheRate) {
    // 44100.9 is the row that tells truncation from rounding, which would give 44101. 1.0 is the
    // smallest rate here that still leaves a whole number above zero.
    for (const auto& [rate, expected] : {std::pair{48000.0, 48000}, {44100.0, 44100}, {44100.9, 44100}, {1.0, 1}}) {
        const StreamFormat f = stream_format(device(0, "x", true, 6, rate));
        EXPECT_EQ(f.rate, expected) << rate;
        EXPECT_EQ(f.channels, 6);
    }
    // Each value breaks the conversion in its own way: 0.99 truncates to 0, 1e12 does not fit a
    // 32-bit int, HUGE_VAL is infinite, and NaN compares false with everything, so a check written
    // only as "rate below 1" would let it pass.
    for (double bad : {0.0, 0.99, -48000.0, std::nan(""), 1e12, HUGE_VAL})
        EXPECT_THROW(stream_format(device(0, "x", true, 2, bad)), CaptureError) << bad;
}

// Picks one backend's calls out of a log shared by several and strips the number, so a test can
// compare bare call names in order.
std::vector<std::string> calls_of(const FakeCaptureLog& log, int backend) {
    std::vector<std::string> out;
    // The trailing space belongs to the prefix: without it "#1" would also match the lines of
    // "#10".
    const std::string prefix = "#" + std::to_string(backend) + " ";
    for (const std::string& line : log.calls())
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

TEST(BackendRunner, CallsRunOnItsThreadAndReturnOrThrow) {
    auto log = std::make_shared<FakeCaptureLog>();
    FakeCaptureScript script;
    script.pace = 0ms;
    script.fail_at = "loopback_devices";
    script.error_text = "Unanticipated host error";
    {
        // The inner scope ends the runner before the log is read. The expected list holds a
        // close_library that the test never calls; it comes from dropping a backend whose library
        // is still open.
        BackendRunner runner(std::make_unique<FakeCaptureBackend>(script, log));
        const auto caller = std::this_thread::get_id();
        // This lambda touches no backend operation, so it leaves no entry in the log. It only
        // reports which thread ran it.
        EXPECT_NE(runner.call([](CaptureBackend&) { return std::this_thread::get_id(); }), caller);
        runner.call([](CaptureBackend& b) { b.open_library(); });
        EXPECT_EQ(runner.call([](CaptureBackend& b) { return b.default_output_device(); }).name, "Speakers");
        try {
            // The error is thrown on the runner's thread and has to arrive here with its type and
            // text intact.
            runner.call([](CaptureBackend& b) { return b.loopback_devices(); });
            ADD_FAILURE() << "no error";
        } catch (const CaptureError& e) {
            EXPECT_STREQ(e.what(), "Unanticipated host error");
        }
    }
    // The runner's end drops the backend on its thread, which closes the rest.
    EXPECT_EQ(calls_of(*log, 1), (std::vector<std::string>{"open_library", "default_output_device",
                                                            "loopback_devices", "close_library", "destroyed"}));
}

TEST(BackendRunner, AbandonLetsAStuckCallGo) {
    auto log = std::make_shared<FakeCaptureLog>();
    FakeCaptureScript script;
    script.then = FakeCaptureScript::Then::BlockForever;
    script.pace = 0ms;
    // Held by pointer so that the test can end the runner in the middle, while the read is still
    // stuck.
    auto runner = std::make_unique<BackendRunner>(std::make_unique<FakeCaptureBackend>(script, log));
    runner->call([](CaptureBackend& b) { b.open_library(); });
    runner->call([](CaptureBackend& b) { b.open_stream(DeviceRecord{1, "x", 2, 48000.0, true}, 2, 48000); });

    std::thread abandoner([&] {
        // A read that never returns can only have been logged on its way in, so this entry means
        // that it has begun. The pause after it gives the read time to block before it is
        // abandoned.
        ASSERT_TRUE(log->wait_for("read_block", 1, 5s));
        std::this_thread::sleep_for(50ms);
        runner->abandon();
    });
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(runner->call([](CaptureBackend& b) { return b.read_block(); }), BackendAbandoned);
    // The thread uses `runner` by reference, so it must be over before the reset below.
    abandoner.join();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
    EXPECT_TRUE(runner->abandoned());
    // Later calls do not even start.
    EXPECT_THROW(runner->call([](CaptureBackend& b) { b.close_stream(); }), BackendAbandoned);

    const auto t1 = std::chrono::steady_clock::now();
    runner.reset();  // does not wait for the stuck read
    EXPECT_LT(std::chrono::steady_clock::now() - t1, 500ms);
    // The stuck read is still running inside the backend, so nothing may destroy it yet; the
    // thread left behind keeps it alive.
    EXPECT_EQ(log->count("destroyed"), 0);

    // Once the read returns, the left thread releases the backend by itself.
    log->release_blocked_reads();
    // The release happens on another thread, so the log is complete only once "destroyed" is in
    // it.
    ASSERT_TRUE(log->wait_for("destroyed", 1, 5s));
    // The two closes come from the release after the read returned. The close_stream refused above
    // never reached the backend.
    EXPECT_EQ(calls_of(*log, 1), (std::vector<std::string>{"open_library", "open_stream 1 2 48000", "read_block",
                                                            "close_stream", "close_library", "destroyed"}));
}

// A backend whose reads wait until interrupt(), as libpulse's do while no
// block is there, and which says so: the runner calls it directly.
class WaitingBackend final : public CaptureBackend {
public:
    // Shared by the backend and the test, so it can still be read after the backend is gone. The
    // mutex guards all the fields, and `changed` is notified after each update.
    struct Record {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> calls;
        // Runs parallel to `calls`: entry i is the thread that made call i.
        std::vector<std::thread::id> threads;
        // Never cleared, so an interruption that comes before the read starts still ends it, and
        // so would any later read.
        bool interrupted = false;
        bool reading = false;
        bool destroyed = false;
    };

    explicit WaitingBackend(std::shared_ptr<Record> record) : r_(std::move(record)) {}
    // Records the end but closes nothing, so a close in the list could only come from an explicit
    // call.
    ~WaitingBackend() override { enter("destroyed"); }

    bool interruptible() const noexcept override { return true; }
    // Runs on another thread than the waiting read. It can take the mutex because the wait
    // releases it, and it does not go through enter(), so it never shows up in `calls`.
    void interrupt() noexcept override {
        std::lock_guard<std::mutex> lock(r_->mutex);
        r_->interrupted = true;
        r_->changed.notify_all();
    }

    void open_library() override { enter("open_library"); }
    DeviceRecord default_output_device() override {
        enter("default_output_device");
        return {0, "Speakers", 0, 48000.0, false};
    }
    std::vector<DeviceRecord> loopback_devices() override {
        enter("loopback_devices");
        throw CaptureError("Unanticipated host error");
    }
    void open_stream(const DeviceRecord&, int, int) override { enter("open_stream"); }
    std::vector<std::int16_t> read_block() override {
        // Has to come before the lock below: enter() takes the same mutex, which is not recursive.
        enter("read_block");
        std::unique_lock<std::mutex> lock(r_->mutex);
        // Set under the lock, which is not given up until the wait. Whoever sees `reading` true
        // while holding the mutex therefore knows that the read is waiting, or was already
        // interrupted.
        r_->reading = true;
        r_->changed.notify_all();
        // The predicate keeps spurious wake-ups, and the notifications that enter() sends for
        // other calls, from ending the read.
        r_->changed.wait(lock, [&] { return r_->interrupted; });
        throw CaptureError("Capture interrupted");
    }
    void close_stream() noexcept override { enter("close_stream"); }
    void close_library() noexcept override { enter("close_library"); }

private:
    // Writes the name and the thread under one lock, which keeps the two lists the same length and
    // in the same order.
    void enter(const char* call) {
        std::lock_guard<std::mutex> lock(r_->mutex);
        r_->calls.emplace_back(call);
        r_->threads.push_back(std::this_thread::get_id());
        // Compared as a string, since comparing the two char pointers would compare addresses and
        // not text.
        if (std::string(call) == "destroyed") r_->destroyed = true;
        r_->changed.notify_all();
    }

    std::shared_ptr<WaitingBackend::Record> r_;
};

TEST(BackendRunner, AnInterruptibleBackendIsCalledOnTheCallersThread) {
    auto record = std::make_shared<WaitingBackend::Record>();
    {
        BackendRunner runner(std::make_unique<WaitingBackend>(record));
        EXPECT_TRUE(runner.direct());
        // The counterpart of the check on the runner's own thread: here the lambda must see the
        // caller's id.
        EXPECT_EQ(runner.call([](CaptureBackend&) { return std::this_thread::get_id(); }), std::this_thread::get_id());
        runner.call([](CaptureBackend& b) { b.open_library(); });
        EXPECT_EQ(runner.call([](CaptureBackend& b) { return b.default_output_device(); }).name, "Speakers");
        try {
            runner.call([](CaptureBackend& b) { return b.loopback_devices(); });
            ADD_FAILURE() << "no error";
        } catch (const CaptureError& e) {
            EXPECT_STREQ(e.what(), "Unanticipated host error");
        }
        // A call that fails with a CaptureError is not an abandonment; the runner stays usable.
        EXPECT_FALSE(runner.abandoned());
    }
    // The runner's end drops the backend, on the thread that ends it.
    std::lock_guard<std::mutex> lock(record->mutex);
    // No close_library here, unlike with the fake: this backend's destructor closes nothing, and
    // the runner adds no closing call of its own.
    EXPECT_EQ(record->calls, (std::vector<std::string>{"open_library", "default_output_device", "loopback_devices",
                                                        "destroyed"}));
    // This covers the destructor's entry too, as the scope above ended on this thread.
    for (const std::thread::id& thread : record->threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(BackendRunner, AbandonInterruptsAWaitingDirectCall) {
    auto record = std::make_shared<WaitingBackend::Record>();
    auto runner = std::make_unique<BackendRunner>(std::make_unique<WaitingBackend>(record));
    runner->call([](CaptureBackend& b) { b.open_library(); });
    runner->call([](CaptureBackend& b) { b.open_stream(DeviceRecord{1, "x", 2, 48000.0, true}, 2, 48000); });

    std::thread abandoner([&] {
        {
            std::unique_lock<std::mutex> lock(record->mutex);
            // Waits for the read to be under way, so that abandon() has to interrupt a waiting
            // call and does not merely refuse one that has not started.
            EXPECT_TRUE(record->changed.wait_for(lock, 5s, [&] { return record->reading; }));
        }
        // Outside the inner scope on purpose: the interruption that this sets off takes the
        // record's mutex, so the lock must be released first.
        runner->abandon();
    });
    // Without the interruption this read would wait for ever.
    EXPECT_THROW(runner->call([](CaptureBackend& b) { return b.read_block(); }), BackendAbandoned);
    abandoner.join();
    EXPECT_TRUE(runner->abandoned());
    // Later calls do not even start.
    EXPECT_THROW(runner->call([](CaptureBackend& b) { b.close_stream(); }), BackendAbandoned);
    {
        // Abandoning leaves the backend alive until the runner ends. The lock is confined to this
        // scope because the reset below runs the destructor, whose enter() needs the same mutex.
        std::lock_guard<std::mutex> lock(record->mutex);
        EXPECT_FALSE(record->destroyed);
    }
    runner.reset();
    std::lock_guard<std::mutex> lock(record->mutex);
    EXPECT_EQ(record->calls,
              (std::vector<std::string>{"open_library", "open_stream", "read_block", "destroyed"}));
}

TEST(FakeCapture, ScriptedBlocksThenWhatFollows) {
    FakeCaptureScript script;
    script.pace = 0ms;
    script.blocks = {{1, 2, 3}, {4}};
    script.then = FakeCaptureScript::Then::Silence;
    FakeCaptureBackend fake(script);
    fake.open_library();
    fake.open_stream(fake.loopback_devices().front(), 2, 48000);
    EXPECT_EQ(fake.read_block(), (std::vector<std::int16_t>{1, 2, 3}));
    EXPECT_EQ(fake.read_block(), (std::vector<std::int16_t>{4}));
    // Once the script's blocks are used up, silence comes in full blocks: 1024 frames times the 2
    // channels opened above make 2048 samples.
    EXPECT_EQ(fake.read_block(), std::vector<std::int16_t>(2048, 0));
}

TEST(FakeCapture, ToneBlocksCarryOnInPhase) {
    FakeCaptureScript script;
    script.pace = 0ms;
    FakeCaptureBackend fake(script);
    fake.open_stream(script.loopbacks.front(), 1, 48000);
    const auto first = fake.read_block();
    const auto second = fake.read_block();
    EXPECT_EQ(first, tone_block(1000, 48000, 1));
    // At 48000 Hz a 1000 Hz tone has 48 samples to a cycle, and 1024 frames are 21 cycles and a
    // third. A block that started again at phase zero would therefore differ from this one.
    EXPECT_EQ(second, tone_block(1000, 48000, 1, 8000.0, FRAMES_PER_BLOCK, FRAMES_PER_BLOCK));
}

// `calls` is the whole log with the backend numbers kept, so a row also fixes the order between
// the two backends.
struct FallbackCase {
    const char* what;
    bool preferred_offers;
    std::string fallback_fails_at;  // an operation of the fallback's, or ""
    std::vector<std::string> calls;
    std::string device;  // the default output device the run saw
    std::string error;   // what the run failed with, or ""
};

// GoogleTest finds this by argument lookup and prints the row's description; without it the struct
// would be shown as raw bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.what; }

class FallbackChoice : public ::testing::TestWithParam<FallbackCase> {};

// A whole run, then the backend dropped. The preferred backend is #1 (made
// whether it offers capture or not), the fallback #2.
TEST_P(FallbackChoice, OneRun) {
    const FallbackCase& c = GetParam();
    auto log = std::make_shared<FakeCaptureLog>();
    auto open_preferred = [&]() -> std::unique_ptr<CaptureBackend> {
        FakeCaptureScript script;
        script.default_output.name = "Preferred";
        // Made before the offer is decided, so it takes number 1 in each row. When it is not
        // offered, the return below destroys it, which is the "#1 destroyed" that opens those
        // rows.
        auto preferred = std::make_unique<FakeCaptureBackend>(script, log);
        if (!c.preferred_offers) return nullptr;
        // The preferred backend is handed over already open, while the fallback is handed over
        // closed and opened by the wrapper. That is why each row shows open_library once for the
        // backend that serves the run.
        preferred->open_library();
        return preferred;
    };
    auto fallback = [&]() -> std::unique_ptr<CaptureBackend> {
        FakeCaptureScript script;
        script.pace = 0ms;
        script.default_output.name = "Fallback";
        script.fail_at = c.fallback_fails_at;
        return std::make_unique<FakeCaptureBackend>(script, log);
    };
    auto backend = make_fallback_capture_backend(open_preferred, fallback);
    std::string device, error;
    try {
        backend->open_library();
        // Stays empty when the opening fails, as in the third row: the exception skips the rest of
        // the run, both closes included.
        device = backend->default_output_device().name;
        backend->open_stream(DeviceRecord{1, "x", 2, 48000.0, true}, 2, 48000);
        EXPECT_EQ(backend->read_block().size(), 2048u) << c.what;
        backend->close_stream();
        backend->close_library();
    } catch (const CaptureError& e) {
        error = e.what();
    }
    // Dropped before the log is compared, so that the closes and the "destroyed" entry it causes
    // are in it.
    backend.reset();
    EXPECT_EQ(log->calls(), c.calls) << c.what;
    EXPECT_EQ(device, c.device) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FallbackChoice,
    ::testing::Values(
        FallbackCase{"the preferred backend offers capture: the fallback is never made",
                     true, "",
                     {"#1 open_library", "#1 default_output_device", "#1 open_stream 1 2 48000", "#1 read_block",
                      "#1 close_stream", "#1 close_library", "#1 destroyed"},
                     "Preferred", ""},
        FallbackCase{"it does not: the fallback opens and serves the run",
                     false, "",
                     {"#1 destroyed", "#2 open_library", "#2 default_output_device", "#2 open_stream 1 2 48000",
                      "#2 read_block", "#2 close_stream", "#2 close_library", "#2 destroyed"},
                     "Fallback", ""},
        FallbackCase{"the fallback cannot open: its failure, and it is dropped",
                     false, "open_library",
                     {"#1 destroyed", "#2 open_library", "#2 destroyed"}, "", "Device unavailable"},
        FallbackCase{"the fallback's stream fails: dropping the backend closes its library",
                     false, "open_stream",
                     {"#1 destroyed", "#2 open_library", "#2 default_output_device", "#2 open_stream 1 2 48000",
                      "#2 close_library", "#2 destroyed"},
                     "Fallback", "Device unavailable"}));

TEST(FallbackChoice, NothingToCallBeforeTheLibraryIsOpen) {
    int made = 0;
    // The comma operator counts the call and then yields the backend, so `made` shows whether
    // either factory was ever run.
    auto backend = make_fallback_capture_backend([&] { return ++made, std::unique_ptr<CaptureBackend>(); },
                                                 [&] { return ++made, std::make_unique<FakeCaptureBackend>(); });
    try {
        backend->default_output_device();
        ADD_FAILURE() << "no error";
    } catch (const CaptureError& e) {
        EXPECT_STREQ(e.what(), "The sound library is not open");
    }
    EXPECT_THROW(backend->read_block(), CaptureError);
    // Unlike the calls above, closing without an open library is accepted and does nothing.
    backend->close_stream();
    backend->close_library();
    EXPECT_EQ(made, 0);
}

TEST(FallbackChoice, EachOpeningChoosesAgain) {
    auto log = std::make_shared<FakeCaptureLog>();
    const FakeCaptureScript script;
    // Captured by reference: changing it between openings changes what the preferred factory
    // answers the next time it is asked.
    bool offers = false;
    auto backend = make_fallback_capture_backend(
        [&]() -> std::unique_ptr<CaptureBackend> {
            // Returns before a fake is made, unlike in the table above, so here the fallback gets
            // number 1.
            if (!offers) return nullptr;
            auto preferred = std::make_unique<FakeCaptureBackend>(script, log);
            preferred->open_library();
            return preferred;
        },
        [&] { return std::make_unique<FakeCaptureBackend>(script, log); });
    backend->open_library();  // the fallback, #1
    // Closing also lets the backend go: "#1 destroyed" is logged before the next opening makes #2.
    backend->close_library();
    offers = true;
    backend->open_library();  // the preferred one now, #2
    backend->open_library();  // again: #2 is let go first, then #3 opens
    backend.reset();
    EXPECT_EQ(log->calls(), (std::vector<std::string>{"#1 open_library", "#1 close_library", "#1 destroyed",
                                                       "#2 open_library", "#2 close_library", "#2 destroyed",
                                                       "#3 open_library", "#3 close_library", "#3 destroyed"}));
}

#ifdef LUMISTRIP_HAVE_PORTAUDIO
TEST(PortAudioCapture, WithoutLoopbackSupportOffersNoBackend) {
    // The function returns the name of the library it could not find, or an empty string when it
    // is there.
    if (!missing_portaudio_library().empty()) GTEST_SKIP() << missing_portaudio_library() << " not found";
    // Neither Linux's PortAudio nor mingw's (MME only) has the WASAPI host API
    // or its loopback query.
    EXPECT_EQ(open_portaudio_loopback_backend(), nullptr);
}

TEST(PortAudioCapture, WithoutWasapiTheHostApiIsMissing) {
    if (!missing_portaudio_library().empty()) GTEST_SKIP() << missing_portaudio_library() << " not found";
    auto backend = make_portaudio_capture_backend();
    // Opening succeeds without WASAPI; the lack shows only when the output device is asked for.
    backend->open_library();
    try {
        backend->default_output_device();
        ADD_FAILURE() << "WASAPI found on this system";
    } catch (const CaptureError& e) {
        EXPECT_STREQ(e.what(), "Host API not found");
    }
    backend->close_library();
}
#endif

TEST(AudioCaptureProbe, WarnsWithTheLibrarysName) {
    std::ostringstream out;
    auto* old = std::cout.rdbuf(out.rdbuf());
    const bool present = report_audio_library("");
    const bool missing = report_audio_library("libpulse-simple.so.0");
    // The old buffer must be back before `out` goes out of scope, or std::cout would be left
    // writing to a destroyed one.
    std::cout.rdbuf(old);
    EXPECT_TRUE(present);
    EXPECT_FALSE(missing);
    // Compares the whole output, so it also proves that the empty name, which stands for nothing
    // missing, printed nothing.
    EXPECT_EQ(out.str(), "Warning: libpulse-simple.so.0 not found. Audio visualizer will be disabled.\n");
}

// The platform's sound library: libpulse here; under wine PortAudio's DLL,
// which is looked for beside the program only (the build puts it there).
TEST(AudioCaptureProbe, FindsTheSoundLibraryHere) {
    std::ostringstream out;
    auto* old = std::cout.rdbuf(out.rdbuf());
    const bool available = probe_audio_capture();
    std::cout.rdbuf(old);
    EXPECT_TRUE(available);
    // A library that is found is not reported; only a missing one prints a line.
    EXPECT_EQ(out.str(), "");
}

}  // namespace
