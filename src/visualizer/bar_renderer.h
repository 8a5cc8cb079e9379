#pragma once

// The visualizer's bars: the heights of the latest audio block, eased into the
// heights drawn, and drawn in one of the themes along the bottom of an area.

#include "config/settings.h"
#include "visualizer/bar_heights.h"

#include <QColor>
#include <QSizeF>

#include <cstddef>

class QPainter;

namespace lumistrip {

// How the bars look, as the settings say. The band is a part of the area's
// width, placed by `position` in the room it leaves; bars at full height are
// `height` of the area's height.
struct BarStyle {
    QColor color;    // viz_color, with viz_opacity as its alpha
    double opacity;  // viz_opacity, in [0, 1]
    VizTheme theme;
    double position;  // viz_position, width and height as fractions
    double width;
    double height;
};

BarStyle read_bar_style(const Config& cfg);

class BarRenderer {
public:
    // A count other than the current one starts both the received and the
    // drawn heights over at zero; the same count keeps them.
    void set_bar_count(std::size_t count);
    // The heights of one audio block; drawn from the next paint on.
    void set_heights(const BarHeights& heights);
    // Both the received and the drawn heights become `heights`: the next
    // paint draws them as they are.
    void reset(const BarHeights& heights);

    // Eases the drawn heights once toward the received ones, then draws them
    // over (0, 0, area). With no bars it leaves the painter alone.
    void paint(QPainter& painter, QSizeF area, const BarStyle& style);

private:
    BarHeights visualizer_data;       // as received
    BarHeights prev_visualizer_data;  // as drawn
};

}  // namespace lumistrip
