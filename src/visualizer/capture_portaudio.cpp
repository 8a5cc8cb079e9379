#include "visualizer/capture_portaudio.h"

#include "visualizer/capture_blocks.h"
#include "visualizer/capture_portaudio_api.h"
#include "visualizer/dynamic_library.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace lumistrip {
namespace {

#ifdef _WIN32
// vcpkg's build, the name PortAudio's own older build scripts gave it, then
// mingw's build.
constexpr const char* PORTAUDIO_LIBRARIES[] = {"portaudio.dll", "portaudio_x64.dll", "libportaudio-2.dll"};
#else
constexpr const char* PORTAUDIO_LIBRARIES[] = {"libportaudio.so.2"};
#endif

PortAudioApi load_portaudio() {
    PortAudioApi api;
    void* library = nullptr;
    for (const char* name : PORTAUDIO_LIBRARIES)
        if ((library = load_shared_library(name))) break;
    const bool ok = resolve_function(library, api.initialize, "Pa_Initialize") &&
                    resolve_function(library, api.terminate, "Pa_Terminate") &&
                    resolve_function(library, api.error_text, "Pa_GetErrorText") &&
                    resolve_function(library, api.host_api_index, "Pa_HostApiTypeIdToHostApiIndex") &&
                    resolve_function(library, api.host_api_info, "Pa_GetHostApiInfo") &&
                    resolve_function(library, api.device_count, "Pa_GetDeviceCount") &&
                    resolve_function(library, api.device_info, "Pa_GetDeviceInfo") &&
                    resolve_function(library, api.open_stream, "Pa_OpenStream") &&
                    resolve_function(library, api.start_stream, "Pa_StartStream") &&
                    resolve_function(library, api.read_stream, "Pa_ReadStream") &&
                    resolve_function(library, api.stop_stream, "Pa_StopStream") &&
                    resolve_function(library, api.close_stream, "Pa_CloseStream");
    if (!ok) api.missing = PORTAUDIO_LIBRARIES[0];
    // Without it no device counts as a loopback device.
    resolve_function(library, api.is_loopback, "PaWasapi_IsLoopback");
#ifdef _WIN32
    api.watch_default_output = watch_default_output;
#endif
    return api;
}

const PortAudioApi& portaudio() {
    static const PortAudioApi api = load_portaudio();
    return api;
}

// With a watch on the default output (Windows) the stream follows it: after
// a change, the next read opens the stream again on the new default's
// loopback device. PortAudio learns of devices only when it starts, so that is
// done in the order it needs: stop, close, terminate, initialise, open. A
// device that mixes differently from the one the worker was told of is
// converted to the worker's format. While there is no device to capture, or
// the stream failed, reads deliver silence at the stream's pace until the
// next change, or a new try about a second later.
class PortAudioCaptureBackend final : public CaptureBackend {
public:
    explicit PortAudioCaptureBackend(const PortAudioApi& api) : api_(api) {}
    ~PortAudioCaptureBackend() override {
        close_stream();
        close_library();
    }

    void open_library() override {
        if (!api_.missing.empty()) throw CaptureError(api_.missing + " not found");
        check(api_.initialize());
        initialized_ = true;
    }

    DeviceRecord default_output_device() override {
        const PaHostApiInfo* info = api_.host_api_info(wasapi());
        if (!info) fail(paInvalidHostApi);
        return describe(info->defaultOutputDevice);
    }

    std::vector<DeviceRecord> loopback_devices() override {
        const PaHostApiIndex host_api = wasapi();
        const PaDeviceIndex count = api_.device_count();
        check(count);
        std::vector<DeviceRecord> devices;
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* info = api_.device_info(i);
            if (info && info->hostApi == host_api && is_loopback(i)) devices.push_back(describe(i));
        }
        return devices;
    }

    void open_stream(const DeviceRecord& device, int channels, int rate) override {
        wanted_ = StreamFormat{rate, channels};
        start_stream(device.index, *wanted_);
        // Registered while the stream runs.
        if (api_.watch_default_output) watch_ = api_.watch_default_output();
    }

    std::vector<std::int16_t> read_block() override {
        if (!wanted_) fail(paBadStreamPtr);
        if (watch_ && (watch_->changed() || (silent_ && --silent_blocks_left_ <= 0))) follow_default();
        if (silent_) {
            std::this_thread::sleep_for(block_duration());
            return std::vector<std::int16_t>(block_samples(wanted_->channels), 0);
        }
        try {
            if (!converter_) return read_device_block();
            while (!converter_->block_ready()) converter_->add(read_device_block());
            return converter_->take_block();
        } catch (const CaptureError&) {
            // A stream that follows the default output loses its device when
            // the device goes: the default changes with it.
            if (!watch_) throw;
            go_silent();
            return std::vector<std::int16_t>(block_samples(wanted_->channels), 0);
        }
    }

    void close_stream() noexcept override {
        watch_.reset();
        stop_stream();
        wanted_.reset();
        silent_ = false;
    }

    void close_library() noexcept override {
        // Never a stream left behind a terminated library: stop, close, terminate.
        close_stream();
        if (!initialized_) return;
        api_.terminate();
        initialized_ = false;
    }

