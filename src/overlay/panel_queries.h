#pragma once

// What the compositors' answers say about their panels, as pure functions
// (the queries in panel_query_*.cpp feed them what the sockets bring), and
// the framing of sway's IPC.

#include "overlay/wayland_panels.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace lumistrip {

// --- sway -------------------------------------------------------------------

// sway's IPC (i3's framing): "i3-ipc", the payload's length and its type as
// 32-bit integers in the host's byte order, then the payload. Replies carry
// the request's type; events have the high bit set.
namespace sway_ipc {
enum : std::uint32_t {
    get_workspaces = 1,
    subscribe = 2,
    get_outputs = 3,
    get_bar_config = 6,
    event_output = 0x80000001u,
    event_workspace = 0x80000000u,
    event_barconfig_update = 0x80000004u,
};
struct Message {
    std::uint32_t type = 0;
    QByteArray payload;
};
QByteArray frame(std::uint32_t type, const QByteArray& payload = QByteArray());
// Takes the whole messages off the front of `buffer` into `out`, leaving a
// partial one there. False when the stream is not sway's IPC (wrong magic or
// an absurd length): the caller drops the connection.
bool take_messages(QByteArray& buffer, std::vector<Message>& out);
}  // namespace sway_ipc

// The bars' ids from GET_BAR_CONFIG without a payload; empty when it is not
// such an answer.
std::vector<QString> sway_bar_ids(const QByteArray& reply);

// The panels that sway's bars make, from their configurations as
// GET_BAR_CONFIG <id> (or a barconfig_update event) gives them, in order:
//  - "position" top or bottom (absent: bottom, sway's default); a bar at any
//    other position is left out;
//  - "mode": dock is shown; hide is hidden unless its "hidden_state" is show
//    (then it lies over the workspace for good); invisible is hidden;
//    overlay is shown (it lies over the windows without reserving space, so
//    only a configured height tells its thickness);
//  - "outputs": one panel per output named; none (or "*"): one panel on
//    every output (output empty);
//  - "bar_height": the thickness; 0 (sized by its font) stays 0.
// Text that is not a bar's configuration (malformed, an error) is skipped.
// Bars shown for a moment by the modifier key (bar_state_update) are not
// followed: they come and go with a key held.
std::vector<WaylandPanel> sway_bar_panels(const std::vector<QByteArray>& bar_configs);

// All the panels sway tells of: its bars (as sway_bar_panels) and the bands
// that other panels keep along the outputs' edges (a layer-shell bar with an
// exclusive zone, such as waybar, which sway's bar configurations do not
// list). From GET_OUTPUTS and GET_WORKSPACES, for each active output: the
// output's "rect" against that of its visible workspace (else any of its
// workspaces), both in logical pixels, gives a band on each edge. Gaps shrink
// the workspace on every side alike and sway 1.7 does not tell them, so the
// part common to all four edges is taken off each.
//  - A band of at least kMinimumTaskbarThickness on the top, bottom, left or
//    right (in that order) becomes a shown panel on that output as thick as
//    the band, after the bars' panels, unless one of sway's bars is
//    configured on that edge of that output, whatever its mode: a docked bar
//    keeps its band itself, and a bar that just hid or changed height is
//    told by its event before sway has moved the workspace.
//  - A docked bar that keeps no band on its edge of an output where such a
//    panel was found is not told on that output: its client lies where its
//    own configuration says ("swaybar_command waybar" draws waybar where
//    waybar's configuration puts it, whatever the bar's position). Not for
//    the bars in `changed_since` (told by an event after the areas were
//    asked: their band may not have followed yet).
// An answer that is not sway's (malformed, an error) adds no bands.
std::vector<WaylandPanel> sway_panels(const std::vector<QByteArray>& bar_configs, const QByteArray& outputs,
                                      const QByteArray& workspaces, const std::vector<QString>& changed_since = {});

// --- Hyprland ---------------------------------------------------------------

// The panels among Hyprland's layer surfaces, from the answers to
// "j/monitors" and "j/layers": on each monitor (not disabled) a surface on
// the bottom or top layer (levels "1" and "2") that touches an edge of the
// monitor, spans at least half of it and is less than half as deep is a
// panel on that edge, as deep as the surface. Our own surfaces (namespaces
// "lumistrip", "lumistrip-measure") are left out. Monitors are sized in
// logical pixels (their pixels over their scale, turned by their transform).
// nullopt when either answer is not what Hyprland gives.
std::optional<std::vector<WaylandPanel>> hyprland_layer_panels(const QByteArray& monitors,
                                                               const QByteArray& layers);

// The folder of Hyprland's sockets for the running instance
// (HYPRLAND_INSTANCE_SIGNATURE): $XDG_RUNTIME_DIR/hypr/<sig>, or /tmp/hypr/<sig>
// where older versions put them; empty outside Hyprland.
QString hyprland_socket_dir();

}  // namespace lumistrip
