#include "overlay/picture_layer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QtPlugin>

#include <algorithm>
#include <cmath>
#include <cstring>

// The animated PNG reader (overlay/apng_reader.h), linked in as a static plugin.
Q_IMPORT_PLUGIN(ApngPlugin)

namespace lumistrip {

PictureLayer::PictureLayer(QObject* parent) : QObject(parent) {}

PictureLayer::~PictureLayer() = default;

void PictureLayer::drop_source() {
    composed_.reset();
    blended_tile_.reset();
    drop_loop();
    if (movie_) {
        disconnect(movie_, &QMovie::frameChanged, this, nullptr);
        movie_->stop();
        delete movie_;  // and its buffer, a child of it
        movie_ = nullptr;
    }
    movie_bytes_.clear();
    gif_frames_ = 0;
    still_ = QPixmap();
}

void PictureLayer::load_file(const QString& path) {
    drop_source();
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    const bool gif = path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
    // From a file, QMovie opens it anew at the start of every loop; from
    // memory it only rewinds.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) movie_bytes_ = file.readAll();
    // Any other name plays when its reader finds more than one frame in it
    // (an animated WebP, PNG or APNG); what it finds by the content.
    QBuffer probe(&movie_bytes_);
    QImageReader reader(&probe);
    const QSize frame = reader.size();
    const qint64 count = reader.imageCount();
    const bool animated = reader.supportsAnimation() && count > 1;
    if (!gif && !animated) {
        movie_bytes_.clear();
        still_ = QPixmap(path);
        return;
    }
    gif_frames_ = count;

    movie_ = new QMovie(this);
    if (!gif) movie_->setFormat(reader.format());
    auto* device = new QBuffer(&movie_bytes_, movie_);
    device->open(QIODevice::ReadOnly);
    movie_->setDevice(device);
    if (frame.isValid() && count > 0 && count * frame.width() * frame.height() * 4 <= FRAME_BUDGET)
        movie_->setCacheMode(QMovie::CacheAll);
    if (!movie_->isValid()) return;
    connect(movie_, &QMovie::frameChanged, this, &PictureLayer::frame_changed);
    // The first frame is read now, shown or not.
    movie_->start();
    if (!running_) movie_->setPaused(true);
}

void PictureLayer::set_running(bool running) {
    if (running == running_) return;
    running_ = running;
    // Whatever was shown while paused (a hidden window shows nothing) is not
    // what the last frame told about.
    if (running) forget_told();
    if (movie_ && movie_->state() != QMovie::NotRunning) movie_->setPaused(!running);
}

void PictureLayer::set_picture(const QPixmap& picture) {
    drop_source();
    still_ = picture;
}

void PictureLayer::set_mode(DisplayMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    composed_.reset();  // the feathered tile depends on the source alone
    drop_loop();
}

void PictureLayer::set_upside_down(bool upside_down) {
    if (upside_down == upside_down_) return;
    upside_down_ = upside_down;
    composed_.reset();
    drop_loop();
}

void PictureLayer::set_fit_offsets(int x, int y) {
    x = std::clamp(x, 0, 100);
    y = std::clamp(y, 0, 100);
    if (x == x_offset_ && y == y_offset_) return;
    x_offset_ = x;
    y_offset_ = y;
    if (mode_ == DisplayMode::Fit) {
        composed_.reset();
        drop_loop();
    }
}

QPixmap PictureLayer::current_source() const {
    if (movie_ && movie_->isValid()) return movie_->currentPixmap();
    return still_;
}

void PictureLayer::drop_loop() {
    loop_ = Loop();
    forget_told();
}

bool PictureLayer::keep_loop(QSize size, qreal pixel_ratio) {
    if (!movie_ || gif_frames_ <= 0) return false;
    if (loop_.size != size || loop_.pixel_ratio != pixel_ratio || loop_.frames.empty()) {
        loop_ = Loop{size, pixel_ratio, {}, {}};
        const QSize pixels = device_size(size, pixel_ratio);
        if (gif_frames_ * pixels.width() * pixels.height() * 4 <= LOOP_BUDGET) {
            loop_.frames.resize(static_cast<std::size_t>(gif_frames_));
            loop_.damage.resize(static_cast<std::size_t>(gif_frames_));
        }
    }
    return !loop_.frames.empty();
}

void PictureLayer::find_damage(std::size_t n) {
    const std::size_t count = loop_.frames.size();
    const std::size_t before = (n + count - 1) % count;
    const std::size_t after = (n + 1) % count;
    if (!loop_.damage[n] && !loop_.frames[before].isNull())
        loop_.damage[n] = difference(loop_.frames[before], loop_.frames[n]);
    if (!loop_.damage[after] && !loop_.frames[after].isNull())
        loop_.damage[after] = difference(loop_.frames[n], loop_.frames[after]);
}

QRegion PictureLayer::frame_damage(QSize area, qreal pixel_ratio) {
    const QRect whole(QPoint(), area);
    if (!movie_ || !movie_->isValid()) {
        forget_told();
        return whole;
    }
    const int n = movie_->currentFrameNumber();
    const int told = told_frame_;
    const bool same_place = told_size_ == area && told_ratio_ == pixel_ratio;
    told_frame_ = n;
    told_size_ = area;
    told_ratio_ = pixel_ratio;
    if (told < 0 || !same_place || n < 0 || n >= gif_frames_) return whole;
    if (loop_.frames.empty() || loop_.size != area || loop_.pixel_ratio != pixel_ratio) return whole;
    if (n == told) return QRegion();
    if (n != (told + 1) % gif_frames_) return whole;  // a jump
    const std::optional<QRegion>& kept = loop_.damage[static_cast<std::size_t>(n)];
    if (!kept) return whole;
    if (pixel_ratio == 1.0) return *kept;
    // Whole logical pixels around every device rectangle; at a ratio that is
    // not whole, one more all round, for the window system's own rounding of
    // logical rectangles back to device pixels.
    const int margin = pixel_ratio == std::floor(pixel_ratio) ? 0 : 1;
    QRegion logical;
    for (const QRect& r : *kept)
        logical += QRectF(r.x() / pixel_ratio, r.y() / pixel_ratio, r.width() / pixel_ratio,
                          r.height() / pixel_ratio)
                       .toAlignedRect()
                       .adjusted(-margin, -margin, margin, margin);
    return logical & whole;
}

QRegion PictureLayer::difference(const QImage& before, const QImage& now) {
    if (before.size() != now.size() || before.depth() != 32 || now.depth() != 32) return QRect(QPoint(), now.size());
    const int w = now.width();
    const int h = now.height();
    // Which columns changed, and the first and last row anything changed
    // in; rows alike as a whole are passed over with one comparison.
    std::vector<char> changed(static_cast<std::size_t>(w), 0);
    int top = -1;
    int bottom = -1;
    const std::size_t row_bytes = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(now.constScanLine(y));
        if (std::memcmp(a, b, row_bytes) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        for (int x = 0; x < w; ++x)
            if (a[x] != b[x]) changed[static_cast<std::size_t>(x)] = 1;
    }
    if (top < 0) return QRegion();
    // Runs of changed columns, [left, right] inclusive.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < w; ++x) {
        if (!changed[static_cast<std::size_t>(x)]) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    // The gaps between neighbouring runs that are closed: every one that adds
    // at most MERGE_PIXELS unchanged pixels (all runs span the same rows, so
    // what closing one adds never depends on the others), and then the
    // narrowest of the rest until at most MAX_RECTS runs are left.
    const qint64 rows = bottom - top + 1;
    std::vector<std::size_t> open;  // gaps left, by the run before them
    std::vector<char> closed(runs.size(), 0);
    const auto gap = [&](std::size_t i) { return runs[i + 1].first - runs[i].second - 1; };
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        if (qint64(gap(i)) * rows <= MERGE_PIXELS)
            closed[i] = 1;
        else
            open.push_back(i);
    }
    if (open.size() + 1 > static_cast<std::size_t>(MAX_RECTS)) {
        std::stable_sort(open.begin(), open.end(), [&](std::size_t a, std::size_t b) { return gap(a) < gap(b); });
        const std::size_t more = open.size() + 1 - static_cast<std::size_t>(MAX_RECTS);
        for (std::size_t k = 0; k < more; ++k) closed[open[k]] = 1;
    }
    QRegion region;
    int left = runs.front().first;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i + 1 < runs.size() && closed[i]) continue;
        region += QRect(QPoint(left, top), QPoint(runs[i].second, bottom));
        if (i + 1 < runs.size()) left = runs[i + 1].first;
    }
    return region;
}

