#include "config/config.h"

#include <QStandardPaths>

namespace lumistrip {

// Other systems have no APPDATA by default; honour it when it is set (tests
// point it at a folder of their own), otherwise use the XDG configuration home.
std::optional<QString> config_base_dir() {
    const QString appdata = qEnvironmentVariable("APPDATA");
    if (!appdata.isEmpty()) return appdata;
    const QString xdg = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (xdg.isEmpty()) return std::nullopt;
    return xdg;
}

}  // namespace lumistrip
