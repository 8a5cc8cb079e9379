#include "overlay/apng_reader.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstring>

namespace lumistrip {
namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kSignatureSize = 8;
// Chunk lengths and most fields are at most 2^31 - 1.
constexpr quint32 kMaxUint = 0x7fffffffu;
// How far ahead the probe looks for an acTL chunk before giving up.
constexpr qint64 kMaxPeek = 16LL * 1024 * 1024;

constexpr quint32 tag(const char (&s)[5]) {
    return quint32(quint8(s[0])) << 24 | quint32(quint8(s[1])) << 16 | quint32(quint8(s[2])) << 8 |
           quint32(quint8(s[3]));
}
constexpr quint32 IHDR = tag("IHDR");
constexpr quint32 PLTE = tag("PLTE");
constexpr quint32 IDAT = tag("IDAT");
constexpr quint32 IEND = tag("IEND");
constexpr quint32 acTL = tag("acTL");
constexpr quint32 fcTL = tag("fcTL");
constexpr quint32 fdAT = tag("fdAT");

// The chunks a frame's PNG carries over: they say how its samples read.
bool is_carried(quint32 type) {
    return type == PLTE || type == tag("tRNS") || type == tag("gAMA") || type == tag("cHRM") ||
           type == tag("sRGB") || type == tag("iCCP") || type == tag("sBIT");
}

// A chunk whose type starts with a capital letter is critical.
bool is_critical(quint32 type) { return (type & 0x20000000u) == 0; }

quint32 be32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}
quint16 be16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] << 8 | u[1]);
}
void put32(QByteArray& out, quint32 v) {
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

// The CRC-32 of PNG chunks (ISO 3309, polynomial 0xedb88320, reflected).
const std::array<quint32, 256>& crc_table() {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}
quint32 crc32(const char* p, qint64 n) {
    const auto& table = crc_table();
    quint32 c = 0xffffffffu;
    for (qint64 i = 0; i < n; ++i) c = table[(c ^ quint8(p[i])) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void append_chunk(QByteArray& out, quint32 type, const QByteArray& payload) {
    put32(out, quint32(payload.size()));
    const int start = out.size();
    put32(out, type);
    out.append(payload);
    put32(out, crc32(out.constData() + start, out.size() - start));
}

// Walks the chunk headers in `head` (the stream's first bytes) for an acTL
// chunk before the first IDAT. Sets `need` to how many bytes the walk wants
// when `head` ends before it could tell.
bool find_actl(const QByteArray& head, qint64& need) {
    need = 0;
    qint64 pos = kSignatureSize;
    while (pos + 8 <= head.size()) {
        const quint32 length = be32(head.constData() + pos);
        const quint32 type = be32(head.constData() + pos + 4);
        if (type == acTL) return true;
        if (type == IDAT || type == IEND || length > kMaxUint) return false;
        pos += 12 + qint64(length);
    }
    need = pos + 8;
    return false;
}

}  // namespace

bool ApngHandler::is_png(QIODevice* device) {
    return device && device->peek(kSignatureSize) == QByteArray(kSignature, kSignatureSize);
}

bool ApngHandler::is_animated(QIODevice* device) {
    if (!is_png(device)) return false;
    qint64 want = 4096;
    for (;;) {
        const QByteArray head = device->peek(want);
        qint64 need = 0;
        if (find_actl(head, need)) return true;
        if (need == 0 || head.size() < want) return false;  // decided, or the stream ended
        want = std::max(need, want * 2);
        if (want > kMaxPeek) return false;
    }
}

bool ApngHandler::parse() const {
    if (!parsed_) {
        parsed_ = true;
        valid_ = parse_stream();
        if (!valid_) frames_.clear();
    }
    return valid_;
}

bool ApngHandler::parse_stream() const {
    QIODevice* dev = device();
    if (!dev) return false;
    // Read as far as the data goes (QIODevice::read allocates what it is
    // asked for), and no further than the limit.
    if (!dev->isSequential()) {
        const qint64 left = dev->size() - dev->pos();
        if (left < 0 || left > MAX_FILE_BYTES) return false;
        data_ = dev->read(left);
    } else {
        while (!dev->atEnd() && data_.size() <= MAX_FILE_BYTES) {
            const QByteArray part = dev->read(64 * 1024);
            if (part.isEmpty() && !dev->waitForReadyRead(1000)) break;
            data_ += part;
        }
    }
    if (data_.size() > MAX_FILE_BYTES || data_.size() < kSignatureSize + 25) return false;
    if (!data_.startsWith(QByteArray(kSignature, kSignatureSize))) return false;
    const char* bytes = data_.constData();
    const qint64 end = data_.size();

    std::vector<Piece> still;  // the default image's IDAT data
    bool animated = false;     // an acTL chunk came before the image data
    bool broken = false;       // the animation's chunks are not as they must be
    bool default_is_frame = false;
    quint32 frame_count = 0;
    quint32 sequence = 0;
    int idat_state = 0;  // 0: none yet, 1: in the run of IDAT chunks, 2: after it
    std::vector<Frame> frames;

    qint64 pos = kSignatureSize;
    bool first = true;
    bool ended = false;  // IEND was reached: a file cut short plays no animation
    while (pos + 12 <= end) {
        const quint32 length = be32(bytes + pos);
        if (length > kMaxUint || pos + 12 + qint64(length) > end) break;  // cut short: the still may be whole
        const quint32 type = be32(bytes + pos + 4);
        const char* payload = bytes + pos + 8;
        const int offset = int(pos + 8);
        const bool crc_ok = crc32(bytes + pos + 4, 4 + qint64(length)) == be32(payload + length);
        pos += 12 + qint64(length);

        if (first) {
            first = false;
            if (type != IHDR || length != 13 || !crc_ok) return false;
            const quint32 w = be32(payload);
            const quint32 h = be32(payload + 4);
            if (w == 0 || h == 0 || w > kMaxUint || h > kMaxUint) return false;
            if (qint64(w) * qint64(h) > MAX_CANVAS_PIXELS) return false;
            size_ = QSize(int(w), int(h));
            ihdr_ = QByteArray(payload, 13);
            continue;
        }
        if (!crc_ok) {
            if (is_critical(type)) return false;
            if (type == acTL || type == fcTL || type == fdAT) broken = true;
            continue;  // another damaged ancillary chunk is left out
        }
        if (idat_state == 1 && type != IDAT) idat_state = 2;
        if (type == IEND) {
            ended = true;
            break;
        }
        if (type == IDAT) {
            if (idat_state == 2) return false;  // IDAT chunks must follow one another
            idat_state = 1;
            still.push_back({offset, int(length)});
            continue;
        }
        if (idat_state == 0 && is_carried(type)) {
            carried_.append(bytes + offset - 8, 12 + int(length));
            continue;
        }
        if (type == acTL) {
            if (idat_state != 0 || animated) {
                broken = broken || animated;  // a second one; one after IDAT is not an animation
                continue;
            }
            animated = true;
            if (length != 8) {
                broken = true;
                continue;
            }
            frame_count = be32(payload);
            const quint32 plays = be32(payload + 4);
            if (frame_count == 0 || frame_count > kMaxUint || plays > kMaxUint) broken = true;
            plays_ = int(plays);
            continue;
        }
        if (!animated || broken) continue;  // without acTL, frame chunks mean nothing
        if (type == fcTL) {
            if (length != 26 || be32(payload) != sequence++) {
                broken = true;
                continue;
            }
            // The frame before must have had its data.
            if (!frames.empty() && frames.back().data.empty() && !(default_is_frame && frames.size() == 1)) {
                broken = true;
                continue;
            }
            const quint32 w = be32(payload + 4);
            const quint32 h = be32(payload + 8);
            const quint32 x = be32(payload + 12);
            const quint32 y = be32(payload + 16);
            const quint16 num = be16(payload + 20);
            quint16 den = be16(payload + 22);
            const quint8 dispose = quint8(payload[24]);
            const quint8 blend = quint8(payload[25]);
            if (w == 0 || h == 0 || w > kMaxUint || h > kMaxUint || x > kMaxUint || y > kMaxUint ||
                qint64(x) + w > size_.width() || qint64(y) + h > size_.height() || dispose > DisposePrevious ||
                blend > BlendOver) {
                broken = true;
                continue;
            }
            if (idat_state == 0) {
                // Before the image data: the default image is the first frame,
                // and covers the whole canvas.
                if (x != 0 || y != 0 || int(w) != size_.width() || int(h) != size_.height() || !frames.empty()) {
                    broken = true;
                    continue;
                }
                default_is_frame = true;
            }
            if (den == 0) den = 100;
            Frame f;
            f.rect = QRect(int(x), int(y), int(w), int(h));
            f.delay_ms = std::max(MIN_DELAY_MS, int(qint64(num) * 1000 / den));
            f.dispose = dispose;
            f.blend = blend;
            frames.push_back(std::move(f));
            if (frames.size() > frame_count) broken = true;
            continue;
        }
        if (type == fdAT) {
            if (length < 4 || be32(payload) != sequence++ || idat_state == 0 || frames.empty() ||
                (default_is_frame && frames.size() == 1)) {
                broken = true;
                continue;
            }
            frames.back().data.push_back({offset + 4, int(length) - 4});
            continue;
        }
    }
    if (first || still.empty()) return false;

    if (animated && !broken) {
        if (default_is_frame && !frames.empty()) frames.front().data = still;
        broken = !ended || frames.size() != frame_count || frames.empty() || frames.back().data.empty();
    }
    if (!animated || broken) {
        // The default image alone, as a still.
        Frame f;
        f.rect = QRect(QPoint(0, 0), size_);
        f.data = still;
        frames.assign(1, std::move(f));
        plays_ = 1;
    }
    frames_ = std::move(frames);
    return true;
}

QImage ApngHandler::decode(const Frame& frame) const {
    QByteArray ihdr = ihdr_;
    char* p = ihdr.data();
    const quint32 w = quint32(frame.rect.width());
    const quint32 h = quint32(frame.rect.height());
    const unsigned char size_bytes[8] = {quint8(w >> 24), quint8(w >> 16), quint8(w >> 8), quint8(w),
                                         quint8(h >> 24), quint8(h >> 16), quint8(h >> 8), quint8(h)};
    std::memcpy(p, size_bytes, 8);

    QByteArray idat;
    qint64 total = 0;
    for (const Piece& piece : frame.data) total += piece.length;
    idat.reserve(int(total));  // within the file's size
    for (const Piece& piece : frame.data) idat.append(data_.constData() + piece.offset, piece.length);

    QByteArray png(kSignature, kSignatureSize);
    append_chunk(png, IHDR, ihdr);
    png.append(carried_);
    append_chunk(png, IDAT, idat);
    append_chunk(png, IEND, QByteArray());

    // Without an acTL chunk, "png" is Qt's own reader, not this one.
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    if (image.isNull() || image.size() != frame.rect.size()) return QImage();
    return image.convertToFormat(QImage::Format_ARGB32);
}

void ApngHandler::restart() {
    next_ = 0;
    current_ = -1;
    canvas_ = QImage();
    saved_ = QImage();
    pending_dispose_ = DisposeNone;
    pending_rect_ = QRect();
}

bool ApngHandler::render_next() {
    if (!parse() || failed_ || next_ >= int(frames_.size())) return false;
    if (next_ == 0) {
        // Every play starts on a fully transparent canvas.
        canvas_ = QImage(size_, QImage::Format_ARGB32);
        if (canvas_.isNull()) {
            failed_ = true;
            return false;
        }
        canvas_.fill(0);
        pending_dispose_ = DisposeNone;
    }
    const Frame& frame = frames_[std::size_t(next_)];
    const QImage pixels = decode(frame);
    if (pixels.isNull()) {
        failed_ = true;
        return false;
    }

    // What the frame before asked for, at the end of its delay.
    if (pending_dispose_ == DisposeBackground) {
        for (int y = pending_rect_.top(); y <= pending_rect_.bottom(); ++y)
            std::memset(canvas_.scanLine(y) + pending_rect_.left() * 4, 0, std::size_t(pending_rect_.width()) * 4);
    } else if (pending_dispose_ == DisposePrevious && !saved_.isNull()) {
        for (int y = 0; y < saved_.height(); ++y)
            std::memcpy(canvas_.scanLine(pending_rect_.top() + y) + pending_rect_.left() * 4, saved_.constScanLine(y),
                        std::size_t(saved_.width()) * 4);
    }
    saved_ = QImage();

    quint8 dispose = frame.dispose;
    if (next_ == 0 && dispose == DisposePrevious) dispose = DisposeBackground;  // there is nothing before it
    if (dispose == DisposePrevious) saved_ = canvas_.copy(frame.rect);

    const QRect r = frame.rect;
    for (int y = 0; y < r.height(); ++y) {
        auto* dst = reinterpret_cast<QRgb*>(canvas_.scanLine(r.top() + y)) + r.left();
        const auto* src = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        if (frame.blend == BlendSource) {
            std::memcpy(dst, src, std::size_t(r.width()) * 4);
            continue;
        }
        for (int x = 0; x < r.width(); ++x) {
            // Straight (not premultiplied) alpha, as PNG stores it.
            const QRgb f = src[x];
            const quint32 fa = quint32(qAlpha(f));
            if (fa == 255) {
                dst[x] = f;
                continue;
            }
            if (fa == 0) continue;
            const QRgb b = dst[x];
            const quint32 t = quint32(qAlpha(b)) * (255 - fa);  // the background's share, times 255
            const quint32 den = fa * 255 + t;                   // the result's alpha, times 255
            const auto mix = [&](quint32 fc, quint32 bc) { return (fc * fa * 255 + bc * t + den / 2) / den; };
            dst[x] = qRgba(int(mix(quint32(qRed(f)), quint32(qRed(b)))), int(mix(quint32(qGreen(f)), quint32(qGreen(b)))),
                           int(mix(quint32(qBlue(f)), quint32(qBlue(b)))), int((den + 127) / 255));
        }
    }
    pending_dispose_ = dispose;
    pending_rect_ = r;
    current_ = next_++;
    return true;
}

bool ApngHandler::canRead() const {
    if (!parse() || failed_) return false;
    if (next_ >= int(frames_.size())) return false;
    return true;
}

bool ApngHandler::read(QImage* image) {
    if (!render_next()) return false;
    *image = canvas_;  // shared until the next frame is drawn
    return true;
}

bool ApngHandler::jumpToNextImage() { return render_next(); }

bool ApngHandler::jumpToImage(int image_number) {
    if (!parse() || image_number < 0 || image_number >= int(frames_.size())) return false;
    if (image_number < next_) restart();
    failed_ = false;
    while (next_ < image_number)
        if (!render_next()) return false;
    return true;
}

int ApngHandler::imageCount() const { return parse() ? int(frames_.size()) : 0; }

int ApngHandler::currentImageNumber() const { return std::max(current_, 0); }

int ApngHandler::nextImageDelay() const {
    if (!parse() || frames_.size() < 2) return 0;
    return frames_[std::size_t(std::max(current_, 0))].delay_ms;
}

int ApngHandler::loopCount() const {
    if (!parse() || frames_.size() < 2) return 0;
    // Qt counts the loops after the first; -1 is forever.
    return plays_ == 0 ? -1 : plays_ - 1;
}

QRect ApngHandler::currentImageRect() const { return parse() ? QRect(QPoint(0, 0), size_) : QRect(); }

QVariant ApngHandler::option(ImageOption option) const {
    if (option == Size) return parse() ? QVariant(size_) : QVariant();
    if (option == Animation) return parse() && frames_.size() > 1;
    return QVariant();
}

bool ApngHandler::supportsOption(ImageOption option) const { return option == Size || option == Animation; }

QImageIOPlugin::Capabilities ApngPlugin::capabilities(QIODevice* device, const QByteArray& format) const {
    if (!device) return format == "apng" ? CanRead : Capabilities();
    if (!device->isOpen() || !device->isReadable()) return {};
    // Named apng: any PNG (a still one reads as its image). Named png or
    // unnamed: only an animated one; Qt's own reader takes the rest.
    if (format == "apng") return ApngHandler::is_png(device) ? CanRead : Capabilities();
    if (format.isEmpty() || format == "png") return ApngHandler::is_animated(device) ? CanRead : Capabilities();
    return {};
}

QImageIOHandler* ApngPlugin::create(QIODevice* device, const QByteArray&) const {
    auto* handler = new ApngHandler;
    handler->setDevice(device);
    handler->setFormat("apng");
    return handler;
}

}  // namespace lumistrip