const QImage* PictureLayer::image(QSize size, qreal pixel_ratio) {
    const QPixmap source = current_source();
    if (source.isNull() || size.width() <= 0 || size.height() <= 0) return nullptr;
    if (keep_loop(size, pixel_ratio)) {
        const int n = movie_->currentFrameNumber();
        if (n >= 0 && static_cast<std::size_t>(n) < loop_.frames.size()) {
            QImage& kept = loop_.frames[static_cast<std::size_t>(n)];
            if (kept.isNull()) {
                kept = compose(source, size, pixel_ratio);
                find_damage(static_cast<std::size_t>(n));
            }
            return &kept;
        }
    }
    const auto& c = composed_;
    if (c && c->source_key == source.cacheKey() && c->size == size && c->pixel_ratio == pixel_ratio) return &c->image;
    composed_ = Composed{source.cacheKey(), size, pixel_ratio, compose(source, size, pixel_ratio)};
    return &composed_->image;
}

QImage PictureLayer::compose(const QPixmap& source, QSize size, qreal pixel_ratio) {
    // Painted on transparent pixels, as the window's own paint starts, so the
    // blit later gives exactly what painting in place would. Laid out in the
    // device pixels the area covers: the picture is scaled once, from its own
    // pixels to those, and tiled copies keep one picture pixel to one device
    // pixel. The ratio is set afterwards, for the blit.
    QImage image(device_size(size, pixel_ratio), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paint_source(painter, source, image.size());
    painter.end();
    if (upside_down_) image = image.mirrored(false, true);
    image.setDevicePixelRatio(pixel_ratio);
    return image;
}

QSize PictureLayer::device_size(QSize size, qreal pixel_ratio) {
    return (QSizeF(size) * pixel_ratio).toSize();
}

void PictureLayer::paint(QPainter& painter, QSize area) { paint_source(painter, current_source(), area); }

void PictureLayer::paint_source(QPainter& painter, const QPixmap& source, QSize area) {
    if (source.isNull()) return;
    switch (mode_) {
    case DisplayMode::Stretch:
    case DisplayMode::Fit: paint_scaled(painter, source, area); break;
    case DisplayMode::Tile: paint_tiled(painter, source, area); break;
    case DisplayMode::Mirror: paint_mirror_tiled(painter, source, area); break;
    case DisplayMode::Seamless: paint_seamless_tiled(painter, source, area); break;
    }
}

void PictureLayer::paint_scaled(QPainter& painter, const QPixmap& source, QSize area) const {
    const int W = area.width();
    const int H = area.height();
    if (mode_ == DisplayMode::Stretch) {
        painter.drawPixmap(QRect(0, 0, W, H), source);
        return;
    }
    if (W <= 0 || H <= 0) return;
    const QPixmap scaled = source.scaled(W, H, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int dead_x = W - scaled.width();
    const int dead_y = H - scaled.height();
    // Fractions first, then the product, truncated: 100 * 0.29 gives 28.
    const double fx = x_offset_ / 100.0;
    const double fy = y_offset_ / 100.0;
    painter.drawPixmap(static_cast<int>(dead_x * fx), static_cast<int>(dead_y * fy), scaled);
}

}  // namespace lumistrip
