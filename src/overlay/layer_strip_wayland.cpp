#include "overlay/layer_strip_wayland.h"

#include <wayland-client.h>
// The protocol names an argument "namespace", a C++ keyword (its own includes
// are in already, so the rename touches nothing else).
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "QImage::Format_ARGB32_Premultiplied is wl_shm's ARGB8888 only on little-endian machines");

namespace lumistrip {

namespace {

constexpr uint32_t kCompositorVersion = 4;  // 3: buffer scale, 4: damage in buffer pixels
constexpr uint32_t kOutputVersion = 4;      // 2: scale and done, 4: name and description
constexpr uint32_t kLayerShellVersion = 4;

struct OutputEntry {
    uint32_t global = 0;
    wl_output* output = nullptr;
    uint32_t version = 0;
    LayerStrip::Output now;      // as of the last done event
    LayerStrip::Output pending;  // gathered until the next done event
    bool described = false;      // a done event has come
};

// One shared-memory buffer of the size the surface needs.
struct Buffer {
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() {
        if (buffer) wl_buffer_destroy(buffer);
        if (data) munmap(data, bytes);
    }
    void* owner = nullptr;  // the LayerStrip's Impl, told of releases
    wl_buffer* buffer = nullptr;
    void* data = nullptr;
    size_t bytes = 0;
    QSize size;
    bool busy = false;  // the compositor holds it until wl_buffer.release
    QRegion stale;      // what other buffers have shown since this one was filled
};

}  // namespace

struct LayerStrip::Impl {
    LayerStrip* q = nullptr;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    uint32_t compositor_version = 0;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* shell = nullptr;
    uint32_t shell_version = 0;
    wl_callback* globals_sync = nullptr;
    bool globals_known = false;
    bool failed = false;
    std::vector<std::unique_ptr<OutputEntry>> outputs;
    QSocketNotifier* read_notifier = nullptr;
    QSocketNotifier* write_notifier = nullptr;

    // What place() asked for.
    bool wanted = false;
    QString wanted_output;
    TaskbarEdge edge = TaskbarEdge::bottom;
    int thickness = 0;
    Layer layer = Layer::top;

    // The surface while it exists.
    OutputEntry* on = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer_surface = nullptr;
    bool configured = false;
    QSize size;           // logical, as configured
    int applied_scale = 0;  // the buffer scale of the last commit
    wl_callback* frame = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers;
    QImage pending;  // a picture waiting for the frame callback or a free buffer
    QRegion pending_damage;

    // What measure() asked for, and its surface while it exists.
    bool measuring = false;
    QString measured_output;
    OutputEntry* measure_on = nullptr;
    wl_surface* measure_surface = nullptr;
    zwlr_layer_surface_v1* measure_layer = nullptr;
    QSize usable;

    ~Impl() { disconnect(); }

    int scale() const { return on ? std::max(1, on->now.scale) : 1; }
    QSize buffer_size() const { return size * scale(); }

    void connect_to_compositor() {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
            return;  // wl_display_connect would try "wayland-0" anyway: not a Wayland session
        display = wl_display_connect(nullptr);
        if (!display) return;
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registry_listener, this);
        globals_sync = wl_display_sync(display);
        wl_callback_add_listener(globals_sync, &globals_sync_listener, this);

