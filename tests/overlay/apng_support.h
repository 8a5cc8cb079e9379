#pragma once

// Animated PNG files written by hand for the tests, chunk by chunk, and the
// frames they should show, composed here on their own: straight from the
// rules of the format, one whole canvas copy per frame.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QtEndian>

#include <cmath>
#include <optional>
#include <vector>

namespace lumistrip::testing {

constexpr quint8 kDisposeNone = 0, kDisposeBackground = 1, kDisposePrevious = 2;
constexpr quint8 kBlendSource = 0, kBlendOver = 1;

inline quint32 png_crc(const QByteArray& bytes) {
    quint32 c = 0xffffffffu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline QByteArray be32(quint32 v) {
    QByteArray out(4, '\0');
    qToBigEndian(v, out.data());
    return out;
}
inline QByteArray be16(quint16 v) {
    QByteArray out(2, '\0');
    qToBigEndian(v, out.data());
    return out;
}

inline QByteArray png_chunk(const char* type, const QByteArray& payload) {
    const QByteArray body = QByteArray(type, 4) + payload;
    return be32(quint32(payload.size())) + body + be32(png_crc(body));
}

inline QByteArray png_signature() { return QByteArray("\x89PNG\r\n\x1a\n", 8); }

inline QByteArray ihdr(QSize size, quint8 depth = 8, quint8 colour_type = 6) {
    return png_chunk("IHDR", be32(quint32(size.width())) + be32(quint32(size.height())) + char(depth) +
                                 char(colour_type) + QByteArray(3, '\0'));
}

// zlib data of the image's rows, unfiltered, 8-bit RGBA.
inline QByteArray rgba_data(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QByteArray raw;
    for (int y = 0; y < argb.height(); ++y) {
        raw.append('\0');
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            raw.append(char(qRed(p))).append(char(qGreen(p))).append(char(qBlue(p))).append(char(qAlpha(p)));
        }
    }
    return qCompress(raw).mid(4);  // qCompress puts the length before the zlib stream
}

// zlib data of rows of 8-bit palette indices.
inline QByteArray index_data(const std::vector<std::vector<quint8>>& rows) {
    QByteArray raw;
    for (const auto& row : rows) {
        raw.append('\0');
        for (quint8 i : row) raw.append(char(i));
    }
    return qCompress(raw).mid(4);
}

struct TestFrame {
    QImage image;  // ARGB32, the frame's size
    QPoint at;
    quint16 delay_num = 1;
    quint16 delay_den = 10;
    quint8 dispose = kDisposeNone;
    quint8 blend = kBlendSource;
    QByteArray data;  // compressed rows; made from `image` when empty
};

struct TestApng {
    QSize size;
    quint32 plays = 0;
    std::vector<TestFrame> frames;
    // A default image that is not part of the animation; without one the
    // first frame is the default image.
    std::optional<QImage> hidden_default;
    quint8 colour_type = 6;
    QByteArray before_data;  // chunks between IHDR and the first frame (PLTE, tRNS...)
    std::optional<quint32> frame_count;  // what acTL says, when not the truth
    // IDAT and fdAT data cut in this many chunks.
    int pieces = 1;

    QByteArray bytes() const {
        QByteArray out = png_signature() + ihdr(size, 8, colour_type) + before_data;
        out += png_chunk("acTL", be32(frame_count.value_or(quint32(frames.size()))) + be32(plays));
        quint32 seq = 0;
        const auto data_of = [](const TestFrame& f) { return f.data.isEmpty() ? rgba_data(f.image) : f.data; };
        const auto split = [this](const QByteArray& data) {
            std::vector<QByteArray> parts;
            const int step = (data.size() + pieces - 1) / pieces;
            for (int i = 0; i < data.size(); i += step) parts.push_back(data.mid(i, step));
            return parts;
        };
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const TestFrame& f = frames[i];
            if (i == 0 && hidden_default)
                for (const QByteArray& part : split(rgba_data(*hidden_default))) out += png_chunk("IDAT", part);
            out += png_chunk("fcTL", be32(seq++) + be32(quint32(f.image.width())) + be32(quint32(f.image.height())) +
                                         be32(quint32(f.at.x())) + be32(quint32(f.at.y())) + be16(f.delay_num) +
                                         be16(f.delay_den) + char(f.dispose) + char(f.blend));
            for (const QByteArray& part : split(data_of(f))) {
                if (i == 0 && !hidden_default)
                    out += png_chunk("IDAT", part);
                else
                    out += png_chunk("fdAT", be32(seq++) + part);
            }
        }
        return out + png_chunk("IEND", {});
    }
};

