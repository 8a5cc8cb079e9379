#include "support/core_audio_fake_win.h"

#include <audioclient.h>
#include <mmreg.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

namespace lumistrip::testing {

namespace {

constexpr GUID SUBTYPE_IEEE_FLOAT = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
// Packets of the shared engine's usual 10 ms period.
constexpr UINT32 PACKET_FRAMES = 480;

// IUnknown for one interface, counted as COM counts: one reference to begin
// with, its maker's.
template <class Interface>
class Counted : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(Interface))) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    std::atomic<ULONG> references_{1};
};

class FakeCaptureClient;

class FakeClient final : public Counted<IAudioClient> {
public:
    FakeClient(std::shared_ptr<FakeCoreAudio> audio, int channels, int rate, double hz, int generation)
        : audio_(std::move(audio)), channels_(channels), rate_(rate), hz_(hz), generation_(generation) {}
    ~FakeClient() override { audio_->client_gone(); }

    HRESULT status() const { return audio_->status(generation_); }

    HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE, DWORD, REFERENCE_TIME, REFERENCE_TIME, const WAVEFORMATEX*,
                                         LPCGUID) override {
        if (const HRESULT hr = status(); FAILED(hr)) return hr;
        if (initialized_) return AUDCLNT_E_ALREADY_INITIALIZED;
        initialized_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32* frames) override {
        *frames = static_cast<UINT32>(rate_ / 5);
        return status();
    }
    HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME* latency) override {
        *latency = 100000;
        return status();
    }
    HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32* frames) override {
        *frames = 0;
        return status();
    }
    HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*, WAVEFORMATEX**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override {
        if (const HRESULT hr = status(); FAILED(hr)) return hr;
        auto* mix = static_cast<WAVEFORMATEXTENSIBLE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
        if (!mix) return E_OUTOFMEMORY;
        *mix = WAVEFORMATEXTENSIBLE{};
        mix->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        mix->Format.nChannels = static_cast<WORD>(channels_);
        mix->Format.nSamplesPerSec = static_cast<DWORD>(rate_);
        mix->Format.wBitsPerSample = 32;
        mix->Format.nBlockAlign = static_cast<WORD>(channels_ * 4);
        mix->Format.nAvgBytesPerSec = mix->Format.nSamplesPerSec * mix->Format.nBlockAlign;
        mix->Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
        mix->Samples.wValidBitsPerSample = 32;
        mix->SubFormat = SUBTYPE_IEEE_FLOAT;
        *format = &mix->Format;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* normal, REFERENCE_TIME* least) override {
        if (normal) *normal = 100000;
        if (least) *least = 30000;
        return status();
    }
    HRESULT STDMETHODCALLTYPE Start() override {
        if (const HRESULT hr = status(); FAILED(hr)) return hr;
        if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
        started_ = std::chrono::steady_clock::now();
        running_ = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override {
        running_ = false;
        return status();
    }
    HRESULT STDMETHODCALLTYPE Reset() override { return status(); }
    HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return status(); }
    HRESULT STDMETHODCALLTYPE GetService(REFIID iid, void** object) override;

    // For the capture client, on the reading thread.
    std::shared_ptr<FakeCoreAudio> audio_;
    int channels_;
    int rate_;
    double hz_;
    int generation_;
    bool initialized_ = false;
    bool running_ = false;
    std::chrono::steady_clock::time_point started_;
    long long delivered_ = 0;  // frames handed out since Start
};

class FakeCaptureClient final : public Counted<IAudioCaptureClient> {
public:
    explicit FakeCaptureClient(FakeClient* client) : client_(client) { client_->AddRef(); }
    ~FakeCaptureClient() override { client_->Release(); }

