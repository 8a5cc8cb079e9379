// The Wayland strip (LayerStrip) on its own, for the Wayland desktop tests.
//
//   layer_strip_probe outputs
//       Prints one line per output once the compositor has described them:
//       "output NAME WIDTHxHEIGHT scale S".
//   layer_strip_probe strip [--output NAME] [--edge bottom|top|left|right]
//                           [--thickness N] [--layer bottom|top|overlay]
//       Keeps a strip there until ended (SIGTERM, SIGINT) showing a known
//       picture in device pixels: #d02090 with a yellow band 10 logical
//       pixels wide at its start (left or top) and a cyan one at its end.
//       Prints "configured WxH scale S buffer WxH" at every configure and
//       "shown N" once picture N is on screen (its frame callback came).
//       SIGUSR1 adds a box with damage for that box alone: first a white one
//       at logical (100,5) 50x10, then a blue one at (300,5) 50x10, then
//       nothing more. Also prints "closed", "outputs N", "lost".
//   layer_strip_probe measure [--output NAME]
//       Prints "usable WxH" each time the part of the output that the panels
//       leave free changes (LayerStrip::measure), until ended.
//   layer_strip_probe panels
//       Prints what the session's compositor tells of its panels
//       (PanelQuery::for_session) at every change, until ended: "panels
//       none", or "panels" and one OUTPUT/EDGE/THICKNESS/shown|hidden per
//       panel, OUTPUT "*" for every output. SIGUSR1 asks again (refresh).
//   layer_strip_probe window RRGGBB [--fullscreen]
//       An ordinary window (xdg-shell) of that colour, asking to be
//       fullscreen when told; prints "window WxH" each time it is drawn.
//       Ends with SIGTERM.
//   layer_strip_probe click X Y WIDTH HEIGHT
//       A left click at X,Y of a WIDTHxHEIGHT layout through a virtual
//       pointer (wlr-virtual-pointer), then ends.
//   layer_strip_probe kde-click X Y
//       The same through KWin's own fake input (org_kde_kwin_fake_input,
//       which KWin offers ordinary clients only with its permission checks
//       off), in the layout's logical pixels; prints "no fake input" where
//       it is missing.
//   layer_strip_probe panels
//       Prints what the session's compositor tells of its panels
//       (PanelQuery::for_session) at every change, until ended: "panels
//       none", or "panels" and one OUTPUT/EDGE/THICKNESS/shown|hidden per
//       panel (OUTPUT "*": every output); SIGUSR1 asks again (refresh()).
//       Prints "no panel query" where the session has none. A Qt GUI
//       program when QT_QPA_PLATFORM is set.
//
// WAYLAND_DISPLAY comes from the environment.

#include "overlay/layer_strip_wayland.h"
#include "overlay/wayland_panels.h"

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#ifdef LUMISTRIP_PROBE_KDE_FAKE_INPUT
#include "fake-input-client-protocol.h"
#endif
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>

using namespace lumistrip;

namespace {

volatile std::sig_atomic_t g_step = 0;
volatile std::sig_atomic_t g_stop = 0;

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The picture for a strip of `logical` size at `scale`, with `boxes` of the
// SIGUSR1 steps in it.
QImage picture(QSize logical, int scale, TaskbarEdge edge, int boxes) {
    QImage image(logical * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xd0, 0x20, 0x90));
    QPainter p(&image);
    p.scale(scale, scale);
    const bool across = edge == TaskbarEdge::bottom || edge == TaskbarEdge::top;
    const int w = logical.width(), h = logical.height();
    p.fillRect(across ? QRect(0, 0, 10, h) : QRect(0, 0, w, 10), Qt::yellow);
    p.fillRect(across ? QRect(w - 10, 0, 10, h) : QRect(0, h - 10, w, 10), Qt::cyan);
    if (boxes >= 1) p.fillRect(QRect(100, 5, 50, 10), Qt::white);
    if (boxes >= 2) p.fillRect(QRect(300, 5, 50, 10), Qt::blue);
    return image;
}

