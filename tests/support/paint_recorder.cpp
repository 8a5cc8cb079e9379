#include "support/paint_recorder.h"

#include <QImage>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <iterator>

namespace lumistrip::testing {

PaintRecorder::PaintRecorder(QSize size) : size_(size), engine_(this) {}

PaintRecorder::~PaintRecorder() = default;

QPaintEngine* PaintRecorder::paintEngine() const { return &engine_; }

std::vector<Drawn> PaintRecorder::of(Drawn::Kind kind) const {
    std::vector<Drawn> some;
    std::copy_if(draws.begin(), draws.end(), std::back_inserter(some), [&](const Drawn& d) { return d.kind == kind; });
    return some;
}

int PaintRecorder::metric(PaintDeviceMetric m) const {
    switch (m) {
    case PdmWidth: return size_.width();
    case PdmHeight: return size_.height();
    case PdmWidthMM: return size_.width() / 4;
    case PdmHeightMM: return size_.height() / 4;
    case PdmNumColors: return 0;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
    }
    return 0;
}

PaintRecorder::Engine::Engine(PaintRecorder* owner) : QPaintEngine(AllFeatures), owner_(owner) {}

void PaintRecorder::Engine::updateState(const QPaintEngineState& state) {
    if (state.state() & DirtyBrush) brush_ = state.brush();
    if (state.state() & DirtyPen) pen_ = state.pen().style();
}

void PaintRecorder::Engine::add(Drawn::Kind kind, const QRectF& rect, const QPainterPath& path, qint64 key) {
    owner_->draws.push_back({kind, rect, path, key, brush_, pen_});
}

void PaintRecorder::Engine::drawRects(const QRectF* rects, int count) {
    for (int i = 0; i < count; ++i) add(Drawn::Rect, rects[i]);
}

void PaintRecorder::Engine::drawRects(const QRect* rects, int count) {
    for (int i = 0; i < count; ++i) add(Drawn::Rect, QRectF(rects[i]));
}

void PaintRecorder::Engine::drawEllipse(const QRectF& rect) { add(Drawn::Ellipse, rect); }

void PaintRecorder::Engine::drawPath(const QPainterPath& path) { add(Drawn::Path, path.boundingRect(), path); }

void PaintRecorder::Engine::drawPolygon(const QPointF* points, int count, PolygonDrawMode) {
    QPolygonF polygon;
    for (int i = 0; i < count; ++i) polygon << points[i];
    add(Drawn::Polygon, polygon.boundingRect());
}

void PaintRecorder::Engine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF&) {
    add(Drawn::Pixmap, target, {}, pixmap.cacheKey());
}

void PaintRecorder::Engine::drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF&) {
    add(Drawn::TiledPixmap, target, {}, pixmap.cacheKey());
}

void PaintRecorder::Engine::drawImage(const QRectF& target, const QImage& image, const QRectF&,
                                      Qt::ImageConversionFlags) {
    add(Drawn::Image, target, {}, image.cacheKey());
}

}  // namespace lumistrip::testing
