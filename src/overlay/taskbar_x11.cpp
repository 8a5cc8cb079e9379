#include "overlay/taskbar.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace lumistrip {
namespace {

// A connection of our own, opened on first use and kept for the life of the
// process; Qt's connection is left alone.
Display* display() {
    static Display* const d = XOpenDisplay(nullptr);
    return d;
}

// Windows can vanish between listing and asking about them; the default
// handler would end the process on the resulting BadWindow. Errors are
// swallowed while a guard is alive and the previous handler comes back after.
class IgnoreXErrors {
public:
    explicit IgnoreXErrors(Display* d) : d_(d), previous_(XSetErrorHandler(&ignore)) {}
    ~IgnoreXErrors() {
        XSync(d_, False);
        XSetErrorHandler(previous_);
    }
    IgnoreXErrors(const IgnoreXErrors&) = delete;
    IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

private:
    static int ignore(Display*, XErrorEvent*) { return 0; }
    Display* d_;
    XErrorHandler previous_;
};

std::vector<Window> window_list_property(Display* d, Window w, Atom property) {
    std::vector<Window> result;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 65536, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (type == XA_WINDOW && format == 32) {
            const auto* windows = reinterpret_cast<const unsigned long*>(data);
            result.assign(windows, windows + count);
        }
        XFree(data);
    }
    return result;
}

bool is_dock(Display* d, Window w, Atom type_atom, Atom dock_atom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool dock = false;
    if (XGetWindowProperty(d, w, type_atom, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            for (unsigned long i = 0; i < count && !dock; ++i) dock = atoms[i] == dock_atom;
        }
        XFree(data);
    }
    return dock;
}

// Without a window manager nobody keeps _NET_CLIENT_LIST: look at the
// top-level windows and one level below (a panel may sit in a frame).
void collect_tree(Display* d, Window w, int depth, std::vector<Window>& out) {
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, w, &root_return, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) {
        out.push_back(children[i]);
        if (depth > 0) collect_tree(d, children[i], depth - 1, out);
    }
    if (children) XFree(children);
}

}  // namespace

std::optional<TaskbarRect> get_taskbar_rect() {
    Display* d = display();
    if (!d) return std::nullopt;
    IgnoreXErrors guard(d);

    const Window root = DefaultRootWindow(d);
    const Atom type_atom = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock_atom = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);

    std::vector<Window> candidates = window_list_property(d, root, XInternAtom(d, "_NET_CLIENT_LIST", False));
    if (candidates.empty()) collect_tree(d, root, 1, candidates);

    for (Window w : candidates) {
        if (!is_dock(d, w, type_atom, dock_atom)) continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(d, w, &attributes) || attributes.map_state != IsViewable) continue;
        int x = 0, y = 0;
        Window child = 0;
        // The window manager may have reparented the panel into a frame, so
        // ask where its origin lies on the root window.
        if (!XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child)) continue;
        return TaskbarRect{x, y, x + attributes.width, y + attributes.height};
    }
    return std::nullopt;
}

void make_window_clickthrough(std::uintptr_t) {
    // Nothing to add on X11: Qt::WindowTransparentForInput already gives the
    // window an empty input shape, so clicks reach the panel beneath.
}

void place_window(std::uintptr_t handle, const TaskbarRect& rect) {
    Display* d = display();
    if (!d || handle == 0) return;
    IgnoreXErrors guard(d);
    const auto w = static_cast<Window>(handle);
    XMoveResizeWindow(d, w, static_cast<int>(rect.left), static_cast<int>(rect.top),
                      static_cast<unsigned>(rect.right - rect.left), static_cast<unsigned>(rect.bottom - rect.top));
    XRaiseWindow(d, w);
}

bool overlay_bypasses_window_manager() { return true; }

}  // namespace lumistrip
