#include "overlay/taskbar.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lumistrip {
namespace {

// A connection of our own for the one-shot operations, opened on first use
// and kept for the life of the process; Qt's connection is left alone.
Display* shared_display() {
    static Display* const d = XOpenDisplay(nullptr);
    return d;
}

int ignore_error(Display*, XErrorEvent*) { return 0; }

// Windows can vanish between hearing of them and asking about them; the
// default handler would end the process on the resulting BadWindow. Errors
// are swallowed while a trap is alive. It does not wait for the server: a
// request with a reply brings its error with the reply, and the errors of
// the others arrive with a later read of the same connection, which happens
// under a trap as well (every call on our connections does).
class ErrorTrap {
public:
    ErrorTrap() : previous_(XSetErrorHandler(&ignore_error)) {}
    ~ErrorTrap() { XSetErrorHandler(previous_); }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    XErrorHandler previous_;
};

struct Atoms {
    Atom client_list = None;
    Atom client_list_stacking = None;
    Atom window_type = None;
    Atom dock = None;
    Atom state = None;
    Atom fullscreen = None;
    Atom hidden = None;
    Atom overlay = None;       // the mark on the program's own overlays
    Atom cm_selection = None;  // owned by the screen's compositing manager
    Atom workarea = None;
    Atom current_desktop = None;

    explicit Atoms(Display* d) {
        const std::string cm = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
        char* names[] = {const_cast<char*>("_NET_CLIENT_LIST"),        const_cast<char*>("_NET_CLIENT_LIST_STACKING"),
                         const_cast<char*>("_NET_WM_WINDOW_TYPE"),     const_cast<char*>("_NET_WM_WINDOW_TYPE_DOCK"),
                         const_cast<char*>("_NET_WM_STATE"),           const_cast<char*>("_NET_WM_STATE_FULLSCREEN"),
                         const_cast<char*>("_NET_WM_STATE_HIDDEN"),    const_cast<char*>("_LUMISTRIP_OVERLAY"),
                         const_cast<char*>(cm.c_str()),                const_cast<char*>("_NET_WORKAREA"),
                         const_cast<char*>("_NET_CURRENT_DESKTOP")};
        Atom atoms[11] = {};
        XInternAtoms(d, names, 11, False, atoms);
        client_list = atoms[0];
        client_list_stacking = atoms[1];
        window_type = atoms[2];
        dock = atoms[3];
        state = atoms[4];
        fullscreen = atoms[5];
        hidden = atoms[6];
        overlay = atoms[7];
        cm_selection = atoms[8];
        workarea = atoms[9];
        current_desktop = atoms[10];
    }
};

TaskbarRect rect_of(long x, long y, long w, long h) { return TaskbarRect{x, y, x + w, y + h}; }

bool overlaps(const TaskbarRect& a, const TaskbarRect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// What one connection asks the server, each answer one round trip (counted).
class Reader {
public:
    Reader(Display* d, const Atoms& atoms, bool randr_monitors, std::uint64_t& round_trips)
        : d_(d),
          root_(DefaultRootWindow(d)),
          atoms_(atoms),
          randr_monitors_(randr_monitors),
          round_trips_(round_trips) {}

    // A 32-bit list property (windows or atoms); none when the window does
    // not have it.
    std::optional<std::vector<unsigned long>> list(Window w, Atom property, Atom type) {
        ++round_trips_;
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d_, w, property, 0, 65536, False, type, &actual, &format, &count, &after, &data) !=
            Success)
            return std::nullopt;
        std::optional<std::vector<unsigned long>> result;
        if (data && actual == type && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            result.emplace(values, values + count);
        }
        if (data) XFree(data);
        return result;
    }

    std::optional<std::vector<Window>> client_list() {
        auto l = list(root_, atoms_.client_list, XA_WINDOW);
        if (!l) return std::nullopt;
        return std::vector<Window>(l->begin(), l->end());
    }

    std::vector<Window> stacking() {
        auto l = list(root_, atoms_.client_list_stacking, XA_WINDOW);
        if (!l) return {};
        return std::vector<Window>(l->begin(), l->end());
    }

    // A dock that is not one of the program's overlays (typed as docks too).
    bool is_dock(Window w) {
        const auto types = list(w, atoms_.window_type, XA_ATOM);
        if (!types || std::find(types->begin(), types->end(), atoms_.dock) == types->end()) return false;
        return !list(w, atoms_.overlay, XA_CARDINAL);
    }

