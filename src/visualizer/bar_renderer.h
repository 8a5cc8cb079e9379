#pragma once

// The visualizer's bars: the heights of the latest audio block, eased into the
// heights drawn, and drawn in one of the themes along the bottom of an area.

#include "config/settings.h"
#include "visualizer/bar_heights.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSizeF>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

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

    bool operator==(const BarStyle& o) const {
        return color == o.color && opacity == o.opacity && theme == o.theme && position == o.position &&
               width == o.width && height == o.height;
    }
    bool operator!=(const BarStyle& o) const { return !(*this == o); }
};

BarStyle read_bar_style(const Config& cfg);

class BarRenderer {
public:
    // How Dots and Wave reach a raster paint device: as QPainter shapes, one
    // per bar (Wave: one path), or, by default, through the renderer's own
    // coverage of the same shapes: Wave in an image of its own, blitted once,
    // and each dot as a small picture kept for its size (the size taken in
    // sixteenths of a pixel), blitted in place. Against the shapes, Wave
    // differs by at most 3 levels of alpha on edge pixels and Dots by a few
    // more (see the renderer tests). Other devices and transformed painters
    // always get the shapes, as do the other themes.
    enum class Drawing { Fast, Shapes };
    void set_drawing(Drawing drawing) { drawing_ = drawing; }

    // A count other than the current one starts both the received and the
    // drawn heights over at zero; the same count keeps them.
    void set_bar_count(std::size_t count);
    // The heights of one audio block; drawn from the next paint on.
    void set_heights(const BarHeights& heights);
    // Both the received and the drawn heights become `heights`: the next
    // paint draws them as they are.
    void reset(const BarHeights& heights);

    // Eases the drawn heights once toward the received ones, then draws them
    // over (0, 0, area). With no bars it leaves the painter alone. `only`,
    // when given, is all of the device that will be kept (a repaint's
    // region): bars wholly outside it may be left out.
    void paint(QPainter& painter, QSizeF area, const BarStyle& style, const QRect& only = QRect());

    // The pixels that the next paint over `area` in `style` would change,
    // against what the last paint drew: the old and the new extent of every
    // bar whose shape moves. Empty when it would draw the same pixels; all of
    // the area when nothing was painted yet, or the area, style or number of
    // bars differ. Worked out once per state: asked again before the heights,
    // the drawn bars, the area or the style change, it returns the same.
    QRegion next_changes(QSizeF area, const BarStyle& style) const;
    // How many times next_changes has worked its region out.
    std::size_t changes_worked_out() const { return changes_worked_out_; }
    // The easing of one paint without the paint, for a repaint left out
    // because it would have drawn the same pixels.
    void step();

    // The fast drawing's working memory.
    struct Scratch {
        QImage image;  // transparent but for `used`
        QRect used;
        std::vector<float> edge;  // per row of one column: coverage at the shape's edges
        std::vector<float> run;   // per row of one column: steps of the covered run
        std::vector<int> runs;    // per column: its wholly covered rows, to fill row by row
        struct Point {
            double x, y;
        };
        std::vector<Point> points;  // Wave's outline, kept for its room
        QColor colour;            // and its premultiplied pixel, as Qt fills it
        quint32 pixel = 0;
        // Dots drawn before, by their shape and colour, about 4 MB at most;
        // made at the first dot.
        std::unique_ptr<QCache<QByteArray, QImage>> dots;
    };

private:
    BarHeights smoothed() const;
    QRegion work_out_changes(QSizeF area, const BarStyle& style) const;

    BarHeights visualizer_data;       // as received
    BarHeights prev_visualizer_data;  // as drawn

    struct Painted {
        QSizeF area;
        BarStyle style;
        BarHeights drawn;
    };
    std::optional<Painted> painted_;

    // What next_changes last found, for the state it found it in.
    struct Changes {
        std::size_t state;
        QSizeF area;
        BarStyle style;
        QRegion region;
    };
    mutable std::optional<Changes> changes_;
    mutable std::size_t changes_worked_out_ = 0;
    // Counts every change of the heights, received or drawn.
    std::size_t state_ = 0;

    Drawing drawing_ = Drawing::Fast;
    Scratch scratch_;
};

}  // namespace lumistrip
