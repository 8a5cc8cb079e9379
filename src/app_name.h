#pragma once

// The program's name, Qt-free so the platform layer can use it too.

namespace lumistrip {

inline constexpr char APP_NAME[] = "Lumistrip";

}  // namespace lumistrip
