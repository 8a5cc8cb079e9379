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
//   layer_strip_probe click X Y WIDTH HEIGHT
//       A left click at X,Y of a WIDTHxHEIGHT layout through a virtual
//       pointer (wlr-virtual-pointer), then ends.
//
// WAYLAND_DISPLAY comes from the environment.

#include "overlay/layer_strip_wayland.h"

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    if (mode == "click" && argc == 6)
        return run_click(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(2);
    if (mode == "outputs") return run_outputs(app);
    if (mode == "strip") return run_strip(app, args);
    std::fprintf(stderr, "usage: layer_strip_probe outputs | strip [options] | click X Y WIDTH HEIGHT\n");
    return 2;
}
