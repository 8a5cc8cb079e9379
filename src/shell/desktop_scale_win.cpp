/*
 * Defines use_desktop_scale_only with an empty body, so calling it changes nothing here.
 */
#include "shell/desktop_scale.h"

namespace lumistrip {

void use_desktop_scale_only() {}

}  // namespace lumistrip
