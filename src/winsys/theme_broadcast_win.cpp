#include "winsys/theme_manager.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumistrip {
namespace {

std::atomic<std::uint64_t> g_broadcasts{0};

// A window may take this long to answer before the next one is asked. Windows
// that hang are skipped at once (SMTO_ABORTIFHUNG).
constexpr UINT PER_WINDOW_TIMEOUT_MS = 200;

// One sending thread, started with the first broadcast. Requests that come
// while one is going out are folded into a single further one: every window
// reads the values when it hears, so one message after the last write tells
// them everything. The thread is joined when the process ends, so none is
// left running into the process's own end (wine's, at least, can hang on a
// thread still there).
class Sender {
public:
    ~Sender() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

    void request() {
        std::lock_guard lock(mutex_);
        wanted_ = true;
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        changed_.notify_all();
    }

    void wait_idle(int timeout_ms) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return !wanted_ && !sending_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return wanted_ || stopping_; });
            if (!wanted_) return;  // stopping, with nothing left to send
            wanted_ = false;
            sending_ = true;
            lock.unlock();
            SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"),
                                SMTO_ABORTIFHUNG | SMTO_NORMAL, PER_WINDOW_TIMEOUT_MS, nullptr);
            lock.lock();
            sending_ = false;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool wanted_ = false;   // a broadcast is asked for and not yet begun
    bool sending_ = false;  // one is going out
    bool stopping_ = false;
    std::thread thread_;
};

Sender& sender() {
    static Sender s;
    return s;
}

}  // namespace

void broadcast_settings_change() {
    ++g_broadcasts;
    sender().request();
}

void wait_for_settings_broadcasts(int timeout_ms) { sender().wait_idle(timeout_ms); }

std::uint64_t settings_change_broadcast_count() { return g_broadcasts; }

}  // namespace lumistrip
