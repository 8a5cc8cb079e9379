#include "visualizer/capture_pulse.h"

#include "visualizer/dynamic_library.h"

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

namespace lumistrip {
namespace {

constexpr char PULSE_LIBRARY[] = "libpulse.so.0";
// How often a lost server is tried again.
constexpr std::chrono::milliseconds RECONNECT_INTERVAL{500};

// The functions used, resolved by name so that nothing links against libpulse.
struct PulseApi {
    decltype(&pa_threaded_mainloop_new) mainloop_new = nullptr;
    decltype(&pa_threaded_mainloop_free) mainloop_free = nullptr;
    decltype(&pa_threaded_mainloop_start) mainloop_start = nullptr;
    decltype(&pa_threaded_mainloop_stop) mainloop_stop = nullptr;
    decltype(&pa_threaded_mainloop_lock) mainloop_lock = nullptr;
    decltype(&pa_threaded_mainloop_unlock) mainloop_unlock = nullptr;
    decltype(&pa_threaded_mainloop_wait) mainloop_wait = nullptr;
    decltype(&pa_threaded_mainloop_signal) mainloop_signal = nullptr;
    decltype(&pa_threaded_mainloop_get_api) mainloop_get_api = nullptr;
    decltype(&pa_context_new) context_new = nullptr;
    decltype(&pa_context_unref) context_unref = nullptr;
    decltype(&pa_context_connect) context_connect = nullptr;
    decltype(&pa_context_disconnect) context_disconnect = nullptr;
    decltype(&pa_context_get_state) context_get_state = nullptr;
    decltype(&pa_context_errno) context_errno = nullptr;
    decltype(&pa_context_set_state_callback) context_set_state_callback = nullptr;
    decltype(&pa_context_set_subscribe_callback) context_set_subscribe_callback = nullptr;
    decltype(&pa_context_subscribe) context_subscribe = nullptr;
    decltype(&pa_context_get_server_info) context_get_server_info = nullptr;
    decltype(&pa_context_get_sink_info_by_name) context_get_sink_info_by_name = nullptr;
    decltype(&pa_context_get_source_info_list) context_get_source_info_list = nullptr;
    decltype(&pa_operation_get_state) operation_get_state = nullptr;
    decltype(&pa_operation_set_state_callback) operation_set_state_callback = nullptr;
    decltype(&pa_operation_cancel) operation_cancel = nullptr;
    decltype(&pa_operation_unref) operation_unref = nullptr;
    decltype(&pa_stream_new) stream_new = nullptr;
    decltype(&pa_stream_unref) stream_unref = nullptr;
    decltype(&pa_stream_connect_record) stream_connect_record = nullptr;
    decltype(&pa_stream_disconnect) stream_disconnect = nullptr;
    decltype(&pa_stream_get_state) stream_get_state = nullptr;
    decltype(&pa_stream_get_device_name) stream_get_device_name = nullptr;
    decltype(&pa_stream_set_state_callback) stream_set_state_callback = nullptr;
    decltype(&pa_stream_set_read_callback) stream_set_read_callback = nullptr;
    decltype(&pa_stream_peek) stream_peek = nullptr;
    decltype(&pa_stream_drop) stream_drop = nullptr;
    decltype(&pa_strerror) strerror = nullptr;
    decltype(&pa_channel_map_init_auto) channel_map_init_auto = nullptr;
    std::string missing;  // the library when it cannot be loaded or lacks a function
};

PulseApi load_pulse() {
    PulseApi api;
    void* pulse = load_shared_library(PULSE_LIBRARY);
    const bool ok =
        resolve_function(pulse, api.mainloop_new, "pa_threaded_mainloop_new") &&
        resolve_function(pulse, api.mainloop_free, "pa_threaded_mainloop_free") &&
        resolve_function(pulse, api.mainloop_start, "pa_threaded_mainloop_start") &&
        resolve_function(pulse, api.mainloop_stop, "pa_threaded_mainloop_stop") &&
        resolve_function(pulse, api.mainloop_lock, "pa_threaded_mainloop_lock") &&
        resolve_function(pulse, api.mainloop_unlock, "pa_threaded_mainloop_unlock") &&
        resolve_function(pulse, api.mainloop_wait, "pa_threaded_mainloop_wait") &&
        resolve_function(pulse, api.mainloop_signal, "pa_threaded_mainloop_signal") &&
        resolve_function(pulse, api.mainloop_get_api, "pa_threaded_mainloop_get_api") &&
        resolve_function(pulse, api.context_new, "pa_context_new") &&
        resolve_function(pulse, api.context_unref, "pa_context_unref") &&
        resolve_function(pulse, api.context_connect, "pa_context_connect") &&
        resolve_function(pulse, api.context_disconnect, "pa_context_disconnect") &&
        resolve_function(pulse, api.context_get_state, "pa_context_get_state") &&
        resolve_function(pulse, api.context_errno, "pa_context_errno") &&
        resolve_function(pulse, api.context_set_state_callback, "pa_context_set_state_callback") &&
        resolve_function(pulse, api.context_set_subscribe_callback, "pa_context_set_subscribe_callback") &&
        resolve_function(pulse, api.context_subscribe, "pa_context_subscribe") &&
        resolve_function(pulse, api.context_get_server_info, "pa_context_get_server_info") &&
        resolve_function(pulse, api.context_get_sink_info_by_name, "pa_context_get_sink_info_by_name") &&
        resolve_function(pulse, api.context_get_source_info_list, "pa_context_get_source_info_list") &&
        resolve_function(pulse, api.operation_get_state, "pa_operation_get_state") &&
        resolve_function(pulse, api.operation_set_state_callback, "pa_operation_set_state_callback") &&
        resolve_function(pulse, api.operation_cancel, "pa_operation_cancel") &&
        resolve_function(pulse, api.operation_unref, "pa_operation_unref") &&
        resolve_function(pulse, api.stream_new, "pa_stream_new") &&
        resolve_function(pulse, api.stream_unref, "pa_stream_unref") &&
        resolve_function(pulse, api.stream_connect_record, "pa_stream_connect_record") &&
        resolve_function(pulse, api.stream_disconnect, "pa_stream_disconnect") &&
        resolve_function(pulse, api.stream_get_state, "pa_stream_get_state") &&
        resolve_function(pulse, api.stream_get_device_name, "pa_stream_get_device_name") &&
        resolve_function(pulse, api.stream_set_state_callback, "pa_stream_set_state_callback") &&
        resolve_function(pulse, api.stream_set_read_callback, "pa_stream_set_read_callback") &&
        resolve_function(pulse, api.stream_peek, "pa_stream_peek") &&
        resolve_function(pulse, api.stream_drop, "pa_stream_drop") &&
        resolve_function(pulse, api.strerror, "pa_strerror") &&
        resolve_function(pulse, api.channel_map_init_auto, "pa_channel_map_init_auto");
    if (!ok) api.missing = PULSE_LIBRARY;
    return api;
}

const PulseApi& pulse() {
    static const PulseApi api = load_pulse();
    return api;
}

// What capture needs of a sink.
struct SinkFacts {
    DeviceRecord record;
    std::string monitor;  // the name of its monitor source
};

// libpulse's own thread runs the connection: it answers the server, keeps the
// record stream's data, and hears of the server's changes. Every call here is
// made on the caller's thread with that thread's lock held, and waits only on
// its signal, which interrupt() gives too, so a wait on a server that no
// longer answers is cut short. Once the worker hands it a sink
// (deliver_blocks), each block is cut and handed on by libpulse's thread in
// its read callback, as soon as the stream has it: the worker sleeps in
// read_block and wakes only for the server's changes, a lost server, or
// wake().
//
// The stream follows the server's default output: when it changes, or the
// captured sink goes and the stream with it, the stream is opened again on the
// monitor of the default sink, in the format the worker asked for (the server
// converts). While there is no default sink, reads deliver silence at the
// stream's pace, so the bars fall, until one comes.
//
// Losing the server itself (PulseAudio or PipeWire restarted) is waited out
// the same way: silence, and a new connection tried every half second until
// the server answers again, then capture from its default output.
class PulseCaptureBackend final : public CaptureBackend {
public:
    PulseCaptureBackend() : api_(pulse()) {}
    ~PulseCaptureBackend() override {
        close_stream();
        close_library();
    }

