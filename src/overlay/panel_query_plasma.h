#pragma once

// KDE Plasma's panels, asked of the shell through its scripting interface
// (org.kde.PlasmaShell.evaluateScript): the script and the reading of its
// answer, kept apart from the D-Bus traffic so they can be tried on their own.

#include "overlay/wayland_panels.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lumistrip {

// An output as this program sees it: its connector name and its place in
// the desktop's layout (logical pixels).
struct PlasmaKnownOutput {
    QString name;
    QRect geometry;
};

// The script that has plasmashell print its panels. `connectors` are the
// output names this program knows: the script asks Plasma which of its
// screen numbers each one is (screenForConnector, where the shell has it).
//
// Its answer, one line each:
//   screens N
//   connector SCREEN NAME              (SCREEN -1: Plasma does not know it)
//   panel LOCATION THICKNESS SCREEN HIDING X Y WIDTH HEIGHT
//                                      (the last four: that screen's geometry)
//   end
QString plasma_panels_script(const QStringList& connectors);

// The panels in that answer; nothing when it is not a whole answer (the
// script failed, or the shell answered something else).
//  - only panels along an edge count (not floating or desktop containments);
//  - hidden: "autohide" (Plasma 5 and 6) and "dodgewindows" (Plasma 6),
//    whose panel is off the screen at rest; "none", "windowscover",
//    "windowsbelow" (and Plasma 6's "normalpanel", "windowsgobelow") keep it
//    on screen;
//  - the output: the connector Plasma names for the panel's screen; with a
//    single screen, every output (empty name); otherwise the known output with
//    that screen's geometry; a panel whose output cannot be told is left out
//    rather than put on the wrong output.
std::optional<std::vector<WaylandPanel>> plasma_panels_from_answer(const QString& answer,
                                                                   const std::vector<PlasmaKnownOutput>& outputs);

// Whether XDG_CURRENT_DESKTOP's value (a colon-separated list) names KDE.
bool is_plasma_desktop(const QByteArray& current_desktop);

}  // namespace lumistrip
