/*
 * Keeps at most one backend in chosen_: open_library fills it, close_library empties it, and the
 * calls in between are forwarded to it. While it is empty, device queries, open_stream and
 * read_block throw CaptureError, but both close calls do nothing. The factories are kept, so the
 * library can be opened again after closing.
 */
#include "visualizer/capture_fallback.h"

#include <utility>

namespace lumistrip {
namespace {

class FallbackCaptureBackend final : public CaptureBackend {
public:
    FallbackCaptureBackend(OpenedBackendFactory open_preferred, CaptureBackendFactory fallback)
        : open_preferred_(std::move(open_preferred)), fallback_(std::move(fallback)) {}

    // Dropping the chosen backend releases what it holds open.
    ~FallbackCaptureBackend() override = default;

    void open_library() override {
        // A second open without a close ends the earlier backend first, before either factory
        // runs.
        close_library();
        chosen_ = open_preferred_();
        // The preferred backend arrives already open; only the fallback still needs its
        // open_library call.
        if (chosen_) return;
        // Kept even when its opening fails: its destructor releases the half.
        chosen_ = fallback_();
        chosen_->open_library();
    }

    DeviceRecord default_output_device() override { return chosen().default_output_device(); }
    std::vector<DeviceRecord> loopback_devices() override { return chosen().loopback_devices(); }
    void open_stream(const DeviceRecord& device, int channels, int rate) override {
        chosen().open_stream(device, channels, rate);
    }
    std::vector<std::int16_t> read_block() override { return chosen().read_block(); }

    void close_stream() noexcept override {
        // Not through chosen(): its throw would leave a noexcept function and terminate the
        // program.
        if (chosen_) chosen_->close_stream();
    }

    // The next open_library chooses again.
    void close_library() noexcept override {
        if (!chosen_) return;
        chosen_->close_library();
        chosen_.reset();
    }

private:
    CaptureBackend& chosen() {
        if (!chosen_) throw CaptureError("The sound library is not open");
        return *chosen_;
    }

    OpenedBackendFactory open_preferred_;
    CaptureBackendFactory fallback_;
    std::unique_ptr<CaptureBackend> chosen_;
};

}  // namespace

std::unique_ptr<CaptureBackend> make_fallback_capture_backend(OpenedBackendFactory open_preferred,
                                                              CaptureBackendFactory fallback) {
    return std::make_unique<FallbackCaptureBackend>(std::move(open_preferred), std::move(fallback));
}

}  // namespace lumistrip
