#pragma once

// The overlay's picture: a still or a running animation (a GIF, an animated
// WebP or PNG; "GIF" below stands for all three) laid out over the overlay's
// area in one of the display modes. What a repaint blits is composed once and
// kept until the source, the mode, the Fit offsets, the size or the pixel
// ratio change; the visualizer's repaints, about 47 a second, change none.
//
// A GIF is read from its file once and played from memory. Its frames are
// kept decoded (QMovie::CacheAll) while all of them fit in FRAME_BUDGET, and
// its composed layers, one per frame, while all of them fit in LOOP_BUDGET:
// from the second loop on, a frame is then a blit of a kept layer, with no
// decoding and no composing. A larger GIF is decoded (and composed) frame by
// frame as before. A paused layer (the overlay hidden or switched off) plays
// nothing and holds its current frame.

#include "config/settings.h"

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRegion>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QMovie;
class QPainter;

namespace lumistrip {

class PictureLayer : public QObject {
    Q_OBJECT

public:
    // How far neighbouring Seamless copies overlap, feathered over that width.
    static constexpr int BLEND_WIDTH = 40;
    // Bytes a GIF may keep: its decoded frames, and its composed layers.
    static constexpr qint64 FRAME_BUDGET = 32 * 1024 * 1024;
    static constexpr qint64 LOOP_BUDGET = 32 * 1024 * 1024;

    explicit PictureLayer(QObject* parent = nullptr);
    ~PictureLayer() override;

    // Makes `path` the source: an animation for names ending in .gif (any
    // case) and for files whose reader finds more than one frame in them
    // (animated WebP, PNG and APNG), a still picture otherwise, nothing when
    // it is empty or missing.
    void load_file(const QString& path);
    // Makes `picture` the source, a still.
    void set_picture(const QPixmap& picture);
    void set_mode(DisplayMode mode);
    // bg_x_offset and bg_y_offset in percent: where Fit puts the picture in
    // the room it leaves. The other modes do not use them.
    void set_fit_offsets(int x, int y);
    // A running GIF plays only while the layer runs; a paused one holds its
    // frame and goes on from it. Running by default.
    void set_running(bool running);
    bool running() const { return running_; }
    // Whether image() is laid out upside down (flipped top to bottom): a top
    // panel's overlay paints its layers so and flips them all back, which
    // shows the picture upright. Off by default.
    void set_upside_down(bool upside_down);

    // The picture shown now: the running GIF's frame, the still, or a null
    // pixmap when there is none.
    QPixmap current_source() const;

    // The layer over (0, 0, size) at `pixel_ratio`, painted on transparent
    // pixels: the one kept from the last call when nothing it was painted from
    // changed. Null when there is nothing to paint. Its pixels are the
    // device pixels of the area (device_size), its ratio `pixel_ratio`.
    const QImage* image(QSize size, qreal pixel_ratio);
    // The device pixels an area of `size` covers at `pixel_ratio`.
    static QSize device_size(QSize size, qreal pixel_ratio);

    // What the current frame changed since the frame this last told about,
    // in the logical coordinates of an area of `area` at `pixel_ratio`: the
    // kept difference from the frame before, aligned outward to whole
    // logical pixels. The whole area whenever that cannot be known: in the
    // first loop, when the layers are not kept, after a jump, a resumed pause,
    // a new source, or another size, ratio, mode, Fit offsets or flip.
    QRegion frame_damage(QSize area, qreal pixel_ratio);
    // Where `now` differs from `before` (32-bit images of one size): runs of
    // changed columns, all over the rows from the first that changed to the
    // last. Neighbouring runs are merged where that adds at most MERGE_PIXELS
    // unchanged pixels, and then across the narrowest gaps until at most
    // MAX_RECTS are left.
    //  - A rectangle more costs about as much as a few hundred pixels more: a
    //    blit and its clearing here, an image request to the X server, one
    //    more rectangle for the compositor. For the default picture's steps
    //    (thirty-odd small areas across the width, 1,500 to 1,800 changed
    //    pixels) eight, as for the bars' changes, give about a quarter of a
    //    1920x48 strip and a paint cheaper than the whole one; sixteen, a
    //    fifth and a dearer paint (bench_overlay's default_frame).
    //  - One span of rows for all keeps the region one band of rectangles:
    //    runs with rows of their own are cut by each other's edges into
    //    several times as many (about 90 instead of 16 for those steps, for
    //    a ninth of the strip, and a paint dearer still).
    static QRegion difference(const QImage& before, const QImage& now);
    static constexpr int MERGE_PIXELS = 256;
    static constexpr int MAX_RECTS = 8;

    // The current source laid out afresh onto `painter` over (0, 0, area),
    // without the kept layer.
    void paint(QPainter& painter, QSize area);

    // The feathered tile of `source` for Seamless, made once per source picture.
    QPixmap _get_blended_tile(const QPixmap& source);

Q_SIGNALS:
    // The running GIF moved on to its next frame.
    void frame_changed();

protected:
    // The two things kept, made afresh. Virtual so that tests can count how
    // often each is made.
    virtual QImage compose(const QPixmap& source, QSize size, qreal pixel_ratio);
    virtual QPixmap blend_tile(const QPixmap& source);

private:
    void drop_source();
    // Whether the composed layers of the running GIF can be kept for `size`
    // at `pixel_ratio`, one per frame; resets them when that changed.
    bool keep_loop(QSize size, qreal pixel_ratio);
    // Frame n of the loop was just composed: what it differs from its
    // neighbours in play order, for those already composed.
    void find_damage(std::size_t n);
    // Nothing is known of what the screen shows: the next frame_damage()
    // gives the whole area.
    void forget_told() { told_frame_ = -1; }
    // The kept layers and their differences go, for a change of what they
    // were composed from; so does what was told.
    void drop_loop();
    void paint_source(QPainter& painter, const QPixmap& source, QSize area);
    void paint_scaled(QPainter& painter, const QPixmap& source, QSize area) const;
    void paint_tiled(QPainter& painter, const QPixmap& source, QSize area) const;
    void paint_mirror_tiled(QPainter& painter, const QPixmap& source, QSize area) const;
    void paint_seamless_tiled(QPainter& painter, const QPixmap& source, QSize area);

    QMovie* movie_ = nullptr;  // a child of the layer while set
    QByteArray movie_bytes_;   // the animation's file, read once
    qint64 gif_frames_ = 0;
    bool running_ = true;
    bool upside_down_ = false;
    QPixmap still_;
    DisplayMode mode_ = DisplayMode::Stretch;
    int x_offset_ = 50;
    int y_offset_ = 50;

    struct Composed {
        qint64 source_key;  // QPixmap::cacheKey of the source
        QSize size;
        qreal pixel_ratio;
        QImage image;
    };
    std::optional<Composed> composed_;

    struct BlendedTile {
        qint64 source_key;
        QPixmap tile;
    };
    std::optional<BlendedTile> blended_tile_;

    // One composed layer per frame of the running GIF, by frame number, for
    // one size and ratio; empty when they would not fit in LOOP_BUDGET. With
    // each, once it and the frame before it are composed, where they differ
    // (device pixels).
    struct Loop {
        QSize size;
        qreal pixel_ratio = 0;
        std::vector<QImage> frames;
        std::vector<std::optional<QRegion>> damage;
    };
    Loop loop_;

    // The frame the last frame_damage() told about, and for what; -1 for none.
    int told_frame_ = -1;
    QSize told_size_;
    qreal told_ratio_ = 0;
};

}  // namespace lumistrip
