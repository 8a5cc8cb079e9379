/*
 * Looks both captions up in the settings dialog's translation context; without a matching entry
 * the English text comes back.
 */
#include "shell/platform_texts.h"

#include <QCoreApplication>

namespace lumistrip {

QString dark_box_caption() { return QCoreApplication::translate("lumistrip::SettingsDialog", "Force dark taskbar"); }
QString sign_in_caption() { return QCoreApplication::translate("lumistrip::SettingsDialog", "Start with Windows"); }

}  // namespace lumistrip
