#include "config/config.h"
#include "shell/desktop_scale.h"
#include "shell/tray_app.h"
#include "visualizer/audio_capture.h"
#include "winsys/autostart.h"
#include "winsys/process.h"
#include "winsys/registry.h"
#include "winsys/theme_manager.h"

#include <QFileInfo>
#include <QGuiApplication>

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
    // Without the sound library the program runs on, without any visualizer control.
    audio_capture_available = probe_audio_capture();

    // Everything is painted with the raster engine. Without this, Qt's X11
    // platform loads GLX on the first translucent window, which on a machine
    // without a GPU drags in a software OpenGL stack worth about 50 MB.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");

    set_program_argument0(command_line_argument0(argv[0]));

    QString error;
    if (!init_constants(program_dir(argv[0]), &error) || !create_startup_folders(&error)) {
        std::cerr << error.toStdString() << std::endl;
        return 1;
    }
    // Without a registry, the theme values live beside the configuration.
    set_registry_store_dir(CONFIG_DIR.toStdString());
    // Sizes in the settings window follow the scale the user set, unrounded
    // (a 150 % screen gets 1.5, not 2); icons come at the device pixels asked
    // for. All of it must be set before the application exists.
    use_desktop_scale_only();
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    int status = 0;
    {
        TrayApp tray(argc, argv);
        status = tray.run();
    }
    // With every window gone, the restored theme's news still goes out.
    wait_for_settings_broadcasts(1000);
    return status;
}
