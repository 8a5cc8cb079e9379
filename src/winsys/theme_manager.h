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
// Where the user's own values are kept while the dark theme is forced, so
// that they outlive a run that ends without Exit (sign-out, crash, kill).
inline constexpr char KEPT_THEME_PATH[] = "Software\\Lumistrip\\OriginalTheme";

class ThemeManager {
public:
    // The user's values as the last save_original_theme() read them; kept
    // after a restore, replaced by the next apply from the unmanaged state.
    std::map<std::string, std::uint32_t> original_settings;
    // True from apply_dark_mode() until the next restore_original_theme().
    bool is_managed = false;

    // Forces both values to 0 (dark), saving the user's values first unless
    // the dark theme is already being forced, then announces the change.
    // Values kept by an earlier run that never restored them are the user's;
    // otherwise the values read now are, and they are kept until the restore.
    void apply_dark_mode();
    // Writes the saved values back, lets the kept copy go and announces the
    // change, if the dark theme is being forced; otherwise does nothing.
    void restore_original_theme();
    // For a start that does not force dark: values kept by an earlier run
    // that ended while forcing are written back (and announced). Nothing
    // happens when none are kept.
    void restore_kept_theme();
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
// WM_SETTINGCHANGE with "ImmersiveColorSet"). Returns at once: the message
// goes out from a thread of its own, so windows that do not answer hold up
// nobody. Sends nothing elsewhere.
void broadcast_settings_change();

// Waits, at most `timeout_ms`, until every broadcast asked for has gone out.
// For the end of the process, once its windows are gone: a restore's news
// should not be cut off by the exit.
void wait_for_settings_broadcasts(int timeout_ms);

// How many times broadcast_settings_change() has run in this process, on
// every platform: the one trace of a broadcast where nothing is sent.
std::uint64_t settings_change_broadcast_count();

}  // namespace lumistrip
