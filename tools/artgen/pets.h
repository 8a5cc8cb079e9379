#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// One frame of a pet's run cycle ("cat", "parrot" or "horse"), `frame` of
// `frames`, as a size x size picture on a transparent background.
QImage draw_pet_frame(const QString& animal, int frame, int frames, int size, const QColor& figure,
                      const QColor& eye);
