#include "winsys/theme_manager.h"

#include <windows.h>

#include <atomic>

namespace lumistrip {
namespace {
std::atomic<std::uint64_t> g_broadcasts{0};
}

// Returns when every top-level window has handled the message or let its
// 1000 ms pass; the outcome is not looked at.
void broadcast_settings_change() {
    ++g_broadcasts;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"),
                        SMTO_NORMAL, 1000, nullptr);
}

std::uint64_t settings_change_broadcast_count() { return g_broadcasts; }

}  // namespace lumistrip