int run_strip(QCoreApplication& app, const QStringList& args) {
    QString output;
    TaskbarEdge edge = TaskbarEdge::bottom;
    int thickness = 30;
    LayerStrip::Layer layer = LayerStrip::Layer::top;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == "--output") output = value;
        else if (key == "--thickness") thickness = value.toInt();
        else if (key == "--edge")
            edge = value == "top" ? TaskbarEdge::top
                 : value == "left" ? TaskbarEdge::left
                 : value == "right" ? TaskbarEdge::right
                                    : TaskbarEdge::bottom;
        else if (key == "--layer")
            layer = value == "overlay" ? LayerStrip::Layer::overlay
                  : value == "bottom" ? LayerStrip::Layer::bottom
                                      : LayerStrip::Layer::top;
    }

    LayerStrip strip;
    if (!strip.connected()) {
        say("no wayland connection");
        return 1;
    }
    int boxes = 0;
    int pictures = 0;
    auto paint_all = [&] {
        const QImage image = picture(strip.size(), strip.scale(), edge, boxes);
        if (strip.show(image)) ++pictures;
    };
    QObject::connect(&strip, &LayerStrip::ready, [&] {
        if (!strip.supported()) {
            say("no layer shell");
            app.exit(1);
        }
    });
    QObject::connect(&strip, &LayerStrip::configured, [&](QSize size, int scale) {
        const QSize b = strip.buffer_size();
        say(QString("configured %1x%2 scale %3 buffer %4x%5")
                .arg(size.width()).arg(size.height()).arg(scale).arg(b.width()).arg(b.height()));
        paint_all();
    });
    QObject::connect(&strip, &LayerStrip::closed, [] { say("closed"); });
    QObject::connect(&strip, &LayerStrip::lost, [&] {
        say("lost");
        app.exit(1);
    });
    QObject::connect(&strip, &LayerStrip::outputs_changed,
                     [&] { say(QString("outputs %1").arg(strip.outputs().size())); });
    strip.place(output, edge, thickness, layer);

    QObject::connect(&strip, &LayerStrip::shown, [&] { say(QString("shown %1").arg(pictures)); });

    // Signals are looked at from the event loop.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (g_stop) {
            app.quit();
            return;
        }
        if (g_step && strip.is_configured()) {
            g_step = 0;
            if (boxes < 2) {
                ++boxes;
                const int s = strip.scale();
                const QRect box = boxes == 1 ? QRect(100, 5, 50, 10) : QRect(300, 5, 50, 10);
                const QImage image = picture(strip.size(), s, edge, boxes);
                if (strip.show(image, QRegion(QRect(box.topLeft() * s, box.size() * s)))) ++pictures;
            }
        }
    });
    tick.start(20);
    return app.exec();
}

zwlr_virtual_pointer_manager_v1* g_pointer_manager = nullptr;

void on_global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g_pointer_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registry_listener = {on_global, on_global_remove};

int run_click(int x, int y, int width, int height) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        say("no wayland connection");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, nullptr);
    wl_display_roundtrip(display);
    if (!g_pointer_manager) {
        say("no virtual pointer");
        return 1;
    }
    auto* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_pointer_manager, nullptr);
    wl_display_roundtrip(display);
    usleep(500000);  // the compositor's clients see the new pointer and bind it
    uint32_t time = 1;
    zwlr_virtual_pointer_v1_motion_absolute(pointer, time++, static_cast<uint32_t>(x), static_cast<uint32_t>(y),
                                            static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    usleep(100000);
    const uint32_t left_button = 0x110;  // BTN_LEFT
    zwlr_virtual_pointer_v1_button(pointer, time++, left_button, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    usleep(50000);
    zwlr_virtual_pointer_v1_button(pointer, time++, left_button, WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer);
    wl_display_roundtrip(display);
    usleep(100000);
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(g_pointer_manager);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    say("clicked");
    return 0;
}

#ifdef LUMISTRIP_PROBE_KDE_FAKE_INPUT
org_kde_kwin_fake_input* g_fake_input = nullptr;

void on_fake_input_global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 3)
        g_fake_input = static_cast<org_kde_kwin_fake_input*>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
}
const wl_registry_listener fake_input_registry_listener = {on_fake_input_global, on_global_remove};
#endif

