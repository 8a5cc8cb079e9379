#include "winsys/theme_manager.h"

#include "winsys/registry.h"

namespace lumistrip {

ThemeManager theme_manager;

void ThemeManager::apply_dark_mode() {
    if (!is_managed) save_original_theme();
    is_managed = true;
    _set_setting(APPS_THEME_VALUE, 0);
    _set_setting(SYSTEM_THEME_VALUE, 0);
    broadcast_settings_change();
}

void ThemeManager::restore_original_theme() {
    if (!is_managed || original_settings.empty()) return;
    // Each value is written back when the save holds it; a save always holds
    // both, since save_original_theme() reads both.
    for (const char* name : {APPS_THEME_VALUE, SYSTEM_THEME_VALUE}) {
        const auto saved = original_settings.find(name);
        if (saved != original_settings.end()) _set_setting(name, saved->second);
    }
    broadcast_settings_change();
    is_managed = false;
}

void ThemeManager::save_original_theme() {
    original_settings[APPS_THEME_VALUE] = _get_setting(APPS_THEME_VALUE);
    original_settings[SYSTEM_THEME_VALUE] = _get_setting(SYSTEM_THEME_VALUE);
}

std::uint32_t ThemeManager::_get_setting(const std::string& value_name) {
    return registry_read_number(REGISTRY_THEME_PATH, value_name).value_or(1);
}

void ThemeManager::_set_setting(const std::string& value_name, std::uint32_t value) {
    registry_write_number(REGISTRY_THEME_PATH, value_name, value);
}

}  // namespace lumistrip