    bool interruptible() const noexcept override { return true; }

    bool deliver_blocks(BlockSink sink) override {
        Locked lock(*this);
        sink_ = std::move(sink);
        deliver();  // what came in meanwhile
        return true;
    }

    void wake() noexcept override {
        woken_ = true;
        signal_loop();
    }

    void interrupt() noexcept override {
        interrupted_ = true;
        signal_loop();
    }


    void open_library() override {
        if (!api_.missing.empty()) throw CaptureError(api_.missing + " not found");
        close_library();
        pa_threaded_mainloop* loop = api_.mainloop_new();
        if (!loop) throw CaptureError("Out of memory");
        {
            std::lock_guard<std::mutex> guard(loop_mutex_);
            loop_ = loop;
        }
        if (api_.mainloop_start(loop_) < 0) throw CaptureError(api_.strerror(PA_ERR_INTERNAL));
        Locked lock(*this);
        if (!begin_connecting()) fail();
        for (;;) {
            const pa_context_state_t state = api_.context_get_state(context_);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) fail();
            wait();
        }
        subscribe();
    }

    DeviceRecord default_output_device() override {
        Locked lock(*this);
        const std::string sink_name = default_sink_name();
        if (sink_name.empty()) throw CaptureError("No default output device");
        const std::optional<SinkFacts> sink = sink_facts(sink_name);
        if (!sink) fail();
        return sink->record;
    }