int run_kde_click(double x, double y) {
#ifdef LUMISTRIP_PROBE_KDE_FAKE_INPUT
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        say("no wayland connection");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &fake_input_registry_listener, nullptr);
    wl_display_roundtrip(display);
    if (!g_fake_input) {
        say("no fake input");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(g_fake_input, "layer_strip_probe", "clicks for the desktop tests");
    org_kde_kwin_fake_input_pointer_motion_absolute(g_fake_input, wl_fixed_from_double(x), wl_fixed_from_double(y));
    wl_display_roundtrip(display);
    usleep(100000);
    const uint32_t left_button = 0x110;  // BTN_LEFT
    org_kde_kwin_fake_input_button(g_fake_input, left_button, WL_POINTER_BUTTON_STATE_PRESSED);
    wl_display_roundtrip(display);
    usleep(50000);
    org_kde_kwin_fake_input_button(g_fake_input, left_button, WL_POINTER_BUTTON_STATE_RELEASED);
    wl_display_roundtrip(display);
    org_kde_kwin_fake_input_destroy(g_fake_input);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    say("clicked");
    return 0;
#else
    (void)x;
    (void)y;
    say("no fake input");
    return 1;
#endif
}

// --- an ordinary window, to go fullscreen over the strip -------------------

struct Window {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wm = nullptr;
    wl_surface* surface = nullptr;
    xdg_surface* xsurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    wl_buffer* buffer = nullptr;
    uint32_t colour = 0;
    int width = 0, height = 0;  // as the last toplevel configure asked (0: ours to pick)
};

void window_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* w = static_cast<Window*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        w->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        w->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        w->wm = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}
const wl_registry_listener window_registry_listener = {window_global, on_global_remove};

void window_ping(void*, xdg_wm_base* wm, uint32_t serial) { xdg_wm_base_pong(wm, serial); }
const xdg_wm_base_listener wm_listener = {window_ping};

void window_toplevel_configure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* w = static_cast<Window*>(data);
    w->width = width;
    w->height = height;
}
void window_toplevel_close(void*, xdg_toplevel*) { std::exit(0); }
const xdg_toplevel_listener toplevel_listener = {window_toplevel_configure, window_toplevel_close};

void window_configure(void* data, xdg_surface* xsurface, uint32_t serial) {
    auto* w = static_cast<Window*>(data);
    xdg_surface_ack_configure(xsurface, serial);
    const int width = w->width > 0 ? w->width : 400, height = w->height > 0 ? w->height : 300;
    const int stride = width * 4;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const int fd = memfd_create("layer_strip_probe-window", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) < 0) std::exit(1);
    void* data_ = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data_ == MAP_FAILED) std::exit(1);
    auto* pixels = static_cast<uint32_t*>(data_);
    std::fill(pixels, pixels + bytes / 4, w->colour);
    munmap(data_, bytes);
    wl_shm_pool* pool = wl_shm_create_pool(w->shm, fd, static_cast<int32_t>(bytes));
    if (w->buffer) wl_buffer_destroy(w->buffer);
    w->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    wl_surface_attach(w->surface, w->buffer, 0, 0);
    wl_surface_damage_buffer(w->surface, 0, 0, width, height);
    wl_surface_commit(w->surface);
    say(QString("window %1x%2").arg(width).arg(height));
}
const xdg_surface_listener xsurface_listener = {window_configure};

int run_window(const char* colour, bool fullscreen) {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        say("no wayland connection");
        return 1;
    }
    Window w;
    w.colour = 0xff000000u | static_cast<uint32_t>(std::strtoul(colour, nullptr, 16));
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &window_registry_listener, &w);
    wl_display_roundtrip(display);
    if (!w.compositor || !w.shm || !w.wm) {
        say("no xdg-shell");
        return 1;
    }
    xdg_wm_base_add_listener(w.wm, &wm_listener, nullptr);
    w.surface = wl_compositor_create_surface(w.compositor);
    w.xsurface = xdg_wm_base_get_xdg_surface(w.wm, w.surface);
    xdg_surface_add_listener(w.xsurface, &xsurface_listener, &w);
    w.toplevel = xdg_surface_get_toplevel(w.xsurface);
    xdg_toplevel_add_listener(w.toplevel, &toplevel_listener, &w);
    xdg_toplevel_set_title(w.toplevel, "layer_strip_probe window");
    if (fullscreen) xdg_toplevel_set_fullscreen(w.toplevel, nullptr);
    wl_surface_commit(w.surface);
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}

