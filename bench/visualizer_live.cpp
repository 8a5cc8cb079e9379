// The overlay with the capture worker connected to it, as the tray wires them,
// capturing whatever the default output plays for a number of seconds; prints
// the CPU time of the whole process. Run by scripts/measure-visualizer.sh on
// the test desktop with a tone playing.
// usage: visualizer_live [SECONDS [nopicture]]

#include "config/config.h"
#include "overlay/taskbar_overlay.h"
#include "visualizer/audio_capture.h"
#include "visualizer/audio_processor.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

using namespace lumistrip;

namespace {

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
    audio_capture_available = probe_audio_capture();
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    QString error;
    if (!init_constants(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + "/../app", &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QApplication app(argc, argv);
    Config cfg = load_config();
    cfg.set("viz_enabled", true);
    if (argc > 2 && QByteArray(argv[2]) == "nopicture") cfg.set("file_path", "");
    TaskbarOverlay overlay(cfg);
    overlay.apply_settings();
    overlay.show_overlay();
    AudioProcessor worker(cfg);
    long blocks = 0;
    QObject::connect(&worker, &AudioProcessor::data_updated, &overlay, &TaskbarOverlay::update_visualizer_data);
    QObject::connect(&worker, &AudioProcessor::data_updated, &overlay, [&blocks] { ++blocks; });
    worker.start();

    // Settle for 3 s, then measure.
    double cpu0 = 0;
    long blocks0 = 0;
    QTimer::singleShot(3000, [&] {
        cpu0 = cpu_seconds();
        blocks0 = blocks;
    });
    QTimer::singleShot(3000 + seconds * 1000, [&] {
        const double cpu = cpu_seconds() - cpu0;
        std::printf("overlay %dx%d, %s, %.1f blocks/s\n", overlay.width(), overlay.height(),
                    cfg.get_text("file_path", "").isEmpty() ? "no picture" : "picture layer on",
                    (blocks - blocks0) / double(seconds));
        std::printf("cpu: %.2f s over %d s = %.2f %% of one core\n", cpu, seconds, 100 * cpu / seconds);
        worker.stop();
        app.quit();
    });
    return app.exec();
}
