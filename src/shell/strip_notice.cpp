#include "shell/strip_notice.h"

#include "overlay/taskbar_source.h"

#include <QCoreApplication>

namespace lumistrip {
namespace {

bool desktop_is(const QString& desktop, const char* name) {
    // A colon-separated list, most specific first.
    for (const QString& part : desktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (part.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

DesktopSession DesktopSession::current() {
    DesktopSession session;
    session.desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    session.wayland = wayland_session();
    return session;
}

QString strip_problem_text(StripProblem problem, const DesktopSession& session, Wording wording) {
    const auto say = [wording](const char* source) {
        return wording == Wording::english ? QString::fromUtf8(source)
                                           : QCoreApplication::translate("StripNotice", source);
    };
    switch (problem) {
    case StripProblem::none:
        return {};
    case StripProblem::no_compositor:
        return say(QT_TRANSLATE_NOOP("StripNotice",
            "The strip is hidden: no compositing manager is running, and without one the strip cannot be "
            "see-through and would cover your panel. It comes back by itself when one starts (picom, for "
            "example, or compositing switched on in your desktop's settings)."));
    case StripProblem::no_layer_shell:
        return say(QT_TRANSLATE_NOOP("StripNotice",
            "No panel to dress: this Wayland desktop does not let programs lie over its panel (KDE Plasma, sway "
            "and other wlroots desktops do). Choose an X11 session when you log in to see the strip."));
    case StripProblem::no_taskbar:
        break;
    }
    if (session.wayland)
        return say(QT_TRANSLATE_NOOP("StripNotice",
            "No panel to dress: Lumistrip found no panel keeping an edge of your screen free (a panel that "
            "hides itself keeps none). The strip appears as soon as one does."));
    // Their panels have no window: the strip lies over the edge they keep
    // free, and there is none while they hide themselves.
    const auto built_in = [&say](const char* desktop) {
        return say(QT_TRANSLATE_NOOP("StripNotice",
                                     "No panel to dress: %1 draws its panels inside the desktop itself, and the "
                                     "strip can lie only over an edge of the screen that one keeps free. None does "
                                     "now (a panel that hides itself keeps none)."))
            .arg(QLatin1String(desktop));
    };
    // Budgie and GNOME Flashback name GNOME too, but their panels are windows.
    const bool gnome_shell = desktop_is(session.desktop, "GNOME") && !desktop_is(session.desktop, "Budgie") &&
                             !desktop_is(session.desktop, "GNOME-Flashback");
    if (gnome_shell) return built_in("GNOME");
    if (desktop_is(session.desktop, "X-Cinnamon") || desktop_is(session.desktop, "Cinnamon"))
        return built_in("Cinnamon");
    return say(QT_TRANSLATE_NOOP("StripNotice",
        "No panel to dress: Lumistrip found no panel along an edge of your screen (one that spans at least "
        "half of that edge). The strip appears as soon as one starts."));
}

}  // namespace lumistrip
