#pragma once

// A picture surface as the test sets it: sized when the test says, keeping
// every picture handed to it with its damage, and ready for the next one
// when the test says its frame is done.

#include "overlay/picture_surface.h"

#include <vector>

namespace lumistrip::testing {

class FakeSurface final : public PictureSurface {
public:
    struct Picture {
        QImage image;  // a copy, as the compositor reads it
        QRegion damage;
    };

    bool is_configured() const override { return configured_; }
    QSize size() const override { return size_; }
    int scale() const override { return scale_; }
    QSize buffer_size() const override { return size_ * scale_; }
    bool show(const QImage& image, const QRegion& damage) override {
        if (!configured_ || image.size() != buffer_size()) return false;
        QImage copy = image.copy();
        copy.setDevicePixelRatio(1.0);
        pictures.push_back({copy, damage.isEmpty() ? QRegion(copy.rect()) : damage});
        return true;
    }

    // Sized by the compositor.
    void configure(QSize size, int scale) {
        size_ = size;
        scale_ = scale;
        configured_ = true;
        Q_EMIT configured(size, scale);
    }
    // The last picture reached the screen.
    void frame_done() { Q_EMIT shown(); }

    std::vector<Picture> pictures;

private:
    bool configured_ = false;
    QSize size_;
    int scale_ = 1;
};

}  // namespace lumistrip::testing
