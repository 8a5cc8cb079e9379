/*
 * Translates each caption when it is called, so text fetched before a translator is installed
 * stays untranslated.
 */
#include "shell/platform_texts.h"

#include <QCoreApplication>

namespace lumistrip {

QString dark_box_caption() {
    return QCoreApplication::translate("lumistrip::SettingsDialog", "Pet drawn for a dark panel");
}
QString sign_in_caption() { return QCoreApplication::translate("lumistrip::SettingsDialog", "Start at login"); }

}  // namespace lumistrip
