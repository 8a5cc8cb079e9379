#pragma once

// The scale the desktop asks for, and no other. Qt scales by the screen's
// logical DPI; on X11 that falls back to the DPI worked out from the
// monitor's physical size when the desktop set none (Xft.dpi), so a 100 DPI
// screen would draw everything at 100/96 and a 92 DPI one shrink it.

namespace lumistrip {

// Before the application object exists: where the desktop sets no scale,
// makes Qt take 96 DPI (a factor of 1). The user's own Qt variables win.
// Does nothing on Windows, whose DPI is always the user's chosen scale.
void use_desktop_scale_only();

}  // namespace lumistrip
