#include "shell/desktop_scale.h"

#include <QByteArray>
#include <QtGlobal>

#include <X11/Xlib.h>

#include <cstring>

namespace lumistrip {
namespace {

// Whether the X resources the desktop set (the root window's
// RESOURCE_MANAGER, as xrdb loads it) name Xft.dpi.
bool desktop_sets_dpi() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool found = false;
    if (const char* resources = XResourceManagerString(display)) {
        for (const char* line = resources; line && *line; line = std::strchr(line, '\n')) {
            if (*line == '\n') ++line;
            if (std::strncmp(line, "Xft.dpi:", 8) == 0) {
                found = true;
                break;
            }
        }
    }
    XCloseDisplay(display);
    return found;
}

}  // namespace

void use_desktop_scale_only() {
    // Another platform chosen (Wayland, offscreen) answers for itself.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return;
    if (qEnvironmentVariableIsSet("QT_FONT_DPI") || qgetenv("DISPLAY").isEmpty()) return;
    if (desktop_sets_dpi()) return;
    // Qt's X11 screens take this as their logical DPI before any other.
    qputenv("QT_FONT_DPI", "96");
}

}  // namespace lumistrip
