#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// One frame of a pet's run cycle ("cat", "parrot" or "horse"), `frame` of
// `frames`, as a size x size picture on a transparent background.
QImage draw_pet_frame(const QString& animal, int frame, int frames, int size, const QColor& figure,
                      const QColor& eye);

// One frame of a pet's resting pose (a sitting cat, a perched parrot, a
// standing horse), breathing and moving its tail through `frames` frames.
QImage draw_pet_rest_frame(const QString& animal, int frame, int frames, int size, const QColor& figure,
                           const QColor& eye);

// One frame of the example pet of the user's own that the README shows: a
// ball bouncing in place.
QImage draw_example_pet_frame(int frame, int frames, int size, const QColor& figure);
