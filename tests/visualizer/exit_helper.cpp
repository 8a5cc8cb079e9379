// A process that ends while its capture worker is stuck in a read that never
// returns, as the program does at "Exit" when the system is silent. Run by
// test_audio_processor, which checks that it ends at once with status 0.
// usage: visualizer_exit_helper owned|child
//   owned  the worker is held by the caller and goes before the application
//   child  the worker is a child of the application and goes with it

#include "visualizer/audio_processor.h"
#include "support/capture_fake.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstring>
#include <iostream>

using namespace lumistrip;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool child = argc > 1 && std::strcmp(argv[1], "child") == 0;

    auto log = std::make_shared<FakeCaptureLog>();
    FakeCaptureScript script;
    script.then = FakeCaptureScript::Then::BlockForever;
    set_capture_backend_factory(fake_capture_factory(script, log));

    Config cfg;
    std::unique_ptr<AudioProcessor> owned;
    AudioProcessor* worker = nullptr;
    if (child) {
        worker = new AudioProcessor(cfg, &app);
    } else {
        owned = std::make_unique<AudioProcessor>(cfg);
        worker = owned.get();
    }
    worker->start();
    QTimer::singleShot(0, &app, [&] {
        if (!log->wait_for("read_block", 1, std::chrono::seconds(5))) {
            std::cout << "the read never began" << std::endl;
            app.exit(3);
            return;
        }
        QElapsedTimer clock;
        clock.start();
        worker->stop();
        std::cout << "stop returned after " << clock.elapsed() << " ms, still running: " << worker->isRunning()
                  << std::endl;
        app.quit();
    });
    return app.exec();
}
