#pragma once

// A throw-away program folder and APPDATA for one test: init_constants() is
// pointed at them, so nothing outside the temporary folder is touched. On
// Windows the theme values and the Run value live in the registry, not in a
// file of that folder: they are cleared instead, so every test starts from
// none, as it does elsewhere.

#include "config/config.h"
#include "winsys/registry.h"
#ifdef _WIN32
#include "winsys/autostart.h"
#include "winsys/theme_manager.h"
#endif

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace lumistrip::testing {

class ProgramDirs {
public:
    // `with_cats` puts an assets/cats.gif (any bytes) beside the program
    // before the constants are fixed.
    explicit ProgramDirs(bool with_cats = false) {
        QDir().mkpath(program_dir() + "/assets");
        if (with_cats) write(program_dir() + "/assets/cats.gif", "GIF89a");
        qputenv("APPDATA", QFile::encodeName(root_.path() + "/appdata"));
        QString error;
        if (!init_constants(program_dir(), &error)) qFatal("init_constants failed: %s", qPrintable(error));
        set_registry_store_dir(CONFIG_DIR.toStdString());  // as main() does
#ifdef _WIN32
        registry_delete_key(REGISTRY_THEME_PATH);
        registry_delete_key(KEPT_THEME_PATH);
        registry_delete_value(RUN_KEY, APP_NAME);
#endif
    }

    QString root() const { return root_.path(); }
    QString program_dir() const { return root_.path() + "/program"; }

    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    }

    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir root_;
};

}  // namespace lumistrip::testing
