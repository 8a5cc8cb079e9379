#include "winsys/theme_manager.h"

#include "winsys/registry.h"

#include <optional>

namespace lumistrip {

ThemeManager theme_manager;

namespace {

// Both kept values, or nothing when either is missing.
std::optional<std::map<std::string, std::uint32_t>> read_kept_theme() {
    std::map<std::string, std::uint32_t> kept;
    for (const char* name : {APPS_THEME_VALUE, SYSTEM_THEME_VALUE}) {
        const auto value = registry_read_number(KEPT_THEME_PATH, name);
        if (!value) return std::nullopt;
        kept[name] = *value;
    }
    return kept;
}

}  // namespace

void ThemeManager::apply_dark_mode() {
    if (!is_managed) {
        // What an earlier run kept is what the user had: the values there
        // now are that run's forced zeros.
        if (auto kept = read_kept_theme()) {
            original_settings = std::move(*kept);
        } else {
            save_original_theme();
            for (const auto& [name, value] : original_settings) registry_write_number(KEPT_THEME_PATH, name, value);
        }
    }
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
    registry_delete_key(KEPT_THEME_PATH);
    broadcast_settings_change();
    is_managed = false;
}

void ThemeManager::restore_kept_theme() {
    if (is_managed) return;
    auto kept = read_kept_theme();
    if (!kept) {
        // Half a copy tells nothing reliable; it must not be taken later.
        if (registry_key_exists(KEPT_THEME_PATH)) registry_delete_key(KEPT_THEME_PATH);
        return;
    }
    original_settings = std::move(*kept);
    is_managed = true;
    restore_original_theme();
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