    HRESULT STDMETHODCALLTYPE GetNextPacketSize(UINT32* frames) override {
        if (!frames) return E_POINTER;
        *frames = 0;
        bool playing = false;
        if (const HRESULT hr = client_->audio_->query_packet(client_->generation_, &playing); FAILED(hr)) return hr;
        if (!playing || !client_->running_) {
            // What was not delivered while nothing played is not owed later.
            skip_to_now();
            return S_OK;
        }
        if (due() >= PACKET_FRAMES) *frames = PACKET_FRAMES;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetBuffer(BYTE** data, UINT32* frames, DWORD* flags, UINT64* position,
                                        UINT64* qpc) override {
        if (const HRESULT hr = client_->status(); FAILED(hr)) return hr;
        if (position) *position = static_cast<UINT64>(client_->delivered_);
        if (qpc) *qpc = 0;
        if (due() < PACKET_FRAMES) {
            *data = nullptr;
            *frames = 0;
            *flags = 0;
            return AUDCLNT_S_BUFFER_EMPTY;
        }
        const int channels = client_->channels_;
        buffer_.resize(static_cast<std::size_t>(PACKET_FRAMES) * channels);
        for (UINT32 i = 0; i < PACKET_FRAMES; ++i) {
            const double t = static_cast<double>(client_->delivered_ + i) / client_->rate_;
            const float value = static_cast<float>(0.25 * std::sin(2.0 * 3.14159265358979323846 * client_->hz_ * t));
            for (int c = 0; c < channels; ++c) buffer_[static_cast<std::size_t>(i) * channels + c] = value;
        }
        *data = reinterpret_cast<BYTE*>(buffer_.data());
        *frames = PACKET_FRAMES;
        *flags = 0;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE ReleaseBuffer(UINT32 frames) override {
        client_->delivered_ += frames;
        return client_->status();
    }

private:
    long long due() const {
        const auto elapsed = std::chrono::steady_clock::now() - client_->started_;
        const long long frames =
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * client_->rate_ / 1000000;
        return frames - client_->delivered_;
    }
    void skip_to_now() {
        const long long owed = due();
        if (owed > 0) client_->delivered_ += owed;
    }

    FakeClient* client_;
    std::vector<float> buffer_;
};

HRESULT STDMETHODCALLTYPE FakeClient::GetService(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (const HRESULT hr = status(); FAILED(hr)) return hr;
    if (!initialized_) return AUDCLNT_E_NOT_INITIALIZED;
    if (!IsEqualIID(iid, __uuidof(IAudioCaptureClient))) return E_NOINTERFACE;
    *object = static_cast<IAudioCaptureClient*>(new FakeCaptureClient(this));
    return S_OK;
}

class FakeDevice final : public Counted<IMMDevice> {
public:
    explicit FakeDevice(std::shared_ptr<FakeCoreAudio> audio) : audio_(std::move(audio)) {}

    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) override;
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore** store) override {
        if (store) *store = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override {
        if (id) *id = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
        *state = DEVICE_STATE_ACTIVE;
        return S_OK;
    }

private:
    std::shared_ptr<FakeCoreAudio> audio_;
};

class FakeEnumerator final : public Counted<IMMDeviceEnumerator> {
public:
    explicit FakeEnumerator(std::shared_ptr<FakeCoreAudio> audio) : audio_(std::move(audio)) {}

    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD, IMMDeviceCollection** devices) override {
        if (devices) *devices = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole, IMMDevice** endpoint) override {
        if (!endpoint) return E_POINTER;
        *endpoint = nullptr;
        if (const HRESULT hr = audio_->status(audio_->generation()); FAILED(hr)) return hr;
        if (flow != eRender) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        *endpoint = new FakeDevice(audio_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice** device) override {
        if (device) *device = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override { return S_OK; }

private:
    std::shared_ptr<FakeCoreAudio> audio_;
};

HRESULT STDMETHODCALLTYPE FakeDevice::Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (const HRESULT hr = audio_->status(audio_->generation()); FAILED(hr)) return hr;
    if (!IsEqualIID(iid, __uuidof(IAudioClient))) return E_NOINTERFACE;
    audio_->client_made();
    *object = static_cast<IAudioClient*>(
        new FakeClient(audio_, audio_->channels(), audio_->rate(), audio_->tone_hz(), audio_->generation()));
    return S_OK;
}

}  // namespace

FakeCoreAudio::FakeCoreAudio(int channels, int rate, double tone_hz)
    : channels_(channels), rate_(rate), tone_hz_(tone_hz) {}

HRESULT FakeCoreAudio::make_enumerator(IMMDeviceEnumerator** enumerator) {
    if (!enumerator) return E_POINTER;
    *enumerator = new FakeEnumerator(shared_from_this());
    return S_OK;
}

void FakeCoreAudio::play(Play what) {
    std::lock_guard<std::mutex> lock(mutex_);
    play_ = what;
}

void FakeCoreAudio::fail_with(HRESULT code) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = code;
    if (FAILED(code)) {
        last_failure_ = code;
        ++generation_;
    }
}

int FakeCoreAudio::clients_made() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return clients_made_;
}

int FakeCoreAudio::clients_alive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return clients_alive_;
}

long long FakeCoreAudio::packet_queries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return packet_queries_;
}

HRESULT FakeCoreAudio::status_locked(int generation) const {
    if (failure_ != S_OK) return failure_;
    return generation < generation_ ? last_failure_ : S_OK;
}

HRESULT FakeCoreAudio::status(int generation) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_locked(generation);
}

int FakeCoreAudio::generation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return generation_;
}

void FakeCoreAudio::client_made() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++clients_made_;
    ++clients_alive_;
}

void FakeCoreAudio::client_gone() {
    std::lock_guard<std::mutex> lock(mutex_);
    --clients_alive_;
}

HRESULT FakeCoreAudio::query_packet(int generation, bool* playing) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++packet_queries_;
    *playing = play_ == Play::Tone;
    return status_locked(generation);
}

}  // namespace lumistrip::testing
