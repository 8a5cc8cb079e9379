#pragma once

#include <QMetaType>

#include <vector>

namespace lumistrip {

// Heights of the visualizer's bars, each in [0, 1], lowest frequency first.
using BarHeights = std::vector<double>;

}  // namespace lumistrip

Q_DECLARE_METATYPE(lumistrip::BarHeights)
