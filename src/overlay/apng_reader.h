#pragma once

// Animated PNG for Qt's image readers, so that QMovie plays it like a GIF.
//
// The chunks are walked and checked here (lengths, CRCs, the frame control
// and frame data chunks in their order); each frame's pixels come from Qt's
// own PNG reader, handed a small PNG made of the frame's size, the file's
// palette, transparency and colour chunks, and the frame's data. Frames are
// composed on a canvas of the file's size with their dispose and blend
// operations. A PNG without an animation control chunk before its image
// data, or one whose animation chunks are broken, reads as the still default
// image.
//
// The reader is a static image-format plugin linked into the program: format
// "apng", and "png" for files that are animated (a still PNG is left to Qt's
// reader). Every size and count from the file is bounded before anything is
// allocated for it.

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QRect>

#include <vector>

namespace lumistrip {

class ApngHandler final : public QImageIOHandler {
public:
    // Files larger than this are not read at all.
    static constexpr qint64 MAX_FILE_BYTES = 256LL * 1024 * 1024;
    // The canvas, 4 bytes a pixel, is at most 128 MB.
    static constexpr qint64 MAX_CANVAS_PIXELS = 32LL * 1024 * 1024;
    // Frames that ask for less wait this long: a stream of zero delays would
    // otherwise keep a core busy.
    static constexpr int MIN_DELAY_MS = 10;

    enum Dispose : quint8 { DisposeNone = 0, DisposeBackground = 1, DisposePrevious = 2 };
    enum Blend : quint8 { BlendSource = 0, BlendOver = 1 };

    ApngHandler() = default;

    // Whether `device` starts with the PNG signature. Peeks only.
    static bool is_png(QIODevice* device);
    // Whether `device` holds an animated PNG: the signature and an acTL chunk
    // before the first IDAT. Peeks only.
    static bool is_animated(QIODevice* device);

    bool canRead() const override;
    bool read(QImage* image) override;
    bool jumpToNextImage() override;
    bool jumpToImage(int image_number) override;
    int imageCount() const override;
    int currentImageNumber() const override;
    int nextImageDelay() const override;
    int loopCount() const override;
    QRect currentImageRect() const override;
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

private:
    struct Piece {
        int offset;  // in data_
        int length;
    };
    struct Frame {
        QRect rect;  // in the canvas
        int delay_ms = 0;
        quint8 dispose = DisposeNone;
        quint8 blend = BlendSource;
        std::vector<Piece> data;  // the compressed pixels, in order
    };

    // Reads and checks the whole stream once; false when there is no image.
    bool parse() const;
    bool parse_stream() const;
    // The frame's pixels as Qt's PNG reader gives them, in Format_ARGB32, or
    // a null image.
    QImage decode(const Frame& frame) const;
    // Composes the next frame onto the canvas.
    bool render_next();
    void restart();

    mutable bool parsed_ = false;
    mutable bool valid_ = false;
    mutable QByteArray data_;
    mutable QByteArray ihdr_;      // IHDR's 13 bytes
    mutable QByteArray carried_;   // whole PLTE, tRNS and colour chunks, as they stand
    mutable std::vector<Frame> frames_;
    mutable int plays_ = 1;        // 0: forever
    mutable QSize size_;

    bool failed_ = false;
    int next_ = 0;      // the frame the next read composes
    int current_ = -1;  // the frame last composed
    QImage canvas_;
    QImage saved_;  // what a DisposePrevious frame covered
    QRect pending_rect_;
    quint8 pending_dispose_ = DisposeNone;
};

class ApngPlugin final : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "apng_reader.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

}  // namespace lumistrip
