#pragma once

// A picture layer that counts what it makes afresh: composed layers and
// feathered Seamless tiles. What it paints is the layer's own.

#include "overlay/picture_layer.h"

namespace lumistrip::testing {

class CountingPictureLayer final : public PictureLayer {
public:
    int layers_made = 0;
    int tiles_made = 0;

protected:
    QImage compose(const QPixmap& source, QSize size, qreal pixel_ratio) override {
        ++layers_made;
        return PictureLayer::compose(source, size, pixel_ratio);
    }
    QPixmap blend_tile(const QPixmap& source) override {
        ++tiles_made;
        return PictureLayer::blend_tile(source);
    }
};

}  // namespace lumistrip::testing
