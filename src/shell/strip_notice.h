#pragma once

// What the user is told when the overlay is switched on and no strip can be
// shown: in the tray's message once, and in the settings window while it lasts.

#include "overlay/taskbar_overlays.h"

#include <QString>

namespace lumistrip {

// What decides the words: the desktop the program runs on.
struct DesktopSession {
    // A Wayland session, whether Qt runs on Wayland itself or through
    // XWayland: the strip is a layer surface there.
    bool wayland = false;
    // XDG_CURRENT_DESKTOP, as the session sets it ("GNOME", "ubuntu:GNOME",
    // "X-Cinnamon", ...); empty on Windows.
    QString desktop;

    // The session the application runs in (needs the QApplication).
    static DesktopSession current();
};

enum class Wording { translated, english };

// The words for `problem`, or "" for none: in the user's language, or in
// English for standard output.
QString strip_problem_text(StripProblem problem, const DesktopSession& session,
                           Wording wording = Wording::translated);

}  // namespace lumistrip