    std::vector<DeviceRecord> loopback_devices() override {
        Locked lock(*this);
        std::vector<DeviceRecord> monitors;
        run(api_.context_get_source_info_list(
            context_,
            [](pa_context*, const pa_source_info* info, int eol, void* out) {
                if (eol != 0 || !info || info->monitor_of_sink == PA_INVALID_INDEX) return;
                static_cast<std::vector<DeviceRecord>*>(out)->push_back(
                    DeviceRecord{static_cast<int>(info->index), info->name, info->sample_spec.channels,
                                 static_cast<double>(info->sample_spec.rate), true});
            },
            &monitors));
        return monitors;
    }

    void open_stream(const DeviceRecord& device, int channels, int rate) override {
        if (channels < 1 || channels > static_cast<int>(PA_CHANNELS_MAX)) throw CaptureError("Invalid number of channels");
        if (rate < 1 || rate > static_cast<int>(PA_RATE_MAX)) throw CaptureError("Invalid sample rate");
        Locked lock(*this);
        channels_ = channels;
        rate_ = rate;
        connect_stream(device.name);
    }

    std::vector<std::int16_t> read_block() override {
        Locked lock(*this);
        if (channels_ == 0) throw CaptureError("No stream is open");
        for (;;) {
            try {
                if (!context_ || !connected_) {
                    if (reconnect()) continue;
                } else if (!PA_CONTEXT_IS_GOOD(api_.context_get_state(context_))) {
                    lose_server();
                } else {
                    if (recheck_) {
                        recheck_ = false;
                        follow_default();
                    }
                    if (stream_ && !PA_STREAM_IS_GOOD(api_.stream_get_state(stream_))) {
                        // Killed with its source, most likely: capture what plays now.
                        drop_stream();
                        follow_default();
                    }
                    if (sink_) {
                        // What the callback left (its stream failed, say):
                        // a failure here is the run's, as without a sink.
                        while (stream_ && fill_block()) hand_on(take_block());
                    } else if (stream_ && fill_block()) {
                        return take_block();
                    }
                }
            } catch (const CaptureError&) {
                // The server went in the middle of a step: wait for it as
                // above. Anything else still ends the run.
                if (interrupted_ || !context_ || PA_CONTEXT_IS_GOOD(api_.context_get_state(context_))) throw;
                lose_server();
            }
            if (sink_) {
                if (woken_.exchange(false)) return {};
            } else if (!stream_ && silence_due()) {
                return std::vector<std::int16_t>(block_samples(), 0);
            }
            wait();
        }
    }

