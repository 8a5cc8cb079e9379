// Draws the program's own art as PNG frames: the default overlay picture
// (cats on a roof under a dusk sky), the tray icon (also at the desktop's
// icon sizes and as SVG), the CPU pet's run cycles and resting poses, the
// example pet of one's own, and the combo boxes' drop-down arrow.
// tools/make-art.sh turns the frames into assets/cats.gif, icon.png,
// data/icons/, pets/<animal>/<theme>/*.ico, pets/<animal>/idle/<theme>/*.ico,
// docs/example-pet/ and src/shell/images/drop-down-arrow.png.
//
// usage: lumistrip_artgen OUTPUT_DIR

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include "pets.h"

#include <cstdio>
#include <iterator>

namespace {

// The default picture is 1920 x 72. 72 rows: a taskbar up to 72 px high shows
// it once from top to bottom in the modes that keep the picture's own size
// (Tile, Mirror, Seamless), never a cut second copy under the first. 1920
// columns: stretched over common taskbars (1280 x 30 to 1280 x 72, 1920 x 48)
// it is distorted by at most 1.6 either way.
constexpr int kStripW = 1920;
constexpr int kStripH = 72;
// The roof line the cats walk on. A 30 px taskbar shows only the top 30 rows
// in those modes, so the cats stand in them; below the roof only the
// building's face goes on, brick that reads the same wherever it is cut.
constexpr int kRoof = 29;
constexpr int kFrames = 8;
// Seamless cross-fades the picture's left and right 40 columns into each
// other: nothing but the sky, the roof and the brick may lie there.
constexpr int kEdge = 40;

// Small hash for the picture's fixed irregularities (brick shades, lit windows).
unsigned hash(unsigned a, unsigned b) {
    unsigned h = a * 73856093u ^ b * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// A leg of two segments from `hip`, swung by `angle` (radians, 0 = down) with
// the lower half bent back by `bend`.
void draw_leg(QPainter& p, QPointF hip, double angle, double bend, double width, const QColor& colour) {
    const QPointF knee = hip + QPointF(std::sin(angle) * 5.2, std::cos(angle) * 5.2);
    const QPointF foot = knee + QPointF(std::sin(angle - bend) * 5.0, std::cos(angle - bend) * 5.0);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF points[] = {hip, knee, foot};
    p.drawPolyline(points, 3);
}

// A walking cat's outline without legs and tail: body, neck, head, muzzle, ears.
QPainterPath walking_body(double bob) {
    QPainterPath body;
    body.setFillRule(Qt::WindingFill);  // overlapping parts fill, not cancel
    body.addEllipse(QRectF(-15, -19 + bob, 27, 10.5));
    body.addEllipse(QRectF(6, -21 + bob, 9, 9));  // shoulders into the neck
    body.addEllipse(QRectF(9, -26 + bob, 11, 9.5));
    body.addEllipse(QRectF(16.5, -22.5 + bob, 5, 4.5));
    QPainterPath ears;
    ears.moveTo(10, -23 + bob);
    ears.lineTo(11, -30 + bob);
    ears.lineTo(14.5, -25 + bob);
    ears.closeSubpath();
    ears.moveTo(14.5, -25.5 + bob);
    ears.lineTo(18.5, -29.5 + bob);
    ears.lineTo(19, -22.5 + bob);
    ears.closeSubpath();
    return body.united(ears);
}

// One cat in profile, facing right, walking on the spot, `phase` in [0, 1)
// through its stride; feet at `at`. The legs are long and the tail high so
// the cat still reads squashed to less than half its height.
void draw_walking_cat(QPainter& p, QPointF at, double scale, double phase, const QColor& colour,
                      const QColor& rim) {
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    const double a = phase * 2 * M_PI;
    const double bob = -std::abs(std::sin(a)) * 0.7;
    const double swing = std::sin(a) * 0.42;
    const double sway = std::sin(a) * 2.2;

    QPainterPath tail;
    tail.moveTo(-13, -15 + bob);
    tail.cubicTo(-21, -16 + bob, -23 + sway, -24, -17.5 + sway, -29);
    const QPainterPath body = walking_body(bob);

    // A moonlit rim along the back first, the figure over it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(rim, 4.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(tail.translated(0, -0.6));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawPath(body.translated(0, -0.9));

    // The far legs first, a shade lighter, then the near ones.
    const QColor far = colour.lighter(135);
    draw_leg(p, QPointF(-9.5, -11 + bob), -swing, -0.35, 2.8, far);
    draw_leg(p, QPointF(7.5, -11 + bob), swing, 0.25, 2.8, far);
    p.setPen(QPen(colour, 2.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(body);
    draw_leg(p, QPointF(-11, -11 + bob), swing, -0.35, 3.3, colour);
    draw_leg(p, QPointF(9, -11 + bob), -swing, 0.25, 3.3, colour);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 90));
    p.drawEllipse(QRectF(16, -23.5 + bob, 2.2, 2.2));
    p.restore();
}

// A cat sitting and looking up to the right, its tail's tip swaying.
void draw_sitting_cat(QPainter& p, QPointF at, double scale, double phase, const QColor& colour,
                      const QColor& rim) {
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    QPainterPath body;
    body.setFillRule(Qt::WindingFill);  // overlapping parts fill, not cancel
    body.moveTo(-9, 0);
    body.cubicTo(-12, -6, -10, -14, -4, -16);   // haunch
    body.cubicTo(-1, -21, 3, -22, 4, -19);      // back up to the neck
    body.lineTo(7, -10);                        // chest
    body.cubicTo(8, -5, 6, -1, 5, 0);           // forelegs
    body.closeSubpath();
    body.addEllipse(QRectF(-1, -29, 10.5, 9.5));          // head, raised
    body.addEllipse(QRectF(6.5, -28.5, 5, 4.5));          // muzzle up
    QPainterPath ears;
    ears.moveTo(-0.5, -25);
    ears.lineTo(-1, -32.5);
    ears.lineTo(3.5, -28.5);
    ears.closeSubpath();
    ears.moveTo(3.5, -29);
    ears.lineTo(8.5, -33);
    ears.lineTo(8.5, -26);
    ears.closeSubpath();
    body = body.united(ears);
    const double sway = std::sin(phase * 2 * M_PI) * 2.5;
    QPainterPath tail;
    tail.moveTo(-8, -2);
    tail.cubicTo(-16, -1, -19, -4, -19 + sway, -9 - std::abs(sway) * 0.6);

    p.setPen(QPen(rim, 4.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail.translated(0, -0.6));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawPath(body.translated(-0.5, -0.9));
    p.setPen(QPen(colour, 2.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tail);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(body);
    p.setBrush(QColor(255, 214, 90));
    p.drawEllipse(QRectF(6.5, -26.5, 2.2, 2.2));
    p.restore();
}

void draw_sky(QPainter& p, int frame) {
    QLinearGradient sky(0, 0, 0, kRoof + 2);
    sky.setColorAt(0.0, QColor(22, 16, 62));
    sky.setColorAt(0.3, QColor(64, 36, 112));
    sky.setColorAt(0.7, QColor(168, 78, 128));
    sky.setColorAt(1.0, QColor(244, 138, 96));
    p.fillRect(QRect(0, 0, kStripW, kRoof + 2), sky);

    // Stars in the dark top rows; every third one twinkles from frame to frame.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 120; ++i) {
        const double x = (i * 157 + 23) % kStripW + 0.5;
        const double y = (i * 37) % 13 + 1.5;
        int glow = 150 + static_cast<int>(hash(i, 7) % 90);
        if (i % 3 == 0) glow = 90 + static_cast<int>(150 * std::abs(std::sin((frame + i) * M_PI / kFrames)));
        p.setBrush(QColor(255, 255, 230, glow));
        p.drawEllipse(QPointF(x, y), 0.8, 0.8);
    }

    // The moon, low over the roofs, with a halo.
    const QPointF moon(1195, 12);
    QRadialGradient halo(moon, 22);
    halo.setColorAt(0, QColor(255, 244, 214, 110));
    halo.setColorAt(1, QColor(255, 244, 214, 0));
    p.setBrush(halo);
    p.drawEllipse(moon, 22, 22);
    p.setBrush(QColor(255, 248, 226));
    p.drawEllipse(moon, 7, 7);
}

// Chimneys and an aerial: dark shapes on the roof between the cats.
void draw_roof_things(QPainter& p, const QColor& colour, const QColor& rim) {
    for (double x : {660.0, 1520.0}) {
        p.setBrush(rim);
        p.drawRect(QRectF(x - 0.8, kRoof - 12.8, 17.6, 4));
        p.setBrush(colour);
        p.drawRect(QRectF(x + 2, kRoof - 10, 12, 10));
        p.drawRect(QRectF(x, kRoof - 12, 16, 3));
        p.drawRect(QRectF(x + 4, kRoof - 15, 3, 3));
        p.drawRect(QRectF(x + 9, kRoof - 15, 3, 3));
    }
    p.setPen(QPen(colour, 1.4));
    const double ax = 1830;
    p.drawLine(QPointF(ax, kRoof), QPointF(ax, kRoof - 22));
    for (int i = 0; i < 3; ++i) {
        const double y = kRoof - 21 + i * 4;
        const double half = 9 - i * 2.5;
        p.drawLine(QPointF(ax - half, y), QPointF(ax + half, y));
    }
    p.setPen(Qt::NoPen);
}

// The building's face under the roof: a coping, then brick in running bond
// with two storeys of windows.
void draw_building(QPainter& p) {
    constexpr int kTop = kRoof + 4;
    constexpr int kCourse = 5;  // 4 rows of brick and 1 of mortar
    constexpr int kBrick = 16;  // divides the width: the bond runs on across the picture's edges
    p.setPen(Qt::NoPen);
    p.fillRect(QRect(0, kTop, kStripW, kStripH - kTop), QColor(22, 13, 34));
    for (int row = 0, y = kTop; y < kStripH; ++row, y += kCourse) {
        const int shift = row % 2 ? kBrick / 2 : 0;
        for (int x = -shift, col = 0; x < kStripW; x += kBrick, ++col) {
            const int tone = static_cast<int>(hash(row, (col + kStripW / kBrick) % (kStripW / kBrick)) % 9);
            p.fillRect(QRect(x + 1, y + 1, kBrick - 1, kCourse - 1), QColor(52 + tone, 28 + tone / 2, 52 + tone));
        }
    }
    // Deeper shadow further down, under the coping's overhang at the top.
    QLinearGradient shade(0, kTop, 0, kStripH);
    shade.setColorAt(0.0, QColor(8, 4, 20, 150));
    shade.setColorAt(0.15, QColor(8, 4, 20, 40));
    shade.setColorAt(1.0, QColor(8, 4, 20, 120));
    p.fillRect(QRect(0, kTop, kStripW, kStripH - kTop), shade);

    // Two storeys of windows, 20 to a storey, so the pattern repeats across
    // the picture's edges; about a third are lit.
    for (int storey = 0; storey < 2; ++storey) {
        const int top = storey == 0 ? kTop + 4 : kTop + 23;
        const int height = storey == 0 ? 10 : 12;
        for (int i = 0; i < 20; ++i) {
            const double x = 42 + i * 96 + storey * 48;
            const bool lit = hash(i, storey + 3) % 3 == 0;
            p.setBrush(QColor(86, 64, 96));  // stone lintel and sill
            p.drawRect(QRectF(x - 2, top - 2, 18, 2));
            p.drawRect(QRectF(x - 1, top + height, 16, 1.5));
            QLinearGradient pane(0, top, 0, top + height);
            if (lit) {
                pane.setColorAt(0, QColor(255, 214, 130));
                pane.setColorAt(1, QColor(236, 150, 70));
            } else {
                pane.setColorAt(0, QColor(70, 52, 108));
                pane.setColorAt(1, QColor(30, 22, 54));
            }
            p.setBrush(pane);
            p.drawRect(QRectF(x, top, 14, height));
            p.setBrush(QColor(22, 13, 34));  // the frame's cross
            p.drawRect(QRectF(x + 6.5, top, 1, height));
            p.drawRect(QRectF(x, top + height / 2.0 - 0.5, 14, 1));
        }
    }
}

QImage strip_frame(int frame) {
    QImage img(kStripW, kStripH, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    draw_sky(p, frame);
    draw_building(p);

    // The roof's coping: lit along its top by the sunset, dark below.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 12, 40));
    p.drawRect(QRectF(0, kRoof, kStripW, 4));
    p.setBrush(QColor(118, 62, 96));
    p.drawRect(QRectF(0, kRoof, kStripW, 1));

    const QColor figure(18, 10, 34);
    const QColor rim(196, 120, 150);
    draw_roof_things(p, QColor(26, 16, 44), rim);

    // Cats walking right on the spot, which keeps the loop seamless, each at
    // its own point of the stride; one sits and watches the moon. All clear
    // of the picture's left and right edges.
    const struct {
        double x, scale, offset;
        QColor colour;
    } walkers[] = {{175, 0.92, 0.0, figure},
                   {505, 0.86, 0.37, QColor(34, 20, 56)},
                   {880, 0.9, 0.7, figure},
                   {1360, 0.88, 0.2, QColor(34, 20, 56)},
                   {1700, 0.92, 0.55, figure}};
    for (const auto& cat : walkers) {
        Q_ASSERT(cat.x - 25 > kEdge && cat.x + 25 < kStripW - kEdge);
        const double phase = std::fmod(frame / double(kFrames) + cat.offset, 1.0);
        draw_walking_cat(p, QPointF(cat.x, kRoof), cat.scale, phase, cat.colour, rim);
    }
    draw_sitting_cat(p, QPointF(1100, kRoof), 0.84, frame / double(kFrames), figure, rim);
    return img;
}

// The program's icon on a 64-unit square: a rounded violet face, and spectrum
// bars standing on a glowing strip. The same shapes give the PNG at any size
// and the SVG.
constexpr int kIconUnits = 64;
const QRectF kIconFace(4, 4, 56, 56);
constexpr double kIconFaceRadius = 12;
constexpr double kIconEdgeWidth = 3;
const QColor kIconEdge(0x10, 0x0C, 0x2A);
const QColor kIconFaceTop(0x9F, 0x5D, 0xFF);
const QColor kIconFaceBottom(0x4A, 0x22, 0x9A);
constexpr double kIconFaceGradientY[] = {4, 60};
const QColor kIconBarColour(0x00, 0xFF, 0x7F);
constexpr int kIconBarHeights[] = {14, 26, 20, 32, 18, 24};
constexpr double kIconBarRadius = 2;
const QRectF kIconStrip(10, 46, 44, 6);
constexpr double kIconStripRadius = 3;
const QColor kIconStripColour(0xFF, 0xBD, 0x21);

QRectF icon_bar(int i) { return QRectF(12 + i * 7, 44 - kIconBarHeights[i], 5, kIconBarHeights[i]); }

QImage app_icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / double(kIconUnits), size / double(kIconUnits));
    QLinearGradient face(0, kIconFaceGradientY[0], 0, kIconFaceGradientY[1]);
    face.setColorAt(0, kIconFaceTop);
    face.setColorAt(1, kIconFaceBottom);
    p.setPen(QPen(kIconEdge, kIconEdgeWidth));
    p.setBrush(face);
    p.drawRoundedRect(kIconFace, kIconFaceRadius, kIconFaceRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(kIconBarColour);
    for (int i = 0; i < int(std::size(kIconBarHeights)); ++i)
        p.drawRoundedRect(icon_bar(i), kIconBarRadius, kIconBarRadius);
    p.setBrush(kIconStripColour);
    p.drawRoundedRect(kIconStrip, kIconStripRadius, kIconStripRadius);
    return img;
}

QString svg_rect(const QRectF& r, double radius, const QString& paint) {
    return QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" %6/>\n")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(radius)
        .arg(paint);
}

// The icon as SVG, for the desktop's scalable icon theme folder.
QString app_icon_svg() {
    QString svg = QStringLiteral(
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
                      "  <defs>\n"
                      "    <linearGradient id=\"face\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%2\" x2=\"0\" y2=\"%3\">\n"
                      "      <stop offset=\"0\" stop-color=\"%4\"/>\n"
                      "      <stop offset=\"1\" stop-color=\"%5\"/>\n"
                      "    </linearGradient>\n"
                      "  </defs>\n")
                      .arg(kIconUnits)
                      .arg(kIconFaceGradientY[0])
                      .arg(kIconFaceGradientY[1])
                      .arg(kIconFaceTop.name(), kIconFaceBottom.name());
    svg += svg_rect(kIconFace, kIconFaceRadius,
                    QStringLiteral("fill=\"url(#face)\" stroke=\"%1\" stroke-width=\"%2\"")
                        .arg(kIconEdge.name())
                        .arg(kIconEdgeWidth));
    for (int i = 0; i < int(std::size(kIconBarHeights)); ++i)
        svg += svg_rect(icon_bar(i), kIconBarRadius, QStringLiteral("fill=\"%1\"").arg(kIconBarColour.name()));
    svg += svg_rect(kIconStrip, kIconStripRadius, QStringLiteral("fill=\"%1\"").arg(kIconStripColour.name()));
    svg += QStringLiteral("</svg>\n");
    return svg;
}

// The combo boxes' drop-down arrow: a triangle pointing down in the sheet's
// combo text colour, #ECEFF4, drawn at twice the size the sheet shows it so it
// stays sharp on high-density screens.
QImage drop_down_arrow() {
    QImage img(24, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEC, 0xEF, 0xF4));
    QPainterPath path;
    path.moveTo(2, 3);
    path.lineTo(22, 3);
    path.lineTo(12, 14);
    path.closeSubpath();
    p.drawPath(path);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out + "/cats");
    for (int f = 0; f < kFrames; ++f)
        if (!strip_frame(f).save(QStringLiteral("%1/cats/frame%2.png").arg(out).arg(f), "PNG")) return 1;
    if (!app_icon(kIconUnits).save(out + "/icon.png", "PNG")) return 1;
    // The desktop's menus and software centres take the icon at these sizes.
    QDir().mkpath(out + "/icons");
    for (int size : {48, 128, 256})
        if (!app_icon(size).save(QStringLiteral("%1/icons/lumistrip-%2.png").arg(out).arg(size), "PNG")) return 1;
    QFile svg(out + "/icons/lumistrip.svg");
    if (!svg.open(QIODevice::WriteOnly) || svg.write(app_icon_svg().toUtf8()) < 0) return 1;
    if (!drop_down_arrow().save(out + "/drop-down-arrow.png", "PNG")) return 1;

