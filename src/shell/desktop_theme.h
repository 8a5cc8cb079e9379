#pragma once

// Whether the desktop the program starts on is dark, for the dark box's
// default where the box does not force anything on the desktop itself.

#include <optional>

namespace lumistrip {

// Linux: the colour scheme the desktop portal reports
// (org.freedesktop.appearance color-scheme: 1 dark, 2 light), else the
// application palette's window colour. Needs the QApplication. Asks a
// running portal only (no D-Bus activation) and waits at most
// PORTAL_WAIT_MS for it.
// Windows: none, the box's own default stands (it forces the theme).
std::optional<bool> desktop_prefers_dark();

inline constexpr int PORTAL_WAIT_MS = 500;

// The portal's answer to a Read of color-scheme, unwrapped: 1 means dark,
// 2 light, anything else (0, no preference, or no answer) none.
std::optional<bool> dark_from_color_scheme(std::optional<unsigned> value);

}  // namespace lumistrip
