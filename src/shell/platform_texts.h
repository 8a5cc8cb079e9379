#pragma once

// The captions that name what the system settings do, which differ between
// platforms: on Windows the dark box forces the system's dark theme and the
// program starts with Windows; on Linux no desktop reads the stand-in theme
// values, so the box only picks the pet's figure, and the program starts at
// login through its autostart entry.

#include <QString>

namespace lumistrip {

// The dark box's caption.
QString dark_box_caption();
// The sign-in box's caption.
QString sign_in_caption();

}  // namespace lumistrip