    // Fullscreen and not hidden (a minimised fullscreen window covers nothing).
    bool is_fullscreen(Window w) {
        const auto states = list(w, atoms_.state, XA_ATOM);
        if (!states) return false;
        const auto has = [&](Atom a) { return std::find(states->begin(), states->end(), a) != states->end(); };
        return has(atoms_.fullscreen) && !has(atoms_.hidden);
    }

    // Where the window lies on the root window while it is viewable. The
    // window manager may have reparented it into a frame, so its origin is
    // translated rather than read from its own geometry.
    std::optional<TaskbarRect> viewable_rect(Window w) {
        XWindowAttributes attributes;
        ++round_trips_;
        if (!XGetWindowAttributes(d_, w, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
        int x = 0, y = 0;
        Window child = 0;
        ++round_trips_;
        if (!XTranslateCoordinates(d_, w, root_, 0, 0, &x, &y, &child)) return std::nullopt;
        return rect_of(x, y, attributes.width, attributes.height);
    }

    // The root window's child that holds `w` (its frame, or itself).
    Window top_level(Window w) {
        for (int depth = 0; depth < 16; ++depth) {
            Window root_return = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            ++round_trips_;
            if (!XQueryTree(d_, w, &root_return, &parent, &children, &count)) return 0;
            if (children) XFree(children);
            if (parent == root_ || parent == 0) return w;
            w = parent;
        }
        return 0;
    }

    // The root window's children, bottom to top.
    std::vector<Window> children(Window w) {
        std::vector<Window> result;
        Window root_return = 0, parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        ++round_trips_;
        if (!XQueryTree(d_, w, &root_return, &parent, &list, &count)) return result;
        result.assign(list, list + count);
        if (list) XFree(list);
        return result;
    }

    // The top-level windows and one level below (a panel may sit in a
    // frame): without a window manager nobody keeps _NET_CLIENT_LIST, and
    // with one, a dock may be missing from it (i3 leaves docks out, bspwm
    // does not manage them, an override-redirect panel is never listed).
    std::vector<Window> tree() {
        std::vector<Window> result;
        for (Window w : children(root_)) {
            result.push_back(w);
            for (Window c : children(w)) result.push_back(c);
        }
        return result;
    }

    // The current desktop's work areas: one per monitor where the window
    // manager sets _GTK_WORKAREAS_D<desktop> (mutter and its forks do), else
    // _NET_WORKAREA's one rectangle, which says nothing about which monitor a
    // band belongs to and so is taken only on a single monitor.
    // `gtk_atom` is set to the per-monitor property's atom, so that its
    // changes can be told apart.
    std::vector<TaskbarRect> work_areas(std::size_t monitor_count, Atom& gtk_atom) {
        std::vector<TaskbarRect> result;
        const auto desktop_list = list(root_, atoms_.current_desktop, XA_CARDINAL);
        const unsigned long desktop = desktop_list && !desktop_list->empty() ? desktop_list->front() : 0;
        const std::string name = "_GTK_WORKAREAS_D" + std::to_string(desktop);
        ++round_trips_;
        gtk_atom = XInternAtom(d_, name.c_str(), False);
        auto rects = list(root_, gtk_atom, XA_CARDINAL);
        if (!rects || rects->size() < 4) {
            rects = list(root_, atoms_.workarea, XA_CARDINAL);
            if (!rects || monitor_count != 1) return result;
            if (rects->size() >= 4 * (desktop + 1))
                rects->erase(rects->begin(), rects->begin() + static_cast<long>(4 * desktop));
            rects->resize(std::min<std::size_t>(rects->size(), 4));
        }
        for (std::size_t i = 0; i + 4 <= rects->size(); i += 4) {
            const auto at = [&](std::size_t k) { return static_cast<long>((*rects)[i + k]); };
            result.push_back(rect_of(at(0), at(1), at(2), at(3)));
        }
        return result;
    }

    // The RandR monitors (`xrandr --listmonitors`); the whole screen when the
    // server has none to tell.
    std::vector<MonitorArea> monitors() {
        std::vector<MonitorArea> result;
        if (randr_monitors_) {
            int count = 0;
            ++round_trips_;
            if (XRRMonitorInfo* m = XRRGetMonitors(d_, root_, True, &count)) {
                for (int i = 0; i < count; ++i)
                    if (m[i].width > 0 && m[i].height > 0)
                        result.push_back({rect_of(m[i].x, m[i].y, m[i].width, m[i].height), m[i].primary != 0});
                XRRFreeMonitors(m);
            }
        }
        if (result.empty()) {
            XWindowAttributes attributes;
            ++round_trips_;
            if (XGetWindowAttributes(d_, root_, &attributes))
                result.push_back({rect_of(0, 0, attributes.width, attributes.height), true});
        }
        return result;
    }

private:
    Display* d_;
    Window root_;
    const Atoms& atoms_;
    bool randr_monitors_;
    std::uint64_t& round_trips_;
};

// Whether the server tells RandR monitors (RandR 1.5), and where its events start.
struct RandR {
    bool monitors = false;
    int event_base = -1;
    explicit RandR(Display* d) {
        int error_base = 0, major = 0, minor = 0;
        if (!XRRQueryExtension(d, &event_base, &error_base)) {
            event_base = -1;
            return;
        }
        if (XRRQueryVersion(d, &major, &minor)) monitors = major > 1 || (major == 1 && minor >= 5);
    }
};

// The pieces of the one-shot operations on the shared connection.
struct SharedConnection {
    Display* d;
    Atoms atoms;
    RandR randr;
    std::uint64_t round_trips = 0;
    explicit SharedConnection(Display* display) : d(display), atoms(display), randr(display) {}
    Reader reader() { return Reader(d, atoms, randr.monitors, round_trips); }
};

SharedConnection* shared() {
    static SharedConnection* const s = [] {
        Display* d = shared_display();
        if (!d) return static_cast<SharedConnection*>(nullptr);
        ErrorTrap trap;
        return new SharedConnection(d);
    }();
    return s;
}

std::vector<DockWindow> docks_of(Reader& r, const std::vector<Window>& candidates) {
    std::vector<DockWindow> docks;
    for (Window w : candidates) {
        if (!r.is_dock(w)) continue;
        if (const auto rect = r.viewable_rect(w)) docks.push_back({static_cast<std::uintptr_t>(w), *rect});
    }
    return docks;
}

// Whether the window at `above` in a bottom-to-top list lies above the one at
// `below`; a window missing from the list counts as above.
bool stacked_above(const std::vector<Window>& stacking, Window above, Window below) {
    const auto a = std::find(stacking.begin(), stacking.end(), above);
    const auto b = std::find(stacking.begin(), stacking.end(), below);
    if (a == stacking.end() || b == stacking.end()) return true;
    return a > b;
}

}  // namespace

std::vector<Taskbar> find_taskbars() {
    SharedConnection* s = shared();
    if (!s) return {};
    ErrorTrap trap;
    Reader r = s->reader();
    std::set<Window> windows;
    if (auto listed = r.client_list()) windows.insert(listed->begin(), listed->end());
    for (Window w : r.tree()) windows.insert(w);
    auto docks = docks_of(r, std::vector<Window>(windows.begin(), windows.end()));
    const auto monitors = r.monitors();
    Atom gtk_atom = None;
    const auto bands = reserved_bands(r.work_areas(monitors.size(), gtk_atom), monitors, docks);
    docks.insert(docks.end(), bands.begin(), bands.end());
    return taskbars_among_docks(docks, monitors);
}

bool fullscreen_over(const Taskbar& taskbar) {
    SharedConnection* s = shared();
    if (!s) return false;
    ErrorTrap trap;
    Reader r = s->reader();
    const Window root = DefaultRootWindow(s->d);
    auto stacking = r.stacking();
    if (stacking.empty()) {
        if (auto clients = r.client_list()) stacking = *clients;
    }
    const auto monitors = r.monitors();
    for (Window w : stacking) {
        if (w == root || !r.is_fullscreen(w)) continue;
        if (!stacked_above(stacking, w, static_cast<Window>(taskbar.id))) continue;
        const auto rect = r.viewable_rect(w);
        if (rect && monitor_of(*rect, monitors) == taskbar.monitor) return true;
    }
    return false;
}

void mark_overlay_window(std::uintptr_t handle) {
    SharedConnection* s = shared();
    if (!s || handle == 0) return;
    ErrorTrap trap;
    const auto w = static_cast<Window>(handle);
    // The mark first: a tracker that sees the dock type sees the mark too,
    // as the server carries out one connection's requests in order.
    const unsigned long mark = 1;
    XChangeProperty(s->d, w, s->atoms.overlay, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&mark), 1);
    // Qt types a tool window as a utility window, and compositors' usual
    // settings draw a shadow around those; docks are left without one.
    const unsigned long type = s->atoms.dock;
    XChangeProperty(s->d, w, s->atoms.window_type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    // Done before the window is shown on Qt's connection.
    XSync(s->d, False);
}

void make_window_clickthrough(std::uintptr_t) {
    // Nothing to add on X11: Qt::WindowTransparentForInput already gives the
    // window an empty input shape, so clicks reach the panel beneath.
}

void place_window(std::uintptr_t handle, const TaskbarRect& rect) {
    Display* d = shared_display();
    if (!d || handle == 0) return;
    ErrorTrap trap;
    const auto w = static_cast<Window>(handle);
    XMoveResizeWindow(d, w, static_cast<int>(rect.left), static_cast<int>(rect.top),
                      static_cast<unsigned>(rect.right - rect.left), static_cast<unsigned>(rect.bottom - rect.top));
    XRaiseWindow(d, w);
    XFlush(d);
}

bool overlay_bypasses_window_manager() { return true; }

bool tick_rests_while_switched_off() { return true; }

unsigned taskbar_created_message() { return 0; }

bool is_taskbar_rediscovery_message(unsigned) { return false; }

// ---------------------------------------------------------------------------

struct TaskbarTracker::Impl {
    explicit Impl(bool window_system_present) : present(window_system_present) {}
    ~Impl() {
        if (d) {
            ErrorTrap trap;
            XCloseDisplay(d);
        }
    }

