#include "visualizer/capture_pulse.h"

#include "visualizer/dynamic_library.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/simple.h>

namespace lumistrip {
namespace {

constexpr char PULSE_LIBRARY[] = "libpulse.so.0";
constexpr char PULSE_SIMPLE_LIBRARY[] = "libpulse-simple.so.0";

// The functions used, resolved by name so that nothing links against libpulse.
struct PulseApi {
    decltype(&pa_mainloop_new) mainloop_new = nullptr;
    decltype(&pa_mainloop_free) mainloop_free = nullptr;
    decltype(&pa_mainloop_get_api) mainloop_get_api = nullptr;
    decltype(&pa_mainloop_iterate) mainloop_iterate = nullptr;
    decltype(&pa_context_new) context_new = nullptr;
    decltype(&pa_context_unref) context_unref = nullptr;
    decltype(&pa_context_connect) context_connect = nullptr;
    decltype(&pa_context_disconnect) context_disconnect = nullptr;
    decltype(&pa_context_get_state) context_get_state = nullptr;
    decltype(&pa_context_errno) context_errno = nullptr;
    decltype(&pa_context_get_server_info) context_get_server_info = nullptr;
    decltype(&pa_context_get_sink_info_by_name) context_get_sink_info_by_name = nullptr;
    decltype(&pa_context_get_source_info_list) context_get_source_info_list = nullptr;
    decltype(&pa_operation_get_state) operation_get_state = nullptr;
    decltype(&pa_operation_unref) operation_unref = nullptr;
    decltype(&pa_strerror) strerror = nullptr;
    decltype(&pa_simple_new) simple_new = nullptr;
    decltype(&pa_simple_read) simple_read = nullptr;
    decltype(&pa_simple_free) simple_free = nullptr;
    std::string missing;  // the library that cannot be loaded or lacks a function
};

PulseApi load_pulse() {
    PulseApi api;
    void* pulse = load_shared_library(PULSE_LIBRARY);
    void* simple = load_shared_library(PULSE_SIMPLE_LIBRARY);
    const bool core_ok =
        resolve_function(pulse, api.mainloop_new, "pa_mainloop_new") &&
        resolve_function(pulse, api.mainloop_free, "pa_mainloop_free") &&
        resolve_function(pulse, api.mainloop_get_api, "pa_mainloop_get_api") &&
        resolve_function(pulse, api.mainloop_iterate, "pa_mainloop_iterate") &&
        resolve_function(pulse, api.context_new, "pa_context_new") &&
        resolve_function(pulse, api.context_unref, "pa_context_unref") &&
        resolve_function(pulse, api.context_connect, "pa_context_connect") &&
        resolve_function(pulse, api.context_disconnect, "pa_context_disconnect") &&
        resolve_function(pulse, api.context_get_state, "pa_context_get_state") &&
        resolve_function(pulse, api.context_errno, "pa_context_errno") &&
        resolve_function(pulse, api.context_get_server_info, "pa_context_get_server_info") &&
        resolve_function(pulse, api.context_get_sink_info_by_name, "pa_context_get_sink_info_by_name") &&
        resolve_function(pulse, api.context_get_source_info_list, "pa_context_get_source_info_list") &&
        resolve_function(pulse, api.operation_get_state, "pa_operation_get_state") &&
        resolve_function(pulse, api.operation_unref, "pa_operation_unref") &&
        resolve_function(pulse, api.strerror, "pa_strerror");
    const bool simple_ok = resolve_function(simple, api.simple_new, "pa_simple_new") &&
                           resolve_function(simple, api.simple_read, "pa_simple_read") &&
                           resolve_function(simple, api.simple_free, "pa_simple_free");
    if (!core_ok)
        api.missing = PULSE_LIBRARY;
    else if (!simple_ok)
        api.missing = PULSE_SIMPLE_LIBRARY;
    return api;
}

const PulseApi& pulse() {
    static const PulseApi api = load_pulse();
    return api;
}

class PulseCaptureBackend final : public CaptureBackend {
public:
    PulseCaptureBackend() : api_(pulse()) {}
    ~PulseCaptureBackend() override {
        close_stream();
        close_library();
    }

