#include "winsys/theme_manager.h"

#include <atomic>

namespace lumistrip {
namespace {
std::atomic<std::uint64_t> g_broadcasts{0};
}

// No desktop here reads the values this program forces, so there is nobody
// to tell; the count still records that the moment came.
void broadcast_settings_change() { ++g_broadcasts; }

void wait_for_settings_broadcasts(int) {}

std::uint64_t settings_change_broadcast_count() { return g_broadcasts; }

}  // namespace lumistrip
