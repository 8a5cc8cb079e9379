/*
 * Returns an empty optional at once, without querying the system or needing a QApplication.
 */
#include "shell/desktop_theme.h"

namespace lumistrip {

std::optional<bool> desktop_prefers_dark() { return std::nullopt; }

}  // namespace lumistrip
