#pragma once

// A paint device that draws nothing and notes what is drawn on it: every
// shape with the brush and pen it was drawn with, and every picture with its
// target and cache key, so a test can tell one kept picture from a new one.

#include <QBrush>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

#include <vector>

namespace lumistrip::testing {

struct Drawn {
    enum Kind { Rect, Ellipse, Path, Polygon, Pixmap, TiledPixmap, Image } kind;
    QRectF rect;         // the target; a polygon's bounds
    QPainterPath path;   // Path only
    qint64 key = 0;      // the cache key of a Pixmap, TiledPixmap or Image
    QBrush brush;
    Qt::PenStyle pen = Qt::SolidLine;
};

class PaintRecorder final : public QPaintDevice {
public:
    explicit PaintRecorder(QSize size);
    ~PaintRecorder() override;
    PaintRecorder(const PaintRecorder&) = delete;
    PaintRecorder& operator=(const PaintRecorder&) = delete;

    QPaintEngine* paintEngine() const override;

    // Everything drawn, in order.
    std::vector<Drawn> draws;
    // Only the draws of one kind.
    std::vector<Drawn> of(Drawn::Kind kind) const;

protected:
    int metric(PaintDeviceMetric m) const override;

private:
    class Engine final : public QPaintEngine {
    public:
        explicit Engine(PaintRecorder* owner);
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override;
        void drawRects(const QRectF* rects, int count) override;
        void drawRects(const QRect* rects, int count) override;
        void drawEllipse(const QRectF& rect) override;
        void drawPath(const QPainterPath& path) override;
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
        void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override;
        void drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset) override;
        void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                       Qt::ImageConversionFlags flags) override;
        Type type() const override { return User; }

    private:
        void add(Drawn::Kind kind, const QRectF& rect, const QPainterPath& path = {}, qint64 key = 0);

        PaintRecorder* owner_;
        QBrush brush_;
        Qt::PenStyle pen_ = Qt::SolidLine;
    };

    QSize size_;
    mutable Engine engine_;
};

}  // namespace lumistrip::testing
