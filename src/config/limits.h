#pragma once

// Limits shared by the configuration's readers and the analysis, Qt-free.

namespace lumistrip {

// The most bars any reader of `viz_bars` will allocate for. Only a hand-edited
// file can ask for more; such counts are read as this many.
inline constexpr int MAX_VIZ_BARS = 4096;

}  // namespace lumistrip