        read_notifier = new QSocketNotifier(wl_display_get_fd(display), QSocketNotifier::Read, q);
        QObject::connect(read_notifier, &QSocketNotifier::activated, q, [this] { read_events(); });
        write_notifier = new QSocketNotifier(wl_display_get_fd(display), QSocketNotifier::Write, q);
        write_notifier->setEnabled(false);
        QObject::connect(write_notifier, &QSocketNotifier::activated, q, [this] { flush(); });
        // Requests made anywhere during an event loop pass go out before it sleeps.
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, q, [this] { flush(); });
        flush();
    }

    void disconnect() {
        destroy_surface();
        destroy_measure();
        for (auto& o : outputs) release_output(*o);
        outputs.clear();
        if (globals_sync) wl_callback_destroy(globals_sync);
        globals_sync = nullptr;
        // The shell's destroy request came with version 3: before, only the proxy goes.
        if (shell && shell_version >= 3) zwlr_layer_shell_v1_destroy(shell);
        else if (shell) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell));
        shell = nullptr;
        if (shm) wl_shm_destroy(shm);
        shm = nullptr;
        if (compositor) wl_compositor_destroy(compositor);
        compositor = nullptr;
        if (registry) wl_registry_destroy(registry);
        registry = nullptr;
        delete read_notifier;
        read_notifier = nullptr;
        delete write_notifier;
        write_notifier = nullptr;
        if (display) {
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
        display = nullptr;
    }

    // The socket has data: read it without racing any other reader of this
    // display (there is none, but prepare_read is the protocol's way), then
    // run the handlers.
    void read_events() {
        if (!display || failed) return;
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return fail();
        }
        if (wl_display_read_events(display) < 0) return fail();
        if (wl_display_dispatch_pending(display) < 0) return fail();
        flush();
    }

    void flush() {
        if (!display || failed) return;
        if (wl_display_flush(display) < 0) {
            if (errno == EAGAIN) {
                write_notifier->setEnabled(true);  // the socket is full: go on when it drains
                return;
            }
            return fail();
        }
        if (write_notifier) write_notifier->setEnabled(false);
    }

    void fail() {
        if (failed) return;
        failed = true;
        if (display && wl_display_get_error(display) != 0)
            qWarning("Wayland connection for the strip failed: %s", std::strerror(wl_display_get_error(display)));
        if (read_notifier) read_notifier->setEnabled(false);
        if (write_notifier) write_notifier->setEnabled(false);
        // Requests on a failed connection go nowhere; the proxies are freed.
        const bool had_surface = surface != nullptr;
        destroy_surface();
        destroy_measure();
        Q_EMIT q->lost();
        if (had_surface) Q_EMIT q->closed();
    }

    // --- outputs ---------------------------------------------------------

    OutputEntry* find_output(const QString& name) {
        for (auto& o : outputs) {
            if (!o->described) continue;
            if (name.isEmpty() || o->now.name == name) return o.get();
        }
        return nullptr;
    }

    void release_output(OutputEntry& o) {
        if (!o.output) return;
        if (o.version >= 3) wl_output_release(o.output);
        else wl_output_destroy(o.output);
        o.output = nullptr;
    }

    void output_done(OutputEntry* o) {
        const bool first = !o->described;
        const bool scale_changed = o->described && o->pending.scale != o->now.scale;
        o->now = o->pending;
        o->described = true;
        Q_EMIT q->outputs_changed();
        if (first && wanted && !surface) create_surface();
        if (first && measuring && !measure_surface) create_measure();
        if (scale_changed && o == on && configured) {
            pending = QImage();  // painted for the old scale
            pending_damage = QRegion();
            Q_EMIT q->configured(size, scale());
        }
    }

    void output_removed(uint32_t global) {
        auto it = std::find_if(outputs.begin(), outputs.end(), [&](auto& o) { return o->global == global; });
        if (it == outputs.end()) return;
        const bool ours = it->get() == on;
        const bool measured = it->get() == measure_on;
        if (ours) destroy_surface();
        if (measured) destroy_measure();
        release_output(**it);
        outputs.erase(it);
        Q_EMIT q->outputs_changed();
        if (measured) {
            Q_EMIT q->usable_size_changed(QSize());
            if (measuring && measured_output.isEmpty()) create_measure();
        }
        if (!ours) return;
        Q_EMIT q->closed();
        // "The first output" is now another one, if any.
        if (wanted && wanted_output.isEmpty() && !surface) create_surface();
    }

    // --- the surface -----------------------------------------------------

    void create_surface() {
        destroy_surface();
        if (!wanted || !globals_known || !compositor || !shell || !shm) return;
        on = find_output(wanted_output);
        if (!on) return;  // comes when the output does
        surface = wl_compositor_create_surface(compositor);
        // Clicks pass through: an input region that is explicitly empty (no
        // region at all would mean the whole surface).
        wl_region* nothing = wl_compositor_create_region(compositor);
        wl_surface_set_input_region(surface, nothing);
        wl_region_destroy(nothing);
        layer_surface = zwlr_layer_shell_v1_get_layer_surface(shell, surface, on->output,
                                                              static_cast<uint32_t>(layer), "lumistrip");
        zwlr_layer_surface_v1_add_listener(layer_surface, &layer_surface_listener, this);
        const uint32_t across_h = ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
        const uint32_t across_v = ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM;
        const auto t = static_cast<uint32_t>(std::max(1, thickness));
        switch (edge) {
        case TaskbarEdge::bottom:
            zwlr_layer_surface_v1_set_anchor(layer_surface, ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM | across_h);
            zwlr_layer_surface_v1_set_size(layer_surface, 0, t);
            break;
        case TaskbarEdge::top:
            zwlr_layer_surface_v1_set_anchor(layer_surface, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | across_h);
            zwlr_layer_surface_v1_set_size(layer_surface, 0, t);
            break;
        case TaskbarEdge::left:
            zwlr_layer_surface_v1_set_anchor(layer_surface, ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | across_v);
            zwlr_layer_surface_v1_set_size(layer_surface, t, 0);
            break;
        case TaskbarEdge::right:
            zwlr_layer_surface_v1_set_anchor(layer_surface, ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT | across_v);
            zwlr_layer_surface_v1_set_size(layer_surface, t, 0);
            break;
        }
        // -1: lie over the panel's own exclusive zone instead of beside it,
        // and reserve nothing.
        zwlr_layer_surface_v1_set_exclusive_zone(layer_surface, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(layer_surface,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        // The first commit carries no buffer: it asks for a configure.
        wl_surface_commit(surface);
        flush();
    }

    void destroy_surface() {
        if (frame) wl_callback_destroy(frame);
        frame = nullptr;
        buffers.clear();
        if (layer_surface) zwlr_layer_surface_v1_destroy(layer_surface);
        layer_surface = nullptr;
        if (surface) wl_surface_destroy(surface);
        surface = nullptr;
        on = nullptr;
        configured = false;
        size = QSize();
        applied_scale = 0;
        pending = QImage();
        pending_damage = QRegion();
    }

    void layer_configure(uint32_t serial, uint32_t width, uint32_t height) {
        zwlr_layer_surface_v1_ack_configure(layer_surface, serial);
        const QSize now(static_cast<int>(width), static_cast<int>(height));
        const bool changed = !configured || now != size;
        size = now;
        configured = true;
        flush();
        if (changed) {
            pending = QImage();  // painted for the old size
            pending_damage = QRegion();
            Q_EMIT q->configured(size, scale());
        }
    }

    void layer_closed() {
        destroy_surface();
        flush();
        Q_EMIT q->closed();
    }

    // --- the measuring surface -------------------------------------------

    void create_measure() {
        destroy_measure();
        if (!measuring || !globals_known || !compositor || !shell) return;
        measure_on = find_output(measured_output);
        if (!measure_on) return;  // comes when the output does
        measure_surface = wl_compositor_create_surface(compositor);
        wl_region* nothing = wl_compositor_create_region(compositor);
        wl_surface_set_input_region(measure_surface, nothing);
        wl_region_destroy(nothing);
        measure_layer = zwlr_layer_shell_v1_get_layer_surface(shell, measure_surface, measure_on->output,
                                                              ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
                                                              "lumistrip-measure");
        zwlr_layer_surface_v1_add_listener(measure_layer, &measure_listener, this);
        zwlr_layer_surface_v1_set_anchor(measure_layer,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(measure_layer, 0, 0);
        // 0: kept out of the others' exclusive zones, reserving nothing itself.
        zwlr_layer_surface_v1_set_exclusive_zone(measure_layer, 0);
        zwlr_layer_surface_v1_set_keyboard_interactivity(measure_layer,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        // Never given a buffer, it is never mapped and never drawn.
        wl_surface_commit(measure_surface);
        flush();
    }

    void destroy_measure() {
        if (measure_layer) zwlr_layer_surface_v1_destroy(measure_layer);
        measure_layer = nullptr;
        if (measure_surface) wl_surface_destroy(measure_surface);
        measure_surface = nullptr;
        measure_on = nullptr;
        usable = QSize();
    }

    void measure_configure(uint32_t serial, uint32_t width, uint32_t height) {
        zwlr_layer_surface_v1_ack_configure(measure_layer, serial);
        wl_surface_commit(measure_surface);  // still without a buffer
        flush();
        const QSize now(static_cast<int>(width), static_cast<int>(height));
        if (now == usable) return;
        usable = now;
        Q_EMIT q->usable_size_changed(usable);
    }

    void measure_closed() {
        destroy_measure();
        flush();
        Q_EMIT q->usable_size_changed(QSize());
    }

    // --- pictures --------------------------------------------------------

    Buffer* free_buffer(QSize want) {
        for (auto& b : buffers)
            if (!b->busy && b->size == want) return b.get();
        // A free one of an old size is made anew; at most two exist.
        for (auto it = buffers.begin(); it != buffers.end(); ++it) {
            if (!(*it)->busy) {
                buffers.erase(it);
                break;
            }
        }
        if (buffers.size() >= 2) return nullptr;
        auto b = std::make_unique<Buffer>();
        b->owner = this;
        if (!make_buffer(*b, want)) return nullptr;
        buffers.push_back(std::move(b));
        return buffers.back().get();
    }

    bool make_buffer(Buffer& b, QSize want) {
        const int stride = want.width() * 4;
        b.bytes = static_cast<size_t>(stride) * static_cast<size_t>(want.height());
        const int fd = memfd_create("lumistrip-strip", MFD_CLOEXEC);
        if (fd < 0) return false;
        if (ftruncate(fd, static_cast<off_t>(b.bytes)) < 0) {
            close(fd);
            return false;
        }
        b.data = mmap(nullptr, b.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (b.data == MAP_FAILED) {
            b.data = nullptr;
            close(fd);
            return false;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(b.bytes));
        b.buffer = wl_shm_pool_create_buffer(pool, 0, want.width(), want.height(), stride, WL_SHM_FORMAT_ARGB8888);
        wl_shm_pool_destroy(pool);  // the buffer keeps the memory
        close(fd);
        wl_buffer_add_listener(b.buffer, &buffer_listener, &b);
        b.size = want;
        b.busy = false;
        b.stale = QRegion(QRect(QPoint(), want));  // nothing in it yet
        return true;
    }

    bool show(const QImage& image, const QRegion& damage) {
        if (!surface || !configured || failed) return false;
        if (image.size() != buffer_size()) return false;
        const QRect whole(QPoint(), image.size());
        pending = image;
        pending_damage += damage.isEmpty() ? QRegion(whole) : (damage & whole);
        submit();
        return true;
    }

    // Puts the pending picture on screen when the compositor is ready for it:
    // after the last frame's callback, into a buffer it has released.
    void submit() {
        if (pending.isNull() || frame || !surface) return;
        Buffer* b = free_buffer(pending.size());
        if (!b) return;  // both held: the next release brings us back
        QImage image = pending.format() == QImage::Format_ARGB32_Premultiplied
                           ? pending
                           : pending.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QRect whole(QPoint(), image.size());
        QRegion damage = pending_damage;
        const int s = scale();
        if (s != applied_scale) damage = QRegion(whole);  // a new scale shows everything anew
        pending = QImage();
        pending_damage = QRegion();

        // This buffer lacks this frame's change and whatever the other
        // buffer showed since it was last filled.
        const QRegion copy = (damage + b->stale) & whole;
        const int stride = image.width() * 4;
        auto* target = static_cast<uchar*>(b->data);
        for (const QRect& r : copy) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                std::memcpy(target + y * stride + r.left() * 4, image.constScanLine(y) + r.left() * 4,
                            static_cast<size_t>(r.width()) * 4);
        }
        b->stale = QRegion();
        for (auto& other : buffers)
            if (other.get() != b) other->stale += damage;

        if (s != applied_scale && compositor_version >= 3) wl_surface_set_buffer_scale(surface, s);
        applied_scale = s;
        wl_surface_attach(surface, b->buffer, 0, 0);
        for (const QRect& r : damage) {
            if (compositor_version >= 4) {
                wl_surface_damage_buffer(surface, r.x(), r.y(), r.width(), r.height());
            } else {  // surface coordinates, rounded outwards
                const int x0 = r.left() / s, y0 = r.top() / s;
                const int x1 = (r.right() + s) / s, y1 = (r.bottom() + s) / s;
                wl_surface_damage(surface, x0, y0, x1 - x0, y1 - y0);
            }
        }
        b->busy = true;
        frame = wl_surface_frame(surface);
        wl_callback_add_listener(frame, &frame_listener, this);
        wl_surface_commit(surface);
        flush();
    }

    // --- listeners -------------------------------------------------------

    static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        auto* d = static_cast<Impl*>(data);
        const std::string_view iface(interface);
        if (iface == wl_compositor_interface.name && !d->compositor) {
            d->compositor_version = std::min(version, kCompositorVersion);
            d->compositor = static_cast<wl_compositor*>(
                wl_registry_bind(registry, name, &wl_compositor_interface, d->compositor_version));
        } else if (iface == wl_shm_interface.name && !d->shm) {
            d->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        } else if (iface == zwlr_layer_shell_v1_interface.name && !d->shell) {
            d->shell_version = std::min(version, kLayerShellVersion);
            d->shell = static_cast<zwlr_layer_shell_v1*>(
                wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, d->shell_version));
        } else if (iface == wl_output_interface.name && version >= 2) {
            auto o = std::make_unique<OutputEntry>();
            o->global = name;
            o->version = std::min(version, kOutputVersion);
            o->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, o->version));
            wl_output_add_listener(o->output, &output_listener, d);
            d->outputs.push_back(std::move(o));
        }
    }

    static void on_global_remove(void* data, wl_registry*, uint32_t name) {
        static_cast<Impl*>(data)->output_removed(name);
    }

    static constexpr wl_registry_listener registry_listener = {on_global, on_global_remove};

    static void on_globals_known(void* data, wl_callback* callback, uint32_t) {
        auto* d = static_cast<Impl*>(data);
        wl_callback_destroy(callback);
        d->globals_sync = nullptr;
        d->globals_known = true;
        Q_EMIT d->q->ready();
        if (d->wanted && !d->surface) d->create_surface();
        if (d->measuring && !d->measure_surface) d->create_measure();
    }

    static constexpr wl_callback_listener globals_sync_listener = {on_globals_known};

    static OutputEntry* entry_of(Impl* d, wl_output* output) {
        for (auto& o : d->outputs)
            if (o->output == output) return o.get();
        return nullptr;
    }

    static void on_output_geometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                                   const char*, int32_t) {}

    static void on_output_mode(void* data, wl_output* output, uint32_t flags, int32_t width, int32_t height,
                               int32_t) {
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        if (auto* o = entry_of(static_cast<Impl*>(data), output)) o->pending.pixels = QSize(width, height);
    }

    static void on_output_done(void* data, wl_output* output) {
        auto* d = static_cast<Impl*>(data);
        if (auto* o = entry_of(d, output)) d->output_done(o);
    }

    static void on_output_scale(void* data, wl_output* output, int32_t factor) {
        if (auto* o = entry_of(static_cast<Impl*>(data), output)) o->pending.scale = std::max(1, factor);
    }

    static void on_output_name(void* data, wl_output* output, const char* name) {
        if (auto* o = entry_of(static_cast<Impl*>(data), output)) o->pending.name = QString::fromUtf8(name);
    }

    static void on_output_description(void* data, wl_output* output, const char* description) {
        if (auto* o = entry_of(static_cast<Impl*>(data), output))
            o->pending.description = QString::fromUtf8(description);
    }

    static constexpr wl_output_listener output_listener = {on_output_geometry, on_output_mode,
                                                           on_output_done,     on_output_scale,
                                                           on_output_name,     on_output_description};

    static void on_layer_configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                                   uint32_t height) {
        static_cast<Impl*>(data)->layer_configure(serial, width, height);
    }

    static void on_layer_closed(void* data, zwlr_layer_surface_v1*) { static_cast<Impl*>(data)->layer_closed(); }

    static constexpr zwlr_layer_surface_v1_listener layer_surface_listener = {on_layer_configure, on_layer_closed};

    static void on_measure_configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width,
                                     uint32_t height) {
        static_cast<Impl*>(data)->measure_configure(serial, width, height);
    }

    static void on_measure_closed(void* data, zwlr_layer_surface_v1*) {
        static_cast<Impl*>(data)->measure_closed();
    }

    static constexpr zwlr_layer_surface_v1_listener measure_listener = {on_measure_configure, on_measure_closed};

    static void on_frame_done(void* data, wl_callback* callback, uint32_t) {
        auto* d = static_cast<Impl*>(data);
        wl_callback_destroy(callback);
        d->frame = nullptr;
        if (d->pending.isNull()) Q_EMIT d->q->shown();
        else d->submit();
    }

    static constexpr wl_callback_listener frame_listener = {on_frame_done};

    static void on_buffer_release(void* data, wl_buffer*) {
        auto* b = static_cast<Buffer*>(data);
        b->busy = false;
        static_cast<Impl*>(b->owner)->submit();  // a picture may wait for it
    }

    static constexpr wl_buffer_listener buffer_listener = {on_buffer_release};
};

