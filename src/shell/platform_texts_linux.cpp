#include "shell/platform_texts.h"

namespace lumistrip {

QString dark_box_caption() { return QStringLiteral("Pet drawn for a dark panel"); }
QString sign_in_caption() { return QStringLiteral("Start at login"); }

}  // namespace lumistrip