    void open_library() override {
        if (!api_.missing.empty()) throw CaptureError(api_.missing + " not found");
        loop_ = api_.mainloop_new();
        if (!loop_) throw CaptureError("Out of memory");
        context_ = api_.context_new(api_.mainloop_get_api(loop_), "Lumistrip");
        if (!context_) throw CaptureError("Out of memory");
        // A visualizer never starts a sound server of its own.
        if (api_.context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) fail();
        for (;;) {
            const pa_context_state_t state = api_.context_get_state(context_);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) fail();
            if (api_.mainloop_iterate(loop_, 1, nullptr) < 0) fail();
        }
    }

    DeviceRecord default_output_device() override {
        std::string sink_name;
        run(api_.context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* out) {
                if (info && info->default_sink_name) *static_cast<std::string*>(out) = info->default_sink_name;
            },
            &sink_name));
        if (sink_name.empty()) throw CaptureError("No default output device");

        std::optional<DeviceRecord> sink;
        run(api_.context_get_sink_info_by_name(
            context_, sink_name.c_str(),
            [](pa_context*, const pa_sink_info* info, int eol, void* out) {
                if (eol == 0 && info)
                    *static_cast<std::optional<DeviceRecord>*>(out) =
                        DeviceRecord{static_cast<int>(info->index), info->name, 0,
                                     static_cast<double>(info->sample_spec.rate), false};
            },
            &sink));
        if (!sink) fail();
        return *sink;
    }

    std::vector<DeviceRecord> loopback_devices() override {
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
        channels_ = channels;
        const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<uint32_t>(rate), static_cast<uint8_t>(channels)};
        // Fragments of one block, so that each block arrives as soon as it is
        // there; the server's default would hand over two seconds at a time.
        pa_buffer_attr attr;
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(-1);
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(block_bytes());
        int error = 0;
        stream_ = api_.simple_new(nullptr, "Lumistrip", PA_STREAM_RECORD, device.name.c_str(), "Visualizer", &format,
                                  nullptr, &attr, &error);
        if (!stream_) throw CaptureError(api_.strerror(error));
    }

    std::vector<std::int16_t> read_block() override {
        std::vector<std::int16_t> block(static_cast<std::size_t>(FRAMES_PER_BLOCK) * channels_);
        int error = 0;
        if (api_.simple_read(stream_, block.data(), block_bytes(), &error) < 0)
            throw CaptureError(api_.strerror(error));
        return block;
    }

    void close_stream() noexcept override {
        if (!stream_) return;
        api_.simple_free(stream_);
        stream_ = nullptr;
    }

    void close_library() noexcept override {
        if (context_) {
            api_.context_disconnect(context_);
            api_.context_unref(context_);
            context_ = nullptr;
        }
        if (loop_) {
            api_.mainloop_free(loop_);
            loop_ = nullptr;
        }
    }

private:
    std::size_t block_bytes() const {
        return static_cast<std::size_t>(FRAMES_PER_BLOCK) * static_cast<std::size_t>(channels_) * sizeof(std::int16_t);
    }

    [[noreturn]] void fail() {
        const int error = context_ ? api_.context_errno(context_) : PA_ERR_INTERNAL;
        throw CaptureError(api_.strerror(error));
    }

    // Drives the main loop until the operation is done; its callback has then
    // filled in what it found.
    void run(pa_operation* operation) {
        if (!operation) fail();
        while (api_.operation_get_state(operation) == PA_OPERATION_RUNNING) {
            if (api_.mainloop_iterate(loop_, 1, nullptr) < 0) {
                api_.operation_unref(operation);
                fail();
            }
        }
        api_.operation_unref(operation);
        if (!PA_CONTEXT_IS_GOOD(api_.context_get_state(context_))) fail();
    }

    const PulseApi& api_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_simple* stream_ = nullptr;
    int channels_ = 0;
};

}  // namespace

std::string missing_pulse_library() { return pulse().missing; }

std::unique_ptr<CaptureBackend> make_pulse_capture_backend() { return std::make_unique<PulseCaptureBackend>(); }

}  // namespace lumistrip
