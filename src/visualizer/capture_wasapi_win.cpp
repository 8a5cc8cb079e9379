#include "visualizer/capture_wasapi.h"

#include "visualizer/capture_blocks.h"
#include "visualizer/output_watch.h"
#include "winsys/utf16_win.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <propsys.h>
#include <wrl/client.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>

namespace lumistrip {
namespace {

using Microsoft::WRL::ComPtr;

// Room for a block (21 ms at 48 kHz) and a late read, in 100 ns units.
constexpr REFERENCE_TIME BUFFER_DURATION = 200 * 10000;
// How long a read sleeps when no packet is pending: the shared engine's usual
// period, so a wake mostly finds a packet.
constexpr DWORD POLL_INTERVAL_MS = 10;

// Written out here: the headers define these only in a file that defines
// INITGUID, and the subtypes' library is not everywhere.
constexpr PROPERTYKEY DEVICE_FRIENDLY_NAME = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};
constexpr GUID SUBTYPE_PCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID SUBTYPE_IEEE_FLOAT = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The system has no text for Core Audio's own codes; their names say more
// than the number.
struct NamedCode {
    HRESULT code;
    const char* name;
};
constexpr NamedCode AUDIO_ERRORS[] = {
    {AUDCLNT_E_NOT_INITIALIZED, "AUDCLNT_E_NOT_INITIALIZED"},
    {AUDCLNT_E_ALREADY_INITIALIZED, "AUDCLNT_E_ALREADY_INITIALIZED"},
    {AUDCLNT_E_WRONG_ENDPOINT_TYPE, "AUDCLNT_E_WRONG_ENDPOINT_TYPE"},
    {AUDCLNT_E_DEVICE_INVALIDATED, "AUDCLNT_E_DEVICE_INVALIDATED"},
    {AUDCLNT_E_NOT_STOPPED, "AUDCLNT_E_NOT_STOPPED"},
    {AUDCLNT_E_BUFFER_TOO_LARGE, "AUDCLNT_E_BUFFER_TOO_LARGE"},
    {AUDCLNT_E_OUT_OF_ORDER, "AUDCLNT_E_OUT_OF_ORDER"},
    {AUDCLNT_E_UNSUPPORTED_FORMAT, "AUDCLNT_E_UNSUPPORTED_FORMAT"},
    {AUDCLNT_E_INVALID_SIZE, "AUDCLNT_E_INVALID_SIZE"},
    {AUDCLNT_E_DEVICE_IN_USE, "AUDCLNT_E_DEVICE_IN_USE"},
    {AUDCLNT_E_BUFFER_OPERATION_PENDING, "AUDCLNT_E_BUFFER_OPERATION_PENDING"},
    {AUDCLNT_E_ENDPOINT_CREATE_FAILED, "AUDCLNT_E_ENDPOINT_CREATE_FAILED"},
    {AUDCLNT_E_SERVICE_NOT_RUNNING, "AUDCLNT_E_SERVICE_NOT_RUNNING"},
    {AUDCLNT_E_BUFFER_ERROR, "AUDCLNT_E_BUFFER_ERROR"},
    {AUDCLNT_E_BUFFER_SIZE_ERROR, "AUDCLNT_E_BUFFER_SIZE_ERROR"},
    {AUDCLNT_E_CPUUSAGE_EXCEEDED, "AUDCLNT_E_CPUUSAGE_EXCEEDED"},
    {AUDCLNT_E_INVALID_DEVICE_PERIOD, "AUDCLNT_E_INVALID_DEVICE_PERIOD"},
    {AUDCLNT_E_INVALID_STREAM_FLAG, "AUDCLNT_E_INVALID_STREAM_FLAG"},
    {AUDCLNT_E_RESOURCES_INVALIDATED, "AUDCLNT_E_RESOURCES_INVALIDATED"},
};

std::string system_text(HRESULT hr) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length ? wide_to_utf8(buffer, length) : std::string();
    LocalFree(buffer);
    // The system's texts end in a full stop and a line break.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// E.g. "Core Audio: IAudioClient::Initialize failed (0x88890008 AUDCLNT_E_UNSUPPORTED_FORMAT)".
[[noreturn]] void fail(const char* call, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    std::string message = std::string("Core Audio: ") + call + " failed (" + code;
    for (const NamedCode& named : AUDIO_ERRORS)
        if (named.code == hr) message += std::string(" ") + named.name;
    message += ")";
    if (const std::string text = system_text(hr); !text.empty()) message += ": " + text;
    throw CaptureError(message);
}

void check(HRESULT hr, const char* call) {
    if (FAILED(hr)) fail(call, hr);
}

struct CoTaskMemFreer {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};
using MixFormat = std::unique_ptr<WAVEFORMATEX, CoTaskMemFreer>;

WaveFormatFields wave_fields(const WAVEFORMATEX& format) {
    WaveFormatFields wave;
    wave.format_tag = format.wFormatTag;
    wave.channels = format.nChannels;
    wave.samples_per_second = format.nSamplesPerSec;
    wave.block_align = format.nBlockAlign;
    wave.bits_per_sample = format.wBitsPerSample;
    // The extension is there only when cbSize says so.
    constexpr WORD extension = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= extension) {
        const auto& extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format);
        wave.valid_bits_per_sample = extensible.Samples.wValidBitsPerSample;
        if (IsEqualGUID(extensible.SubFormat, SUBTYPE_PCM))
            wave.sub_format = WaveFormatFields::SubFormat::Pcm;
        else if (IsEqualGUID(extensible.SubFormat, SUBTYPE_IEEE_FLOAT))
            wave.sub_format = WaveFormatFields::SubFormat::Float;
        else
            wave.sub_format = WaveFormatFields::SubFormat::Other;
    }
    return wave;
}

