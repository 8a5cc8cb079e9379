#pragma once

// A surface that takes the overlay's pixels as whole pictures instead of a
// window the overlay paints itself: where the window system has no way to
// lay an ordinary window over a panel (Wayland, through the layer shell).
// The overlay paints into an image of buffer_size() and hands it over with
// the part that changed.

#include <QImage>
#include <QObject>
#include <QRegion>
#include <QSize>

namespace lumistrip {

class PictureSurface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~PictureSurface() override = default;

    // Whether the surface is sized and pictures can be shown.
    virtual bool is_configured() const = 0;
    // Its size in logical pixels, and the scale of its output.
    virtual QSize size() const = 0;
    virtual int scale() const = 0;
    // size() times scale(): the device pixels a picture has.
    virtual QSize buffer_size() const = 0;
    // Shows `image` (buffer_size(), premultiplied ARGB32) where `damage`
    // (device pixels) changed since the last picture; an empty region means
    // all of it. False when the surface cannot take it now.
    virtual bool show(const QImage& image, const QRegion& damage = QRegion()) = 0;

Q_SIGNALS:
    // Sized, or sized anew (size or scale changed): a whole new picture is due.
    void configured(QSize size, int scale);
    // The last picture is on screen and the surface is ready for the next.
    void shown();
    // The surface went (its output went, the compositor closed it).
    void closed();
};

}  // namespace lumistrip