    // Only once the library is open.
    bool has_wasapi() const { return api_.host_api_index(paWASAPI) >= 0; }

private:
    [[noreturn]] void fail(PaError error) { throw CaptureError(api_.error_text(error)); }
    void check(PaError error) {
        if (error < 0) fail(error);
    }

    PaHostApiIndex wasapi() {
        const PaHostApiIndex index = api_.host_api_index(paWASAPI);
        check(index);
        return index;
    }

    bool is_loopback(PaDeviceIndex device) const { return api_.is_loopback && api_.is_loopback(device) == 1; }

    DeviceRecord describe(PaDeviceIndex device) {
        const PaDeviceInfo* info = api_.device_info(device);
        if (!info) fail(paInvalidDevice);
        return {device, info->name ? info->name : "", info->maxInputChannels, info->defaultSampleRate,
                is_loopback(device)};
    }

    static std::size_t block_samples(int channels) {
        return static_cast<std::size_t>(FRAMES_PER_BLOCK) * static_cast<std::size_t>(channels);
    }

    std::chrono::microseconds block_duration() const {
        return std::chrono::microseconds(static_cast<long long>(FRAMES_PER_BLOCK) * 1000000 / wanted_->rate);
    }

    void start_stream(PaDeviceIndex device, const StreamFormat& format) {
        const PaDeviceInfo* info = api_.device_info(device);
        if (!info) fail(paInvalidDevice);
        PaStreamParameters input{};
        input.device = device;
        input.channelCount = format.channels;
        input.sampleFormat = paInt16;
        input.suggestedLatency = info->defaultLowInputLatency;  // the device's own
        input.hostApiSpecificStreamInfo = nullptr;
        PaStream* opened = nullptr;
        check(api_.open_stream(&opened, &input, nullptr, format.rate, FRAMES_PER_BLOCK, paNoFlag, nullptr, nullptr));
        stream_ = opened;
        channels_ = format.channels;
        const PaError started = api_.start_stream(stream_);
        if (started < 0) {
            // The caller never learns of a stream that failed to start: close
            // it here, before anyone can end the library under it.
            stop_stream();
            fail(started);
        }
    }

    void stop_stream() noexcept {
        converter_.reset();
        if (!stream_) return;
        api_.stop_stream(stream_);
        api_.close_stream(stream_);
        stream_ = nullptr;
    }

    std::vector<std::int16_t> read_device_block() {
        std::vector<std::int16_t> block(block_samples(channels_));
        const PaError error = api_.read_stream(stream_, block.data(), FRAMES_PER_BLOCK);
        // An overflow only means some earlier frames were lost; this block is good.
        if (error != paInputOverflowed) check(error);
        return block;
    }

    // Silence until the next change, or for about a second.
    void go_silent() {
        stop_stream();
        silent_ = true;
        silent_blocks_left_ = std::max(1, wanted_->rate / FRAMES_PER_BLOCK);
    }

    void follow_default() {
        stop_stream();
        if (initialized_) {
            api_.terminate();
            initialized_ = false;
        }
        go_silent();
        try {
            check(api_.initialize());
            initialized_ = true;
            const DeviceRecord output = default_output_device();
            const std::optional<DeviceRecord> device =
                output.isLoopbackDevice ? output : choose_capture_device(output, loopback_devices());
            if (!device) return;
            const StreamFormat format = stream_format(*device);
            start_stream(device->index, format);
            if (format.rate != wanted_->rate || format.channels != wanted_->channels)
                converter_.emplace(format, *wanted_);
            silent_ = false;
        } catch (const CaptureError&) {
            // No output device now, most likely: silence meanwhile.
        }
    }

    const PortAudioApi api_;
    bool initialized_ = false;
    PaStream* stream_ = nullptr;
    int channels_ = 0;                     // of the stream that is open
    std::optional<StreamFormat> wanted_;   // what the worker reads: its blocks' format
    std::unique_ptr<DefaultOutputWatch> watch_;
    std::optional<FormatConverter> converter_;  // when the device mixes otherwise
    bool silent_ = false;
    int silent_blocks_left_ = 0;
};

}  // namespace

std::string missing_portaudio_library() { return portaudio().missing; }

std::unique_ptr<CaptureBackend> make_portaudio_capture_backend() {
    return std::make_unique<PortAudioCaptureBackend>(portaudio());
}

std::unique_ptr<CaptureBackend> make_portaudio_capture_backend(const PortAudioApi& api) {
    return std::make_unique<PortAudioCaptureBackend>(api);
}

std::unique_ptr<CaptureBackend> open_portaudio_loopback_backend() {
    // Without the loopback query no device counts as a loopback device, so
    // there is no need to start PortAudio to know.
    if (!portaudio().missing.empty() || !portaudio().is_loopback) return nullptr;
    auto backend = std::make_unique<PortAudioCaptureBackend>(portaudio());
    try {
        backend->open_library();
    } catch (const CaptureError&) {
        return nullptr;  // the other backend may still capture
    }
    // Dropping it terminates PortAudio.
    if (!backend->has_wasapi()) return nullptr;
    return backend;
}

}  // namespace lumistrip
