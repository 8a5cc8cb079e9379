// The capture worker reads viz_bars and viz_sensitivity on its own thread
// while the GUI thread writes keys. Each read must see a whole value from
// before or after a write. Run under ThreadSanitizer this also proves the
// absence of data races.

#include "config/config.h"

#include <QtTest>

#include <atomic>
#include <thread>

using namespace lumistrip;

class TestConfigThreads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void worker_reads_race_free_against_gui_writes() {
        Config cfg;
        std::atomic<bool> done{false};
        std::atomic<long> reads{0};
        std::atomic<long> torn{0};

        std::thread worker([&] {
            while (!done.load()) {
                const JsonValue bars = cfg.get("viz_bars", 64);
                const JsonValue sensitivity = cfg.get("viz_sensitivity", 50);
                // Every value ever written is a whole number from 1 to 100,
                // or the text written in between.
                for (const JsonValue* v : {&bars, &sensitivity}) {
                    if (v->is_string()) {
                        if (v->get<std::string>() != std::string(300, 'x')) ++torn;
                    } else if (!v->is_number_integer() || v->get<int64_t>() < 1 || v->get<int64_t>() > 100) {
                        ++torn;
                    }
                }
                ++reads;
            }
        });

        for (int i = 0; i < 20000; ++i) {
            cfg.set("viz_sensitivity", 1 + i % 100);
            cfg.set("viz_bars", 1 + (i * 7) % 100);
            cfg.set("display_mode", i % 2 ? "Fit" : "Tile");  // writes of other keys too
            if (i % 1000 == 0) cfg.set("viz_sensitivity", std::string(300, 'x'));
        }
        while (reads.load() < 1000) std::this_thread::yield();
        done = true;
        worker.join();
        QCOMPARE(torn.load(), 0L);
    }
};

QTEST_GUILESS_MAIN(TestConfigThreads)
#include "test_config_threads.moc"
