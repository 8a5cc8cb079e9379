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

// A sending thread while there is something to send. Requests that come
// while one is going out are folded into a single further one: every window
// reads the values when it hears, so one message after the last write tells
// them everything. The thread ends when nothing is left, so none waits idle
// at the process's end.
struct Sender {
    std::mutex mutex;
    std::condition_variable changed;
    bool wanted = false;   // a broadcast is asked for and not yet begun
    bool running = false;  // a thread is sending, or about to

    void request() {
        std::lock_guard lock(mutex);
        wanted = true;
        if (running) return;
        running = true;
        // Detached: a broadcast still going out when the process ends is cut
        // off with it, never waited for by the exit itself.
        std::thread([this] { run(); }).detach();
    }

    void run() {
        std::unique_lock lock(mutex);
        while (wanted) {
            wanted = false;
            lock.unlock();
            SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"),
                                SMTO_ABORTIFHUNG | SMTO_NORMAL, PER_WINDOW_TIMEOUT_MS, nullptr);
            lock.lock();
        }
        running = false;
        changed.notify_all();
    }

    void wait_idle(int timeout_ms) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return !running; });
    }
};

// Never destroyed: the detached thread may still be using it at exit.
Sender& sender() {
    static Sender* s = new Sender;
    return *s;
}

}  // namespace

void broadcast_settings_change() {
    ++g_broadcasts;
    sender().request();
}

void wait_for_settings_broadcasts(int timeout_ms) { sender().wait_idle(timeout_ms); }

std::uint64_t settings_change_broadcast_count() { return g_broadcasts; }

}  // namespace lumistrip