    void close_stream() noexcept override {
        if (!loop_) return;
        Locked lock(*this);
        sink_ = nullptr;
        drop_stream();
        stop_silence();
        channels_ = 0;
        rate_ = 0;
    }

    void close_library() noexcept override {
        close_stream();
        pa_threaded_mainloop* const loop = loop_;
        if (!loop) return;
        // Once the loop's thread has ended no callback reads loop_ any more,
        // nothing else touches the objects, and none of what follows waits on
        // the server.
        api_.mainloop_stop(loop);
        {
            std::lock_guard<std::mutex> guard(loop_mutex_);
            loop_ = nullptr;
        }
        if (pace_) {
            api_.mainloop_get_api(loop)->time_free(pace_);
            pace_ = nullptr;
        }
        drop_context();
        api_.mainloop_free(loop);
        recheck_ = false;
    }

private:
    // Rouses a read waiting on the main loop, so that it looks at the flags.
    void signal_loop() noexcept {
        std::lock_guard<std::mutex> guard(loop_mutex_);
        if (!loop_) return;
        api_.mainloop_lock(loop_);
        api_.mainloop_signal(loop_, 0);
        api_.mainloop_unlock(loop_);
    }

    // Holds the loop's lock: the loop's thread runs the callbacks with it held.
    class Locked {
    public:
        explicit Locked(PulseCaptureBackend& b) : b_(b) { b_.api_.mainloop_lock(b_.loop_); }
        ~Locked() { b_.api_.mainloop_unlock(b_.loop_); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        PulseCaptureBackend& b_;
    };

    std::size_t block_samples() const {
        return static_cast<std::size_t>(FRAMES_PER_BLOCK) * static_cast<std::size_t>(channels_);
    }
    std::size_t block_bytes() const { return block_samples() * sizeof(std::int16_t); }

    [[noreturn]] void fail() {
        const int error = context_ ? api_.context_errno(context_) : PA_ERR_INTERNAL;
        throw CaptureError(api_.strerror(error));
    }

    // With the lock held: until a callback signals, or interrupt() does.
    void wait() {
        if (interrupted_) throw CaptureError("Capture interrupted");
        api_.mainloop_wait(loop_);
        if (interrupted_) throw CaptureError("Capture interrupted");
    }

    static void on_change(pa_context*, void* self) { static_cast<PulseCaptureBackend*>(self)->signal(); }
    static void on_stream_change(pa_stream*, void* self) { static_cast<PulseCaptureBackend*>(self)->signal(); }
    static void on_operation_done(pa_operation*, void* self) { static_cast<PulseCaptureBackend*>(self)->signal(); }
    static void on_pace(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* b = static_cast<PulseCaptureBackend*>(self);
        if (!b->sink_) {
            b->signal();
            return;
        }
        // The silent blocks are handed on here too; the worker wakes only
        // while the server is gone, to try it again when that is due.
        if (b->silent_ && !b->stream_) {
            if (b->silence_due())
                b->hand_on_silence();
            else
                b->arm_pace();
        }
        if (!b->connected_) b->signal();
    }
    void signal() { api_.mainloop_signal(loop_, 0); }