int run_measure(QCoreApplication& app, const QStringList& args) {
    LayerStrip strip;
    if (!strip.connected()) {
        say("no wayland connection");
        return 1;
    }
    QObject::connect(&strip, &LayerStrip::usable_size_changed,
                     [](QSize size) { say(QString("usable %1x%2").arg(size.width()).arg(size.height())); });
    QObject::connect(&strip, &LayerStrip::lost, [&] {
        say("lost");
        app.exit(1);
    });
    strip.measure(args.size() >= 2 && args[0] == "--output" ? args[1] : QString());
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (g_stop) app.quit();
    });
    tick.start(20);
    return app.exec();
}

// (as a GUI program where QT_QPA_PLATFORM names a platform: queries then
// know the outputs' names from Qt's screens, as in the program)
int run_panels(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> gui_or_not;
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) gui_or_not = std::make_unique<QGuiApplication>(argc, argv);
    else gui_or_not = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *gui_or_not;
    std::unique_ptr<PanelQuery> query = PanelQuery::for_session();
    if (!query) {
        say("no panel query");
        return 1;
    }
    QObject::connect(query.get(), &PanelQuery::panels_changed, [&] {
        QString line = "panels";
        for (const WaylandPanel& p : query->panels()) {
            const char* edge = p.edge == TaskbarEdge::top ? "top"
                             : p.edge == TaskbarEdge::left ? "left"
                             : p.edge == TaskbarEdge::right ? "right"
                                                            : "bottom";
            line += QString(" %1/%2/%3/%4")
                        .arg(p.output.isEmpty() ? "*" : p.output)
                        .arg(edge)
                        .arg(p.thickness)
                        .arg(p.hidden ? "hidden" : "shown");
        }
        say(query->panels().empty() ? "panels none" : line);
    });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (g_stop) app.quit();
        if (g_step) {
            g_step = 0;
            query->refresh();
        }
    });
    tick.start(20);
    return app.exec();
}

int run_outputs(QCoreApplication& app) {
    LayerStrip strip;
    if (!strip.connected()) {
        say("no wayland connection");
        return 1;
    }
    QObject::connect(&strip, &LayerStrip::ready, [&] {
        // The outputs' descriptions follow their globals: one more pass.
        QTimer::singleShot(200, &app, [&] {
            for (const LayerStrip::Output& o : strip.outputs())
                say(QString("output %1 %2x%3 scale %4")
                        .arg(o.name).arg(o.pixels.width()).arg(o.pixels.height()).arg(o.scale));
            app.exit(strip.supported() ? 0 : 1);
        });
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGUSR1, [](int) { g_step = 1; });
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });
    const QString mode = argc > 1 ? argv[1] : "";
    if (mode == "window" && argc >= 3) {
        std::signal(SIGTERM, SIG_DFL);
        return run_window(argv[2], argc > 3 && std::strcmp(argv[3], "--fullscreen") == 0);
    }
    if (mode == "click" && argc == 6)
        return run_click(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (mode == "kde-click" && argc == 4) return run_kde_click(std::atof(argv[2]), std::atof(argv[3]));
    if (mode == "panels") return run_panels(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(2);
    if (mode == "outputs") return run_outputs(app);
    if (mode == "strip") return run_strip(app, args);
    if (mode == "measure") return run_measure(app, args);
    std::fprintf(stderr, "usage: layer_strip_probe outputs | strip [options] | measure [--output NAME] | window RRGGBB "
                 "[--fullscreen] | click X Y WIDTH HEIGHT | kde-click X Y | panels\n");
    return 2;
}
