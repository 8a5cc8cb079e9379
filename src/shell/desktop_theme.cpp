/*
 * Maps the scheme number without asking the desktop; an empty value equals neither constant, so it
 * yields nullopt.
 */
#include "shell/desktop_theme.h"

namespace lumistrip {

std::optional<bool> dark_from_color_scheme(std::optional<unsigned> value) {
    if (value == 1u) return true;
    if (value == 2u) return false;
    return std::nullopt;
}

}  // namespace lumistrip
