#pragma once

// A scripted Core Audio for the Windows capture backend: a device enumerator
// whose default render endpoint hands out loopback streams that play what the
// test says (a tone, or nothing at all, as an idle endpoint does), or fail
// with the code the test sets, as a lost device or a restarting audio service
// does. It counts what the backend made of it. Thread-safe: the test scripts
// it from its own thread while the backend reads on the worker's. Windows only.

#include <windows.h>

#include <mmdeviceapi.h>

#include <memory>
#include <mutex>

namespace lumistrip::testing {

class FakeCoreAudio : public std::enable_shared_from_this<FakeCoreAudio> {
public:
    enum class Play {
        Tone,     // a sine on every channel, at the stream's pace
        Nothing,  // no packet at all
    };

    // The endpoint's mix format: 32-bit float, extensible.
    FakeCoreAudio(int channels = 2, int rate = 48000, double tone_hz = 1000.0);

    // A new enumerator on this script: CoreAudioSystem::make_enumerator.
    HRESULT make_enumerator(IMMDeviceEnumerator** enumerator);

    void play(Play what);
    // While not S_OK, every call on an endpoint, a client or a capture client
    // (and the enumerator's default endpoint) fails with it; clients made
    // before stay failing after it is cleared, as the real ones do.
    void fail_with(HRESULT code);

    // Clients activated so far, and those still referenced by anyone.
    int clients_made() const;
    int clients_alive() const;
    // How often any capture client was asked for its next packet.
    long long packet_queries() const;

    // For the fake objects. What a client made at `generation` answers now.
    HRESULT status(int generation) const;
    int generation() const;
    void client_made();
    void client_gone();
    // Counts one query; whether the endpoint plays, or the failure.
    HRESULT query_packet(int generation, bool* playing);
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    double tone_hz() const { return tone_hz_; }

private:
    HRESULT status_locked(int generation) const;

    mutable std::mutex mutex_;
    const int channels_;
    const int rate_;
    const double tone_hz_;
    Play play_ = Play::Tone;
    HRESULT failure_ = S_OK;
    HRESULT last_failure_ = S_OK;
    int generation_ = 0;  // counts failures: a client made before one stays lost
    int clients_made_ = 0;
    int clients_alive_ = 0;
    long long packet_queries_ = 0;
};

}  // namespace lumistrip::testing