    // "light" frames are dark figures for light taskbars, "dark" the reverse.
    constexpr int kPetFrames = 6;
    const struct {
        const char* name;
        QColor figure, eye;
    } themes[] = {{"light", QColor(0x1e, 0x1a, 0x2e), QColor(0xf4, 0xf0, 0xff)},
                  {"dark", QColor(0xf2, 0xee, 0xff), QColor(0x1e, 0x1a, 0x2e)}};
    for (const char* animal : {"cat", "parrot", "horse"}) {
        for (const auto& theme : themes) {
            const QString dir = QStringLiteral("%1/pets/%2/%3").arg(out, animal, theme.name);
            QDir().mkpath(dir);
            for (int f = 0; f < kPetFrames; ++f)
                for (int size : {32, 24, 16})
                    if (!draw_pet_frame(animal, f, kPetFrames, size, theme.figure, theme.eye)
                             .save(QStringLiteral("%1/frame%2-%3.png").arg(dir).arg(f).arg(size), "PNG"))
                        return 1;
            // The resting pose, slower and calmer: four frames of breath.
            constexpr int kRestFrames = 4;
            const QString rest = QStringLiteral("%1/pets/%2/idle/%3").arg(out, animal, theme.name);
            QDir().mkpath(rest);
            for (int f = 0; f < kRestFrames; ++f)
                for (int size : {32, 24, 16})
                    if (!draw_pet_rest_frame(animal, f, kRestFrames, size, theme.figure, theme.eye)
                             .save(QStringLiteral("%1/frame%2-%3.png").arg(rest).arg(f).arg(size), "PNG"))
                        return 1;
        }
    }
    // The README's example of a pet of one's own: plain pictures, one set
    // for both themes, in a colour that reads on either.
    constexpr int kBallFrames = 8;
    QDir().mkpath(out + "/example-pet/ball");
    for (int f = 0; f < kBallFrames; ++f)
        if (!draw_example_pet_frame(f, kBallFrames, 48, QColor(0xff, 0x8a, 0x3d))
                 .save(QStringLiteral("%1/example-pet/ball/frame%2.png").arg(out).arg(f), "PNG"))
            return 1;
    return 0;
}
