#pragma once

// Runs a capture backend's calls on a thread of its own. The caller waits for
// each call as if it made it itself, but it can be let go: a read on a loopback
// stream delivers nothing while the system is silent and may never return, and
// the program must still be able to end. After abandon() every waiting or later
// call throws BackendAbandoned at once; the runner's thread finishes the call it
// is in, if ever, then drops the backend, which releases what is still open.
//
// A backend whose waits interrupt() cuts short needs no such thread: its calls
// are made on the caller's thread, with nothing handed over, and abandon()
// interrupts the one in progress. The runner drops that backend when it goes.
// Plain C++.

#include "visualizer/capture_backend.h"

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace lumistrip {

struct BackendAbandoned {};

class BackendRunner {
public:
    explicit BackendRunner(std::unique_ptr<CaptureBackend> backend);
    // Waits for the thread unless the runner was abandoned; then it is left to
    // end on its own.
    ~BackendRunner();
    BackendRunner(const BackendRunner&) = delete;
    BackendRunner& operator=(const BackendRunner&) = delete;

    // Runs fn(backend) on the runner's thread and returns its result. What it
    // throws comes back as a CaptureError, or a std::runtime_error for anything
    // else, with the same text. fn must hold what it uses by value: once
    // abandoned it may still be running after the caller has gone on.
    template <class F>
    auto call(F fn) -> std::invoke_result_t<F, CaptureBackend&> {
        using Result = std::invoke_result_t<F, CaptureBackend&>;
        if (direct_) {
            // What the backend throws passes as it is, unless the call was
            // cut short by abandon().
            CaptureBackend& backend = enter_direct();
            try {
                if constexpr (std::is_void_v<Result>) {
                    fn(backend);
                    leave_direct();
                } else {
                    Result result = fn(backend);
                    leave_direct();
                    return result;
                }
            } catch (const BackendAbandoned&) {
                throw;
            } catch (...) {
                leave_direct();
                throw;
            }
        } else if constexpr (std::is_void_v<Result>) {
            run_task([fn = std::move(fn)](CaptureBackend& b) mutable { fn(b); });
        } else {
            auto out = std::make_shared<std::optional<Result>>();
            run_task([fn = std::move(fn), out](CaptureBackend& b) mutable { out->emplace(fn(b)); });
            return std::move(**out);
        }
    }

    // From any thread: CaptureBackend::wake() of an interruptible backend,
    // whose calls are made on the caller's thread; nothing otherwise.
    void wake();
    // From any thread.
    void abandon();
    bool abandoned() const;
    // Whether calls are made on the caller's thread (an interruptible backend).
    bool direct() const { return direct_; }

private:
    struct Shared;
    static void loop(std::shared_ptr<Shared> shared);
    void run_task(std::function<void(CaptureBackend&)> task);
    // Both throw BackendAbandoned once abandon() was called.
    CaptureBackend& enter_direct();
    void leave_direct();

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    bool direct_ = false;
};

}  // namespace lumistrip
