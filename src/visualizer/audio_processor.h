#pragma once

// The capture worker: a thread that captures what the default output device
// plays, cuts it into blocks of 1024 frames, turns each block into bar heights
// and hands them to the GUI thread with data_updated. Where the sound library
// hands the sound over on a thread of its own (libpulse), the blocks are cut
// and analysed there, and the worker's thread sleeps until the run stops.

#include "config/config.h"
#include "visualizer/auto_gain.h"
#include "visualizer/bar_heights.h"
#include "visualizer/capture_backend.h"

#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace lumistrip {

class BackendRunner;

// Makes the backend of every AudioProcessor constructed afterwards: a fake in
// tests. An empty factory restores the platform's own.
void set_capture_backend_factory(CaptureBackendFactory factory);

class AudioProcessor : public QThread {
    Q_OBJECT

public:
    explicit AudioProcessor(Config& config, QObject* parent = nullptr);
    // Also while a run is stuck in a read that never returns: the read is left
    // behind on a thread of its own, or, for a backend that can be
    // interrupted, cut short, and the object goes at once.
    ~AudioProcessor() override;

    // QThread::start, with the run flag raised first, so that a stop() right
    // after start() ends the run even before its thread has begun. While a run
    // captures it does nothing. While a stopped run is still winding down (a
    // read on a silent loopback stream can take any time) the request is kept:
    // the run goes on capturing if it has not left its loop yet, and otherwise
    // a fresh run follows as soon as it has released.
    void start(QThread::Priority priority = QThread::InheritPriority);
    // Clears the run flag, drops a kept start request, and waits at most
    // 1000 ms for the run to end.
    void stop();

    Config& _cfg;
    std::atomic<bool> _running{false};

Q_SIGNALS:
    void data_updated(lumistrip::BarHeights heights);

protected:
    void run() override;

private:
    void capture_once();
    // Turns one block into bar heights and hands them to the GUI thread
    // (data_updated, queued); on the run's thread, or on the library's own.
    void analyse(std::vector<std::int16_t> block, StreamFormat format);
    // The loop's test of the run flag; a start request kept for this run is
    // met by the run going on.
    bool keep_capturing();
    // At the end of a run: whether a start request came in while it wound down.
    // When not, the run is over and the next start() begins a new thread.
    bool restart_requested();
    void release(BackendRunner& runner, bool library_open);
    void set_runner(std::shared_ptr<BackendRunner> runner);

    CaptureBackendFactory factory_;
    // The library instance of the current run, its calls made on a thread of
    // their own unless it can be interrupted; empty outside a run. Guarded by
    // p_mutex_, so the destructor can let go of a stuck run from the GUI thread.
    std::mutex p_mutex_;
    std::shared_ptr<BackendRunner> p;
    bool letting_go_ = false;
    // Guarded by state_mutex_, with the changes of _running that must agree
    // with them: a start() made while the run winds down is never lost.
    std::mutex state_mutex_;
    bool restart_ = false;
    bool run_over_ = true;
    // The stream opened by the current run, by its format; empty outside a run.
    std::optional<StreamFormat> stream;
    // The automatic sensitivity of the current run, made at its first block
    // with it on and dropped whenever it is off, so that it starts again from
    // the slider. Used only by the thread that analyses the run's blocks.
    std::optional<AutoGain> gain_;
};

}  // namespace lumistrip