LayerStrip::LayerStrip(QObject* parent) : PictureSurface(parent), d_(std::make_unique<Impl>()) {
    d_->q = this;
    d_->connect_to_compositor();
}

LayerStrip::~LayerStrip() = default;

bool LayerStrip::connected() const { return d_->display && !d_->failed; }

bool LayerStrip::supported() const {
    return connected() && d_->globals_known && d_->compositor && d_->compositor_version >= 3 && d_->shm &&
           d_->shell;
}

std::vector<LayerStrip::Output> LayerStrip::outputs() const {
    std::vector<Output> list;
    for (auto& o : d_->outputs)
        if (o->described) list.push_back(o->now);
    return list;
}

void LayerStrip::place(const QString& output, TaskbarEdge edge, int thickness, Layer layer) {
    d_->wanted = true;
    d_->wanted_output = output;
    d_->edge = edge;
    d_->thickness = thickness;
    d_->layer = layer;
    if (connected()) d_->create_surface();
}

void LayerStrip::remove() {
    d_->wanted = false;
    if (!connected()) return;
    d_->destroy_surface();
    d_->flush();
}

void LayerStrip::measure(const QString& output) {
    d_->measuring = true;
    d_->measured_output = output;
    if (connected()) d_->create_measure();
}

void LayerStrip::stop_measuring() {
    d_->measuring = false;
    if (!connected()) return;
    d_->destroy_measure();
    d_->flush();
}

QSize LayerStrip::usable_size() const { return d_->usable; }

bool LayerStrip::is_configured() const { return d_->surface && d_->configured; }
QSize LayerStrip::size() const { return d_->size; }
int LayerStrip::scale() const { return d_->scale(); }
QSize LayerStrip::buffer_size() const { return d_->buffer_size(); }
QString LayerStrip::output_name() const { return d_->on ? d_->on->now.name : QString(); }

bool LayerStrip::show(const QImage& image, const QRegion& damage) { return d_->show(image, damage); }

}  // namespace lumistrip
