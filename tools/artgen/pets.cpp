// The CPU pet's frames: a cat, a parrot and a horse, each in a looping run
// cycle, drawn as vector shapes in a 64x64 design space and scaled to the
// icon size asked for.

#include "pets.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// A leg of two segments from the hip, swinging with `angle` (radians, 0 =
// straight down) and bending its lower half by `bend`.
void draw_leg(QPainter& p, QPointF hip, double upper, double lower, double angle, double bend, double width) {
    const QPointF knee = hip + QPointF(std::sin(angle) * upper, std::cos(angle) * upper);
    const double a2 = angle + bend;
    const QPointF foot = knee + QPointF(std::sin(a2) * lower, std::cos(a2) * lower);
    QPen pen(p.brush().color(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QPointF points[] = {hip, knee, foot};
    p.drawPolyline(points, 3);
    p.setPen(Qt::NoPen);
}

// Gallop: front and hind pairs swing in opposition, the body rises and
// stretches between strides.
void draw_cat(QPainter& p, double t) {
    const double s = std::sin(t * 2 * M_PI);
    const double c = std::cos(t * 2 * M_PI);
    const double lift = -2.5 * std::abs(s);
    p.save();
    p.translate(0, lift);
    // Tail streaming behind, waving.
    QPen tail(p.brush().color(), 3.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(tail);
    QPainterPath tp;
    tp.moveTo(15, 30);
    tp.cubicTo(8, 28 + 3 * c, 5, 20 - 4 * s, 3, 16 - 3 * c);
    p.drawPath(tp);
    p.setPen(Qt::NoPen);
    // Body, stretched at full stride.
    p.drawEllipse(QRectF(13 - 1.5 * s, 26, 32 + 3 * s, 13));
    // Head with ears.
    p.drawEllipse(QRectF(40 + 1.5 * s, 18, 15, 13));
    QPainterPath ears;
    ears.moveTo(42 + 1.5 * s, 22);
    ears.lineTo(43.5 + 1.5 * s, 12.5);
    ears.lineTo(48 + 1.5 * s, 19);
    ears.moveTo(49 + 1.5 * s, 19);
    ears.lineTo(53.5 + 1.5 * s, 12.5);
    ears.lineTo(54.5 + 1.5 * s, 22);
    p.drawPath(ears);
    // Legs: front pair and hind pair, each pair slightly out of step.
    const double front = 0.7 * s, hind = -0.7 * s;
    draw_leg(p, QPointF(39, 35), 8, 8, front + 0.25, -0.5 * c - 0.3, 3.4);
    draw_leg(p, QPointF(36, 35), 8, 8, front - 0.25, -0.5 * c - 0.3, 3.4);
    draw_leg(p, QPointF(19, 34), 9, 8, hind + 0.25, 0.6 + 0.4 * c, 3.8);
    draw_leg(p, QPointF(16, 34), 9, 8, hind - 0.25, 0.6 + 0.4 * c, 3.8);
    p.restore();
}

// A running horse: long legs, arched neck, flowing mane and tail.
void draw_horse(QPainter& p, double t) {
    const double s = std::sin(t * 2 * M_PI);
    const double c = std::cos(t * 2 * M_PI);
    p.save();
    p.translate(0, -2 * std::abs(s));
    // Tail.
    QPen hair(p.brush().color(), 3.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(hair);
    QPainterPath tail;
    tail.moveTo(12, 24);
    tail.cubicTo(6, 24, 3, 30 + 3 * c, 2, 38 + 2 * s);
    p.drawPath(tail);
    p.setPen(Qt::NoPen);
    // Body.
    p.drawEllipse(QRectF(10, 20, 34, 15));
    // Neck and head: a slanted neck up to a long head pointing down-forward.
    QPainterPath neck;
    neck.moveTo(36, 24);
    neck.lineTo(46, 8 + c);
    neck.lineTo(53, 9 + c);
    neck.lineTo(44, 29);
    neck.closeSubpath();
    p.drawPath(neck);
    QPainterPath head;
    head.moveTo(45, 6 + c);
    head.lineTo(52, 5 + c);
    head.lineTo(61, 15 + c);
    head.lineTo(58, 19 + c);
    head.lineTo(49, 14 + c);
    head.closeSubpath();
    p.drawPath(head);
    // Ear and mane.
    QPainterPath ear;
    ear.moveTo(47, 6 + c);
    ear.lineTo(48, 0.5 + c);
    ear.lineTo(51, 5 + c);
    p.drawPath(ear);
    p.setPen(QPen(p.brush().color(), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(45, 8 + c), QPointF(37 - 2 * s, 17));
    p.setPen(Qt::NoPen);
    // Legs: a rotary gallop, each leg at its own phase.
    const double phases[] = {0.0, 0.15, 0.5, 0.65};
    const QPointF hips[] = {QPointF(40, 31), QPointF(37, 31), QPointF(17, 30), QPointF(14, 30)};
    for (int i = 0; i < 4; ++i) {
        const double a = std::sin((t + phases[i]) * 2 * M_PI);
        const double b = std::cos((t + phases[i]) * 2 * M_PI);
        const bool front = i < 2;
        draw_leg(p, hips[i], 11, 11, 0.65 * a, front ? -0.7 * std::max(0.0, b) : 0.7 * std::max(0.0, -b), 3.0);
    }
    p.restore();
}

// A parrot flapping along: hooked beak, crest and long tail feathers; the
// wing beats down and up through the cycle.
void draw_parrot(QPainter& p, double t) {
    const double s = std::sin(t * 2 * M_PI);
    p.save();
    p.translate(0, 2.5 * s);
    // Long tail feathers.
    QPainterPath tail;
    tail.moveTo(22, 36);
    tail.lineTo(4, 52);
    tail.lineTo(9, 54);
    tail.lineTo(28, 40);
    tail.closeSubpath();
    p.drawPath(tail);
    // Body and head.
    p.drawEllipse(QRectF(18, 24, 26, 17));
    p.drawEllipse(QRectF(37, 15, 15, 15));
    // Crest.
    QPainterPath crest;
    crest.moveTo(40, 18);
    crest.lineTo(37, 10);
    crest.lineTo(44, 15);
    p.drawPath(crest);
    // Hooked beak.
    QPainterPath beak;
    beak.moveTo(50, 18);
    beak.cubicTo(58, 17, 60, 23, 56, 28);
    beak.lineTo(51, 25);
    beak.closeSubpath();
    p.drawPath(beak);
    // Wing: a fan from the shoulder whose tip sweeps from high to low.
    const QPointF shoulder(32, 28);
    const double tip_y = 28 - 22 * s;
    QPainterPath wing;
    wing.moveTo(shoulder);
    wing.cubicTo(QPointF(26, tip_y * 0.6 + 28 * 0.4), QPointF(20, tip_y), QPointF(14, tip_y));
    wing.cubicTo(QPointF(22, tip_y + 6 * (s > 0 ? 1 : -1) * 0.3 + 4), QPointF(30, 30), shoulder + QPointF(8, 2));
    wing.closeSubpath();
    p.drawPath(wing);
    // Feet tucked under.
    p.setPen(QPen(p.brush().color(), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 40), QPointF(28, 45));
    p.drawLine(QPointF(34, 40), QPointF(33, 45));
    p.setPen(Qt::NoPen);
    p.restore();
}

// The figure's eye, in the background colour so it reads on both themes.
void draw_eye(QPainter& p, const QString& animal, double t, const QColor& eye) {
    const double s = std::sin(t * 2 * M_PI);
    p.setBrush(eye);
    if (animal == QLatin1String("cat"))
        p.drawEllipse(QPointF(50 + 1.5 * s, 23 - 2.5 * std::abs(s)), 1.6, 1.6);
    else if (animal == QLatin1String("horse"))
        p.drawEllipse(QPointF(52, 9.5 + std::cos(t * 2 * M_PI) - 2 * std::abs(s)), 1.4, 1.4);
    else
        p.drawEllipse(QPointF(46, 21 + 2.5 * s), 1.7, 1.7);
}

}  // namespace

namespace {

// Sitting upright, side on: haunch, chest, head with ears, the tail curled
// round the front paws and its tip flicking; the chest rises with breath.
void draw_sitting_cat(QPainter& p, double t, const QColor& eye) {
    const double breath = 0.8 * std::sin(t * 2 * M_PI);
    const double flick = std::sin(t * 2 * M_PI);
    p.drawEllipse(QRectF(14, 34, 26, 22));                    // haunch
    p.drawEllipse(QRectF(26, 22 - breath, 15, 30 + breath));  // chest
    p.drawEllipse(QRectF(28, 9, 17, 15));                     // head
    QPainterPath ears;
    ears.moveTo(30, 14);
    ears.lineTo(31.5, 3.5);
    ears.lineTo(36, 11);
    ears.moveTo(37.5, 11);
    ears.lineTo(42.5, 3.5);
    ears.lineTo(43.5, 14);
    p.drawPath(ears);
    // Front paws, straight down.
    p.setPen(QPen(p.brush().color(), 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(33, 44), QPointF(33, 57));
    p.drawLine(QPointF(38, 44), QPointF(38.5, 57));
    // Tail along the ground in front of the paws, its tip rising and falling.
    QPen tail(p.brush().color(), 3.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(tail);
    QPainterPath tp;
    tp.moveTo(16, 52);
    tp.cubicTo(20, 60, 40, 60, 48, 57);
    tp.quadTo(52, 55 - 2 * flick, 53, 50 - 3 * flick);
    p.drawPath(tp);
    p.setPen(Qt::NoPen);
    p.setBrush(eye);
    p.drawEllipse(QPointF(40, 15.5), 1.6, 1.2);  // half-closed
}

// On a perch, wings folded, tail hanging; the head bobs gently.
void draw_perched_parrot(QPainter& p, double t, const QColor& eye) {
    const double bob = 1.0 * std::sin(t * 2 * M_PI);
    const QColor figure = p.brush().color();
    // The perch.
    p.setPen(QPen(figure, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 46), QPointF(56, 46));
    p.setPen(Qt::NoPen);
    // Tail hanging below the perch.
    QPainterPath tail;
    tail.moveTo(26, 40);
    tail.lineTo(22, 60);
    tail.lineTo(27, 61);
    tail.lineTo(31, 42);
    tail.closeSubpath();
    p.drawPath(tail);
    // Upright body with the folded wing, head above.
    p.drawEllipse(QRectF(22, 20, 18, 26));
    p.drawEllipse(QRectF(25, 8 + bob, 15, 15));
    QPainterPath crest;
    crest.moveTo(28, 11 + bob);
    crest.lineTo(25, 3 + bob);
    crest.lineTo(32, 8 + bob);
    p.drawPath(crest);
    QPainterPath beak;
    beak.moveTo(38, 12 + bob);
    beak.cubicTo(46, 11 + bob, 48, 17 + bob, 44, 21 + bob);
    beak.lineTo(39, 18 + bob);
    beak.closeSubpath();
    p.drawPath(beak);
    // Feet gripping the perch.
    p.setPen(QPen(figure, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(29, 44), QPointF(28, 48));
    p.drawLine(QPointF(34, 44), QPointF(35, 48));
    p.setPen(Qt::NoPen);
    p.setBrush(eye);
    p.drawEllipse(QPointF(35, 14 + bob), 1.7, 1.7);
}

// Standing square on four legs, head lowered, tail swishing.
void draw_standing_horse(QPainter& p, double t, const QColor& eye) {
    const double swish = std::sin(t * 2 * M_PI);
    const double breath = 0.6 * std::sin(t * 2 * M_PI);
    const QColor figure = p.brush().color();
    QPen hair(figure, 3.5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(hair);
    QPainterPath tail;
    tail.moveTo(10, 26);
    tail.cubicTo(5 + 2 * swish, 30, 4 + 3 * swish, 38, 5 + 4 * swish, 46);
    p.drawPath(tail);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(9, 22 - breath, 34, 16 + breath));  // body
    // Neck forward and down, head near the ground as if grazing.
    QPainterPath neck;
    neck.moveTo(36, 25);
    neck.lineTo(50, 30);
    neck.lineTo(52, 36);
    neck.lineTo(40, 35);
    neck.closeSubpath();
    p.drawPath(neck);
    QPainterPath head;
    head.moveTo(48, 28);
    head.lineTo(54, 29);
    head.lineTo(60, 44);
    head.lineTo(55, 46);
    head.lineTo(48, 36);
    head.closeSubpath();
    p.drawPath(head);
    QPainterPath ear;
    ear.moveTo(50, 29);
    ear.lineTo(52, 24);
    ear.lineTo(54, 30);
    p.drawPath(ear);
    // Legs on whole pixels at 32 px, so they stay crisp when straight.
    p.setPen(QPen(figure, 3.4, Qt::SolidLine, Qt::RoundCap));
    for (const double x : {13.0, 19.0, 35.0, 41.0}) p.drawLine(QPointF(x, 34), QPointF(x + 0.5, 58));
    p.setPen(Qt::NoPen);
    p.setBrush(eye);
    p.drawEllipse(QPointF(53.5, 34), 1.4, 1.4);
}

// A size x size picture on a transparent background, with `draw` painting
// into the 64x64 design space in the figure's colour.
template <typename Draw>
QImage in_design_space(int size, const QColor& figure, Draw draw) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    draw(p);
    return image;
}

}  // namespace

QImage draw_pet_rest_frame(const QString& animal, int frame, int frames, int size, const QColor& figure,
                           const QColor& eye) {
    const double t = frame / static_cast<double>(frames);
    return in_design_space(size, figure, [&](QPainter& p) {
        if (animal == QLatin1String("cat"))
            draw_sitting_cat(p, t, eye);
        else if (animal == QLatin1String("horse"))
            draw_standing_horse(p, t, eye);
        else
            draw_perched_parrot(p, t, eye);
    });
}

QImage draw_example_pet_frame(int frame, int frames, int size, const QColor& figure) {
    // Up and down on a parabola, squashed where it meets the ground.
    const double t = frame / static_cast<double>(frames);
    const double height = 4 * t * (1 - t);  // 0 on the ground, 1 at the top
    const double squash = height < 0.15 ? 1 - (0.15 - height) * 2 : 1.0;
    const double w = 24 / squash, h = 24 * squash;
    return in_design_space(size, figure,
                           [&](QPainter& p) { p.drawEllipse(QRectF(32 - w / 2, 60 - h - 34 * height, w, h)); });
}

QImage draw_pet_frame(const QString& animal, int frame, int frames, int size, const QColor& figure,
                      const QColor& eye) {
    const double t = frame / static_cast<double>(frames);
    return in_design_space(size, figure, [&](QPainter& p) {
        if (animal == QLatin1String("cat"))
            draw_cat(p, t);
        else if (animal == QLatin1String("horse"))
            draw_horse(p, t);
        else
            draw_parrot(p, t);
        draw_eye(p, animal, t, eye);
    });
}
