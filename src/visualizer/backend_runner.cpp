#include "visualizer/backend_runner.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>

namespace lumistrip {

// Shared by the caller and the runner's thread; the thread keeps it alive for
// as long as it runs, also after the runner is gone.
struct BackendRunner::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void(CaptureBackend&)> task;  // at most one: each caller waits for its call
    bool has_task = false;
    bool done = false;
    bool quit = false;
    bool abandoned = false;
    // What the last call threw, handed over as text: the caller throws an
    // exception of its own rather than share one object between two threads.
    enum class Failure { None, Capture, Other } failure = Failure::None;
    std::string message;
    // Touched by the runner's thread only; with direct calls, by the caller's,
    // and by abandon() through interrupt(), which any thread may call.
    std::unique_ptr<CaptureBackend> backend;
};

BackendRunner::BackendRunner(std::unique_ptr<CaptureBackend> backend) : shared_(std::make_shared<Shared>()) {
    direct_ = backend->interruptible();
    shared_->backend = std::move(backend);
    if (!direct_) thread_ = std::thread(&BackendRunner::loop, shared_);
}

BackendRunner::~BackendRunner() {
    if (direct_) return;  // the backend goes with shared_
    bool left_behind;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->quit = true;
        left_behind = shared_->abandoned;
    }
    shared_->wake.notify_all();
    if (left_behind)
        thread_.detach();
    else
        thread_.join();
}

void BackendRunner::loop(std::shared_ptr<Shared> s) {
    for (;;) {
        std::function<void(CaptureBackend&)> task;
        {
            std::unique_lock<std::mutex> lock(s->mutex);
            s->wake.wait(lock, [&] { return s->has_task || s->quit || s->abandoned; });
            if (s->abandoned || !s->has_task) break;
            task = std::move(s->task);
            s->has_task = false;
        }
        Shared::Failure failure = Shared::Failure::None;
        std::string message;
        try {
            task(*s->backend);
        } catch (const CaptureError& e) {
            failure = Shared::Failure::Capture;
            message = e.what();
        } catch (const std::exception& e) {
            failure = Shared::Failure::Other;
            message = e.what();
        } catch (...) {
            failure = Shared::Failure::Other;
            message = "Unknown error";
        }
        task = nullptr;
        {
            std::lock_guard<std::mutex> lock(s->mutex);
            s->failure = failure;
            s->message = std::move(message);
            s->done = true;
        }
        s->wake.notify_all();
    }
    s->backend.reset();
}

void BackendRunner::run_task(std::function<void(CaptureBackend&)> task) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (shared_->abandoned) throw BackendAbandoned{};
    shared_->task = std::move(task);
    shared_->has_task = true;
    shared_->done = false;
    shared_->failure = Shared::Failure::None;
    shared_->wake.notify_all();
    shared_->wake.wait(lock, [&] { return shared_->done || shared_->abandoned; });
    if (shared_->abandoned) throw BackendAbandoned{};
    shared_->done = false;
    if (shared_->failure == Shared::Failure::Capture) throw CaptureError(shared_->message);
    if (shared_->failure == Shared::Failure::Other) throw std::runtime_error(shared_->message);
}

CaptureBackend& BackendRunner::enter_direct() {
    if (abandoned()) throw BackendAbandoned{};
    return *shared_->backend;
}

void BackendRunner::leave_direct() {
    if (abandoned()) throw BackendAbandoned{};
}

void BackendRunner::abandon() {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->abandoned = true;
    }
    shared_->wake.notify_all();
    // The backend lives as long as the runner, which the caller holds.
    if (direct_) shared_->backend->interrupt();
}

void BackendRunner::wake() {
    // The backend lives as long as the runner, which the caller holds.
    if (direct_) shared_->backend->wake();
}

bool BackendRunner::abandoned() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->abandoned;
}

}  // namespace lumistrip
