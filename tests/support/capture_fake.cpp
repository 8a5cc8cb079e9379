/*
 * Stands in for an audio device by replaying a script and logging calls under a number for each
 * backend. Operations pass through enter, which logs first and then throws if the script names
 * that operation. The log is shared between the thread running the backend and the test, so one
 * mutex guards its state and one condition variable wakes both kinds of waiter. Reads use up the
 * scripted blocks before following the script's final behaviour.
 */
#include "support/capture_fake.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace lumistrip {

std::vector<std::string> FakeCaptureLog::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

int FakeCaptureLog::count(const std::string& operation) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_locked(operation);
}

int FakeCaptureLog::count_locked(const std::string& operation) const {
    // Matches the whole operation word after the backend number. In "#2 open_stream 1 2 48000" the
    // name starts at index 3 and must be followed by a space or the line's end, so "open" does not
    // count.
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& line) {
        const auto from = line.find(' ') + 1;
        return line.compare(from, operation.size(), operation) == 0 &&
               (line.size() == from + operation.size() || line[from + operation.size()] == ' ');
    }));
}

int FakeCaptureLog::backends() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return backends_;
}

bool FakeCaptureLog::wait_for(const std::string& operation, int times, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // Uses count_locked because the mutex is already held; count would lock it a second time. A
    // timeout gives false.
    return changed_.wait_for(lock, timeout, [&] { return count_locked(operation) >= times; });
}

void FakeCaptureLog::release_blocked_reads() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays set, so later waits pass at once. Setting it under the mutex keeps a waiter from
        // missing the wake-up between its check and its sleep.
        released_ = true;
    }
    changed_.notify_all();
}

int FakeCaptureLog::add_backend() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++backends_;
}

void FakeCaptureLog::add(int backend, const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back("#" + std::to_string(backend) + " " + line);
    }
    changed_.notify_all();
}

void FakeCaptureLog::wait_until_released() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
}

FakeCaptureBackend::FakeCaptureBackend() : FakeCaptureBackend(FakeCaptureScript()) {}

FakeCaptureBackend::FakeCaptureBackend(FakeCaptureScript script, std::shared_ptr<FakeCaptureLog> log)
    : script_(std::move(script)), log_(log ? std::move(log) : std::make_shared<FakeCaptureLog>()) {
    id_ = log_->add_backend();
}

FakeCaptureBackend::~FakeCaptureBackend() {
    // Both closes do nothing when already done, so a close is logged once per successful open, and
    // "destroyed" comes last.
    close_stream();
    close_library();
    log_->add(id_, "destroyed");
}

void FakeCaptureBackend::enter(const std::string& operation, const std::string& arguments) {
    // Logged before the throw, so a failing call still appears in the log.
    log_->add(id_, arguments.empty() ? operation : operation + " " + arguments);
    if (script_.fail_at == operation) throw CaptureError(script_.error_text);
}

void FakeCaptureBackend::open_library() {
    enter("open_library");
    library_open_ = true;
}

DeviceRecord FakeCaptureBackend::default_output_device() {
    enter("default_output_device");
    return script_.default_output;
}

std::vector<DeviceRecord> FakeCaptureBackend::loopback_devices() {
    enter("loopback_devices");
    return script_.loopbacks;
}

void FakeCaptureBackend::open_stream(const DeviceRecord& device, int channels, int rate) {
    enter("open_stream",
          std::to_string(device.index) + " " + std::to_string(channels) + " " + std::to_string(rate));
    // Leaves stream_open_ false, so no close_stream is logged for a refused stream.
    if (channels < 1) throw CaptureError("Invalid number of channels");
    stream_open_ = true;
    channels_ = channels;
    rate_ = rate;
}

std::vector<std::int16_t> FakeCaptureBackend::read_block() {
    enter("read_block");
    if (script_.pace.count() > 0) std::this_thread::sleep_for(script_.pace);
    const std::size_t values = static_cast<std::size_t>(FRAMES_PER_BLOCK) * static_cast<std::size_t>(channels_);
    if (next_block_ < script_.blocks.size()) return script_.blocks[next_block_++];
    switch (script_.then) {
    case FakeCaptureScript::Then::Tone: {
        // Continues the phase from the previous tone block. At 48 kHz a 1 kHz period is 48 frames,
        // so 1024 frames end 16 frames into a period and restarting at zero would make a jump.
        auto block = tone_block(1000.0, rate_, channels_, 8000.0, FRAMES_PER_BLOCK, frames_read_);
        frames_read_ += FRAMES_PER_BLOCK;
        return block;
    }
    case FakeCaptureScript::Then::Silence:
        return std::vector<std::int16_t>(values, 0);
    case FakeCaptureScript::Then::Empty:
        return {};
    case FakeCaptureScript::Then::BlockForever:
        log_->wait_until_released();
        return std::vector<std::int16_t>(values, 0);
    case FakeCaptureScript::Then::Fail:
        break;
    }
    throw CaptureError(script_.error_text);
}

void FakeCaptureBackend::close_stream() noexcept {
    if (!stream_open_) return;
    stream_open_ = false;
    log_->add(id_, "close_stream");
}

void FakeCaptureBackend::close_library() noexcept {
    if (!library_open_) return;
    library_open_ = false;
    log_->add(id_, "close_library");
}

CaptureBackendFactory fake_capture_factory(FakeCaptureScript script, std::shared_ptr<FakeCaptureLog> log) {
    // Created once here, since a backend given a null log makes its own and the runs would not
    // share one.
    if (!log) log = std::make_shared<FakeCaptureLog>();
    return [script = std::move(script), log] { return std::make_unique<FakeCaptureBackend>(script, log); };
}

std::vector<std::int16_t> tone_block(double hz, int rate, int channels, double amplitude, int frames,
                                     std::int64_t first_frame) {
    std::vector<std::int16_t> block(static_cast<std::size_t>(frames) * static_cast<std::size_t>(std::max(channels, 0)));
    constexpr double PI = 3.14159265358979323846;
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(first_frame + f) / rate;
        const auto value = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * PI * hz * t)));
        // Samples are interleaved: stereo frame 12 fills indexes 24 and 25. For 1 kHz at 48 kHz
        // that frame is a quarter period, so both hold the full amplitude.
        for (int c = 0; c < channels; ++c) block[static_cast<std::size_t>(f) * channels + c] = value;
    }
    return block;
}

}  // namespace lumistrip