ComPtr<IAudioClient> activate_client(IMMDevice& device) {
    ComPtr<IAudioClient> client;
    check(device.Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(client.GetAddressOf())),
          "IMMDevice::Activate(IAudioClient)");
    return client;
}

MixFormat mix_format(IAudioClient& client) {
    WAVEFORMATEX* format = nullptr;
    check(client.GetMixFormat(&format), "IAudioClient::GetMixFormat");
    return MixFormat(format);
}

// The name a person knows the device by; a plain one when the property store
// does not have it, as a name is no reason to give up capturing.
std::string friendly_name(IMMDevice& device) {
    std::string name;
    ComPtr<IPropertyStore> store;
    if (SUCCEEDED(device.OpenPropertyStore(STGM_READ, &store))) {
        PROPVARIANT value;
        PropVariantInit(&value);
        if (SUCCEEDED(store->GetValue(DEVICE_FRIENDLY_NAME, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
            name = wide_to_utf8(value.pwszVal, std::wcslen(value.pwszVal));
        PropVariantClear(&value);
    }
    return name.empty() ? "Default output" : name;
}

// Failures after which the stream can be had again by opening it anew: the
// device went or changed its format, the audio service restarted (a driver
// update does that too), or the system took the stream's resources back.
bool stream_lost(HRESULT hr) {
    return hr == AUDCLNT_E_DEVICE_INVALIDATED || hr == AUDCLNT_E_SERVICE_NOT_RUNNING ||
           hr == AUDCLNT_E_RESOURCES_INVALIDATED;
}

// Of these, the ones that may have taken the enumerator's connection to the
// service and the watch's registration along.
bool service_lost(HRESULT hr) { return hr == AUDCLNT_E_SERVICE_NOT_RUNNING || hr == AUDCLNT_E_RESOURCES_INVALIDATED; }

using Clock = std::chrono::steady_clock;

// The stream follows the default output device: when Windows names another
// (a notification client tells, see output_watch_win.cpp), or the stream is
// lost (stream_lost), the next read opens it again on the default, in that
// device's mix format converted to the worker's. While there is none, reads
// deliver silence at the stream's pace until the next change, or a new try
// about a second later.
//
// A loopback stream delivers no packet at all while nothing plays, not even
// silent ones: once none has come for a block's time, a read delivers a block
// of zeros, so the bars fall and the worker's loop comes round at the
// stream's pace, silence or not.
class WasapiCaptureBackend final : public CaptureBackend {
public:
    explicit WasapiCaptureBackend(CoreAudioSystem system) : system_(std::move(system)) {}

    ~WasapiCaptureBackend() override {
        close_stream();
        close_library();
    }

    void open_library() override {
        close_library();  // an opening balances its own CoInitializeEx only
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // S_FALSE (already initialised on this thread) still wants its
        // CoUninitialize. A thread already in a single-threaded apartment
        // serves Core Audio as well, and that apartment is not ours to end.
        if (SUCCEEDED(hr))
            com_initialized_ = true;
        else if (hr != RPC_E_CHANGED_MODE)
            fail("CoInitializeEx", hr);
        make_enumerator();
    }

    DeviceRecord default_output_device() override {
        ComPtr<IMMDevice> endpoint = default_endpoint();
        const MixFormat mix = mix_format(*activate_client(*endpoint.Get()).Get());
        // The stream opens the very device described here, even if the
        // default changes in between.
        endpoint_ = endpoint;
        return {0, friendly_name(*endpoint.Get()), mix->nChannels, static_cast<double>(mix->nSamplesPerSec), true};
    }

    std::vector<DeviceRecord> loopback_devices() override { return {default_output_device()}; }

    void open_stream(const DeviceRecord&, int channels, int rate) override {
        close_stream();
        wanted_ = StreamFormat{rate, channels};
        start_client(endpoint_ ? endpoint_ : default_endpoint());
        // Registered while the stream runs.
        watch_ = system_.watch_default_output ? system_.watch_default_output() : nullptr;
    }

    std::vector<std::int16_t> read_block() override {
        if (!wanted_) throw CaptureError("Core Audio: no stream is open");
        for (;;) {
            if ((watch_ && watch_->changed()) || (silent_ && --silent_blocks_left_ <= 0)) follow_default();
            if (silent_) {
                Sleep(static_cast<DWORD>(block_duration().count() / 1000));
                return silent_block();
            }
            if (std::optional<std::vector<std::int16_t>> block = take_block()) return std::move(*block);
            const PacketRead read = read_packet();
            if (read.result == S_OK) {
                last_packet_ = Clock::now();
            } else if (read.result == S_FALSE) {
                const auto idle = Clock::now() - last_packet_;
                if (idle >= block_duration()) return idle_block();
                // Not past the block's time: a late packet still counts.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(block_duration() - idle);
                Sleep(std::clamp<DWORD>(static_cast<DWORD>(left.count()) + 1, 1, POLL_INTERVAL_MS));
            } else if (stream_lost(read.result)) {
                renew_ = renew_ || service_lost(read.result);
                go_silent();
            } else {
                check(read.result, read.call);
            }
        }
    }

    void close_stream() noexcept override {
        watch_.reset();
        close_client();
        wanted_.reset();
        silent_ = false;
        renew_ = false;
    }

    void close_library() noexcept override {
        // Nothing of COM may outlive CoUninitialize.
        close_stream();
        endpoint_.Reset();
        enumerator_.Reset();
        if (com_initialized_) CoUninitialize();
        com_initialized_ = false;
    }

private:
    void make_enumerator() {
        enumerator_.Reset();
        if (!system_.make_enumerator) throw CaptureError("Core Audio: no device enumerator");
        check(system_.make_enumerator(enumerator_.GetAddressOf()), "CoCreateInstance(MMDeviceEnumerator)");
    }

    std::chrono::microseconds block_duration() const {
        return std::chrono::microseconds(static_cast<long long>(FRAMES_PER_BLOCK) * 1000000 / wanted_->rate);
    }

    std::vector<std::int16_t> silent_block() const {
        return std::vector<std::int16_t>(static_cast<std::size_t>(FRAMES_PER_BLOCK) * wanted_->channels, 0);
    }

    // Nothing came for a block's time: the sound stopped. What is held of a
    // block is the end of it, and goes; the next packet begins afresh.
    std::vector<std::int16_t> idle_block() {
        assembler_->clear();
        if (converter_) converter_.emplace(converter_->from(), converter_->to());
        last_packet_ = Clock::now();
        return silent_block();
    }

    ComPtr<IMMDevice> default_endpoint() {
        if (!enumerator_) throw CaptureError("Core Audio: the library is not open");
        ComPtr<IMMDevice> endpoint;
        const HRESULT hr = enumerator_->GetDefaultAudioEndpoint(eRender, eConsole, &endpoint);
        if (hr == HRESULT_FROM_WIN32(ERROR_NOT_FOUND)) throw CaptureError("Core Audio: there is no output device");
        check(hr, "IMMDeviceEnumerator::GetDefaultAudioEndpoint");
        return endpoint;
    }

    // A loopback stream on the device, in its mix format (shared mode takes
    // no other), converted to the worker's when that differs.
    void start_client(const ComPtr<IMMDevice>& endpoint) {
        close_client();
        ComPtr<IAudioClient> client = activate_client(*endpoint.Get());
        const MixFormat mix = mix_format(*client.Get());
        const SampleFormat format = sample_format_of(wave_fields(*mix));
        check(client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_LOOPBACK, BUFFER_DURATION, 0, mix.get(),
                                 nullptr),
              "IAudioClient::Initialize");
        ComPtr<IAudioCaptureClient> capture;
        check(client->GetService(IID_PPV_ARGS(&capture)), "IAudioClient::GetService(IAudioCaptureClient)");
        check(client->Start(), "IAudioClient::Start");
        client_ = std::move(client);
        capture_ = std::move(capture);
        assembler_.emplace(format);
        if (format.channels != wanted_->channels || format.rate != wanted_->rate)
            converter_.emplace(StreamFormat{format.rate, format.channels}, *wanted_);
        last_packet_ = Clock::now();
    }

    void close_client() noexcept {
        if (client_) client_->Stop();
        capture_.Reset();
        client_.Reset();
        assembler_.reset();
        converter_.reset();
    }

    // Silence until the next change, or for about a second.
    void go_silent() {
        close_client();
        silent_ = true;
        silent_blocks_left_ = std::max(1, wanted_->rate / FRAMES_PER_BLOCK);
    }

    void follow_default() {
        go_silent();
        try {
            if (renew_) {
                // After the service came back, a new enumerator and a new
                // registration for the default's changes, once it answers.
                watch_.reset();
                make_enumerator();
                watch_ = system_.watch_default_output ? system_.watch_default_output() : nullptr;
            }
            ComPtr<IMMDevice> endpoint = default_endpoint();
            start_client(endpoint);
            endpoint_ = std::move(endpoint);
            silent_ = false;
            renew_ = false;
        } catch (const CaptureError&) {
            // No output device now, or it is going, or the service is not
            // back yet: silence meanwhile.
        }
    }

    // The next whole block in the worker's format, if there is one.
    std::optional<std::vector<std::int16_t>> take_block() {
        if (!converter_) {
            if (assembler_->block_ready()) return assembler_->take_block();
            return std::nullopt;
        }
        while (assembler_->block_ready()) converter_->add(assembler_->take_block());
        if (converter_->block_ready()) return converter_->take_block();
        return std::nullopt;
    }

    // S_OK for a packet moved into the assembler, S_FALSE when none is
    // pending, or the call that failed and its code.
    struct PacketRead {
        HRESULT result;
        const char* call;
    };
    PacketRead read_packet() {
        UINT32 pending = 0;
        HRESULT hr = capture_->GetNextPacketSize(&pending);
        if (FAILED(hr)) return {hr, "IAudioCaptureClient::GetNextPacketSize"};
        if (pending == 0) return {S_FALSE, nullptr};
        BYTE* data = nullptr;
        UINT32 frames = 0;
        DWORD flags = 0;
        hr = capture_->GetBuffer(&data, &frames, &flags, nullptr, nullptr);
        if (FAILED(hr)) return {hr, "IAudioCaptureClient::GetBuffer"};
        if (hr == AUDCLNT_S_BUFFER_EMPTY) return {S_FALSE, nullptr};
        // A discontinuity only means that frames before this packet were
        // lost; the packet itself is good.
        assembler_->add_packet(data, frames, (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0);
        hr = capture_->ReleaseBuffer(frames);
        if (FAILED(hr)) return {hr, "IAudioCaptureClient::ReleaseBuffer"};
        return {S_OK, nullptr};
    }

    CoreAudioSystem system_;
    bool com_initialized_ = false;
    ComPtr<IMMDeviceEnumerator> enumerator_;
    ComPtr<IMMDevice> endpoint_;
    ComPtr<IAudioClient> client_;
    ComPtr<IAudioCaptureClient> capture_;
    std::optional<BlockAssembler> assembler_;
    std::optional<StreamFormat> wanted_;            // what the worker reads: its blocks' format
    std::optional<FormatConverter> converter_;      // when the device mixes otherwise
    std::unique_ptr<DefaultOutputWatch> watch_;
    bool silent_ = false;
    int silent_blocks_left_ = 0;
    bool renew_ = false;             // the service was lost: a new enumerator before the next try
    Clock::time_point last_packet_;  // or the last block of zeros for want of one
};

}  // namespace

CoreAudioSystem system_core_audio() {
    return {[](IMMDeviceEnumerator** enumerator) {
                return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                        reinterpret_cast<void**>(enumerator));
            },
            [] { return watch_default_output(); }};
}

std::unique_ptr<CaptureBackend> make_wasapi_capture_backend(CoreAudioSystem system) {
    return std::make_unique<WasapiCaptureBackend>(std::move(system));
}

std::unique_ptr<CaptureBackend> make_wasapi_capture_backend() { return make_wasapi_capture_backend(system_core_audio()); }

}  // namespace lumistrip
