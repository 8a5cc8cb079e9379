#pragma once

// A scripted capture backend for tests of the worker and of everything that
// runs one: the devices, the blocks, the pace and the failures are the test's
// choice, and every call is written to a log the test can read. Plain C++.
//
// The default script is a 48 kHz stereo loopback device for the default output
// device "Speakers", delivering a 1 kHz tone every 21.3 ms until stopped:
//     set_capture_backend_factory(fake_capture_factory());

#include "visualizer/capture_backend.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumistrip {

struct FakeCaptureScript {
    DeviceRecord default_output{0, "Speakers", 0, 48000.0, false};
    std::vector<DeviceRecord> loopbacks{{1, "Speakers [Loopback]", 2, 48000.0, true}};
    // Delivered by the first reads, in turn.
    std::vector<std::vector<std::int16_t>> blocks;
    // What the reads deliver after `blocks`.
    enum class Then {
        Tone,          // a 1 kHz tone in the stream's format
        Silence,       // zeros
        Empty,         // blocks without any value
        BlockForever,  // the read never returns (until FakeCaptureLog::release_blocked_reads)
        Fail,          // the read fails with `error_text`
    };
    Then then = Then::Tone;
    // How long each read takes, as a device that delivers 1024 frames at 48 kHz.
    std::chrono::microseconds pace{21333};
    // The operation that fails with `error_text`: "open_library",
    // "default_output_device", "loopback_devices" or "open_stream"; "" for none.
    std::string fail_at;
    std::string error_text = "Device unavailable";
};

// Every backend made from one script writes here. Thread-safe.
class FakeCaptureLog {
public:
    // One line per call, in call order: "#<backend> <operation>[ <arguments>]",
    // backends numbered from 1 in order of creation, e.g. "#2 open_stream 1 2 48000".
    // A read is written when it begins; "destroyed" ends each backend.
    std::vector<std::string> calls() const;
    // How many calls of `operation` (e.g. "read_block") all backends made.
    int count(const std::string& operation) const;
    int backends() const;
    // Waits until `operation` was called at least `times` times.
    bool wait_for(const std::string& operation, int times, std::chrono::milliseconds timeout) const;
    // Lets reads that block forever return (silence); later ones return at once.
    void release_blocked_reads();

private:
    friend class FakeCaptureBackend;
    int count_locked(const std::string& operation) const;
    int add_backend();
    void add(int backend, const std::string& line);
    void wait_until_released();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> calls_;
    int backends_ = 0;
    bool released_ = false;
};

class FakeCaptureBackend final : public CaptureBackend {
public:
    // The default script. Out of line rather than a default argument: mingw's
    // GCC 12 warns about a default script made inline in the caller.
    FakeCaptureBackend();
    explicit FakeCaptureBackend(FakeCaptureScript script, std::shared_ptr<FakeCaptureLog> log = nullptr);
    ~FakeCaptureBackend() override;

    void open_library() override;
    DeviceRecord default_output_device() override;
    std::vector<DeviceRecord> loopback_devices() override;
    void open_stream(const DeviceRecord& device, int channels, int rate) override;
    std::vector<std::int16_t> read_block() override;
    void close_stream() noexcept override;
    void close_library() noexcept override;

private:
    void enter(const std::string& operation, const std::string& arguments = {});

    FakeCaptureScript script_;
    std::shared_ptr<FakeCaptureLog> log_;
    int id_;
    bool library_open_ = false;
    bool stream_open_ = false;
    int channels_ = 0;
    int rate_ = 0;
    std::size_t next_block_ = 0;
    std::int64_t frames_read_ = 0;
};

// A factory for set_capture_backend_factory: a new fake for every run, all
// writing to `log` when one is given.
CaptureBackendFactory fake_capture_factory(FakeCaptureScript script = {},
                                           std::shared_ptr<FakeCaptureLog> log = nullptr);

// One block of a sine tone: `frames` frames of `channels` equal samples.
std::vector<std::int16_t> tone_block(double hz, int rate, int channels, double amplitude = 8000.0,
                                     int frames = FRAMES_PER_BLOCK, std::int64_t first_frame = 0);

}  // namespace lumistrip