// A plain PNG of `image`, no animation chunks.
inline QByteArray plain_png(const QImage& image) {
    return png_signature() + ihdr(image.size()) + png_chunk("IDAT", rgba_data(image)) + png_chunk("IEND", {});
}

// Source over, on straight alpha, in floating point.
inline QRgb over(QRgb f, QRgb b) {
    const double fa = qAlpha(f) / 255.0;
    const double ba = qAlpha(b) / 255.0;
    const double oa = fa + ba * (1 - fa);
    if (oa <= 0) return 0;
    const auto c = [&](int fc, int bc) { return int(std::lround((fc * fa + bc * ba * (1 - fa)) / oa)); };
    return qRgba(c(qRed(f), qRed(b)), c(qGreen(f), qGreen(b)), c(qBlue(f), qBlue(b)), int(std::lround(oa * 255)));
}

// What each frame of `apng` shows: drawn on a copy of the canvas, which the
// frame's dispose operation then clears or puts back.
inline std::vector<QImage> composed_frames(const TestApng& apng) {
    std::vector<QImage> shown;
    QImage canvas(apng.size, QImage::Format_ARGB32);
    canvas.fill(0);
    for (std::size_t i = 0; i < apng.frames.size(); ++i) {
        const TestFrame& f = apng.frames[i];
        const QImage before = canvas.copy();
        const QImage src = f.image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const QPoint p = f.at + QPoint(x, y);
                const QRgb s = src.pixel(x, y);
                canvas.setPixel(p, f.blend == kBlendSource ? s : over(s, canvas.pixel(p)));
            }
        shown.push_back(canvas.copy());
        const quint8 dispose = (i == 0 && f.dispose == kDisposePrevious) ? kDisposeBackground : f.dispose;
        const QRect area(f.at, src.size());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                if (dispose == kDisposeBackground) canvas.setPixel(x, y, 0);
                if (dispose == kDisposePrevious) canvas.setPixel(x, y, before.pixel(x, y));
            }
    }
    return shown;
}

// The first pixel where `a` and `b` differ by more than `tolerance` in a
// channel, or an empty text. Fully transparent pixels match whatever their colour.
// With `premultiplied`, both are compared premultiplied, as a pixmap holds them.
inline QString first_apart(const QImage& a, const QImage& b, int tolerance = 0, bool premultiplied = false) {
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    const QImage::Format format = premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    const QImage x = a.convertToFormat(format);
    const QImage y = b.convertToFormat(format);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = reinterpret_cast<const QRgb*>(x.constScanLine(row))[col];
            const QRgb q = reinterpret_cast<const QRgb*>(y.constScanLine(row))[col];
            if (qAlpha(p) == 0 && qAlpha(q) == 0) continue;
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance || std::abs(qAlpha(p) - qAlpha(q)) > tolerance)
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(col)
                    .arg(row)
                    .arg(p, 8, 16, QChar('0'))
                    .arg(q, 8, 16, QChar('0'));
        }
    return QString();
}

// A picture of `size` in one colour, with a pattern that tells its pixels apart.
inline QImage patterned(QSize size, QRgb base, int alpha = 255) {
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba((qRed(base) + x * 9) & 255, (qGreen(base) + y * 13) & 255,
                                       (qBlue(base) + (x ^ y) * 5) & 255, alpha));
    return image;
}

// Alpha that runs across the picture from clear to opaque.
inline QImage translucent(QSize size, QRgb base) {
    QImage image = patterned(size, base);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 255 / std::max(1, size.width() - 1) + y * 7) % 256));
        }
    return image;
}

}  // namespace lumistrip::testing
