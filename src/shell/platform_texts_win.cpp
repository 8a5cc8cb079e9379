#include "shell/platform_texts.h"

namespace lumistrip {

QString dark_box_caption() { return QStringLiteral("Force dark taskbar"); }
QString sign_in_caption() { return QStringLiteral("Start with Windows"); }

}  // namespace lumistrip
