#pragma once

// The strip as a Wayland layer surface (wlr-layer-shell), for compositors
// where a program cannot place a window of its own over the panel.
//
// It keeps a connection to the compositor of its own (WAYLAND_DISPLAY), read
// through a socket notifier on the GUI thread, so the program's Qt windows
// (settings, menus) stay ordinary windows whichever platform Qt itself runs
// on, XWayland included. No Qt window is involved: the caller paints a QImage
// and hands it over with the region that changed.
//
// The surface spans one edge of one output, `thickness` logical pixels deep,
// on the top layer (above the panels, below fullscreen windows), with an empty
// input region (clicks reach the panel beneath), no keyboard, and reserving no
// space. Pictures are in the output's device pixels: buffer_size() is the
// configured size times the output's scale.
//
// Lifecycle: place() asks for the surface; configured() tells its size, and
// again whenever size or scale change (the caller then paints a new picture
// of buffer_size()); closed() tells the compositor took it away (its output
// went, say); outputs_changed() tells outputs came, went or changed. A place()
// on an output that is not there yet takes effect when it comes.

#include "overlay/picture_surface.h"
#include "overlay/taskbar.h"

#include <QImage>
#include <QObject>
#include <QRegion>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace lumistrip {

class LayerStrip final : public PictureSurface {
    Q_OBJECT
public:
    // The layer-shell layers the strip may lie on (values as the protocol's).
    enum class Layer { background = 0, bottom = 1, top = 2, overlay = 3 };

    struct Output {
        QString name;         // the compositor's connector name, e.g. "HEADLESS-1", "DP-2"
        QString description;  // for people
        QSize pixels;         // the current mode, device pixels
        int scale = 1;        // the integer buffer scale the compositor asks for
    };

    // Connects when WAYLAND_DISPLAY or WAYLAND_SOCKET is set; never blocks.
    explicit LayerStrip(QObject* parent = nullptr);
    ~LayerStrip() override;

    // A connection exists and has not failed.
    bool connected() const;
    // After ready(): the compositor offers a layer shell, shared memory and surfaces.
    bool supported() const;
    // The outputs announced so far (each once the compositor described it fully).
    std::vector<Output> outputs() const;

    // Keeps the strip along `edge` of the output named `output` (empty: the
    // first output), `thickness` logical pixels deep. Calling it again with
    // other values moves it (the old surface goes, a new one is configured).
    void place(const QString& output, TaskbarEdge edge, int thickness, Layer layer = Layer::top);
    // Takes the strip away until the next place().
    void remove();

    // Whether the compositor has sized the strip (and it is not closed).
    bool is_configured() const override;
    // Its size in logical pixels, and the output's scale.
    QSize size() const override;
    int scale() const override;
    // The size show() expects: size() times scale(), device pixels.
    QSize buffer_size() const override;

    // Shows `image` (of buffer_size(); any format, premultiplied ARGB32 is
    // copied as it is) where `damage` (device pixels) changed since the last
    // picture; an empty region means the whole picture. Returns false when
    // the strip is not configured or the size is not buffer_size(). Pictures
    // given faster than the compositor takes them are merged: the last one is
    // shown with the union of their damage.
    bool show(const QImage& image, const QRegion& damage = QRegion()) override;

    // The connector name of the output the strip is on (empty while none).
    QString output_name() const;

    // The part of an output (empty: the first) that the panels leave free,
    // in logical pixels: a surface that never shows anything is kept on the
    // background layer, anchored to every edge, and the compositor sizes it
    // to the output minus the other layer surfaces' exclusive zones, anew
    // whenever a panel changes height, hides or goes. A panel's thickness is
    // the output's logical size minus this; which edge it lies on this does
    // not tell. Independent of place(), on the same connection.
    void measure(const QString& output);
    void stop_measuring();
    // Empty until the compositor has sized the measuring surface.
    QSize usable_size() const;

Q_SIGNALS:
    // The compositor's globals are known: supported() answers from now on.
    void ready();
    // configured(), closed() and shown() come from PictureSurface; shown()
    // is the compositor's frame callback for the last picture.
    void outputs_changed();
    // A new usable_size() (empty: the measured output went).
    void usable_size_changed(QSize size);
    // The connection failed (the compositor went away or a protocol error).
    void lost();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace lumistrip
