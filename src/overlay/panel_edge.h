#pragma once

// Panels along any edge of the screen. The overlay lays its picture, bars
// and glass edge out as on a bottom panel, in a strip as long and as thick
// as the panel whose bottom is the screen's edge and whose top the inner
// side, and then turns the strip onto its window:
//  - bottom: as it is;
//  - top: flipped top to bottom (the picture is flipped beforehand, so that
//    it shows upright);
//  - left: a quarter turn clockwise, the strip's bottom on the left, its
//    left end at the top;
//  - right: a quarter turn anticlockwise, the strip's bottom on the right,
//    its left end at the bottom.
// So the bars rise from the screen's edge into the screen, the glass edge
// lies along the inner side, and a picture on a side panel runs along it
// with its top towards the screen's middle.

#include "overlay/taskbar.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTransform>

namespace lumistrip {

// The strip of a window of `window` size along `edge`: the window's own size
// for a top or bottom panel, width and height swapped for a side panel.
QSize strip_size(QSize window, TaskbarEdge edge);

// Strip coordinates to window coordinates (pixel edges, not centres) for a
// strip of `strip` size.
QTransform strip_to_window(QSize strip, TaskbarEdge edge);

// The pixels of `rect` of the strip, where they lie in the window, and back.
QRect strip_rect_to_window(const QRect& rect, QSize strip, TaskbarEdge edge);
QRect window_rect_to_strip(const QRect& rect, QSize window, TaskbarEdge edge);
QRegion strip_region_to_window(const QRegion& region, QSize strip, TaskbarEdge edge);
QRegion window_region_to_strip(const QRegion& region, QSize window, TaskbarEdge edge);

// Copies the pixels of `rect` (clipped to the strip) from `strip` to where
// they lie in `window`, turned. Both are 32-bit images; `window` is
// strip_size(strip.size(), edge) large (the swap is its own inverse).
void turn_pixels(const QImage& strip, const QRect& rect, QImage& window, TaskbarEdge edge);

}  // namespace lumistrip
