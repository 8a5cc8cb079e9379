// Draws the program's own art as PNG frames: the default overlay picture
// (walking cats under a dusk sky), the tray icon and the CPU pet's run
// cycles, and the combo boxes' drop-down arrow. tools/make-art.sh turns the
// frames into assets/cats.gif, icon.png, pets/<animal>/<theme>/*.ico and
// src/shell/images/drop-down-arrow.png.
//
// usage: lumistrip_artgen OUTPUT_DIR

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include "pets.h"

#include <cstdio>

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

QImage tray_icon() {
    QImage img(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 4, 0, 60);
    face.setColorAt(0, QColor(0x9F, 0x5D, 0xFF));
    face.setColorAt(1, QColor(0x4A, 0x22, 0x9A));
    p.setPen(QPen(QColor(0x10, 0x0C, 0x2A), 3));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    // A glowing strip along the bottom with spectrum bars standing on it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0xFF, 0x7F));
    const int heights[] = {14, 26, 20, 32, 18, 24};
    for (int i = 0; i < 6; ++i) p.drawRoundedRect(QRectF(12 + i * 7, 44 - heights[i], 5, heights[i]), 2, 2);
    p.setBrush(QColor(0xFF, 0xBD, 0x21));
    p.drawRoundedRect(QRectF(10, 46, 44, 6), 3, 3);
    return img;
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
    if (!tray_icon().save(out + "/icon.png", "PNG")) return 1;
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
