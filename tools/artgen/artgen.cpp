// Draws the program's own art as PNG frames: the default overlay picture
// (walking cats under a dusk sky), the tray icon (also at the desktop's icon
// sizes and as SVG), the CPU pet's run cycles, and the combo boxes' drop-down
// arrow. tools/make-art.sh turns the frames into assets/cats.gif, icon.png,
// data/icons/, pets/<animal>/<theme>/*.ico and
// src/shell/images/drop-down-arrow.png.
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

constexpr int kStripW = 640;
constexpr int kStripH = 48;
// The roof line the cats walk on. The modes that keep the picture's own size
// show only its top rows on a low taskbar, so the cats stand in the top 30,
// and below the roof only the building's face goes on.
constexpr int kRoof = 29;
constexpr int kFrames = 8;

// One cat in profile, facing right, `phase` in [0, 1) through its stride.
void draw_cat(QPainter& p, QPointF at, double scale, double phase, const QColor& colour) {
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);

    const double bob = std::sin(phase * 2 * M_PI * 2) * 0.6;
    // Body and head.
    p.drawEllipse(QRectF(-14, -12 + bob, 26, 11));
    p.drawEllipse(QRectF(8, -19 + bob, 11, 10));
    // Ears.
    QPainterPath ears;
    ears.moveTo(9.5, -16.5 + bob);
    ears.lineTo(10.5, -23 + bob);
    ears.lineTo(13.5, -18 + bob);
    ears.moveTo(14, -18 + bob);
    ears.lineTo(17.5, -22.5 + bob);
    ears.lineTo(18.5, -15.5 + bob);
    p.drawPath(ears);
    // Tail: a raised curve that sways with the walk.
    QPen tail(colour, 2.4, Qt::SolidLine, Qt::RoundCap);
    p.setPen(tail);
    p.setBrush(Qt::NoBrush);
    QPainterPath t;
    t.moveTo(-13, -8 + bob);
    const double sway = std::sin(phase * 2 * M_PI) * 3;
    t.cubicTo(-20, -10 + bob, -22 + sway, -20, -17 + sway, -24);
    p.drawPath(t);
    // Legs: two pairs swinging in opposition.
    QPen leg(colour, 2.6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(leg);
    const double swing = std::sin(phase * 2 * M_PI) * 4;
    for (double hip : {-9.0, 7.0}) {
        p.drawLine(QPointF(hip, -4 + bob), QPointF(hip + swing, 0));
        p.drawLine(QPointF(hip + 2.5, -4 + bob), QPointF(hip + 2.5 - swing, 0));
    }
    // Eye.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 90));
    p.drawEllipse(QRectF(15, -16 + bob, 2, 2));
    p.restore();
}

QImage strip_frame(int frame) {
    QImage img(kStripW, kStripH, QImage::Format_ARGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kRoof + 3);
    sky.setColorAt(0.0, QColor(24, 16, 64));
    sky.setColorAt(0.6, QColor(88, 44, 120));
    sky.setColorAt(1.0, QColor(236, 120, 92));
    p.fillRect(QRect(0, 0, kStripW, kRoof + 3), sky);

    // Stars that twinkle from frame to frame.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 48; ++i) {
        const double x = (i * 97) % kStripW + 0.5;
        const double y = (i * 37) % 18 + 1.5;
        const int glow = 120 + static_cast<int>(120 * std::abs(std::sin((frame + i) * M_PI / kFrames)));
        p.setBrush(QColor(255, 255, 230, glow));
        p.drawEllipse(QPointF(x, y), 0.8, 0.8);
    }
    // A moon.
    QRadialGradient moon(QPointF(560, 12), 9);
    moon.setColorAt(0, QColor(255, 250, 220));
    moon.setColorAt(1, QColor(255, 250, 220, 0));
    p.setBrush(moon);
    p.drawEllipse(QPointF(560, 12), 9, 9);

    // The building under the roof: a dark face in bays, a few lit windows.
    QLinearGradient wall(0, kRoof, 0, kStripH);
    wall.setColorAt(0.0, QColor(34, 22, 58));
    wall.setColorAt(1.0, QColor(18, 11, 36));
    p.fillRect(QRect(0, kRoof, kStripW, kStripH - kRoof), wall);
    p.setBrush(QColor(12, 8, 26));
    for (int x = 0; x < kStripW; x += 160) p.drawRect(QRectF(x, kRoof, 3, kStripH - kRoof));
    for (int i = 0; i < 12; ++i) {
        const double x = 22 + i * 53 + (i % 3) * 7;
        const bool lit = (i * 7) % 5 < 2;
        p.setBrush(lit ? QColor(255, 196, 104, 200) : QColor(46, 34, 74));
        p.drawRect(QRectF(x, kRoof + 7, 7, 8));
    }

    // Roof line the cats walk along.
    p.setBrush(QColor(20, 12, 40));
    p.drawRect(QRectF(0, kRoof, kStripW, 3));

    // Three cats walking right, each at its own point of the stride.
    const QColor cats[] = {QColor(20, 12, 40), QColor(36, 22, 60), QColor(20, 12, 40)};
    for (int c = 0; c < 3; ++c) {
        const double phase = std::fmod(frame / double(kFrames) + c * 0.33, 1.0);
        const double x = 90 + c * 200;  // walking in place keeps the loop seamless
        draw_cat(p, QPointF(x, kRoof), 1.0 - c * 0.08, phase, cats[c]);
    }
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
        }
    }
    return 0;
}