    // Hands on the blocks the stream has, or wakes the reader only once a
    // whole block can be had.
    static void on_readable(pa_stream*, std::size_t readable, void* self) {
        auto* b = static_cast<PulseCaptureBackend*>(self);
        if (b->sink_)
            b->deliver();
        else if (b->pending_.size() + readable >= b->block_bytes())
            b->signal();
    }

    // With the lock held: every whole block the stream has, to the sink. A
    // stream that fails here is the reader's to deal with: it is woken.
    void deliver() noexcept {
        try {
            while (stream_ && fill_block()) hand_on(take_block());
        } catch (...) {
            signal();
        }
    }

    void hand_on_silence() noexcept {
        try {
            hand_on(std::vector<std::int16_t>(block_samples(), 0));
        } catch (...) {
            // Short of memory: the bars stay a block longer.
        }
    }

    void hand_on(std::vector<std::int16_t> block) noexcept {
        try {
            sink_(std::move(block));
        } catch (...) {
            // The sink keeps what it throws to itself; a block short of
            // memory is lost.
        }
    }

    static void on_server_event(pa_context*, pa_subscription_event_type_t event, uint32_t, void* self) {
        const unsigned facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const unsigned type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // A sink's own changes (its volume, say) are no news for capture.
        if (facility == PA_SUBSCRIPTION_EVENT_SINK && type == PA_SUBSCRIPTION_EVENT_CHANGE) return;
        auto* b = static_cast<PulseCaptureBackend*>(self);
        b->recheck_ = true;
        b->signal();
    }

    // A new context, connecting; false when it cannot even begin.
    bool begin_connecting() {
        drop_context();
        context_ = api_.context_new(api_.mainloop_get_api(loop_), "Lumistrip");
        if (!context_) return false;
        api_.context_set_state_callback(context_, &PulseCaptureBackend::on_change, this);
        api_.context_set_subscribe_callback(context_, &PulseCaptureBackend::on_server_event, this);
        // A visualizer never starts a sound server of its own.
        return api_.context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    }

    // Once the context is ready: hear of the server's changes.
    void subscribe() {
        // The default output changes with a server event; sinks come and go
        // with sink events.
        run(api_.context_subscribe(
            context_, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SINK),
            nullptr, nullptr));
        connected_ = true;
    }

    void drop_context() noexcept {
        connected_ = false;
        if (!context_) return;
        api_.context_set_state_callback(context_, nullptr, nullptr);
        api_.context_set_subscribe_callback(context_, nullptr, nullptr);
        api_.context_disconnect(context_);
        api_.context_unref(context_);
        context_ = nullptr;
    }

    // The server is gone: silence until it is back.
    void lose_server() {
        drop_stream();
        drop_context();
        recheck_ = false;
        start_silence();
        next_connect_ = std::chrono::steady_clock::now() + RECONNECT_INTERVAL;
    }

    // While the server is gone, on every wake: a new connection when one is
    // due, and once it is ready, capture from the default output. True when
    // it got there.
    bool reconnect() {
        if (!context_) {
            if (std::chrono::steady_clock::now() < next_connect_) return false;
            if (!begin_connecting()) {
                lose_server();
                return false;
            }
        }
        const pa_context_state_t state = api_.context_get_state(context_);
        if (!PA_CONTEXT_IS_GOOD(state)) {
            lose_server();
            return false;
        }
        if (state != PA_CONTEXT_READY) return false;  // its callback wakes the reader
        subscribe();
        recheck_ = false;
        follow_default();
        return true;
    }

    // Waits for the operation to end; its callback has then filled in what it
    // found. Throws when the connection is lost meanwhile.
    void run(pa_operation* operation) {
        if (!operation) fail();
        api_.operation_set_state_callback(operation, &PulseCaptureBackend::on_operation_done, this);
        try {
            while (api_.operation_get_state(operation) == PA_OPERATION_RUNNING) {
                if (!PA_CONTEXT_IS_GOOD(api_.context_get_state(context_))) fail();
                wait();
            }
        } catch (...) {
            api_.operation_cancel(operation);
            api_.operation_unref(operation);
            throw;
        }
        api_.operation_set_state_callback(operation, nullptr, nullptr);
        api_.operation_unref(operation);
        if (!PA_CONTEXT_IS_GOOD(api_.context_get_state(context_))) fail();
    }

