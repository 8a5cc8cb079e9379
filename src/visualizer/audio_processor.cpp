#include "visualizer/audio_processor.h"

#include "config/settings.h"
#include "visualizer/audio_capture.h"
#include "visualizer/backend_runner.h"
#include "visualizer/capture_blocks.h"
#include "visualizer/spectrum.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <utility>

namespace lumistrip {

namespace {

std::mutex factory_mutex;
CaptureBackendFactory factory_override;

CaptureBackendFactory current_factory() {
    std::lock_guard<std::mutex> lock(factory_mutex);
    if (factory_override) return factory_override;
    return [] { return make_platform_capture_backend(); };
}

void print_line(const std::string& line) { std::cout << line << std::endl; }

}  // namespace

void set_capture_backend_factory(CaptureBackendFactory factory) {
    std::lock_guard<std::mutex> lock(factory_mutex);
    factory_override = std::move(factory);
}

AudioProcessor::AudioProcessor(Config& config, QObject* parent)
    : QThread(parent), _cfg(config), factory_(current_factory()) {
    qRegisterMetaType<BarHeights>();
    qRegisterMetaType<BarHeights>("BarHeights");
}

AudioProcessor::~AudioProcessor() {
    {
        std::lock_guard<std::mutex> lock(state_mutex_);
        _running = false;
        restart_ = false;
    }
    {
        // A run that is still going is most likely waiting in a read that
        // delivers nothing while the system is silent, and may never return.
        // Let it go: the run ends at once, and the read's thread releases the
        // library by itself if the read ever returns (an interruptible
        // backend's read is cut short instead, and the run releases it).
        std::lock_guard<std::mutex> lock(p_mutex_);
        letting_go_ = true;
        if (p) p->abandon();
    }
    wait();
    // Let go under the lock the run last set it under: QThread::wait's own
    // synchronisation lies inside Qt, where a ThreadSanitizer build cannot
    // see it, and would report the run's last write as racing with this.
    std::lock_guard<std::mutex> lock(p_mutex_);
    p.reset();
}

void AudioProcessor::start(QThread::Priority priority) {
    {
        std::lock_guard<std::mutex> lock(state_mutex_);
        const bool was_running = _running.exchange(true);
        if (!run_over_) {
            // A run is under way. One that was told to stop is still waiting
            // in a read: keep the request, or the visualizer stays off while
            // the setting says on.
            if (!was_running) restart_ = true;
            return;
        }
        run_over_ = false;
    }
    // The last run has returned; its thread may still be finishing, and
    // QThread::start would then do nothing.
    wait();
    QThread::start(priority);
}

void AudioProcessor::stop() {
    {
        std::lock_guard<std::mutex> lock(state_mutex_);
        _running = false;
        restart_ = false;
    }
    {
        // A run whose blocks are analysed on the library's thread sleeps in
        // its read until woken: it looks at the flag again now.
        std::lock_guard<std::mutex> lock(p_mutex_);
        if (p) p->wake();
    }
    wait(1000);
}

bool AudioProcessor::keep_capturing() {
    std::lock_guard<std::mutex> lock(state_mutex_);
    if (!_running) return false;
    restart_ = false;
    return true;
}

bool AudioProcessor::restart_requested() {
    std::lock_guard<std::mutex> lock(state_mutex_);
    if (restart_ && _running) {
        restart_ = false;
        return true;
    }
    restart_ = false;
    run_over_ = true;
    return false;
}

void AudioProcessor::set_runner(std::shared_ptr<BackendRunner> runner) {
    std::lock_guard<std::mutex> lock(p_mutex_);
    p = std::move(runner);
    if (p && letting_go_) p->abandon();
}

void AudioProcessor::run() {
    do capture_once();
    while (restart_requested());
}

void AudioProcessor::capture_once() {
    // Before any block of this run is analysed, on whichever thread.
    gain_.reset();
    std::shared_ptr<BackendRunner> runner;
    try {
        runner = std::make_shared<BackendRunner>(factory_());
    } catch (const std::exception& e) {
        print_line(std::string("Audio processing error: ") + e.what());
        return;
    }
    set_runner(runner);
    bool library_open = false;
    try {
        runner->call([](CaptureBackend& b) { b.open_library(); });
        library_open = true;

        const DeviceRecord output = runner->call([](CaptureBackend& b) { return b.default_output_device(); });
        std::optional<DeviceRecord> device;
        if (output.isLoopbackDevice)
            device = output;
        else
            device = choose_capture_device(output, runner->call([](CaptureBackend& b) { return b.loopback_devices(); }));
        if (!device) {
            print_line("Error: Could not find loopback device. Visualizer will not run.");
            {
                std::lock_guard<std::mutex> lock(state_mutex_);
                _running = false;
            }
            release(*runner, library_open);
            return;
        }

        const StreamFormat format = stream_format(*device);
        runner->call([device = *device, format](CaptureBackend& b) { b.open_stream(device, format.channels, format.rate); });
        stream = format;

        // Where the library's own thread is handed the sound, the blocks are
        // analysed there and this thread sleeps in its reads, which only
        // serve the library, until stop() wakes it. Only for a backend whose
        // calls are made here: its stream closes before the run ends, and
        // with it the calls of the sink.
        if (runner->direct())
            runner->call([this, format](CaptureBackend& b) {
                return b.deliver_blocks([this, format](std::vector<std::int16_t> block) noexcept {
                    try {
                        analyse(std::move(block), format);
                    } catch (const std::exception& e) {
                        print_line(std::string("Audio processing error: ") + e.what());
                    }
                });
            });

        // The flag is tested only here: a read in progress is never cut short.
        while (keep_capturing()) {
            std::vector<std::int16_t> block = runner->call([](CaptureBackend& b) { return b.read_block(); });
            if (block.empty()) continue;
            analyse(std::move(block), format);
        }
    } catch (const BackendAbandoned&) {
        stream.reset();
        set_runner(nullptr);
        return;
    } catch (const std::exception& e) {
        print_line(std::string("Audio processing error: ") + e.what());
    }
    release(*runner, library_open);
}

void AudioProcessor::analyse(std::vector<std::int16_t> block, StreamFormat format) {
    // Surround is drawn as its front pair: as stereo.
    block = front_pair(std::move(block), format.channels);
    // Read afresh for every block; the GUI thread may change them at any time.
    const int bars = read(_cfg, keys::viz_bars);
    const int sensitivity = read(_cfg, keys::viz_sensitivity);
    if (!read(_cfg, keys::viz_auto_sensitivity)) {
        gain_.reset();
        if (auto heights = compute_bar_heights(block, format.rate, bars, sensitivity))
            Q_EMIT data_updated(std::move(*heights));
        return;
    }
    std::optional<std::vector<double>> values = compute_bar_values(block.data(), block.size(), format.rate, bars);
    if (!values) return;
    if (!gain_) gain_.emplace(sensitivity_divisor(sensitivity));
    // Mono as it is, anything wider as its front pair.
    const double seconds = static_cast<double>(block.size()) / std::clamp(format.channels, 1, 2) / format.rate;
    const double divisor = gain_->update(*values, seconds);
    Q_EMIT data_updated(bar_heights_at(std::move(*values), divisor));
}

void AudioProcessor::release(BackendRunner& runner, bool library_open) {
    try {
        if (stream) runner.call([](CaptureBackend& b) { b.close_stream(); });
        if (library_open) runner.call([](CaptureBackend& b) { b.close_library(); });
    } catch (const BackendAbandoned&) {
        // The runner's thread drops the backend, which closes what is left.
    }
    stream.reset();
    set_runner(nullptr);
}

}  // namespace lumistrip
