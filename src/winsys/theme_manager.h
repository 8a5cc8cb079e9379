#pragma once

// Forcing the dark colour mode for apps and the system while the program
// runs, and writing the user's own values back at the end. Plain C++.

#include <cstdint>
#include <map>
#include <string>

namespace lumistrip {

inline constexpr char REGISTRY_THEME_PATH[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr char APPS_THEME_VALUE[] = "AppsUseLightTheme";
inline constexpr char SYSTEM_THEME_VALUE[] = "SystemUsesLightTheme";

class ThemeManager {
public:
    // The user's values as the last save_original_theme() read them; kept
    // after a restore, replaced by the next apply from the unmanaged state.
    std::map<std::string, std::uint32_t> original_settings;
    // True from apply_dark_mode() until the next restore_original_theme().
    bool is_managed = false;

    // Forces both values to 0 (dark), saving the user's values first unless
    // the dark theme is already being forced, then announces the change.
    void apply_dark_mode();
    // Writes the saved values back and announces the change, if the dark
    // theme is being forced; otherwise does nothing.
    void restore_original_theme();
    // Reads both values into original_settings.
    void save_original_theme();

    // The value under REGISTRY_THEME_PATH, or 1 (light) when it cannot be read.
    std::uint32_t _get_setting(const std::string& value_name);
    // Writes the value under REGISTRY_THEME_PATH; a failure is ignored.
    void _set_setting(const std::string& value_name, std::uint32_t value);
};

// The one instance of the process.
extern ThemeManager theme_manager;

// Tells every top-level window that the colour settings changed (Windows:
// WM_SETTINGCHANGE with "ImmersiveColorSet"). Sends nothing elsewhere.
void broadcast_settings_change();

// How many times broadcast_settings_change() has run in this process, on
// every platform: the one trace of a broadcast where nothing is sent.
std::uint64_t settings_change_broadcast_count();

}  // namespace lumistrip
