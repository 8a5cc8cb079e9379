#include "config/config.h"
#include "shell/tray_app.h"
#include "winsys/process.h"

#include <QFileInfo>

#include <iostream>

using namespace lumistrip;

namespace {

// The folder that holds the program, found before the Qt application exists.
QString program_dir(const char* argv0) {
    QString exe = QString::fromStdString(executable_path());
    if (exe.isEmpty()) exe = QString::fromLocal8Bit(argv0);
    return QFileInfo(exe).absolutePath();
}

}  // namespace

int main(int argc, char** argv) {
    QString error;
    if (!init_constants(program_dir(argv[0]), &error) || !create_startup_folders(&error)) {
        std::cerr << error.toStdString() << std::endl;
        return 1;
    }
    TrayApp tray(argc, argv);
    return tray.run();
}
