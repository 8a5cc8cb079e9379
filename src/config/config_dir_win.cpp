#include "config/config.h"

namespace lumistrip {

// The configuration lives in the user's roaming application data folder.
std::optional<QString> config_base_dir() {
    const QString appdata = qEnvironmentVariable("APPDATA");
    if (appdata.isEmpty()) return std::nullopt;
    return appdata;
}

}  // namespace lumistrip