    // "" when the server has no default sink.
    std::string default_sink_name() {
        std::string name;
        run(api_.context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* out) {
                if (info && info->default_sink_name) *static_cast<std::string*>(out) = info->default_sink_name;
            },
            &name));
        return name;
    }

    // Nothing when the sink is gone.
    std::optional<SinkFacts> sink_facts(const std::string& sink_name) {
        std::optional<SinkFacts> facts;
        run(api_.context_get_sink_info_by_name(
            context_, sink_name.c_str(),
            [](pa_context*, const pa_sink_info* info, int eol, void* out) {
                if (eol != 0 || !info) return;
                *static_cast<std::optional<SinkFacts>*>(out) =
                    SinkFacts{DeviceRecord{static_cast<int>(info->index), info->name, 0,
                                           static_cast<double>(info->sample_spec.rate), false},
                              info->monitor_source_name ? info->monitor_source_name : ""};
            },
            &facts));
        return facts;
    }

    // A new stream on the source, in the worker's format; throws when the
    // server refuses it.
    void connect_stream(const std::string& source) {
        drop_stream();
        const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate_), static_cast<uint8_t>(channels_)};
        // Beyond stereo the worker keeps the first two channels: ask for the
        // order that begins with the front pair (the server's default order
        // for six channels does not).
        pa_channel_map map;
        const pa_channel_map* order =
            channels_ > 2 ? api_.channel_map_init_auto(&map, static_cast<unsigned>(channels_), PA_CHANNEL_MAP_WAVEEX)
                          : nullptr;
        stream_ = api_.stream_new(context_, "Visualizer", &format, order);
        if (!stream_) fail();
        api_.stream_set_state_callback(stream_, &PulseCaptureBackend::on_stream_change, this);
        api_.stream_set_read_callback(stream_, &PulseCaptureBackend::on_readable, this);
        // Fragments of one block, so that each block arrives as soon as it is
        // there; the server's default would hand over two seconds at a time.
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(-1);
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(block_bytes());
        // The server would move a stream on its own when the default source
        // changes, or rescue it onto any source when its own goes; where it
        // captures is decided here, with a new stream.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
        if (api_.stream_connect_record(stream_, source.c_str(), &attr, flags) < 0) {
            drop_stream();
            fail();
        }
        for (;;) {
            const pa_stream_state_t state = api_.stream_get_state(stream_);
            if (state == PA_STREAM_READY) break;
            if (!PA_STREAM_IS_GOOD(state)) {
                drop_stream();
                fail();
            }
            try {
                wait();
            } catch (...) {
                drop_stream();
                throw;
            }
        }
        pending_.clear();
        pending_.reserve(2 * block_bytes());
    }

    void drop_stream() noexcept {
        if (!stream_) return;
        api_.stream_set_state_callback(stream_, nullptr, nullptr);
        api_.stream_set_read_callback(stream_, nullptr, nullptr);
        api_.stream_disconnect(stream_);
        api_.stream_unref(stream_);
        stream_ = nullptr;
        pending_.clear();
    }

    // Captures from the monitor of the server's default sink, or, without
    // one, waits for it in silence. Throws only when the server is lost or
    // the call interrupted.
    void follow_default() {
        const std::string sink_name = default_sink_name();
        std::string monitor;
        if (!sink_name.empty())
            if (const std::optional<SinkFacts> sink = sink_facts(sink_name)) monitor = sink->monitor;
        if (monitor.empty()) {
            drop_stream();
            start_silence();
            return;
        }
        if (stream_ && PA_STREAM_IS_GOOD(api_.stream_get_state(stream_))) {
            const char* current = api_.stream_get_device_name(stream_);
            if (current && monitor == current) return;
        }
        try {
            connect_stream(monitor);
            stop_silence();
        } catch (const CaptureError&) {
            // The sink may have gone again meanwhile: the next event tells.
            if (interrupted_ || !PA_CONTEXT_IS_GOOD(api_.context_get_state(context_))) throw;
            start_silence();
        }
    }

    // Moves what the stream holds into pending_ until a whole block is there.
    bool fill_block() {
        const std::size_t wanted = block_bytes();
        while (pending_.size() < wanted) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (api_.stream_peek(stream_, &data, &bytes) < 0) fail();
            if (bytes == 0) return false;
            if (data) {
                const auto* first = static_cast<const unsigned char*>(data);
                pending_.insert(pending_.end(), first, first + bytes);
            } else {
                pending_.resize(pending_.size() + bytes, 0);  // a hole in the stream: silence
            }
            api_.stream_drop(stream_);
        }
        return true;
    }

    std::vector<std::int16_t> take_block() {
        std::vector<std::int16_t> block(block_samples());
        std::memcpy(block.data(), pending_.data(), block_bytes());
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(block_bytes()));
        return block;
    }

    // The pace of the silent blocks: one block's duration each, as the stream
    // would deliver them.
    std::chrono::microseconds block_duration() const {
        return std::chrono::microseconds(static_cast<long long>(FRAMES_PER_BLOCK) * 1000000 / rate_);
    }

    void start_silence() {
        if (silent_) return;
        silent_ = true;
        next_silence_ = std::chrono::steady_clock::now() + block_duration();
        arm_pace();
    }

    void stop_silence() {
        if (!silent_) return;
        silent_ = false;
        if (pace_) api_.mainloop_get_api(loop_)->time_restart(pace_, nullptr);
    }

    bool silence_due() {
        if (!silent_) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now < next_silence_) return false;
        next_silence_ += block_duration();
        if (next_silence_ < now) next_silence_ = now + block_duration();  // after a long stall
        arm_pace();
        return true;
    }

    // The loop's timers run on the wall clock, read when armed.
    void arm_pace() {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(next_silence_ -
                                                                                std::chrono::steady_clock::now());
        struct timeval when;
        gettimeofday(&when, nullptr);
        const long long usec = static_cast<long long>(when.tv_usec) + std::max<long long>(left.count(), 0);
        when.tv_sec += static_cast<time_t>(usec / 1000000);
        when.tv_usec = static_cast<suseconds_t>(usec % 1000000);
        pa_mainloop_api* loop_api = api_.mainloop_get_api(loop_);
        if (pace_)
            loop_api->time_restart(pace_, &when);
        else
            pace_ = loop_api->time_new(loop_api, &when, &PulseCaptureBackend::on_pace, this);
    }

    const PulseApi& api_;
    // Set and cleared by the owner's thread under loop_mutex_, which
    // interrupt() holds while it signals; cleared only once the loop's thread
    // has ended, as the callbacks signal through it.
    std::mutex loop_mutex_;
    pa_threaded_mainloop* loop_ = nullptr;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> woken_{false};
    // The rest is guarded by the loop's lock.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* pace_ = nullptr;
    bool connected_ = false;  // context_ is ready and subscribed
    std::chrono::steady_clock::time_point next_connect_;  // while the server is gone
    bool recheck_ = false;  // the default output may have changed
    bool silent_ = false;   // no sink to capture: silence at the stream's pace
    std::chrono::steady_clock::time_point next_silence_;
    int channels_ = 0;
    int rate_ = 0;
    std::vector<unsigned char> pending_;  // bytes read, short of a block
    BlockSink sink_;  // where blocks go on the loop's thread; empty: to read_block
};

}  // namespace

std::string missing_pulse_library() { return pulse().missing; }

std::unique_ptr<CaptureBackend> make_pulse_capture_backend() { return std::make_unique<PulseCaptureBackend>(); }

}  // namespace lumistrip