    // A window that may be a panel or a fullscreen client: one of the window
    // manager's clients, a top-level window or one level below it.
    struct Client {
        bool listed = false;   // in _NET_CLIENT_LIST
        bool dock = false;
        bool fullscreen = false;
        Window top = 0;                   // the root's child holding it; 0 until asked
        std::optional<TaskbarRect> rect;  // while viewable; read for docks and fullscreen windows only
    };

    // One of the root window's children, as its events describe it.
    struct Stacked {
        Window w = 0;
        bool mapped = true;        // taken as mapped until told
        bool known = false;        // whether rect is known
        TaskbarRect rect;
    };

    bool present;
    Display* d = nullptr;
    Window root = 0;
    std::optional<Atoms> atoms;
    std::optional<RandR> randr;

    std::map<Window, Client> clients;
    bool tree_mode = false;  // no window manager: the top-level windows stand in for its client list
    // Top-level windows created or given back to the root since the last
    // update, to be added to the clients.
    std::set<Window> new_tops;

    int xfixes_event_base = -1;
    bool compositing = true;  // until told otherwise
    std::vector<Stacked> stack;  // bottom to top
    std::vector<MonitorArea> monitors;
    std::vector<TaskbarRect> work_areas;  // see Reader::work_areas
    Atom gtk_workareas = None;            // the current desktop's _GTK_WORKAREAS_D<n>
    std::vector<Window> stacking;  // _NET_CLIENT_LIST_STACKING, read only while a fullscreen window exists
    bool stacking_known = false;

