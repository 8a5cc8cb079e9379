#pragma once

// Starting the program when the user signs in. Plain C++, UTF-8 paths.
//
// Windows: the value APP_NAME under the current user's Run key, holding
//   "<full path of the running executable>" "<absolute argument 0>"
// Linux: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/lumistrip.desktop
//   (~/.config when XDG_CONFIG_HOME is not set), whose Exec line starts the
//   running executable and whose TryExec names it, so that the session skips
//   the entry once that file is gone.
// Every failure is silent: the switch then changes nothing.

#include <optional>
#include <string>

namespace lumistrip {

inline constexpr char RUN_KEY[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char AUTOSTART_ENTRY_NAME[] = "lumistrip.desktop";

// Remembers the process's argument 0 (UTF-8) for the Run entry; main()
// hands it over before anything else runs.
void set_program_argument0(const std::string& argv0);
std::string program_argument0();

// Adds (true) or removes (false) the sign-in entry. Removing an entry that
// does not exist is no error. The Run key is never created; the autostart
// folder is, as any desktop does when an entry is first added.
void set_start_with_windows(bool enable);

// Whether the program will really start at the next sign-in. Windows: the
// Run value is there, starts the running executable, and Task Manager has
// not disabled it (StartupApproved). Linux: the entry is there, starts the
// running executable and is not hidden or switched off.
bool start_with_windows_active();

// The Run value's data: both paths in double quotes, one space between.
std::string run_entry_data(const std::string& executable, const std::string& argument0);

#ifdef _WIN32
inline constexpr char STARTUP_APPROVED_KEY[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Whether the first path of a Run value's data (quoted or not) is `executable`,
// compared as Windows compares file names.
bool run_entry_starts(const std::string& data, const std::string& executable);

// Argument 0 made absolute against the current folder, with "." and ".."
// parts resolved and backslashes. Nothing when that fails.
std::optional<std::string> absolute_argument0();
#else
// Where the autostart entry lives; "" when neither XDG_CONFIG_HOME nor HOME
// gives an absolute folder.
std::string autostart_entry_path();
#endif

// Text as a desktop entry's value of type string: backslash, newline, tab
// and carriage return written as their escapes.
std::string desktop_string_value(const std::string& text);

// One path as an argument of a desktop entry's Exec key: in double quotes,
// with the escapes of the Desktop Entry rules for quoted arguments and for
// string values, and "%" doubled so no field code is read into it.
std::string desktop_exec_argument(const std::string& path);

// The whole desktop entry that starts `executable`.
std::string autostart_entry_text(const std::string& executable);

#ifndef _WIN32
// Whether an entry's text starts `executable` and is left on: its TryExec or
// Exec names it, and neither Hidden=true nor X-GNOME-Autostart-enabled=false
// is set in its [Desktop Entry] group.
bool autostart_entry_active(const std::string& text, const std::string& executable);
#endif

}  // namespace lumistrip