    // What the events said needs reading again.
    bool everything = true;
    bool client_list_changed = false;
    bool monitors_changed = false;
    bool work_areas_changed = false;
    bool stacking_changed = false;
    std::set<Window> type_changed, state_changed, geometry_changed;

    std::vector<TrackedTaskbar> list;
    TaskbarTrackerStats stats;
    // The last update() read at least one event: more may follow at once (a
    // panel sliding, a window dragged), so its caller looks again soon.
    bool heard = false;

    bool connect() {
        if (d) return true;
        if (!present) return false;
        d = XOpenDisplay(nullptr);
        if (!d) {
            present = false;
            return false;
        }
        ErrorTrap trap;
        root = DefaultRootWindow(d);
        // Before anything is read, so that no change between reading and
        // listening goes unheard.
        XSelectInput(d, root, SubstructureNotifyMask | StructureNotifyMask | PropertyChangeMask);
        randr.emplace(d);
        if (randr->event_base >= 0)
            XRRSelectInput(d, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
        atoms.emplace(d);
        // The compositing manager's selection: the server tells when its
        // owner changes, is destroyed or disconnects, so nothing needs asking
        // on a tick. Without XFixes, a compositor is taken to run.
        int error_base = 0, major = 5, minor = 0;
        const bool xfixes = XFixesQueryExtension(d, &xfixes_event_base, &error_base) != 0;
        if (xfixes && XFixesQueryVersion(d, &major, &minor) && major >= 1) {
            XFixesSelectSelectionInput(d, root, atoms->cm_selection,
                                       XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                           XFixesSelectionClientCloseNotifyMask);
        } else {
            xfixes_event_base = -1;
        }
        // Counted with the rest: the extensions' and the atoms' questions.
        stats.requests += XNextRequest(d) - 1;
        stats.round_trips += (randr->event_base >= 0 ? 3 : 2) + (xfixes ? 2 : 1);
        return true;
    }

    Reader reader() { return Reader(d, *atoms, randr->monitors, stats.round_trips); }

    bool nothing_to_read() const {
        return !everything && !client_list_changed && !monitors_changed && !work_areas_changed &&
               !stacking_changed && type_changed.empty() && state_changed.empty() && geometry_changed.empty() &&
               new_tops.empty();
    }

    bool any_fullscreen_client() const {
        return std::any_of(clients.begin(), clients.end(), [](const auto& c) { return c.second.fullscreen; });
    }

    // --- the root's children, kept from SubstructureNotify on the root

    std::vector<Stacked>::iterator stacked(Window w) {
        return std::find_if(stack.begin(), stack.end(), [w](const Stacked& s) { return s.w == w; });
    }
    void restack(Window w, Window above) {
        auto it = stacked(w);
        if (it == stack.end()) return;
        const Stacked s = *it;
        stack.erase(it);
        if (above == None) {
            stack.insert(stack.begin(), s);
            return;
        }
        const auto below = stacked(above);
        stack.insert(below == stack.end() ? stack.end() : below + 1, s);
    }

    // Something about the root's child `top` changed: the clients it holds
    // that we keep a place for need theirs read again.
    void top_level_changed(Window top) {
        for (auto& [w, c] : clients)
            if ((c.dock || c.fullscreen) && (c.top == top || c.top == 0)) geometry_changed.insert(w);
    }
    void client_changed(Window w) {
        const auto it = clients.find(w);
        if (it != clients.end() && (it->second.dock || it->second.fullscreen)) geometry_changed.insert(w);
    }

    void handle(XEvent& e) {
        switch (e.type) {
        case PropertyNotify: {
            const XPropertyEvent& p = e.xproperty;
            if (p.window == root) {
                if (p.atom == atoms->client_list) client_list_changed = true;
                if (p.atom == atoms->client_list_stacking) stacking_changed = true;
                if (p.atom == atoms->workarea || p.atom == atoms->current_desktop ||
                    (p.atom == gtk_workareas && gtk_workareas != None))
                    work_areas_changed = true;
            } else if (clients.count(p.window)) {
                if (p.atom == atoms->window_type) type_changed.insert(p.window);
                if (p.atom == atoms->state) state_changed.insert(p.window);
            }
            break;
        }
        case ConfigureNotify: {
            const XConfigureEvent& c = e.xconfigure;
            if (c.window == root) {
                monitors_changed = true;  // the screen was resized or its monitors changed
            } else if (c.event == root) {
                auto it = stacked(c.window);
                if (it != stack.end()) {
                    it->known = true;
                    it->rect = rect_of(c.x, c.y, c.width + 2 * c.border_width, c.height + 2 * c.border_width);
                    restack(c.window, c.above);
                }
                top_level_changed(c.window);
            } else {
                client_changed(c.window);
            }
            break;
        }
        case MapNotify:
        case UnmapNotify: {
            const bool mapped = e.type == MapNotify;
            const Window event = mapped ? e.xmap.event : e.xunmap.event;
            const Window w = mapped ? e.xmap.window : e.xunmap.window;
            if (event == root) {
                auto it = stacked(w);
                if (it != stack.end()) it->mapped = mapped;
                top_level_changed(w);
            } else {
                client_changed(w);
            }
            break;
        }
        case CreateNotify: {
            const XCreateWindowEvent& c = e.xcreatewindow;
            // The server hands a window's id out again once its client is
            // gone. Anything still kept under it belonged to a window we never
            // heard end (one that went before we listened to it), and would
            // keep us from listening to the new one.
            clients.erase(c.window);
            if (c.parent == root && stacked(c.window) == stack.end()) {
                Stacked s;
                s.w = c.window;
                s.mapped = false;
                s.known = true;
                s.rect = rect_of(c.x, c.y, c.width + 2 * c.border_width, c.height + 2 * c.border_width);
                stack.push_back(s);  // a new window starts on top of its siblings
            }
            if (c.parent == root) new_tops.insert(c.window);
            break;
        }
        case DestroyNotify: {
            const XDestroyWindowEvent& x = e.xdestroywindow;
            new_tops.erase(x.window);
            if (x.event == root) {
                auto it = stacked(x.window);
                if (it != stack.end()) stack.erase(it);
            }
            const auto it = clients.find(x.window);
            if (it != clients.end()) {
                // Gone from the list at once; the window manager's new client
                // list follows.
                if (it->second.dock || it->second.fullscreen) geometry_changed.insert(x.window);
                clients.erase(it);
            }
            break;
        }
        case ReparentNotify: {
            const XReparentEvent& r = e.xreparent;
            if (r.event == root) {
                if (r.parent == root) {
                    if (stacked(r.window) == stack.end()) {
                        Stacked s;
                        s.w = r.window;
                        s.mapped = false;  // reparenting unmaps a mapped window first
                        stack.push_back(s);
                    }
                    if (!clients.count(r.window)) new_tops.insert(r.window);
                } else {
                    auto it = stacked(r.window);
                    if (it != stack.end()) stack.erase(it);
                }
            }
            const auto it = clients.find(r.window);
            if (it != clients.end()) {
                it->second.top = 0;
                client_changed(r.window);
            }
            break;
        }
        case CirculateNotify: {
            const XCirculateEvent& c = e.xcirculate;
            if (c.event != root) break;
            auto it = stacked(c.window);
            if (it == stack.end()) break;
            const Stacked s = *it;
            stack.erase(it);
            if (c.place == PlaceOnTop)
                stack.push_back(s);
            else
                stack.insert(stack.begin(), s);
            break;
        }
        case GravityNotify: {
            const XGravityEvent& g = e.xgravity;
            if (g.event != root) break;
            auto it = stacked(g.window);
            if (it != stack.end() && it->known) {
                const long w = it->rect.right - it->rect.left, h = it->rect.bottom - it->rect.top;
                it->rect = rect_of(g.x, g.y, w, h);
            }
            top_level_changed(g.window);
            break;
        }
        default:
            if (xfixes_event_base >= 0 && e.type == xfixes_event_base + XFixesSelectionNotify) {
                const auto& n = reinterpret_cast<const XFixesSelectionNotifyEvent&>(e);
                if (n.selection == atoms->cm_selection)
                    compositing = n.subtype == XFixesSetSelectionOwnerNotify && n.owner != None;
                break;
            }
            if (randr->event_base >= 0 &&
                (e.type == randr->event_base + RRScreenChangeNotify || e.type == randr->event_base + RRNotify)) {
                XRRUpdateConfiguration(&e);
                monitors_changed = true;
            }
            break;
        }
    }

    // Everything the server has sent so far, without asking it anything.
    // Whether there was any.
    bool drain() {
        bool any = false;
        while (XEventsQueued(d, QueuedAfterReading) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            handle(e);
            any = true;
        }
        return any;
    }

    // Events that came with a reply sit in Xlib's queue, where the
    // connection's descriptor no longer shows them.
    bool pending() const {
        if (!d) return false;
        return heard || !nothing_to_read() || XEventsQueued(d, QueuedAlready) > 0;
    }

    // --- reading what changed

    void read_geometry(Reader& r, Window w, Client& c) {
        if (!c.dock && !c.fullscreen) {
            c.rect.reset();
            return;
        }
        if (c.top == 0) c.top = r.top_level(w);
        c.rect = r.viewable_rect(w);
    }

    // Fullscreen is read for the window manager's clients (or every window
    // when there is none): a frame or an unmanaged window is never one.
    bool may_be_fullscreen(const Client& c) const { return c.listed || tree_mode; }

    void add_client(Reader& r, Window w, bool listed) {
        // Listening first: a change after the reading below is heard (a
        // type set after the window was created among them).
        XSelectInput(d, w, StructureNotifyMask | PropertyChangeMask);
        Client c;
        c.listed = listed;
        c.dock = r.is_dock(w);
        c.fullscreen = may_be_fullscreen(c) && r.is_fullscreen(w);
        read_geometry(r, w, c);
        clients[w] = c;
    }

    // The top-level windows (and one level below) are candidates as well as
    // the client list's, listed or not: learnt afresh by read_everything,
    // then from the root's CreateNotify and ReparentNotify. A window that
    // leaves both goes with its DestroyNotify.
    void read_client_list(Reader& r) {
        auto listed = r.client_list();
        if (!listed != tree_mode) {
            // A window manager came or went: everything afresh.
            read_everything(r);
            return;
        }
        const std::set<Window> now = listed ? std::set<Window>(listed->begin(), listed->end()) : std::set<Window>{};
        for (auto& [w, c] : clients) {
            const bool was = c.listed;
            c.listed = now.count(w) > 0;
            if (c.listed != was) {
                // Fullscreen counts for the window manager's clients only.
                c.fullscreen = c.listed && r.is_fullscreen(w);
                read_geometry(r, w, c);
            }
        }
        for (Window w : now)
            if (!clients.count(w)) add_client(r, w, true);
    }

    void add_new_tops(Reader& r) {
        for (Window w : new_tops)
            if (!clients.count(w)) add_client(r, w, false);
        new_tops.clear();
    }

    void read_everything(Reader& r) {
        ++stats.rescans;
        // The order afresh; what the events told of each window still holds.
        std::map<Window, Stacked> known;
        for (const Stacked& s : stack) known[s.w] = s;
        stack.clear();
        for (Window w : r.children(root)) {
            const auto it = known.find(w);
            Stacked s = it != known.end() ? it->second : Stacked{};
            s.w = w;
            stack.push_back(s);
        }
        clients.clear();
        new_tops.clear();
        auto listed = r.client_list();
        tree_mode = !listed;
        if (listed)
            for (Window w : *listed) add_client(r, w, true);
        for (Window w : r.tree())
            if (!clients.count(w)) add_client(r, w, false);
        monitors = r.monitors();
        work_areas = r.work_areas(monitors.size(), gtk_workareas);
        stacking_known = false;
        if (xfixes_event_base >= 0) {
            ++stats.round_trips;
            compositing = XGetSelectionOwner(d, atoms->cm_selection) != None;
        }
    }

    std::vector<TrackedTaskbar> current_taskbars(Reader& r) {
        std::vector<DockWindow> docks;
        bool any_fullscreen = false;
        for (const auto& [w, c] : clients) {
            if (c.dock && c.rect) docks.push_back({static_cast<std::uintptr_t>(w), *c.rect});
            any_fullscreen = any_fullscreen || (c.fullscreen && c.rect);
        }
        const auto bands = reserved_bands(work_areas, monitors, docks);
        docks.insert(docks.end(), bands.begin(), bands.end());
        std::vector<TrackedTaskbar> result;
        for (const Taskbar& t : taskbars_among_docks(docks, monitors)) result.push_back({t, false});
        if (!any_fullscreen || result.empty()) return result;

        if (!stacking_known) {
            stacking = r.stacking();
            if (stacking.empty() && !tree_mode) {
                if (auto l = r.client_list()) stacking = *l;
            }
            stacking_known = true;
        }
        for (TrackedTaskbar& t : result) {
            for (const auto& [w, c] : clients) {
                if (!c.fullscreen || !c.rect) continue;
                if (monitor_of(*c.rect, monitors) != t.taskbar.monitor) continue;
                if (!stacked_above(stacking, w, static_cast<Window>(t.taskbar.id))) continue;
                t.fullscreen = true;
                break;
            }
        }
        return result;
    }

    TaskbarChanges update(bool afresh) {
        ++stats.ticks;
        if (!connect()) return {};
        ErrorTrap trap;
        const unsigned long first = XNextRequest(d);
        heard = drain();
        if (afresh) everything = true;
        // The stacking list changes with every click between windows; it
        // matters only while a fullscreen window exists.
        if (stacking_changed && !any_fullscreen_client()) {
            stacking_changed = false;
            stacking_known = false;
        }
        const bool quiet = nothing_to_read();

        if (!quiet) {
            Reader r = reader();
            if (everything) {
                read_everything(r);
            } else {
                if (monitors_changed) monitors = r.monitors();
                if (work_areas_changed || monitors_changed) work_areas = r.work_areas(monitors.size(), gtk_workareas);
                if (client_list_changed) read_client_list(r);
                add_new_tops(r);
                for (Window w : type_changed) {
                    auto it = clients.find(w);
                    if (it == clients.end()) continue;
                    it->second.dock = r.is_dock(w);
                    read_geometry(r, w, it->second);
                }
                for (Window w : state_changed) {
                    auto it = clients.find(w);
                    if (it == clients.end()) continue;
                    it->second.fullscreen = may_be_fullscreen(it->second) && r.is_fullscreen(w);
                    read_geometry(r, w, it->second);
                }
                for (Window w : geometry_changed) {
                    auto it = clients.find(w);
                    if (it != clients.end() && !type_changed.count(w) && !state_changed.count(w))
                        read_geometry(r, w, it->second);
                }
                if (stacking_changed) stacking_known = false;
            }
            everything = client_list_changed = monitors_changed = work_areas_changed = stacking_changed = false;
            type_changed.clear();
            state_changed.clear();
            geometry_changed.clear();

            auto now = current_taskbars(r);
            TaskbarChanges changes = taskbar_changes(list, now);
            list = std::move(now);
            XFlush(d);
            stats.requests += XNextRequest(d) - first;
            return changes;
        }

        ++stats.quiet_ticks;
        const unsigned long sent = XNextRequest(d) - first;
        stats.requests += sent;
        stats.idle_requests += sent;
        return {};
    }

    // The root's child holding the highest of the taskbars lying under
    // `rect` that is stacked above the overlay at `overlay`, or none. That is
    // the one reason to raise the overlay: a panel raised over it (a panel
    // that restarts, a window manager that restacks its docks). Any other
    // window above the overlay (another program's always-on-top window, a
    // call or picture-in-picture window, a screen locker, a drag icon) stays
    // above it: raising over those would hide them under the strip, or start
    // a fight with a window that raises itself in turn. Read from what the
    // events told, so it costs no request.
    Window taskbar_above(std::vector<Stacked>::iterator overlay, const TaskbarRect& rect) {
        std::set<Window> tops;
        for (const TrackedTaskbar& t : list) {
            if (!overlaps(t.taskbar.rect, rect)) continue;
            const auto c = clients.find(static_cast<Window>(t.taskbar.id));
            if (c != clients.end() && c->second.top != 0) tops.insert(c->second.top);
        }
        Window highest = None;
        if (tops.empty()) return highest;
        for (auto it = std::next(overlay); it != stack.end(); ++it)
            if (it->mapped && tops.count(it->w)) highest = it->w;
        return highest;
    }

    void place(Window w, const TaskbarRect& rect) {
        if (w == 0 || !connect()) return;
        ErrorTrap trap;
        const unsigned long first = XNextRequest(d);
        drain();
        auto it = stacked(w);
        const bool move = it == stack.end() || !it->known || it->rect != rect;
        // A window whose place in the stack is not known yet is put on top.
        const Window taskbar = it == stack.end() ? None : taskbar_above(it, rect);
        const bool raise = it == stack.end() || taskbar != None;
        if (move) {
            XMoveResizeWindow(d, w, static_cast<int>(rect.left), static_cast<int>(rect.top),
                              static_cast<unsigned>(rect.right - rect.left),
                              static_cast<unsigned>(rect.bottom - rect.top));
            if (it != stack.end()) {
                it->known = true;
                it->rect = rect;
            }
            ++stats.moves;
        }
        if (raise && taskbar != None) {
            // Just above the panel, below whatever lies above it, so that a
            // window over the panel stays over the strip too. The overlay
            // bypasses the window manager, so the server does this itself.
            XWindowChanges changes{};
            changes.sibling = taskbar;
            changes.stack_mode = Above;
            XConfigureWindow(d, w, CWSibling | CWStackMode, &changes);
            restack(w, taskbar);
            ++stats.raises;
        } else if (raise) {
            XRaiseWindow(d, w);
            ++stats.raises;
        }
        if (move || raise) XFlush(d);
        const unsigned long sent = XNextRequest(d) - first;
        stats.requests += sent;
        if (!move && !raise) stats.idle_requests += sent;
    }
};

TaskbarTracker::TaskbarTracker(bool window_system_present) : impl_(std::make_unique<Impl>(window_system_present)) {}
TaskbarTracker::~TaskbarTracker() = default;

TaskbarChanges TaskbarTracker::update() { return impl_->update(false); }
TaskbarChanges TaskbarTracker::rediscover() { return impl_->update(true); }

const std::vector<TrackedTaskbar>& TaskbarTracker::taskbars() const { return impl_->list; }

void TaskbarTracker::place(std::uintptr_t window, const TaskbarRect& rect) {
    impl_->place(static_cast<Window>(window), rect);
}

// Nothing is kept of the windows placed here: only the panels are looked for above them.
void TaskbarTracker::forget_window(std::uintptr_t) {}

bool TaskbarTracker::compositing() const { return impl_->compositing; }

int TaskbarTracker::wake_descriptor() const { return impl_->d ? ConnectionNumber(impl_->d) : -1; }

bool TaskbarTracker::pending() const { return impl_->pending(); }

const TaskbarTrackerStats& TaskbarTracker::stats() const { return impl_->stats; }

}  // namespace lumistrip
